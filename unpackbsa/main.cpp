/*
 * Hands ConsoleMain the program's name, its help text and a callback that runs the unpacker.
 */
#include "help_text.h"
#include "program.h"
#include "unpack_run.h"

int main(int argc, char** argv) {
    return ConsoleMain(argc, argv, {"unpackbsa", kUnpackbsaHelp},
                       [](ConsoleDialogue& dialogue, const WorkTree& tree) { RunUnpacker(dialogue, tree); });
}
