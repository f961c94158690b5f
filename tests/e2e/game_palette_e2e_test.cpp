// The game's palette file PAL.COL, when it is there, colours every picture without its own in
// both programs.

#include <gtest/gtest.h>

#include "archive.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "picture_e2e.h"
#include "picture_colours.h"
#include "png_maker.h"

namespace {

const std::string kUsing = "Using the game's palette PAL.COL for pictures without their own.\r\n";

// Entry i is (i, 255 - i, 7 i): 256 distinct colours, none of them near the built-in ones'
// order. Entry 0 of the file is ignored (it shows as magenta).
Palette TestPalette() {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(7 * i)};
    }
    return palette;
}

Bytes PalCol(const Palette& palette, std::uint32_t version = 0xB123) {
    Bytes bytes;
    AppendU32(bytes, 776);
    AppendU32(bytes, version);
    for (const Rgb& c : palette) bytes.insert(bytes.end(), {c.r, c.g, c.b});
    return bytes;
}

std::vector<std::uint32_t> Values(const Palette& palette) {
    std::vector<std::uint32_t> colours;
    for (const Rgb& c : palette) colours.push_back(ColourValue(c));
    return colours;
}

Bytes Header(std::uint16_t width, std::uint16_t height, std::uint16_t flags) {
    return ::Header(1, 2, width, height, flags, static_cast<std::uint16_t>(width * height));
}

std::string Picture(const GameDirectory& game, const std::string& name) {
    return PixelText(PngPicture::Load((game.path() / name).string()));
}

// Every index once: a 64 x 4 strip.
Bytes EveryIndex() {
    Bytes indices(256);
    for (int i = 0; i < 256; ++i) indices[i] = static_cast<std::uint8_t>(255 - i);
    return indices;
}

}  // namespace

