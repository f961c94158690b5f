/*
 * Settles the main palette first and the portrait palette second, each step overwriting a fallback
 * already in place. ReadGamePalette serves both: it returns a palette only for a valid file and
 * writes the warning for an invalid one, leaving the fallback to its caller.
 */
#include "run_palette.h"

#include <optional>

#include "converter.h"
#include "files.h"
#include "game_palette.h"

namespace {

// The palette in a game palette file, nothing when there is no such file, or nothing with a
// warning that says why the file is no palette and what is used instead.
std::optional<Palette> ReadGamePalette(ConsoleDialogue& dialogue, const std::string& path, const std::string& name,
                                       const std::string& instead) {
    if (!PathExists(path)) return std::nullopt;
    InputFile file(path);
    Bytes start(kGamePaletteSize);
    // The buffer shrinks to the bytes actually read, so a short file is not padded with zeros. The
    // full file size goes to the parser separately, because the buffer alone cannot show that a
    // file is longer than a palette.
    start.resize(file.ReadAt(0, start.data(), start.size()));
    Result<Palette> game = ParseGamePalette(start, file.Size());
    if (!game) {
        dialogue.WriteLine("WARNING: " + name + " is not the game's palette (" + game.problem + "); " + instead + ".");
    }
    return game.value;
}

}  // namespace

RunPalettes ChooseRunPalettes(ConsoleDialogue& dialogue, const WorkTree& tree, bool warnRepeats) {
    RunPalettes palettes{BuiltInPalette, BuiltInPalette, std::string(kBuiltInPaletteName), {}};
    if (std::optional<Palette> game = ReadGamePalette(dialogue, tree.GamePaletteFile(), "PAL.COL",
                                                      "pictures without their own palette use the built-in one")) {
        dialogue.WriteLine("Using the game's palette PAL.COL for pictures without their own.");
        int repeated = RepeatedColours(*game);
        if (warnRepeats && repeated > 0) {
            dialogue.WriteLine("WARNING: PAL.COL repeats colours at " + std::to_string(repeated) +
                               (repeated == 1 ? " index" : " indices") +
                               "; pixels of those indices come back as the first index of their colour.");
        }
        palettes.main = *game;
        palettes.mainName = "PAL.COL";
    }
    // Copied only after PAL.COL has been dealt with and before CHARSHT.COL is tried. With PAL.COL
    // alone, both palettes and both names are therefore PAL.COL's.
    palettes.portraits = palettes.main;
    palettes.portraitsName = palettes.mainName;
    if (std::optional<Palette> portraits = ReadGamePalette(dialogue, tree.PortraitPaletteFile(), "CHARSHT.COL",
                                                           "portraits and equipment use the palette of the other pictures")) {
        dialogue.WriteLine("Using the game's palette CHARSHT.COL for portraits and equipment.");
        palettes.portraits = *portraits;
        palettes.portraitsName = "CHARSHT.COL";
    }
    return palettes;
}
