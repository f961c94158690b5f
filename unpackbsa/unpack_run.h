#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "work_tree.h"

struct UnpackOptions {
    // Whether every conversion is proven by making the entry again from its files. Only the
    // benchmark turns it off, to show what the proof costs.
    bool prove = true;
    // Types whose entries are carried as stored, as a raw unpack carries every entry. Only the
    // benchmark names any, to compare converting maps with carrying them as stored.
    std::vector<std::string> storedTypes;
};

// One run of the unpacker: the dialogue, then every entry of "GLOBAL.BSA" into the work tree.
void RunUnpacker(ConsoleDialogue& dialogue, const WorkTree& tree, UnpackOptions options = {});
