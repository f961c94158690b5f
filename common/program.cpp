/*
 * Turns a command line into one run of a console program on a working directory. Without an
 * argument that directory is the executable's own; a single argument either names another or asks
 * for the help or version text, which ends the run before any dialogue starts. A refused command
 * line gives 2, a completed run 0.
 */
#include "program.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "failure.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

void PrintUsage(std::ostream& out, const ProgramInfo& info) {
    out << "Usage: " << info.name << " [GAME-DIRECTORY]\n"
        << info.purpose << "\n\n"
        << "Works in GAME-DIRECTORY, or, when none is given, in the directory that holds the\n"
        << "program. The program asks before it starts and waits for Enter when it is done.\n\n"
        << "  --help     show this text\n"
        << "  --version  show the version\n";
}

}  // namespace

int ConsoleMain(int argc, char** argv, const ProgramInfo& info, const ProgramRun& run) {
    platform::PrepareProcess();
    fs::path executable(platform::ExecutablePath());
    // The path is empty when the system cannot tell it; the bare name, made absolute below, then
    // makes the current directory the base.
    if (executable.empty()) executable = std::string(info.name);

    return RunReported(std::cout, executable.filename().string(), [&] {
        std::string base = fs::absolute(executable).parent_path().string();
        if (argc == 2) {
            std::string_view argument = argv[1];
            if (argument == "--help") {
                PrintUsage(std::cout, info);
                return 0;
            }
            if (argument == "--version") {
                std::cout << info.name << " " << ZERIN_VERSION << "\n";
                return 0;
            }
            std::error_code error;
            // With the error argument a failed lookup counts as no directory instead of throwing.
            // A directory whose name starts with "-" must be given as "./-name".
            if (argument.starts_with("-") || !fs::is_directory(argv[1], error)) {
                std::cerr << info.name << ": not a directory: " << argument << "\n";
                return 2;
            }
            base = fs::absolute(argv[1]).lexically_normal().string();
            // Normalising keeps a trailing separator: "/games/" becomes "/games", while the size
            // test leaves "/" whole.
            if (base.size() > 1 && base.back() == platform::kPathSeparator) base.pop_back();
        } else if (argc > 2) {
            PrintUsage(std::cerr, info);
            return 2;
        }

        ConsoleDialogue dialogue(std::cin, std::cout);
        run(dialogue, WorkTree(base));
        return 0;
    });
}
