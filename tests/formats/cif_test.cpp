// CIF entries: headed records of the four codings, the headerless six, the encoder's bytes and
// refusals, and round trips.

#include <gtest/gtest.h>

#include <string>

#include "cif.h"
#include "test_bytes.h"

namespace {

// A creature on a transparent ground: a filled ellipse of a few colours, and some noise.
Bytes Sprite(std::uint16_t width, std::uint16_t height, std::uint32_t seed) {
    Bytes pixels(std::size_t{width} * height, 0);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            // Distances from the centre are doubled so that they stay whole numbers for odd sizes
            // too. The condition below is the ellipse's equation with its divisions multiplied
            // out. A 1 x 1 sprite gives 1 + 1 < 1, so it is ground only.
            long dx = 2 * static_cast<long>(x) - width;
            long dy = 2 * static_cast<long>(y) - height;
            // Moves on for every pixel, inside the ellipse or not, so the noise depends only on
            // the seed and the place, and each run gives the same sprite. The unsigned arithmetic
            // wraps by definition.
            seed = seed * 1103515245u + 12345u;
            if (dx * dx * height * height + dy * dy * width * width < long{width} * width * height * height) {
                // Gives 40 to 44, or 70 to 74 in about one pixel of nine, and so never the 0 of
                // the ground. The upper bits of the seed are used because the low bits of such a
                // generator repeat after a few steps.
                pixels[y * width + x] = static_cast<std::uint8_t>(40 + (x + y) % 5 + ((seed >> 16) % 9 == 0 ? 30 : 0));
            }
        }
    }
    return pixels;
}

CifFrame MakeFrame(std::uint16_t x, std::uint16_t y, std::uint16_t flags, std::uint16_t width, std::uint16_t height,
                   Bytes pixels) {
    // The flags come before the size here, but after it in the stored record. Nothing checks the
    // pixels against the size, which the refusal cases rely on.
    return {x, y, flags, {width, height, std::move(pixels)}};
}

CifFile Headed(std::vector<CifFrame> frames) { return {false, std::move(frames)}; }

// Nine frames of size x size: the bytes 0, 1, 2, ... in order.
CifFile Headerless(std::uint16_t size) {
    CifFile file{true, {}};
    const std::size_t pixels = std::size_t{size} * size;
    for (std::size_t k = 0; k < 9; ++k) {
        // Each frame goes on counting where the last one stopped, so the frames in a row equal
        // Counting(9 * pixels). The cast wraps at 256: with 20 x 20, frame 1 starts at 400, which
        // becomes 144.
        file.frames.push_back(MakeFrame(0, 0, 0, size, size, Counting(pixels, static_cast<std::uint8_t>(k * pixels))));
    }
    return file;
}

// The type-08 stream of 61 bytes 05 (tests/data/compression/sixty-one-same.t08): a literal and
// a copy of 60 at distance 1.
const Bytes kSixtyOneFives08 = {0xC8, 0xE4, 0x40, 0x00};

// Only the low byte of the flags picks the coding, but the whole word must come back, so 0xAB04 is
// read as type 04 and kept. No count of frames is stored: the records follow one another to the
// entry's end. The type-08 length of 6 includes the 2 bytes of the pixel count.
TEST(CifDecode, FramesOfTheFourCodingsInOneFile) {
    Bytes entry = Join({
        // x 1, y 2, 2 x 2, flags 0x0100 (coding 0 with a high byte), len 4: raw
        {1, 0, 2, 0, 2, 0, 2, 0, 0x00, 0x01, 4, 0},
        {1, 2, 3, 4},
        // x 320, y 200, 3 x 2, coding 2, len 7: a repeat of 2, a copy of 4
        {0x40, 0x01, 200, 0, 3, 0, 2, 0, 0x02, 0x00, 7, 0},
        {0x81, 7, 0x03, 1, 2, 3, 4},
        // x 0, y 0, 2 x 2, coding 4 with the high byte 0xAB, len 5: a flag byte, 4 literals
        {0, 0, 0, 0, 2, 0, 2, 0, 0x04, 0xAB, 5, 0},
        {0x0F, 9, 8, 7, 6},
        // x 5, y 6, 61 x 1, coding 8, len 6: the count 61, then the type-08 stream
        {5, 0, 6, 0, 61, 0, 1, 0, 0x08, 0x00, 6, 0},
        {61, 0},
        kSixtyOneFives08,
    });
    Result<CifFile> file = DecodeCif("ANIM.CIF", entry);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, Headed({
                               MakeFrame(1, 2, 0x0100, 2, 2, {1, 2, 3, 4}),
                               MakeFrame(320, 200, 0x0002, 3, 2, {7, 7, 1, 2, 3, 4}),
                               MakeFrame(0, 0, 0xAB04, 2, 2, {9, 8, 7, 6}),
                               MakeFrame(5, 6, 0x0008, 61, 1, Bytes(61, 5)),
                           }));
}

