// The whole unpack of an archive, into a game directory of its own.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "failure.h"
#include "fuzz_entries.h"
#include "scratch_directory.h"
#include "sha256.h"
#include "unpack_run.h"

namespace fs = std::filesystem;

namespace {

// A keep file's header before the entry's bytes: "KEEP" and the SHA-256 of the entry as made.
constexpr std::uint64_t kKeepFileHeaderSize = 4 + std::tuple_size_v<Sha256Digest>;

// Whether a file of this extension is one a converter makes rather than an entry's bytes.
bool IsConverted(const std::string& extension) {
    return extension == ".PNG" || extension == ".WAV" || extension == ".MID" || extension == ".TXT" ||
           extension == ".txt";
}

}  // namespace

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
            // directory claims; a keep file holds an entry's bytes after its own header. What a
            // converter makes (pictures, sounds, songs, side files and lists) may be larger.
            // The extension by the name's last dot: std::filesystem sees none in ".PNG", the
            // picture of an entry whose name is all extension.
            const std::string name = item.path().filename().string();
            const std::string extension = name.substr(std::min(name.rfind('.'), name.size()));
            if (item.is_regular_file() && !IsConverted(extension)) {
                const std::uint64_t most = archive.size() + (extension == ".KEEP" ? kKeepFileHeaderSize : 0);
                FuzzCheck(item.file_size() <= most, "no entry file is larger than the archive");
            }
        }
    }
}
