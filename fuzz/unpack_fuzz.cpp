// The whole unpack of an archive, into a game directory of its own.
#include <filesystem>
#include <sstream>

#include "failure.h"
#include "fuzz_entries.h"
#include "scratch_directory.h"
#include "unpack_run.h"

namespace fs = std::filesystem;

void FuzzUnpack(FuzzInput input) {
    if (input.empty()) return;
    bool raw = (input[0] & 1) != 0;
    FuzzInput archive = input.subspan(1);

    const ScratchDirectory& scratch = ScratchDirectory::Fresh();
    WriteFuzzFile(scratch.game() / "GLOBAL.BSA", archive.data(), archive.size());
    std::istringstream in(raw ? "raw\r\n\r\n" : "\r\n\r\n");
    std::ostringstream out;
    ConsoleDialogue dialogue(in, out);
    try {
        RunUnpacker(dialogue, WorkTree(scratch.game().string()));
    } catch (const Failure&) {
        // A refusal with the error report: an expected outcome.
    }

    // Nothing may be written anywhere but the GLOBAL tree; the archive stays as it was.
    for (const auto& item : fs::directory_iterator(scratch.root())) {
        FuzzCheck(item.path().filename() == "game", "nothing is written beside the game directory");
    }
    for (const auto& item : fs::directory_iterator(scratch.game())) {
        std::string name = item.path().filename().string();
        FuzzCheck(name == "GLOBAL" || name == "GLOBAL.BSA", "nothing is written outside the GLOBAL tree");
    }
    FuzzCheck(fs::file_size(scratch.game() / "GLOBAL.BSA") == archive.size(), "the archive is not touched");
    if (fs::exists(scratch.game() / "GLOBAL")) {
        for (const auto& item : fs::recursive_directory_iterator(scratch.game() / "GLOBAL")) {
            FuzzCheck(item.is_regular_file() || item.is_directory(), "the tree holds files and directories only");
            // An entry written as stored never holds more than the archive does, whatever its
            // directory claims.
            std::string extension = item.path().extension().string();
            // The lists and the tree's record are the run's own, not entries.
            if (item.is_regular_file() && extension != ".PNG" && item.path().filename() != "Files.txt" &&
                item.path().filename() != "Record.txt") {
                FuzzCheck(item.file_size() <= archive.size(), "no entry file is larger than the archive");
            }
        }
    }
}
