#pragma once

#include "console.h"
#include "work_tree.h"

// One run of the unpacker: the dialogue, then every entry of "GLOBAL.BSA" into the work tree.
void RunUnpacker(ConsoleDialogue& dialogue, const WorkTree& tree);
