/*
 * Checks the conversion between VOC entries and a VocSound in both directions. The helpers
 * assemble entries byte by byte, so that the parser and the encoder are held against fixed bytes
 * and not just against each other. Parsing joins the samples of the sound blocks into one buffer
 * and keeps a repeat as positions in it; encoding cuts the buffer at those positions again. The
 * last tests cover the step between a sampling rate and the one-byte time constant that stands for
 * it.
 */
#include "voc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The 26-byte header of version 0x010A, whose check is 0x1129.
const Bytes kHeader = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c',
                       'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A block: its type, a 24-bit little-endian length and the payload.
Bytes Block(std::uint8_t type, const Bytes& payload) {
    Bytes block = {type};
    // Three bytes, lowest first: a payload of 5 bytes gives 05 00 00.
    for (int shift = 0; shift < 24; shift += 8) block.push_back(static_cast<std::uint8_t>(payload.size() >> shift));
    return block + payload;
}

// The payload of a sound block starts with the time constant and the packing, so its length is two
// more than the number of samples: three samples give 5.
Bytes Sound(std::uint8_t timeConstant, Bytes samples, std::uint8_t packing = 0) {
    samples.insert(samples.begin(), {timeConstant, packing});
    return Block(1, samples);
}

Bytes Entry(const std::vector<Bytes>& blocks, const Bytes& header = kHeader) {
    Bytes entry = header;
    for (const Bytes& block : blocks) entry.insert(entry.end(), block.begin(), block.end());
    return entry;
}

// The end block is a lone type byte without a length, which is why Block cannot build it.
const Bytes kEnd = {0x00};

// The sound a parse should give: version as in kHeader, the samples of the blocks joined, and
// afterEnd for bytes behind the end block.
VocSound Model(std::uint8_t timeConstant, Bytes samples, std::optional<VocRepeat> repeat = {}, Bytes afterEnd = {}) {
    return {kVocVersion, timeConstant, std::move(samples), repeat, std::move(afterEnd)};
}

struct ParseCase {
    const char* name;
    Bytes entry;
    VocSound sound;
};

TEST(Voc, ParsesHandMadeEntries) {
    // A repeat holds its first sample, the one after its last, and the count as stored. In the
    // case between sounds, 2 samples come before the start block and 3 more before the end block,
    // which gives {2, 5, 3}. A continuation block has no rate of its own and adds its samples to
    // the sound before it.
    const ParseCase cases[] = {
        {"one sound block", Entry({Sound(0xA6, {0x80, 0x7F, 0x81}), kEnd}), Model(0xA6, {0x80, 0x7F, 0x81})},
        {"an empty sound block", Entry({Sound(0x9C, {}), kEnd}), Model(0x9C, {})},
        {"sound blocks of one rate, and a continuation",
         Entry({Sound(0xA6, {1, 2}), Sound(0xA6, {3}), Block(2, {4, 5}), kEnd}), Model(0xA6, {1, 2, 3, 4, 5})},
        {"a repeat between sounds",
         Entry({Sound(0xD3, {1, 2}), Block(6, {0x03, 0x00}), Sound(0xD3, {3, 4, 5}), Block(7, {}), Sound(0xD3, {6}), kEnd}),
         Model(0xD3, {1, 2, 3, 4, 5, 6}, VocRepeat{2, 5, 3})},
        {"an endless repeat of everything",
         Entry({Block(6, {0xFF, 0xFF}), Sound(0x00, {9, 9}), Block(7, {}), kEnd}), Model(0x00, {9, 9}, VocRepeat{0, 2, 0xFFFF})},
        {"bytes after the end block", Entry({Sound(0x01, {7}), kEnd, {0x00, 0xAB}}), Model(0x01, {7}, {}, {0x00, 0xAB})},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Result<VocSound> parsed = ParseVoc(c.entry);
        ASSERT_TRUE(parsed.value) << parsed.problem;
        EXPECT_EQ(*parsed.value, c.sound);
    }
}

