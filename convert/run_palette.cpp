#include "run_palette.h"

#include "files.h"
#include "game_palette.h"

Palette ChooseRunPalette(ConsoleDialogue& dialogue, const WorkTree& tree, bool warnRepeats) {
    const std::string path = tree.GamePaletteFile();
    if (!PathExists(path)) return BuiltInPalette;

    InputFile file(path);
    Bytes start(kGamePaletteSize);
    start.resize(file.ReadAt(0, start.data(), start.size()));
    GamePalette game = ParseGamePalette(start, file.Size());
    if (!game.palette) {
        dialogue.WriteLine("WARNING: PAL.COL is not the game's palette (" + game.problem +
                           "); pictures without their own palette use the built-in one.");
        return BuiltInPalette;
    }
    dialogue.WriteLine("Using the game's palette PAL.COL for pictures without their own.");
    int repeated = RepeatedColours(*game.palette);
    if (warnRepeats && repeated > 0) {
        dialogue.WriteLine("WARNING: PAL.COL repeats colours at " + std::to_string(repeated) +
                           (repeated == 1 ? " index" : " indices") +
                           "; pixels of those indices come back as the first index of their colour.");
    }
    return *game.palette;
}
