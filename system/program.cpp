/*
 * Turns the command line into an exit status or one run over a work tree. The console is prepared
 * before any output. Arguments are read inside the reported call, so a failure to read them is
 * raised there too. Only a usable base directory leads to the run callback.
 */
#include "program.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "failure.h"
#include "files.h"
#include "platform.h"

namespace fs = std::filesystem;

int ConsoleMain(int argc, char** argv, const ProgramInfo& info, const ProgramRun& run) {
    platform::PrepareProcess();
    fs::path executable = platform::FsPath(platform::ExecutablePath());
    // An empty path means the system gave none; the bare program name then resolves against the
    // current directory, which becomes the default base.
    if (executable.empty()) executable = std::string(info.name);

    return RunReported(std::cout, platform::PathString(executable.filename()), [&] {
        std::vector<std::string> arguments = platform::Arguments(argc, argv);
        std::string base = platform::PathString(fs::absolute(executable).parent_path());
        if (arguments.size() == 2) {
            const std::string& argument = arguments[1];
            if (argument == "--help") {
                std::cout << info.help;
                return 0;
            }
            if (argument == "--version") {
                std::cout << info.name << " " << ZERIN_VERSION << "\n";
                return 0;
            }
            if (argument.starts_with("-") || !IsDirectory(argument)) {
                std::cerr << info.name << ": not a directory: " << argument << "\n";
                return 2;
            }
            base = platform::PathString(fs::absolute(platform::FsPath(argument)).lexically_normal());
            // Normalising keeps a trailing separator, and WorkTree adds its own: "/game/" becomes
            // "/game", while "/" stays whole.
            if (base.size() > 1 && base.back() == platform::kPathSeparator) base.pop_back();
        } else if (arguments.size() > 2) {
            std::cerr << info.help;
            return 2;
        }

        ConsoleDialogue dialogue(std::cin, std::cout);
        run(dialogue, WorkTree(base));
        return 0;
    });
}