TEST(CifDecode, AnEmptyEntryHasNoFrames) {
    Result<CifFile> file = DecodeCif("ANIM.CIF", {});
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, Headed({}));
}

struct HeaderlessCase {
    const char* name;
    std::uint16_t size;  // of the frames
};

void PrintTo(const HeaderlessCase& item, std::ostream* out) { *out << item.name; }

// Nine frames of these sizes make 576, 81 and 3600 bytes, the lengths that mark a headerless file
// under its name.
const HeaderlessCase kHeaderlessCases[] = {
    {"BRASS.CIF", 8}, {"brass2.cif", 8}, {"Marble.Cif", 3}, {"MARBLE2.CIF", 3}, {"parch.cif", 20}, {"SCROLL.cif", 20},
};

class HeaderlessCif : public testing::TestWithParam<HeaderlessCase> {};

TEST_P(HeaderlessCif, ByNameInAnyCaseAndExactSize) {
    const HeaderlessCase& item = GetParam();
    const std::size_t pixels = std::size_t{item.size} * item.size;
    Result<CifFile> file = DecodeCif(item.name, Counting(9 * pixels));
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, Headerless(item.size));

    // The same name at another size is a headed file: here one raw 1 x 1 frame.
    Bytes headed = {9, 0, 8, 0, 1, 0, 1, 0, 0, 0, 1, 0, 77};
    // 13 bytes is none of the headerless lengths, so the record's own header is used.
    file = DecodeCif(item.name, headed);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(*file.value, Headed({MakeFrame(9, 8, 0, 1, 1, {77})}));
}

INSTANTIATE_TEST_SUITE_P(Names, HeaderlessCif, testing::ValuesIn(kHeaderlessCases));

TEST(CifDecode, TheSameBytesAreHeadedUnderAnotherName) {
    // One raw 12 x 47 record: 576 bytes, the size of BRASS.CIF.
    Bytes entry = Join({{0, 0, 0, 0, 12, 0, 47, 0, 0, 0, 0x34, 0x02}, Bytes(564, 3)});
    ASSERT_EQ(entry.size(), 576u);
    Result<CifFile> headed = DecodeCif("BRASSY.CIF", entry);
    ASSERT_TRUE(headed) << headed.problem;
    EXPECT_EQ(*headed.value, Headed({MakeFrame(0, 0, 0, 12, 47, Bytes(564, 3))}));
    // The name and the length together decide, even though the bytes also make a well-formed
    // record: 9 x 64 and 12 + 564 are both 576.
    Result<CifFile> headerless = DecodeCif("BRASS.CIF", entry);
    ASSERT_TRUE(headerless) << headerless.problem;
    EXPECT_TRUE(headerless.value->headerless);
    EXPECT_EQ(headerless.value->frames.size(), 9u);
}

