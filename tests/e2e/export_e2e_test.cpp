// unpackbsa's picture export: every IMG layout and the SET heights, through the built program.

#include <gtest/gtest.h>

#include "archive.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "picture_e2e.h"

namespace {

Bytes Sequence(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

}  // namespace

TEST(PictureExport, EveryImgLayoutAndSetHeight) {
    const Bytes square = Concat({Header(1, 2, 2, 2, 0, 4), Sequence(4084, 3)});  // 4096 wins over the header
    const Bytes city = Sequence(176, 1);
    const Bytes headedPixels = {0, 1, 15, 2, 113, 255};
    const Bytes headed = Concat({Header(0x1234, 0x5678, 3, 2, 0x100, 6), headedPixels});
    Bytes palette(768, 0);
    const std::pair<std::size_t, Rgb> entries[] = {{1, {63, 1, 2}}, {2, {8, 7, 6}}, {255, {63, 62, 61}}};
    for (const auto& [index, rgb] : entries) {
        palette[3 * index] = rgb.r;
        palette[3 * index + 1] = rgb.g;
        palette[3 * index + 2] = rgb.b;
    }
    const Bytes ownPixels = {1, 0, 2, 255};
    const Bytes own = Concat({Header(7, 8, 2, 2, 0, 4), ownPixels, palette});
    const Bytes odd = Concat({Header(0, 0, 3, 2, 0, 6), Bytes(8, 1)});    // 3 x 2 + 12 is 18, not 20
    const Bytes empty = Header(0, 0, 0, 7, 0, 0);                          // no pixels: raw
    const Bytes set = Sequence(128 + 63, 9);                               // 3 rows, the last ends on the next byte
    const Bytes shortSet = Sequence(62, 4);                                // 0 rows: raw
    const Bytes town = Sequence(50, 5);                                    // 9 x 10 runs into the next entry
    const Bytes after = Sequence(100, 6);

    GameDirectory game;
    const Bytes archive = MakeArchive({{"SQ.IMG", square}, {"CITY.IMG", city}, {"H.IMG", headed}, {"P.IMG", own},
                                       {"ODD.IMG", odd}, {"Z.IMG", empty}, {"S.SET", set}, {"T.SET", shortSet},
                                       {"TOWN.IMG", town}, {"AFTER.RMD", after}});
    game.Write("GLOBAL.BSA", archive);
    RunResult run = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(run.status, 0);
    // Entries carried as stored say why. Five pictures do not come back from their PNG alone:
    // SQ and CITY use the built-in palette's second and third whites (113, 114), H asks for a
    // palette of its own that it does not have, TOWN and S show bytes of the entry after them.
    // Each keeps its own bytes.
    EXPECT_EQ(run.out, kUnpackStart + " 1/10 Files extracted\r\n 2/10 Files extracted\r\n 3/10 Files extracted\r\n" +
                           " 4/10 Files extracted\r\n" +
                           "WARNING: the IMG entry ODD.IMG of 20 bytes has none of the picture layouts; it is "
                           "extracted as stored.\r\n"
                           " 5/10 Files extracted\r\n"
                           "WARNING: the picture Z.IMG has no pixels that a PNG picture can hold; it is extracted "
                           "as stored.\r\n"
                           " 6/10 Files extracted\r\n 7/10 Files extracted\r\n"
                           "WARNING: the tile strip T.SET of 62 bytes is shorter than one row of 64 pixels; it is "
                           "extracted as stored.\r\n"
                           " 8/10 Files extracted\r\n 9/10 Files extracted\r\n" +
                           "WARNING: the map AFTER.RMD is damaged: it decodes to 3334 values, not 12,288; it is extracted as stored.\r\n" + "10/10 Files extracted\r\n"
                           "5 entries cannot be made again exactly from their files; their own bytes are kept until "
                           "their files are edited.\r\n" +
                           kClosing);
    EXPECT_EQ(game.Files(),
              (std::vector<std::string>{
                  "GLOBAL.BSA", "GLOBAL/IMG/CITY.KEEP", "GLOBAL/IMG/CITY.PNG", "GLOBAL/IMG/Files.txt",
                  "GLOBAL/IMG/H.KEEP", "GLOBAL/IMG/H.MET", "GLOBAL/IMG/H.PNG", "GLOBAL/IMG/ODD.IMG", "GLOBAL/IMG/P.MET",
                  "GLOBAL/IMG/P.PAL", "GLOBAL/IMG/P.PNG", "GLOBAL/IMG/SQ.KEEP", "GLOBAL/IMG/SQ.PNG",
                  "GLOBAL/IMG/TOWN.KEEP", "GLOBAL/IMG/TOWN.PNG", "GLOBAL/IMG/Z.IMG",
                  "GLOBAL/RMD/AFTER.RMD", "GLOBAL/RMD/Files.txt", "GLOBAL/Record.txt", "GLOBAL/SET/Files.txt",
                  "GLOBAL/SET/S.KEEP",
                  "GLOBAL/SET/S.PNG", "GLOBAL/SET/T.SET"}));
    EXPECT_EQ(game.ReadText("GLOBAL/IMG/Files.txt"), "SQ.PNG\r\nCITY.PNG\r\nH.PNG\r\nP.PNG\r\nODD.IMG\r\nZ.IMG\r\nTOWN.PNG\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/SET/Files.txt"), "S.PNG\r\nT.SET\r\n");

