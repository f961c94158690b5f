#pragma once
// The palettes of a run, chosen once at its start from the game folder.

#include <string>

#include "console.h"
#include "palette.h"
#include "work_tree.h"

struct RunPalettes {
    Palette main;       // pictures without their own palette
    Palette portraits;  // portraits and equipment: the main palette unless CHARSHT.COL is there
    std::string mainName;       // the file the main palette came from, or "built-in"
    std::string portraitsName;  // likewise for the portraits' palette
};

// The game's PAL.COL when the game folder holds a valid one (said in one line), else the
// BuiltInPalette: silently when there is no PAL.COL, with a warning that says why when there is
// one that is not valid. With warnRepeats, a game palette that repeats colours gets a warning.
// Then the same for CHARSHT.COL, the palette of portraits and equipment, which falls back to
// the main palette. A palette file that cannot be examined or read ends the run like any file
// that cannot be opened.
RunPalettes ChooseRunPalettes(ConsoleDialogue& dialogue, const WorkTree& tree, bool warnRepeats);
