// unpackbsa without the proof of its conversions, for the benchmark alone: the difference to
// unpackbsa's time is what making every converted entry again from its files costs.
#include "help_text.h"
#include "program.h"
#include "unpack_run.h"

int main(int argc, char** argv) {
    return ConsoleMain(argc, argv, {"unpackbsa", kUnpackbsaHelp}, [](ConsoleDialogue& dialogue, const WorkTree& tree) {
        RunUnpacker(dialogue, tree, UnpackOptions{.prove = false, .storedTypes = {}});
    });
}