TEST(Voc, KeepsAnotherVersionWithItsCheck) {
    // Only low bytes need changing: the versions 0x010A and 0x0114 share their high byte, and so
    // do the checks 0x1129 and 0x111F.
    Bytes header = kHeader;
    header[22] = 0x14;  // version 0x0114: check (~0x0114 + 0x1234) & 0xFFFF = 0x111F
    header[24] = 0x1F;
    Result<VocSound> parsed = ParseVoc(Entry({Sound(0xA6, {1}), kEnd}, header));
    ASSERT_TRUE(parsed.value) << parsed.problem;
    EXPECT_EQ(parsed.value->version, 0x0114);
    EXPECT_EQ(EncodeVoc(*parsed.value), Entry({Sound(0xA6, {1}), kEnd}, header));
}

struct RefusalCase {
    Bytes entry;
    std::string problem;
};

TEST(Voc, RefusesWhatTheModelCannotHoldWithItsReason) {
    Bytes badCheck = kHeader;
    badCheck[24] = 0x2A;
    Bytes otherOffset = kHeader;
    // Bytes 20 and 21 hold the offset of the first block, low byte first, so this moves it from 26
    // to 28.
    otherOffset[20] = 0x1C;
    Bytes notVoc = kHeader;
    notVoc[0] = 'c';
    // The first block is at offset 26. Sound(1, {1}) takes 4 + 2 + 1 = 7 bytes, so a block after
    // it is at 33. In the last case the length 0xFFFFFF is 16777215, while the three bytes behind
    // the block's four-byte head are all that follow.
    const RefusalCase cases[] = {
        {Bytes(kHeader.begin(), kHeader.end() - 1), "it does not start with the header of a VOC sound"},
        {Entry({Sound(1, {1}), kEnd}, notVoc), "it does not start with the header of a VOC sound"},
        {Entry({Sound(1, {1}), kEnd}, badCheck), "its header's check does not match its version"},
        {Entry({{0, 0}, Sound(1, {1}), kEnd}, otherOffset), "its first block is at offset 28, not 26"},
        {Entry({Sound(0xA6, {1}, 1), kEnd}), "packing 1 is not 8-bit samples"},
        {Entry({Sound(0xA6, {1}), Sound(0xA5, {2}), kEnd}),
         "its sound blocks have different rates (time constants 166 and 165)"},
        {Entry({Block(1, {0xA6}), kEnd}), "the sound block at offset 26 is too short for its rate"},
        {Entry({Block(2, {1}), Sound(1, {1}), kEnd}), "the continuation block at offset 26 comes before any sound block"},
        {Entry({Sound(1, {1}), Block(3, {0x10, 0x00, 0xA6}), kEnd}), "it holds silence (block type 3), not only samples"},
        {Entry({Sound(1, {1}), Block(5, {'h', 'i', 0}), kEnd}), "it holds text (block type 5)"},
        {Entry({Block(8, {0, 0, 0, 0}), Sound(1, {1}), kEnd}), "it holds an extended sound block (type 8)"},
        {Entry({Block(9, {0}), kEnd}), "it holds an extended sound block (type 9)"},
        {Entry({Block(4, {0, 0}), kEnd}), "it holds a block of unknown type 4"},
        {Entry({Block(6, {1, 0}), Block(6, {1, 0}), Sound(1, {1}), Block(7, {}), Block(7, {}), kEnd}),
         "it holds a repeat inside a repeat"},
        {Entry({Block(6, {1, 0}), Sound(1, {1}), Block(7, {}), Block(6, {1, 0}), Sound(1, {1}), Block(7, {}), kEnd}),
         "it holds more than one repeat"},
        {Entry({Block(6, {1, 0}), Sound(1, {1}), kEnd}), "it holds a repeat start without a repeat end"},
        {Entry({Sound(1, {1}), Block(7, {}), kEnd}), "it holds a repeat end without a repeat start"},
        {Entry({Block(6, {1}), kEnd}), "the repeat start at offset 26 is not 2 bytes long"},
        {Entry({Block(7, {0}), kEnd}), "the repeat end at offset 26 is not empty"},
        {Entry({kEnd}), "it holds no sound block"},
        {Entry({Sound(1, {1})}), "its blocks end without an end block"},
        {Entry({Sound(1, {1}), {0x01, 0x05}}), "the block at offset 33 is cut off"},
        {Entry({{0x01, 0xFF, 0xFF, 0xFF, 0xA6, 0x00, 0x80}}), "the block at offset 26 declares 16777215 bytes, but 3 follow"},
    };
    for (const RefusalCase& c : cases) {
        Result<VocSound> parsed = ParseVoc(c.entry);
        EXPECT_FALSE(parsed.value) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

TEST(Voc, WritesOneSoundBlockWithoutARepeat) {
    const Bytes expected = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e',
                            0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11,   // header
                            0x01, 0x05, 0x00, 0x00, 0xA6, 0x00,         // sound: 5 bytes, TC 0xA6, packing 0
                            0x80, 0x90, 0x70,                           // samples
                            0x00};                                      // end
    // The length is 5 for three samples, because it also covers the time constant and the packing.
    EXPECT_EQ(EncodeVoc(Model(0xA6, {0x80, 0x90, 0x70})), expected);
}

TEST(Voc, WritesTheRepeatStructureLeavingOutEmptySounds) {
    struct Case {
        const char* name;
        VocSound sound;
        Bytes expected;
    };
    // VocRepeat{1, 3, 2} puts sample 0 before the repeat, samples 1 and 2 inside it and sample 3
    // after it. An empty part before or after gets no block, but the repeated part keeps its block
    // even when empty, since the repeat would otherwise enclose nothing. A sound without samples
    // also keeps one block, which carries its time constant.
    const Case cases[] = {
        {"sound before, repeated and after", Model(0xD3, {1, 2, 3, 4}, VocRepeat{1, 3, 2}),
         Entry({Sound(0xD3, {1}), {0x06, 0x02, 0x00, 0x00, 0x02, 0x00}, Sound(0xD3, {2, 3}), {0x07, 0x00, 0x00, 0x00},
                Sound(0xD3, {4}), kEnd})},
        {"nothing before or after", Model(0xD3, {1, 2}, VocRepeat{0, 2, 0xFFFF}),
         Entry({{0x06, 0x02, 0x00, 0x00, 0xFF, 0xFF}, Sound(0xD3, {1, 2}), {0x07, 0x00, 0x00, 0x00}, kEnd})},
        {"an empty repeat keeps its sound block", Model(0xD3, {5}, VocRepeat{1, 1, 4}),
         Entry({Sound(0xD3, {5}), {0x06, 0x02, 0x00, 0x00, 0x04, 0x00}, Sound(0xD3, {}), {0x07, 0x00, 0x00, 0x00}, kEnd})},
        {"bytes after the end block", Model(0x10, {}, {}, {0xEE}), Entry({Sound(0x10, {}), kEnd, {0xEE}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes written = EncodeVoc(c.sound);
        EXPECT_EQ(written, c.expected);
        // Reading the bytes back shows that leaving out empty blocks loses nothing of the model.
        Result<VocSound> again = ParseVoc(written);
        ASSERT_TRUE(again.value) << again.problem;
        EXPECT_EQ(*again.value, c.sound);
    }
}

TEST(Voc, SplitsASoundLongerThanOneBlock) {
    // The 24-bit length also counts the time constant and the packing, which leaves two fewer for
    // samples.
    constexpr std::size_t kBlockSamples = 0xFFFFFF - 2;
    VocSound sound = Model(0xA6, Bytes(kBlockSamples + 3, 0x42));
    Bytes written = EncodeVoc(sound);
    // The header, then two blocks of 4 + 2 bytes plus their samples, then the end byte. This has
    // to stop the test on a mismatch, because the iterators below rely on the size.
    ASSERT_EQ(written.size(), 26 + 4 + 2 + kBlockSamples + 4 + 2 + 3 + 1);
    EXPECT_EQ(Bytes(written.begin() + 26, written.begin() + 32), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xA6, 0x00}));
    // The first block's samples start at 26 + 4 + 2 = 32, so the second block begins right behind
    // them.
    std::size_t second = 32 + kBlockSamples;
    EXPECT_EQ(Bytes(written.begin() + static_cast<std::ptrdiff_t>(second), written.end()),
              (Bytes{0x01, 0x05, 0x00, 0x00, 0xA6, 0x00, 0x42, 0x42, 0x42, 0x00}));
    Result<VocSound> again = ParseVoc(written);
    ASSERT_TRUE(again.value);
    EXPECT_EQ(*again.value, sound);
}

// A repeat needs start <= end <= number of samples. The first one ends at 3 of 2 samples and the
// second ends before it starts; an empty repeat, with both equal, is accepted in the test above.
TEST(Voc, RefusesToWriteARepeatOutsideTheSamples) {
    EXPECT_THROW(EncodeVoc(Model(1, {1, 2}, VocRepeat{1, 3, 0})), std::invalid_argument);
    EXPECT_THROW(EncodeVoc(Model(1, {1, 2}, VocRepeat{2, 1, 0})), std::invalid_argument);
}

TEST(VocRate, IsTheFlooredQuotientNotTheUsualShortcut) {
    // The rate is 1000000 / (256 - time constant), rounded down: 0xA6 is 166, and 1000000 / 90
    // gives 11111.
    const std::pair<int, std::uint32_t> cases[] = {
        {0x00, 3906}, {0x83, 8000}, {0xA5, 10989}, {0xA6, 11111}, {0xA7, 11235}, {0xD3, 22222}, {0xD4, 22727}, {0xFF, 1000000},
    };
    for (auto [timeConstant, rate] : cases) EXPECT_EQ(VocRate(static_cast<std::uint8_t>(timeConstant)), rate) << timeConstant;
}

TEST(VocRate, GivesBackEveryTimeConstantFromItsRate) {
    for (int timeConstant = 0; timeConstant < 256; ++timeConstant) {
        std::uint32_t rate = VocRate(static_cast<std::uint8_t>(timeConstant));
        EXPECT_EQ(VocTimeConstant(rate), timeConstant) << rate;
    }
    // These edges fit 1000000 / rate rounded down, which must lie from 1 to 256: 3892 gives 256
    // and so time constant 0, 3891 gives 257, and 1000001 gives 0. A rate of 0 has no quotient.
    EXPECT_EQ(VocTimeConstant(3892), 0);
    EXPECT_EQ(VocTimeConstant(3891), std::nullopt);
    EXPECT_EQ(VocTimeConstant(1000001), std::nullopt);
    EXPECT_EQ(VocTimeConstant(0), std::nullopt);
}

TEST(VocRate, NewSoundsTakeTheNearestRateUpTo22222) {
    // Unlike VocTimeConstant, this has an answer for rates out of range: 44100 stops at 0xD3,
    // which is 22222 Hz, and 1000 and 0 go to the slowest, 0x00.
    const std::pair<std::uint32_t, int> cases[] = {
        {11025, 0xA5},  // 10,989 Hz is 36 away, 11,111 Hz 86
        {11111, 0xA6}, {8000, 0x83}, {22050, 0xD3}, {44100, 0xD3}, {1000, 0x00}, {0, 0x00},
        {11050, 0xA5},  // 61 below 11,111 and 61 above 10,989: the lower rate
    };
    for (auto [wanted, timeConstant] : cases) EXPECT_EQ(NearestVocTimeConstant(wanted), timeConstant) << wanted;
}

}  // namespace
