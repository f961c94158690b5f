// Unpacking and repacking an archive of pictures gives it back byte for byte, headers, own
// palettes and flags included, when every index a picture uses has a colour of its own in its
// palette (so nearest colour finds it again) and, with the BuiltInPalette, avoids the second
// and third white at 113 and 114.

#include <gtest/gtest.h>

#include <algorithm>

#include "archive.h"
#include "compression04.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "picture_colours.h"
#include "png_file.h"
#include "png_maker.h"

namespace {

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Header(std::uint16_t w0, std::uint16_t w1, std::uint16_t width, std::uint16_t height, std::uint16_t flags) {
    Bytes bytes;
    for (std::uint16_t word : {w0, w1, width, height, flags, static_cast<std::uint16_t>(width * height)}) {
        AppendU16(bytes, word);
    }
    return bytes;
}

// Every index but 113 and 114, as many times as needed.
Bytes BuiltInIndices(std::size_t count, std::size_t seed) {
    Bytes indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto v = static_cast<std::uint8_t>((i * 7 + seed) % 256);
        indices[i] = v == 113 || v == 114 ? 0 : v;
    }
    return indices;
}

}  // namespace

TEST(PictureRoundTrip, PicturesComeBackByteForByte) {
    // An own palette of distinct 6-bit colours, entry 0 black as the repacker stores it.
    Bytes palette(768);
    for (std::size_t k = 0; k < 256; ++k) {
        palette[3 * k] = static_cast<std::uint8_t>(k % 64);
        palette[3 * k + 1] = static_cast<std::uint8_t>(k / 64 * 16 + k % 7);
        palette[3 * k + 2] = static_cast<std::uint8_t>(63 - k % 64);
    }
    palette[0] = palette[1] = palette[2] = 0;
    Bytes allIndices(20 * 13);
    for (std::size_t i = 0; i < allIndices.size(); ++i) allIndices[i] = static_cast<std::uint8_t>(i * 11 % 256);

    std::vector<std::pair<std::string, Bytes>> entries = {
        {"A.SET", BuiltInIndices(64 * 5, 1)},
        {"B.IMG", BuiltInIndices(4096, 2)},
        {"CITY.IMG", BuiltInIndices(176, 3)},
        {"D.IMG", Concat({Header(0x1111, 0x2222, 7, 3, 0), BuiltInIndices(21, 4)})},
        {"E.IMG", Concat({Header(0x3333, 0x4444, 20, 13, 0), allIndices, palette})},
        {"F.IMG", Concat({Header(5, 6, 20, 13, 0x100), allIndices, palette})},
        {"G.VOC", ToBytes("carried")},
        {"H.IMG", Concat({Header(9, 9, 1, 1, 0xFEFF), Bytes{0}})},  // every flag but 0x100
    };
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    std::filesystem::remove(game.path() / "GLOBAL.BSA");
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive(entries));
}

// A headed entry without own palette whose flags ask for one comes back as it was while its
// picture is untouched; once the picture is edited, it comes back with a palette built from it,
// 768 bytes longer.
TEST(PictureRoundTrip, FlagsAskingForAPaletteAddOneOnceEdited) {
    const Bytes original = MakeArchive({{"P.IMG", Concat({Header(1, 2, 3, 1, 0x100), Bytes{15, 0, 1}})}});
    GameDirectory game;
    game.Write("GLOBAL.BSA", original);
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), original);

    game.Write("GLOBAL/IMG/P.PNG", EncodePicture(Bytes{15, 0, 2}, {3, 1}, PaletteColours(BuiltInPalette)));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    Bytes palette(768, 0);
    palette[3] = palette[4] = palette[5] = 63;  // white, the first colour met, at entry 1
    palette[7] = 42;                            // (0, 170, 0) at entry 2
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"P.IMG", Concat({Header(1, 2, 3, 1, 0x100), Bytes{1, 0, 2}, palette})}}));
}

// A strip taller than 65535 rows keeps every row through a PNG and back.
TEST(PictureRoundTrip, TallSetKeepsEveryRow) {
    std::vector<std::pair<std::string, Bytes>> entries = {{"TALL.SET", BuiltInIndices(64 * 65537, 5)}};
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    EXPECT_EQ(PngPicture::Load((game.path() / "GLOBAL/SET/TALL.PNG").string()).height(), 65537u);
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive(entries));
}

