#pragma once

#include "console.h"
#include "work_tree.h"

// One run of the repacker: the dialogue, then the files the lists name into a new "GLOBAL.BSA".
void RunRepacker(ConsoleDialogue& dialogue, const WorkTree& tree);