TEST(CifEncode, WritesEachFrameInItsCoding) {
    CifFile file = Headed({
        MakeFrame(3, 4, 0x0100, 2, 1, {1, 2}),
        MakeFrame(0, 0, 0x0002, 4, 1, {5, 5, 5, 5}),
        MakeFrame(7, 0, 0x5504, 3, 1, {1, 2, 3}),
        MakeFrame(0, 1, 0x0008, 61, 1, Bytes(61, 5)),
    });
    // The high bytes 0x01 and 0x55 are written back as given. Three literals in type 04 set the
    // flag bits from the lowest up, 0x07; four equal pixels in coding 2 are one run, 0x83 5.
    Bytes expected = Join({
        {3, 0, 4, 0, 2, 0, 1, 0, 0x00, 0x01, 2, 0},
        {1, 2},
        {0, 0, 0, 0, 4, 0, 1, 0, 0x02, 0x00, 2, 0},
        {0x83, 5},
        {7, 0, 0, 0, 3, 0, 1, 0, 0x04, 0x55, 4, 0},
        {0x07, 1, 2, 3},
        {0, 0, 1, 0, 61, 0, 1, 0, 0x08, 0x00, 6, 0},
        {61, 0},
        kSixtyOneFives08,
    });
    Result<Bytes> entry = EncodeCif("ANIM.CIF", file);
    ASSERT_TRUE(entry) << entry.problem;
    EXPECT_EQ(*entry.value, expected);
}

TEST(CifEncode, WritesAHeaderlessFileAsItsFramesOnly) {
    // A name in lower case must do for the encoder too. Nine 3 x 3 frames are 81 bytes, with no
    // header between them.
    Result<Bytes> entry = EncodeCif("marble.cif", Headerless(3));
    ASSERT_TRUE(entry) << entry.problem;
    EXPECT_EQ(*entry.value, Counting(81));
}

struct RefusalCase {
    const char* what;
    const char* name;
    CifFile file;
    std::string problem;
};

void PrintTo(const RefusalCase& item, std::ostream* out) { *out << item.what; }

CifFile WithFrame(CifFile file, std::size_t index, CifFrame frame) {
    file.frames[index] = std::move(frame);
    return file;
}

CifFile WithoutLastFrame(CifFile file) {
    file.frames.pop_back();
    return file;
}

// Both 300 x 300 frames have 90000 pixels: raw, they overflow the record's 16-bit length; as type
// 08, its 16-bit pixel count, however few bytes they would compress to. A headerless file has
// nowhere to store a position or flags, so a frame moved by 1 is refused rather than written
// without its move. The last case would be read back as nine 8 x 8 frames.
const RefusalCase kRefusals[] = {
    {"an unknown coding", "ANIM.CIF", Headed({MakeFrame(0, 0, 0x0006, 1, 1, {1})}),
     "frame 0 has coding 6, none of 0, 2, 4 and 8"},
    {"pixels that are not the frame's size, in a later frame", "ANIM.CIF",
     Headed({MakeFrame(0, 0, 0, 1, 1, {1}), MakeFrame(0, 0, 2, 2, 2, {1, 2, 3})}), "frame 1 has 3 pixels, not 2 x 2"},
    {"a raw frame longer than a record", "ANIM.CIF", Headed({MakeFrame(0, 0, 0, 300, 300, Bytes(90000, 1))}),
     "frame 0 would take 90000 bytes, more than a record holds (65535)"},
    {"a type-08 frame of more pixels than its count holds", "ANIM.CIF",
     Headed({MakeFrame(0, 0, 8, 300, 300, Bytes(90000, 1))}),
     "frame 0 has 300 x 300 pixels, more than type 08 counts (65535)"},
    {"a headerless file under another name", "ANIM.CIF", Headerless(3),
     "is headerless, which only BRASS, BRASS2, MARBLE, MARBLE2, PARCH and SCROLL can be"},
    {"a headerless file of 8 frames", "MARBLE.CIF", WithoutLastFrame(Headerless(3)),
     "has 8 frames; a headerless CIF has 9"},
    {"a headerless frame of another size", "MARBLE.CIF",
     WithFrame(Headerless(3), 4, MakeFrame(0, 0, 0, 4, 4, Bytes(16))),
     "frame 4 is 4 x 4; a headerless CIF of this name has 3 x 3 frames"},
    {"a headerless frame moved", "MARBLE.CIF", WithFrame(Headerless(3), 0, MakeFrame(1, 0, 0, 3, 3, Bytes(9))),
     "frame 0 has a position or flags, which a headerless CIF cannot keep"},
    {"a headed file of a headerless file's size and name", "BRASS.CIF",
     Headed({MakeFrame(0, 0, 0, 12, 47, Bytes(564, 3))}),
     "would be 576 bytes long, the size of a headerless CIF of its name, and be read as one"},
};

class CifRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CifRefusal, SaysWhy) {
    const RefusalCase& item = GetParam();
    Result<Bytes> entry = EncodeCif(item.name, item.file);
    EXPECT_FALSE(entry.value);
    EXPECT_EQ(entry.problem, item.problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, CifRefusal, testing::ValuesIn(kRefusals));

struct RoundTripCase {
    const char* what;
    const char* name;
    CifFile file;
};

void PrintTo(const RoundTripCase& item, std::ostream* out) { *out << item.what; }

// One frame of each size in the coding given, at positions and with high bytes that vary.
CifFile FramesInCoding(std::uint8_t coding) {
    CifFile file;
    std::uint16_t high = 0;
    // The sizes include a frame of no pixels, a single pixel and a single column; 320 x 200 is
    // 64000 pixels, which still fits a record raw.
    for (auto [width, height] : {std::pair{0, 0}, {1, 1}, {17, 3}, {64, 80}, {1, 300}, {320, 200}}) {
        auto w = static_cast<std::uint16_t>(width);
        auto h = static_cast<std::uint16_t>(height);
        file.frames.push_back(MakeFrame(w, static_cast<std::uint16_t>(h * 2), static_cast<std::uint16_t>(high | coding),
                                        w, h, Sprite(w, h, w + h)));
        // Changes the high byte only, from 0x00 by steps of 0x11 up to 0x55 in the last frame, so
        // the coding in the low byte is left alone.
        high = static_cast<std::uint16_t>(high + 0x1100);
    }
    return file;
}

CifFile Mixed() {
    CifFile file;
    for (std::uint16_t k = 0; k < 8; ++k) {
        static constexpr std::uint8_t kCodings[] = {0, 2, 4, 8};
        // k % 4 goes through the codings twice, and k as the seed varies the noise. The two raw
        // frames alone take 10240 bytes, so under BRASS.CIF the entry can't be mistaken for a
        // headerless one of 576.
        file.frames.push_back(
            MakeFrame(static_cast<std::uint16_t>(100 + k), 50, kCodings[k % 4], 64, 80, Sprite(64, 80, k)));
    }
    return file;
}

const RoundTripCase kRoundTrips[] = {
    {"raw frames", "ANIM.CIF", FramesInCoding(0)},
    {"run-length frames", "ANIM.CIF", FramesInCoding(2)},
    {"type-04 frames", "ANIM.CIF", FramesInCoding(4)},
    {"type-08 frames", "ANIM.CIF", FramesInCoding(8)},
    {"a sheet of mixed codings", "ANIM.CIF", Mixed()},
    {"a headed file under a headerless name", "BRASS.CIF", Mixed()},
    {"no frames", "ANIM.CIF", Headed({})},
    {"headerless 8 x 8", "BRASS2.CIF", Headerless(8)},
    {"headerless 3 x 3", "MARBLE2.CIF", Headerless(3)},
    {"headerless 20 x 20", "PARCH.CIF", Headerless(20)},
};

class CifRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CifRoundTrip, WhatIsEncodedDecodesToItself) {
    const RoundTripCase& item = GetParam();
    Result<Bytes> entry = EncodeCif(item.name, item.file);
    ASSERT_TRUE(entry) << entry.problem;
    // The same name must be used both ways, as it takes part in how the bytes are read.
    Result<CifFile> decoded = DecodeCif(item.name, *entry.value);
    ASSERT_TRUE(decoded) << decoded.problem;
    // Here the whole file can be compared: positions, flags with their high bytes and the
    // headerless mark must all come back.
    EXPECT_EQ(*decoded.value, item.file);
}

INSTANTIATE_TEST_SUITE_P(Models, CifRoundTrip, testing::ValuesIn(kRoundTrips));

}  // namespace
