/*
 * Checks that scrambling combines bytes with a 256-byte key stream chosen by position, so that a
 * second pass undoes the first.
 */
#include "scramble.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Scramble, KeyStreamValues) {
    EXPECT_EQ(kScrambleTable[0], 0xEA);
    EXPECT_EQ(kScrambleTable[1], 0x7C);
    EXPECT_EQ(kScrambleTable[8], 0xF2);
    EXPECT_EQ(kScrambleTable[255], 0x98);
}

TEST(Scramble, ZerosBecomeTheKeyStreamRestartingEvery256Bytes) {
    std::vector<std::uint8_t> bytes(600, 0);
    Scramble(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], kScrambleTable[i % 256]) << i;
}

TEST(Scramble, TwiceIsIdentityAndPiecesMatchTheWhole) {
    std::vector<std::uint8_t> original(1000);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::vector<std::uint8_t> whole = original;
    Scramble(whole);
    std::vector<std::uint8_t> pieces = original;
    Scramble(std::span(pieces).subspan(0, 300), 0);
    // The second argument is where the piece lies in the whole: 300 resumes the table at 300 % 256
    // = 44, where starting again at 0 would give other bytes.
    Scramble(std::span(pieces).subspan(300), 300);
    EXPECT_EQ(pieces, whole);
    Scramble(whole);
    EXPECT_EQ(whole, original);
}