// With a valid PAL.COL every picture without its own palette shows the game's colours (index 0
// still transparent), a picture with its own keeps it, and the repacker maps the game's colours
// back, so an archive whose pictures use 255 distinct colours comes back byte for byte.
TEST(GamePalette, ColoursPicturesWithoutTheirOwnAndComesBackByteForByte) {
    const Palette palette = TestPalette();
    const Bytes strip = EveryIndex();
    const Bytes headedPixels = {0, 1, 2, 254, 255, 128};
    Bytes own(768, 0);
    own[3] = 63;  // entry 1 of the picture's own palette: (63, 0, 0)
    const Bytes city(176, 77);
    const Bytes archive = MakeArchive({{"CITY.IMG", city},
                                       {"H.IMG", Concat({Header(3, 2, 0), headedPixels})},
                                       {"P.IMG", Concat({Header(1, 1, 0), Bytes{1}, own})},
                                       {"S.SET", strip}});
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    game.Write("PAL.COL", PalCol(palette));
    RunResult unpack = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(unpack.out, kUnpackBanner + kUsing + kUnpackPrompt + Progress(4, " Files extracted") + kClosing);

    const std::vector<std::uint32_t> colours = Values(palette);
    EXPECT_EQ(Picture(game, "GLOBAL/SET/S.PNG"), IndexText(strip, 64, 4, colours));
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/H.PNG"), IndexText(headedPixels, 3, 2, colours));
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/CITY.PNG"), IndexText(city, 16, 11, colours));
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/P.PNG"), "1x1 type 6: 0000FC/255 |");

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.out, kRepackBanner + kUsing + kRepackPrompt + ListReport({"SET", "IMG"}) +
                              Progress(4, " Files imported") + "The previous archive is kept as GLOBAL.BSA.ORIG.\r\n" +
                              kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

// A painted picture maps to the game's colours: magenta in a picture without alpha is index 0,
// a game colour is its own index, and another colour its nearest game colour.
TEST(GamePalette, PaintedColoursMapToTheGamesPalette) {
    GameDirectory game;
    game.Write("PAL.COL", PalCol(TestPalette()));
    game.WriteText("GLOBAL/SET/Files.txt", "A.PNG\r\n");
    // Magenta; entry 77 (77, 178, 27); (101, 155, 188), nearest to entry 100 (100, 155, 188).
    game.Write("GLOBAL/SET/A.PNG", MakePng(3, 1, 8, kPngRgb, {{255, 0, 255, 77, 178, 27, 101, 155, 188}}));
    ASSERT_EQ(game.Run("repackbsa").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.SET", Bytes{0, 77, 100}}}));
}

// A PAL.COL that is not valid is not used: one warning, then exactly what a run without it does.
TEST(GamePalette, AnInvalidFileIsNamedAndTheBuiltInPaletteUsed) {
    const Bytes archive = MakeArchive({{"S.SET", EveryIndex()}, {"CITY.IMG", Bytes(176, 40)}});
    GameDirectory plain;
    plain.Write("GLOBAL.BSA", archive);
    RunResult expected = plain.Run("unpackbsa");
    RunResult expectedRepack = plain.Run("repackbsa");

    Bytes shortFile = PalCol(TestPalette());
    shortFile.pop_back();
    const std::pair<Bytes, std::string> cases[] = {
        {shortFile, "it is 775 bytes long, not 776"},
        {PalCol(TestPalette(), 0xB000), "its version is 0xB000, not 0xB123"},
    };
    for (const auto& [file, problem] : cases) {
        GameDirectory game;
        game.Write("GLOBAL.BSA", archive);
        game.Write("PAL.COL", file);
        RunResult run = game.Run("unpackbsa");
        EXPECT_EQ(run.out, kUnpackBanner + "WARNING: PAL.COL is not the game's palette (" + problem +
                               "); pictures without their own palette use the built-in one.\r\n" +
                               expected.out.substr(kUnpackBanner.size()));
        for (std::string name : {"GLOBAL/SET/S.PNG", "GLOBAL/IMG/CITY.PNG", "GLOBAL/SET/Files.txt"}) {
            EXPECT_EQ(game.Read(name), plain.Read(name)) << name;
        }
        // The repacker says the same, and maps with the built-in palette.
        RunResult repack = game.Run("repackbsa");
        EXPECT_EQ(repack.out, kRepackBanner + "WARNING: PAL.COL is not the game's palette (" + problem +
                                  "); pictures without their own palette use the built-in one.\r\n" +
                                  expectedRepack.out.substr(kRepackBanner.size()));
        EXPECT_EQ(game.Read("GLOBAL.BSA"), plain.Read("GLOBAL.BSA"));
    }
}

// A palette that repeats a colour shows both indices alike, and the unpacker says how many
// indices that touches. An untouched picture still comes back byte for byte; once edited, the
// later indices of a colour come back as the first.
TEST(GamePalette, RepeatedColoursWarnAndComeBackAsTheFirstIndexOnceEdited) {
    Palette palette = TestPalette();
    palette[9] = palette[200] = palette[3];
    palette[31] = palette[30];
    Bytes row(64, 6);
    const Bytes painted = {3, 9, 200, 30, 31, 0, 5};
    std::copy(painted.begin(), painted.end(), row.begin());
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"S.SET", row}}));
    game.Write("PAL.COL", PalCol(palette));
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.out, kUnpackBanner + kUsing +
                           "WARNING: PAL.COL repeats colours at 3 indices; pixels of those indices come back as "
                           "the first index of their colour.\r\n" +
                           kUnpackPrompt + Progress(1, " Files extracted") +
                           "1 entry cannot be made again exactly from its files; its own bytes are kept until its "
                           "file is edited.\r\n" + kClosing);
    ASSERT_EQ(game.Run("repackbsa").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"S.SET", row}}));

    Bytes edited = row;
    edited[63] = 5;
    game.Write("GLOBAL/SET/S.PNG", EncodePicture(edited, {64, 1}, PaletteColours(palette)));
    ASSERT_EQ(game.Run("repackbsa").status, 0);
    const Bytes comeBack = {3, 3, 3, 30, 30, 0, 5};
    std::copy(comeBack.begin(), comeBack.end(), edited.begin());
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"S.SET", edited}}));
}
