#pragma once

#include "console.h"
#include "work_tree.h"

struct UnpackOptions {
    // Whether every conversion is proven by making the entry again from its files. Only the
    // benchmark turns it off, to show what the proof costs.
    bool prove = true;
};

// One run of the unpacker: the dialogue, then every entry of "GLOBAL.BSA" into the work tree.
void RunUnpacker(ConsoleDialogue& dialogue, const WorkTree& tree, UnpackOptions options = {});