    const std::vector<std::uint32_t> builtIn = BuiltInValues();
    auto picture = [&game](const std::string& name) { return PixelText(PngPicture::Load((game.path() / name).string())); };
    EXPECT_EQ(picture("GLOBAL/IMG/SQ.PNG"), IndexText(square, 64, 64, builtIn));
    EXPECT_EQ(picture("GLOBAL/IMG/CITY.PNG"), IndexText(city, 16, 11, builtIn));
    EXPECT_EQ(picture("GLOBAL/IMG/H.PNG"), IndexText(headedPixels, 3, 2, builtIn));
    EXPECT_EQ(picture("GLOBAL/IMG/TOWN.PNG"), IndexText(Concat({town, Slice(after, 0, 40)}), 9, 10, builtIn));
    EXPECT_EQ(picture("GLOBAL/SET/S.PNG"), IndexText(Concat({set, Slice(shortSet, 0, 1)}), 64, 3, builtIn));
    // Own entries are shifted left by 2: (63, 1, 2) shows as (252, 4, 8).
    EXPECT_EQ(picture("GLOBAL/IMG/P.PNG"),
              "2x2 type 6: 0804FC/255 000000/0 | 181C20/255 F4F8FC/255 |");
    EXPECT_EQ(game.Read("GLOBAL/IMG/P.PAL"), palette);
    EXPECT_EQ(game.Read("GLOBAL/IMG/P.MET"), (Bytes{7, 0, 8, 0, 0, 0}));
    EXPECT_EQ(game.Read("GLOBAL/IMG/H.MET"), (Bytes{0x34, 0x12, 0x78, 0x56, 0x00, 0x01}));
    EXPECT_EQ(game.Read("GLOBAL/IMG/ODD.IMG"), odd);
    EXPECT_EQ(game.Read("GLOBAL/IMG/Z.IMG"), empty);
    EXPECT_EQ(game.Read("GLOBAL/SET/T.SET"), shortSet);
}

// A longer CITY.IMG shows only its first 176 bytes; a SET of 8192 bytes is 64 x 128.
TEST(PictureExport, FixedSizeAndSetRows) {
    const Bytes longCity = Sequence(400, 2);
    const Bytes set = Sequence(8192, 8);
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"CITY.IMG", longCity}, {"BIG.SET", set}}));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    const std::vector<std::uint32_t> builtIn = BuiltInValues();
    EXPECT_EQ(PixelText(PngPicture::Load((game.path() / "GLOBAL/IMG/CITY.PNG").string())), IndexText(longCity, 16, 11, builtIn));
    EXPECT_EQ(PixelText(PngPicture::Load((game.path() / "GLOBAL/SET/BIG.PNG").string())), IndexText(set, 64, 128, builtIn));
}

// The side files are written in the order ".PAL", ".PNG", ".MET": when the picture cannot be
// created, the palette is there and the header's file is not.
TEST(PictureExport, PaletteBeforePictureBeforeHeader) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"P.IMG", Concat({Header(7, 8, 1, 1, 0, 1), Bytes{1}, Bytes(768, 5)})}}));
    std::filesystem::create_directories(game.path() / "GLOBAL/IMG/P.PNG");
    RunResult run = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kUnpackStart + Report("unpackbsa", "EFCreateError",
                                             "Cannot create file " + game.Printed("GLOBAL/IMG/P.PNG")));
    EXPECT_EQ(game.Read("GLOBAL/IMG/P.PAL"), Bytes(768, 5));
    EXPECT_FALSE(game.Exists("GLOBAL/IMG/P.MET"));
}

// In an archive shorter than its directory says, a picture cut short by the end of the file is
// carried as far as it goes; a fixed-size picture is still shown whole, with zeros (transparent)
// for the bytes past the end.
TEST(PictureExport, PicturesCutShortByTheEndOfTheArchive) {
    const Bytes set = Sequence(128, 3);
    const Bytes headed = Concat({Header(0, 0, 10, 10, 0, 100), Sequence(100, 4)});
    Bytes archive = MakeArchive({{"S.SET", set}, {"H.IMG", headed}, {"CITY.IMG", Bytes(176, 9)}});
    // Keep the strip and 50 bytes of the headed picture; the directory stays at the end.
    archive.erase(archive.begin() + 2 + 128 + 50, archive.end() - 3 * 18);
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    RunResult run = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(run.out, kUnpackStart +
                           "WARNING: GLOBAL.BSA is 238 bytes shorter than its directory says; 2 entries are cut short.\r\n" +
                           Progress(3, " Files extracted") +
                           // S uses index 113, and CITY's picture is longer than the bytes it had.
                           "2 entries cannot be made again exactly from their files; their own bytes are kept until "
                           "their files are edited.\r\n" +
                           kClosing);
    EXPECT_EQ(game.ReadText("GLOBAL/IMG/Files.txt"), "H.IMG\r\nCITY.PNG\r\n");
    EXPECT_EQ(game.Read("GLOBAL/IMG/H.IMG"), Slice(archive, 130, archive.size() - 130));
    EXPECT_FALSE(game.Exists("GLOBAL/IMG/H.MET"));
    const std::vector<std::uint32_t> builtIn = BuiltInValues();
    auto picture = [&game](const std::string& name) { return PixelText(PngPicture::Load((game.path() / name).string())); };
    EXPECT_EQ(picture("GLOBAL/SET/S.PNG"), IndexText(set, 64, 2, builtIn));
    EXPECT_EQ(picture("GLOBAL/IMG/CITY.PNG"), IndexText(Bytes(176, 0), 16, 11, builtIn));
}
