#include "palette.h"

#include "archive.h"
#include "game_palette.h"

#include <gtest/gtest.h>

#include <set>

TEST(BuiltInPalette, TellingRows) {
    const Rgb first[16] = {{255, 0, 255},  {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                           {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                           {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                           {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(BuiltInPalette[i], first[i]) << i;
    EXPECT_EQ(BuiltInPalette[113], (Rgb{255, 255, 255}));
    EXPECT_EQ(BuiltInPalette[114], (Rgb{255, 255, 255}));
}

// Every index a picture can use (all but 0, 113 and 114) has a colour of its own, so pictures
// drawn with the built-in palette come back unchanged, and no entry is black.
TEST(BuiltInPalette, VisibleColoursAreDistinctAndNeverBlack) {
    std::set<std::uint32_t> seen;
    for (int i = 1; i < 256; ++i) {
        EXPECT_NE(BuiltInPalette[i], Rgb{}) << i;
        if (i == 113 || i == 114) continue;
        EXPECT_TRUE(seen.insert(ColourValue(BuiltInPalette[i])).second) << i;
        EXPECT_EQ(NearestIndex(ColourValue(BuiltInPalette[i]), 1, BuiltInPalette), i);
    }
    EXPECT_NE(BuiltInPalette[0], Rgb{});
}

// The entries beyond the sixteen cover the colour cube: no colour is farther than half a step
// of the 6-level cube on every axis from its nearest entry.
TEST(BuiltInPalette, CoversTheColourCube) {
    std::uint32_t worst = 0;
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                Rgb colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
                Rgb nearest = BuiltInPalette[NearestIndex(ColourValue(colour), 1, BuiltInPalette)];
                std::uint32_t d = (r - nearest.r) * (r - nearest.r) + (g - nearest.g) * (g - nearest.g) +
                                  (b - nearest.b) * (b - nearest.b);
                worst = std::max(worst, d);
            }
        }
    }
    EXPECT_LE(worst, 3u * 26 * 26);
}

TEST(NearestIndex, FirstIndexWinsTiesAndStartSkipsEntries) {
    Palette palette{};  // all black
    palette[0] = {255, 0, 255};
    palette[3] = {10, 0, 0};
    palette[4] = {12, 0, 0};
    palette[5] = {10, 0, 0};
    EXPECT_EQ(NearestIndex(0xFF00FF, 0, palette), 0);
    EXPECT_EQ(NearestIndex(0xFF00FF, 1, palette), 4);  // (12, 0, 0) is nearest
    EXPECT_EQ(NearestIndex(0x000009, 1, palette), 3);  // (10, 0, 0) at 3 and 5: the first
    EXPECT_EQ(NearestIndex(0x000000, 0, palette), 1);
    EXPECT_EQ(NearestIndex(0x00000B, 1, palette), 3);  // 11 is as near to 10 as to 12: the first wins
    EXPECT_EQ(NearestIndex(0x00000C, 1, palette), 4);
    EXPECT_EQ(NearestIndex(0x000000, 6, palette), 6);
    EXPECT_EQ(NearestIndex(0xFFFFFF, 255, palette), 255);
    EXPECT_EQ(NearestIndex(0xFFFFFF, 1, BuiltInPalette), 15);
}

// The memo answers exactly as the full search, over a palette full of repeated and close
// colours (so ties abound) and enough colours to make its table grow many times.
TEST(NearestColourMemo, AgreesWithTheFullSearch) {
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    Palette palette{};
    for (Rgb& entry : palette) {
        std::uint32_t v = next() >> 8;
        entry = {static_cast<std::uint8_t>(v & 0xF0), static_cast<std::uint8_t>((v >> 8) & 0xF0),
                 static_cast<std::uint8_t>((v >> 16) & 0xF0)};
    }
    for (int start : {0, 1, 200}) {
        NearestColourMemo memo(palette, start);
        for (int i = 0; i < 60000; ++i) {
            std::uint32_t colour = (next() >> 8) & (i % 2 == 0 ? 0xFFFFFF : 0xF8F8F8);
            ASSERT_EQ(memo.Find(colour), NearestIndex(colour, start, palette)) << start << " " << colour;
            ASSERT_EQ(memo.Find(colour), NearestIndex(colour, start, palette)) << start << " " << colour;
        }
    }
}

namespace {

Bytes GamePaletteFile(std::uint32_t size, std::uint32_t version, std::size_t length = kGamePaletteSize) {
    Bytes bytes;
    AppendU32(bytes, size);
    AppendU32(bytes, version);
    for (int i = 0; bytes.size() < length; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 5 + 1));
    bytes.resize(length);
    return bytes;
}

}  // namespace

TEST(GamePalette, ReadsFullEightBitEntriesWithEntryZeroMagenta) {
    Result<Palette> game = ParseGamePalette(GamePaletteFile(776, 0xB123), 776);
    ASSERT_TRUE(game.value.has_value()) << game.problem;
    EXPECT_EQ((*game.value)[0], (Rgb{255, 0, 255}));
    EXPECT_EQ((*game.value)[1], (Rgb{16, 21, 26}));    // bytes 11, 12, 13 of the file
    EXPECT_EQ((*game.value)[255], (Rgb{242, 247, 252}));  // the last three bytes
}

TEST(GamePalette, SaysWhyAFileIsNotOne) {
    struct Case {
        Bytes bytes;
        std::uint64_t fileSize;
        std::string problem;
    };
    const Case cases[] = {
        {GamePaletteFile(776, 0xB123, 775), 775, "it is 775 bytes long, not 776"},
        {GamePaletteFile(776, 0xB123), 777, "it is 777 bytes long, not 776"},
        {GamePaletteFile(768, 0xB123), 776, "its size field says 768, not 776"},
        {GamePaletteFile(776, 0xB124), 776, "its version is 0xB124, not 0xB123"},
    };
    for (const Case& c : cases) {
        Result<Palette> game = ParseGamePalette(c.bytes, c.fileSize);
        EXPECT_FALSE(game.value.has_value());
        EXPECT_EQ(game.problem, c.problem);
    }
}

// Entry 0 does not count: no visible pixel has it. The built-in palette's whites at 113 and 114
// repeat entry 15.
TEST(GamePalette, CountsTheEntriesThatRepeatAnEarlierColour) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i), 1, 2};
    EXPECT_EQ(RepeatedColours(palette), 0);
    palette[0] = palette[7];
    EXPECT_EQ(RepeatedColours(palette), 0);
    palette[9] = palette[200] = palette[3];
    palette[255] = palette[254];
    EXPECT_EQ(RepeatedColours(palette), 3);
    EXPECT_EQ(RepeatedColours(BuiltInPalette), 2);
}
