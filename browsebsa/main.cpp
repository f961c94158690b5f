// browsebsa [GAME-FOLDER | ARCHIVE]: the window on an archive; without an argument, on the
// GLOBAL.BSA beside the program when there is one. --help and --version print and exit.

// SDL.h names main SDL_main on Windows, where SDL2main's WinMain calls it.
#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "browser_window.h"
#include "files.h"
#include "help_text.h"
#include "platform.h"

namespace {

// The archive the command line names: a game folder's GLOBAL.BSA, or the file itself.
std::string ArchiveToOpen(const std::vector<std::string>& arguments) {
    if (arguments.size() > 1) {
        const std::string& named = arguments[1];
        return IsDirectory(named) ? platform::PathString(platform::FsPath(named) / "GLOBAL.BSA") : named;
    }
    std::string beside =
        platform::PathString(platform::FsPath(platform::ExecutablePath()).parent_path() / "GLOBAL.BSA");
    return PathExists(beside) ? beside : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::Arguments(argc, argv);
    if (arguments.size() == 2 && arguments[1] == "--help") {
        std::cout << kBrowsebsaHelp;
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == "--version") {
        std::cout << "browsebsa " << ZERIN_VERSION << "\n";
        return 0;
    }
    std::unique_ptr<BrowserWindow> window;
    try {
        window = std::make_unique<BrowserWindow>(1100, 720);
    } catch (const std::exception& failure) {
        std::cerr << "browsebsa: " << failure.what() << ".\n";
        return 1;
    }
    try {
        const std::string archive = ArchiveToOpen(arguments);
        if (!archive.empty()) window->OpenArchive(archive);
    } catch (const std::exception& failure) {
        window->Refuse(std::string(failure.what()) + ".");
    }
    window->Run();
    return 0;
}