// Entries that their files alone do not make again come back byte for byte while untouched:
// strips and pictures that use the built-in palette's repeated whites (113, 114), a strip of
// 62 bytes carried as stored, a fixed-size picture longer than its picture, and a compressed
// picture whose stream another encoder wrote (literals only, where ours finds the repeats).
// Once a picture is edited, it is made from its PNG, and compressed by our encoder.
TEST(PictureRoundTrip, UntouchedEntriesComeBackWhateverMadeThem) {
    Bytes whites = BuiltInIndices(64 * 2, 3);
    whites[0] = 113;
    whites[1] = 114;
    const Bytes repeats(200, 7);
    Bytes literals;  // type 04: a flag byte announcing eight literals, then the eight bytes
    for (std::size_t at = 0; at < repeats.size(); at += 8) {
        literals.push_back(0xFF);
        literals.insert(literals.end(), repeats.begin() + static_cast<std::ptrdiff_t>(at),
                        repeats.begin() + static_cast<std::ptrdiff_t>(at + 8));
    }
    Bytes compressedHeader = Header(3, 4, 10, 20, 0x04);
    compressedHeader[10] = static_cast<std::uint8_t>(literals.size());
    compressedHeader[11] = static_cast<std::uint8_t>(literals.size() >> 8);
    const std::vector<std::pair<std::string, Bytes>> entries = {  // in the order the repacker sorts them
        {"CITY.IMG", BuiltInIndices(300, 2)},
        {"L.IMG", Concat({compressedHeader, literals})},
        {"T.SET", BuiltInIndices(62, 5)},
        {"W.SET", whites},
    };
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    RunResult unpack = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(unpack.out, kUnpackStart + "1/4 Files extracted\r\n2/4 Files extracted\r\n" +
                              "WARNING: the tile strip T.SET of 62 bytes is shorter than one row of 64 pixels; it is "
                              "extracted as stored.\r\n" +
                              "3/4 Files extracted\r\n4/4 Files extracted\r\n" +
                              "3 entries cannot be made again exactly from their files; their own bytes are kept "
                              "until their files are edited.\r\n" + kClosing);
    EXPECT_EQ(game.ReadText("GLOBAL/SET/Files.txt"), "T.SET\r\nW.PNG\r\n");
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive(entries));

    // Optimisers and paint programs re-save a PNG in another form: the same pixels are no edit.
    const ColourTable colours = PaletteColours(BuiltInPalette);
    game.Write("GLOBAL/SET/W.PNG", EncodePicture(whites, {64, 2}, colours));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive(entries));

    // Edited: the whites come back as the first white, 15, and the picture is compressed anew.
    Bytes editedWhites = whites;
    editedWhites[127] = 1;
    game.Write("GLOBAL/SET/W.PNG", EncodePicture(editedWhites, {64, 2}, colours));
    Bytes editedRepeats = repeats;
    editedRepeats[0] = 1;
    game.Write("GLOBAL/IMG/L.PNG", EncodePicture(editedRepeats, {10, 20}, colours));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    editedWhites[0] = editedWhites[1] = 15;
    Bytes reencoded = EncodeType04(editedRepeats);
    Bytes reencodedHeader = Header(3, 4, 10, 20, 0x04);
    reencodedHeader[10] = static_cast<std::uint8_t>(reencoded.size());
    reencodedHeader[11] = static_cast<std::uint8_t>(reencoded.size() >> 8);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({entries[0],
                                                    {"L.IMG", Concat({reencodedHeader, reencoded})},
                                                    entries[2],
                                                    {"W.SET", editedWhites}}));
}

// An unpack over an older tree removes a keep file its entry no longer needs: kept bytes of an
// earlier archive would otherwise stand in for the new entry whenever its picture matched.
TEST(PictureRoundTrip, UnpackingAgainDropsKeepFilesNoLongerNeeded) {
    Bytes whites = BuiltInIndices(64, 3);
    whites[0] = 113;
    Bytes plain = whites;
    plain[0] = 15;
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"W.SET", whites}}));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    ASSERT_TRUE(game.Exists("GLOBAL/SET/W.KEEP"));

    game.Write("GLOBAL.BSA", MakeArchive({{"W.SET", plain}}));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    EXPECT_FALSE(game.Exists("GLOBAL/SET/W.KEEP"));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"W.SET", plain}}));
}

// An exported picture re-saved as a palette PNG whose tRNS makes its first entry transparent,
// as optimisers and ImageMagick save pictures of few colours: the same pixels, so the archive
// comes back byte for byte.
TEST(PictureRoundTrip, APictureReSavedAsAPalettePngWithTransparencyComesBack) {
    Bytes strip = BuiltInIndices(64 * 3, 9);
    for (std::size_t i = 0; i < strip.size(); i += 5) strip[i] = 0;  // transparent pixels
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"S.SET", strip}}));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);

    // The picture's own colours in order of first appearance, transparent first.
    std::vector<std::uint8_t> used = {0};
    for (std::uint8_t v : strip) {
        if (std::find(used.begin(), used.end(), v) == used.end()) used.push_back(v);
    }
    Bytes plte;
    for (std::uint8_t v : used) {
        Rgb colour = v == 0 ? Rgb{0, 0, 0} : BuiltInPalette[v];
        plte.insert(plte.end(), {colour.r, colour.g, colour.b});
    }
    std::vector<Bytes> rows(3);
    for (std::size_t i = 0; i < strip.size(); ++i) {
        rows[i / 64].push_back(static_cast<std::uint8_t>(std::find(used.begin(), used.end(), strip[i]) - used.begin()));
    }
    game.Write("GLOBAL/SET/S.PNG", MakePng(64, 3, 8, 3, rows, {{"PLTE", plte}, {"tRNS", {0}}}));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"S.SET", strip}}));
}
