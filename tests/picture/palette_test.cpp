#include "palette.h"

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
