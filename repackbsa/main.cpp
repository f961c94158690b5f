/*
 * Passes RunRepacker to ConsoleMain with the program's name and help text.
 */
#include "help_text.h"
#include "program.h"
#include "repack_run.h"

int main(int argc, char** argv) {
    return ConsoleMain(argc, argv, {"repackbsa", kRepackbsaHelp}, RunRepacker);
}
