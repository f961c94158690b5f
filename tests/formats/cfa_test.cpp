// CFA entries: a hand-made file decoded, codes packed at every width, the encoder's bytes and
// refusals, and round trips.

#include <gtest/gtest.h>

#include <string>

#include "cfa.h"
#include "test_bytes.h"

namespace {

// The 76-byte header with the words given and the start table's other entries 0.
Bytes Header(std::uint16_t width, std::uint16_t height, std::uint16_t rowBytes, std::uint16_t x, std::uint16_t y,
             std::uint8_t bits, std::uint8_t frames, Bytes starts, std::uint16_t total, Bytes unknown) {
    Bytes header;
    for (std::uint16_t word : {width, height, rowBytes, x, y})
        header.insert(header.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
    header.insert(header.end(), {bits, frames});
    // The starts come as bytes, two for each start, so {80, 0, 83, 0} is 80 and 83. Filling up to
    // 60 makes the table's 30 entries, which keeps the fields after it in place and the header at
    // 76 bytes.
    starts.resize(60, 0);
    header.insert(header.end(), starts.begin(), starts.end());
    header.insert(header.end(), {std::uint8_t(total), std::uint8_t(total >> 8)});
    header.insert(header.end(), unknown.begin(), unknown.end());
    return header;
}

// The start of frame 0 fixes the table's size: 80 less the 76-byte header leaves 4 colours. Frame
// 0 takes 3 bytes and frame 1 takes 2, so the frames end at 85 and the total of 86 leaves one
// trailing byte, 0xEE.
TEST(CfaDecode, AHandMadeFile) {
    // 3 x 2 frames, x 5, y 6, 2 bits per code, 2 frames, a table of 4 colours. Frame 0's rows:
    // codes 1 2 3 (01 10 11 00 = 0x6C) and 0 0 1 (0x04); frame 1's: 3 3 3 twice (0xFC).
    Bytes entry = Join({Header(3, 2, 1, 5, 6, 2, 2, {80, 0, 83, 0}, 86, {0xAB, 0xCD}),
                        {0, 10, 20, 30},
                        {0x01, 0x6C, 0x04, 0x81, 0xFC},
                        {0xEE}});
    ASSERT_EQ(entry.size(), 86u);
    Result<CfaFile> file = DecodeCfa(entry);
    ASSERT_TRUE(file) << file.problem;
    const CfaFile& cfa = *file.value;
    EXPECT_EQ(cfa.width, 3);
    EXPECT_EQ(cfa.height, 2);
    EXPECT_EQ(cfa.xOffset, 5);
    EXPECT_EQ(cfa.yOffset, 6);
    EXPECT_EQ(cfa.unknown, (std::array<std::uint8_t, 2>{0xAB, 0xCD}));
    EXPECT_EQ(cfa.colours, (Bytes{0, 10, 20, 30}));
    EXPECT_EQ(cfa.frames, (std::vector<Frame>{{3, 2, {10, 20, 30, 0, 0, 10}}, {3, 2, Bytes(6, 30)}}));
    EXPECT_EQ(cfa.trailing, Bytes{0xEE});
    EXPECT_EQ(cfa.bitsPerCode, 2);
    EXPECT_EQ(cfa.bytesPerRow, 1);
    EXPECT_EQ(cfa.starts[0], 80);
    EXPECT_EQ(cfa.starts[1], 83);
    EXPECT_EQ(cfa.totalLength, 86);
}

// A first start of 76 leaves no room for a table, so the two bytes 200 and 7 are the pixels
// themselves.
TEST(CfaDecode, EightBitCodesArePaletteIndices) {
    Bytes entry = Join({Header(2, 1, 2, 0, 0, 8, 1, {76, 0}, 79, {0, 0}), {0x01, 200, 7}});
    Result<CfaFile> file = DecodeCfa(entry);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_TRUE(file.value->colours.empty());
    EXPECT_EQ(file.value->frames, (std::vector<Frame>{{2, 1, {200, 7}}}));
}

// Two rows of codes and their packed bytes, spelled out bit by bit.
struct PackingCase {
    unsigned bits;
    std::size_t width;
    std::size_t rowBytes;
    Bytes codes;
    Bytes packed;
};

void PrintTo(const PackingCase& item, std::ostream* out) { *out << "B = " << item.bits << ", width " << item.width; }

// Codes may straddle bytes: at 3 bits, 5 3 7 is 101 011 111, so the 7 lies across 0xAF and 0x80.
// The last case has 3-byte rows for a single 4-bit code, so a row's length must come from rowBytes
// and not be worked out from width and bits.
const PackingCase kPackingCases[] = {
    // 1011001011 | 000000 padding; 0000000001 | 000000
    {1, 10, 2, {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0xB2, 0xC0, 0x00, 0x40}},
    {2, 3, 1, {3, 0, 1, 2, 2, 2}, {0xC4, 0xA8}},              // 11 00 01 00; 10 10 10 00
    {3, 3, 2, {5, 3, 7, 1, 2, 4}, {0xAF, 0x80, 0x2A, 0x00}},  // 101 011 111 0000000; 001 010 100 ...
    {4, 3, 2, {10, 11, 12, 1, 2, 3}, {0xAB, 0xC0, 0x12, 0x30}},
    {5, 3, 2, {31, 0, 17, 1, 2, 3}, {0xF8, 0x22, 0x08, 0x86}},  // 11111 00000 10001 0; 00001 00010 00011 0
    {6, 3, 3, {63, 1, 32, 21, 42, 0}, {0xFC, 0x18, 0x00, 0x56, 0xA0, 0x00}},
    {7, 3, 3, {127, 0, 85, 1, 2, 3}, {0xFE, 0x02, 0xA8, 0x02, 0x08, 0x18}},  // 1111111 0000000 1010101 000
    {8, 3, 3, {200, 1, 255, 0, 7, 9}, {0xC8, 0x01, 0xFF, 0x00, 0x07, 0x09}},
    {4, 1, 3, {15, 6}, {0xF0, 0x00, 0x00, 0x60, 0x00, 0x00}},  // rows wider than their codes need
};

class CfaPacking : public testing::TestWithParam<PackingCase> {};

TEST_P(CfaPacking, CodesPackMostSignificantBitFirstAndRowsStartOnAByte) {
    const PackingCase& item = GetParam();
    Bytes packed = {0x99};  // appended after what is there
    PackCodes(item.codes, item.bits, item.width, item.rowBytes, packed);
    EXPECT_EQ(packed, Join({{0x99}, item.packed}));

    // UnpackCodes is handed a vector already of the right size. 0xCC is not among the codes in the
    // table, so a place left unwritten shows.
    Bytes codes(item.codes.size(), 0xCC);
    UnpackCodes(item.packed, item.bits, item.width, item.rowBytes, codes);
    EXPECT_EQ(codes, item.codes);
    // What the padding holds is not read.
    Bytes noisyPadding = item.packed;
    // Sets each unused bit at the end of a row: 3 codes of 2 bits use 6, so bits 6 and 7 turn 0xC4
    // into 0xC7. At 8 bits with 3-byte rows there is no padding and nothing changes.
    for (std::size_t row = 0; row * item.rowBytes < noisyPadding.size(); ++row) {
        std::size_t usedBits = item.width * item.bits;
        std::uint8_t* rowStart = &noisyPadding[row * item.rowBytes];
        for (std::size_t bit = usedBits; bit < item.rowBytes * 8; ++bit) rowStart[bit / 8] |= 0x80 >> (bit % 8);
    }
    UnpackCodes(noisyPadding, item.bits, item.width, item.rowBytes, codes);
    EXPECT_EQ(codes, item.codes);
}

INSTANTIATE_TEST_SUITE_P(Widths, CfaPacking, testing::ValuesIn(kPackingCases));

// Gives each frame the file's width and height without checking its pixels, which lets the refusal
// cases make a 2 x 2 frame with 3 pixels.
CfaFile Model(std::uint16_t width, std::uint16_t height, std::vector<Bytes> frames) {
    CfaFile file;
    file.width = width;
    file.height = height;
    for (Bytes& pixels : frames) file.frames.push_back({width, height, std::move(pixels)});
    return file;
}

TEST(CfaEncode, NewColoursGetCodesInTheOrderTheyAppear) {
    // 10 and 20: two codes, B = 1, WC = 1. Frame 0's rows: 0 1 0 (0x40), 0 0 0; frame 1's:
    // 1 1 1 (0xE0) twice.
    CfaFile file = Model(3, 2, {{10, 20, 10, 10, 10, 10}, Bytes(6, 20)});
    file.xOffset = 5;
    file.yOffset = 6;
    file.unknown = {0xAB, 0xCD};
    Bytes expected = Join(
        {Header(3, 2, 1, 5, 6, 1, 2, {78, 0, 81, 0}, 83, {0xAB, 0xCD}), {10, 20}, {0x01, 0x40, 0x00}, {0x81, 0xE0}});
    Result<Bytes> entry = EncodeCfa(file);
    ASSERT_TRUE(entry) << entry.problem;
    EXPECT_EQ(*entry.value, expected);
}

TEST(CfaEncode, KeepsTheTableOrderAndAddsAColourAtTheEnd) {
    // The table 20 99 10 and a new 7: four codes, B = 2; the row 7 10 is 11 10 0000.
    CfaFile file = Model(2, 1, {{7, 10}});
    file.colours = {20, 99, 10};
    file.trailing = {1, 2};
    // 99 is in no pixel but keeps its place, so 10 stays code 2 and 7 becomes code 3. The total
    // counts the trailing bytes too: 80 + 2 + 2 = 84.
    Bytes expected = Join({Header(2, 1, 1, 0, 0, 2, 1, {80, 0}, 84, {0, 0}), {20, 99, 10, 7}, {0x00, 0xE0}, {1, 2}});
    Result<Bytes> entry = EncodeCfa(file);
    ASSERT_TRUE(entry) << entry.problem;
    EXPECT_EQ(*entry.value, expected);
}

TEST(CfaEncode, BeyondOneHundredAndTwentyEightColoursCodesArePaletteIndices) {
    Result<Bytes> entry = EncodeCfa(Model(129, 1, {Counting(129)}));
    ASSERT_TRUE(entry) << entry.problem;
    // Seven bits reach 128 codes, so 129 colours take 8 bits and no table. A literal run holds at
    // most 128 bytes, so the row splits into 0x7F with 128 and 0x00 with 1: 76 + 129 + 2 = 207.
    Bytes expected = Join({Header(129, 1, 129, 0, 0, 8, 1, {76, 0}, 207, {0, 0}), {0x7F}, Counting(128), {0x00, 128}});
    EXPECT_EQ(*entry.value, expected);
}

struct RefusalCase {
    const char* what;
    CfaFile file;
    std::string problem;
};

void PrintTo(const RefusalCase& item, std::ostream* out) { *out << item.what; }

CfaFile WithTrailing(CfaFile file, std::size_t count) {
    file.trailing.assign(count, 0);
    return file;
}

// The frame count is a single byte, hence 255. The last case is exactly one byte too long: 76 of
// header, 1 of table and 2 of run-length data make 79, and the trailing bytes bring it to 65536.
const RefusalCase kRefusals[] = {
    {"256 frames", Model(1, 1, std::vector<Bytes>(256, Bytes{1})), "has 256 frames; a CFA holds at most 255"},
    {"a frame of another size", Model(2, 2, {Bytes(4), Bytes(3)}), "frame 1 is 2 x 2 with 3 pixels, not 2 x 2"},
    {"an entry longer than 65535 bytes", WithTrailing(Model(1, 1, {{1}}), 65536 - 79),  // header, table of 1, RLE of 2
     "would be 65536 bytes long, more than its 16-bit length and start table reach (65535)"},
};

class CfaRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CfaRefusal, SaysWhy) {
    Result<Bytes> entry = EncodeCfa(GetParam().file);
    EXPECT_FALSE(entry.value);
    EXPECT_EQ(entry.problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, CfaRefusal, testing::ValuesIn(kRefusals));

// frameCount frames of width x height, of colours palette indices apart from one another
// (colours of them in all), each frame a shifted pattern with a run of one colour in every row.
CfaFile Frames(std::uint16_t width, std::uint16_t height, std::size_t frameCount, unsigned colours) {
    std::vector<Bytes> frames;
    for (std::size_t k = 0; k < frameCount; ++k) {
        Bytes pixels(std::size_t{width} * height);
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                // The left third of a row is colour 0, for the run; the rest varies with column,
                // row and frame. With one colour the remainder is 0 everywhere.
                std::size_t code = x < width / 3 ? 0 : (x * 7 + y * 3 + k) % colours;
                // Spreads the codes over 0 to 255: five colours become 0, 63, 127, 191 and 255.
                // The max avoids dividing by zero when there is one colour.
                pixels[y * width + x] = static_cast<std::uint8_t>(code * 255 / std::max(1u, colours - 1));
            }
        }
        frames.push_back(std::move(pixels));
    }
    return Model(width, height, std::move(frames));
}

