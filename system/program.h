#pragma once
// The shell shared by the console programs: the command line, the game directory, and the one
// place where a failure becomes the error report.

#include <functional>
#include <string_view>

#include "console.h"
#include "work_tree.h"

struct ProgramInfo {
    std::string_view name;  // "unpackbsa"
    std::string_view help;  // the --help text (help_text.h)
};

using ProgramRun = std::function<void(ConsoleDialogue&, const WorkTree&)>;

// Runs a console program. With no argument the game directory is the one that holds the
// program; a single argument names another one; --help and --version print and exit.
// Returns the exit status: 0 after the run, 1 after the error report, 2 for a bad command line.
int ConsoleMain(int argc, char** argv, const ProgramInfo& info, const ProgramRun& run);
