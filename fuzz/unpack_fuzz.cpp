// The whole unpack of an archive, into a game directory of its own.
#include <filesystem>
#include <sstream>

#include "archive.h"
#include "failure.h"
#include "fuzz_entries.h"
#include "scratch_directory.h"
#include "unpack_run.h"

namespace fs = std::filesystem;

namespace {

// A short archive unpacks with its missing bytes written as zeros, so a few bytes can ask for
// gigabytes. Inputs asking for more than this many missing bytes are not run.
constexpr std::uint64_t kMaxMissingBytes = std::uint64_t{1} << 20;

bool AsksForTooMuch(FuzzInput archive) {
    if (archive.size() < kCountSize) return false;
    std::uint16_t count = ReadU16(archive.data());
    if (!DirectoryFits(count, archive.size())) return false;
    std::uint64_t total = kCountSize + kRecordSize * count;
    for (const entry& item : ParseDirectory(archive.subspan(DirectoryOffset(count, archive.size())))) {
        total += item.size;
    }
    return total > archive.size() + kMaxMissingBytes;
}

}  // namespace

void FuzzUnpack(FuzzInput input) {
    if (input.empty()) return;
    bool raw = (input[0] & 1) != 0;
    FuzzInput archive = input.subspan(1);
    if (AsksForTooMuch(archive)) return;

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
        }
    }
}
