// unpackbsa carrying MIF and RMD entries as stored, as it did before it converted maps, for the
// benchmark alone: the difference to unpackbsa's time on the same archive is what converting
// the maps costs, and a repack of its tree is the repack of a tree without maps to make.
#include "help_text.h"
#include "program.h"
#include "unpack_run.h"

int main(int argc, char** argv) {
    return ConsoleMain(argc, argv, {"unpackbsa", kUnpackbsaHelp}, [](ConsoleDialogue& dialogue, const WorkTree& tree) {
        RunUnpacker(dialogue, tree, UnpackOptions{.prove = true, .storedTypes = {"MIF", "RMD"}});
    });
}