struct RoundTripCase {
    const char* what;
    CfaFile file;
    unsigned bits;  // B the encoder chooses
};

void PrintTo(const RoundTripCase& item, std::ostream* out) { *out << item.what; }

// Also sets the offsets and unknown bytes, which Model leaves alone, so that they are seen to
// survive; 0xFFFF is the largest offset a word holds.
CfaFile WithTable(CfaFile file, Bytes colours, Bytes trailing) {
    file.colours = std::move(colours);
    file.trailing = std::move(trailing);
    file.xOffset = 0xFFFF;
    file.yOffset = 12;
    file.unknown = {1, 2};
    return file;
}

// The last number is the smallest B, at least 1, whose codes can number the whole table: 16
// colours fit in 4 bits, 17 need 5. In the kept table 3 and 77 are in no pixel; the frames use 0,
// 127 and 255, so 127 is added and five colours take 3 bits. 31 frames are one more than the start
// table's 30 entries.
const RoundTripCase kRoundTrips[] = {
    {"one colour", Frames(5, 3, 2, 1), 1},
    {"two colours, rows of 10 bits", Frames(10, 4, 3, 2), 1},
    {"three colours", Frames(7, 5, 1, 3), 2},
    {"five colours, 64 x 80, 8 frames", Frames(64, 80, 8, 5), 3},
    {"16 colours", Frames(33, 9, 4, 16), 4},
    {"17 colours", Frames(33, 9, 4, 17), 5},
    {"33 colours", Frames(31, 9, 2, 33), 6},
    {"128 colours", Frames(64, 80, 8, 128), 7},
    {"129 colours", Frames(64, 80, 2, 129), 8},
    {"256 colours", Frames(64, 80, 2, 256), 8},
    {"31 frames: past the start table", Frames(6, 6, 31, 4), 2},
    {"a kept table with an unused colour, a new colour, trailing bytes",
     WithTable(Frames(9, 9, 2, 3), {3, 0, 255, 77}, {9, 8, 7}), 3},
    {"no frames", Model(4, 4, {}), 1},
    {"frames of no pixels", Model(0, 5, {{}, {}}), 1},
};

class CfaRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CfaRoundTrip, WhatIsEncodedDecodesToItself) {
    const CfaFile& file = GetParam().file;
    Result<Bytes> entry = EncodeCfa(file);
    ASSERT_TRUE(entry) << entry.problem;
    Result<CfaFile> decoded = DecodeCfa(*entry.value);
    ASSERT_TRUE(decoded) << decoded.problem;
    const CfaFile& back = *decoded.value;
    // Compared field by field, because decoding also fills in B, the row length and the starts,
    // which the model doesn't set.
    EXPECT_EQ(back.frames, file.frames);
    EXPECT_EQ(back.width, file.width);
    EXPECT_EQ(back.height, file.height);
    EXPECT_EQ(back.xOffset, file.xOffset);
    EXPECT_EQ(back.yOffset, file.yOffset);
    EXPECT_EQ(back.unknown, file.unknown);
    EXPECT_EQ(back.trailing, file.trailing);
    EXPECT_EQ(back.bitsPerCode, GetParam().bits);
    EXPECT_EQ(back.totalLength, entry.value->size());
    // The table keeps its order; new colours come after it.
    EXPECT_EQ(Bytes(back.colours.begin(), back.colours.begin() + std::min(back.colours.size(), file.colours.size())),
              file.colours);
}

INSTANTIATE_TEST_SUITE_P(Models, CfaRoundTrip, testing::ValuesIn(kRoundTrips));

}  // namespace
