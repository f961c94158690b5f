// RMD entries: plain and run-length coded blocks decoded, the encoder's runs, damage.

#include <gtest/gtest.h>

#include <string>

#include "rmd.h"
#include "test_bytes.h"

namespace {

// Low byte first: 12288, which is 0x3000, becomes 0x00, 0x30.
Bytes WordsOf(const std::vector<std::uint16_t>& words) {
    Bytes bytes;
    for (std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

// Negative counts are stored as two's complement, so -4096 becomes 0xF000. The cast is needed
// because a negative constant in a braced list of 16-bit unsigned words would not compile.
std::uint16_t Count(int count) { return static_cast<std::uint16_t>(count); }

// The floor all 1; the walls 2, 3, 4 and then empty; the walls above all 0x8001.
RmdFile Block() {
    RmdFile file;
    file.layers[0].assign(kRmdLayerCells, 1);
    file.layers[1].assign(kRmdLayerCells, 0);
    file.layers[1][0] = 2;
    file.layers[1][1] = 3;
    file.layers[1][2] = 4;
    file.layers[2].assign(kRmdLayerCells, 0x8001);
    return file;
}

// The first word is the number of cells, 3 x 4096. After it a negative count repeats the next word
// and a positive one copies that many words: 4096 ones fill the floor, the copy of 2, 3, 4 and
// 4093 zeros fill the walls, and 4096 words of 0x8001 the last layer.
const Bytes kBlockRuns = WordsOf({12288, Count(-4096), 1, 3, 2, 3, 4, Count(-4093), 0, Count(-4096), 0x8001});

TEST(RmdDecode, RunLengthCoded) {
    Result<RmdFile> file = DecodeRmd(kBlockRuns);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, Block());
}

TEST(RmdDecode, RunsSplitAnotherWayGiveTheSameCells) {
    // Runs of one value in two repeats, a repeat of one, copies of repeated values, and a run
    // that crosses from one layer into the next.
    const Bytes entry = WordsOf({12288, Count(-2048), 1, Count(-2047), 1, 1, 1, Count(-1), 2, 2, 3, 4,
                               Count(-4092), 0, 1, 0, Count(-4096), 0x8001});
    Result<RmdFile> file = DecodeRmd(entry);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, Block());
}

TEST(RmdDecode, Plain) {
    RmdFile expected = Block();
    // A first word of 0 is what marks an entry as plain, so the first floor cell has to be 0 here.
    expected.layers[0][0] = 0;
    expected.layers[0][5] = 0x1234;
    expected.plain = true;
    std::vector<std::uint16_t> words;
    for (const auto& layer : expected.layers) words.insert(words.end(), layer.begin(), layer.end());
    Result<RmdFile> file = DecodeRmd(WordsOf(words));
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, expected);

    // And back plain, while the first floor cell is 0; run-length coded once it is not.
    Result<Bytes> again = EncodeRmd(expected);
    ASSERT_TRUE(again) << again.problem;
    EXPECT_EQ(*again.value, WordsOf(words));
    // The plain flag is still set, but a plain entry starting with 7 could not be told from a
    // coded one, so the encoder has to switch.
    expected.layers[0][0] = 7;
    again = EncodeRmd(expected);
    ASSERT_TRUE(again) << again.problem;
    // Cell 0 is the 7, cells 1 to 4 are ones, cell 5 is 0x1234 and cells 6 to 4095 are the 4090
    // ones. These nine words are the 18 bytes compared below.
    const Bytes start = WordsOf({12288, 1, 7, Count(-4), 1, 1, 0x1234, Count(-4090), 1});
    EXPECT_EQ(Bytes(again.value->begin(), again.value->begin() + 18), start);
}

TEST(RmdEncode, RunsOfThreeOrMoreAndOfTwoOutsideACopy) {
    EXPECT_EQ(EncodeRmd(Block()).value, kBlockRuns);

    RmdFile file;
    file.layers[0] = {5, 5, 6, 7, 7, 8};
    file.layers[0].resize(kRmdLayerCells, 0);
    file.layers[1].assign(kRmdLayerCells, 0);
    file.layers[2].assign(kRmdLayerCells, 0);
    file.layers[2].back() = 9;
    // The leading pair of fives stands outside a copy and is repeated, while the sevens stay
    // within the copy of four. Runs pass over layer borders: 4090 + 4096 + 4095 zeros make one
    // repeat of 12281.
    EXPECT_EQ(EncodeRmd(file).value, WordsOf({12288, Count(-2), 5, 4, 6, 7, 7, 8, Count(-12281), 0, 1, 9}));
}

TEST(RmdEncode, RefusesALayerOfAnotherSize) {
    RmdFile file = Block();
    file.layers[1].pop_back();
    EXPECT_EQ(EncodeRmd(file).problem, "a layer holds 4095 cells, not 64 x 64");
}

struct Damage {
    const char* name;
    Bytes entry;
    std::string problem;
};

TEST(RmdDecode, DamageIsAProblemWithItsReason) {
    const Bytes longRun = Join({kBlockRuns, WordsOf({1, 5})});
    // Offsets in the reasons count bytes from the start of the entry, so the first run is at 2
    // and, after a repeat of two words, the next at 6. The odd-length case already has its 12,288
    // values, yet the odd byte is reported rather than a leftover.
    const Damage cases[] = {
        {"empty", {}, "it is too short to be a map"},
        {"plain, a byte short", Bytes(kRmdPlainSize - 1, 0), "it is stored plain, but is 24575 bytes, not 24,576"},
        {"plain, a word long", Bytes(kRmdPlainSize + 2, 0), "it is stored plain, but is 24578 bytes, not 24,576"},
        {"another count", WordsOf({12287, Count(-12287), 0}), "it decodes to 12287 values, not 12,288"},
        {"odd length", Join({WordsOf({12288, Count(-12288), 0}), {1}}), "its run-length code ends inside a word"},
        {"count of 0", WordsOf({12288, 0, 5}), "its run-length code has a count of 0 at offset 2"},
        {"too few values", WordsOf({12288, Count(-12287), 0}),
         "its run-length code decodes to 12287 values, not 12,288"},
        {"too many values", WordsOf({12288, Count(-12287), 0, Count(-2), 0}),
         "its run at offset 6 decodes past 12,288 values"},
        {"copy past the end", WordsOf({12288, 3, 1, 2}), "its run at offset 2 runs past the end"},
        {"repeat without its word", WordsOf({12288, Count(-5)}), "its run at offset 2 runs past the end"},
        {"bytes after the last run", longRun, "it has 4 bytes after its last run"},
    };
    for (const Damage& damage : cases) {
        Result<RmdFile> file = DecodeRmd(damage.entry);
        EXPECT_FALSE(file) << damage.name;
        EXPECT_EQ(file.problem, damage.problem) << damage.name;
    }
}

}  // namespace
