#pragma once
// The palette of every picture without its own, chosen once per run.

#include "console.h"
#include "palette.h"
#include "work_tree.h"

// The game's PAL.COL when the game folder holds a valid one (said in one line), else the
// BuiltInPalette: silently when there is no PAL.COL, with a warning that says why when there is
// one that is not valid. With warnRepeats, a game palette that repeats colours gets a warning.
// A PAL.COL that cannot be examined or read ends the run like any file that cannot be opened.
Palette ChooseRunPalette(ConsoleDialogue& dialogue, const WorkTree& tree, bool warnRepeats);
