// DFA entries: a hand-made file decoded, the encoder's patches (merged and not), its refusals,
// and round trips.

#include <gtest/gtest.h>

#include <string>

#include "dfa.h"
#include "test_bytes.h"

namespace {

// Every frame gets the file's own width and height, and the pixel count is not checked against
// them. The refusal cases use this to build a 2 x 2 frame that holds 5 pixels.
DfaFile Model(std::uint16_t width, std::uint16_t height, std::vector<Bytes> frames) {
    DfaFile file;
    file.width = width;
    file.height = height;
    for (Bytes& pixels : frames) file.frames.push_back({width, height, std::move(pixels)});
    return file;
}

// Frame 2 shows that patches do not build on the frame before: its pixel 4 is 3, as in frame 0,
// not the 9 that frame 1 put there.
TEST(DfaDecode, EveryFrameIsFrameZeroWithItsOwnPatches) {
    // A frame's first word counts the bytes after it. Frame 2 has 2 for the patch count and twice
    // 4 + 1 for a position, a length and one pixel, which makes 12. In frame 0, 0x82 repeats the
    // next byte three times and 0x02 takes the next three bytes as they are.
    Bytes entry = Join({
        {3, 0, 0x34, 0x12, 0x78, 0x56, 3, 0, 2, 0, 6, 0},  // 3 frames, 3 x 2, clen 6
        {0x82, 1, 0x02, 2, 3, 4},                          // frame 0: 1 1 1 2 3 4
        {8, 0, 1, 0, /* at 4, 2 pixels */ 4, 0, 2, 0, 9, 9},
        {12, 0, 2, 0, /* at 0 */ 0, 0, 1, 0, 7, /* at 5 */ 5, 0, 1, 0, 8},
        {0xEE, 0xFF},  // after the last frame
    });
    Result<DfaFile> file = DecodeDfa(entry);
    ASSERT_TRUE(file) << file.problem;
    DfaFile expected = Model(3, 2, {{1, 1, 1, 2, 3, 4}, {1, 1, 1, 2, 9, 9}, {7, 1, 1, 2, 3, 8}});
    expected.unknown1 = 0x1234;
    expected.unknown2 = 0x5678;
    expected.trailing = {0xEE, 0xFF};
    EXPECT_EQ(*file.value, expected);
}

// Bridging a gap stores its unchanged pixels but saves a 4-byte header. With a gap of 3 the frame
// takes 2 + 4 + 5 = 11 bytes instead of 12. With a gap of 4 both ways take 12, and the encoder
// must keep two patches.
TEST(DfaEncode, RunsMergeWhenTheGapIsShorterThanAPatchHeader) {
    DfaFile file = Model(4, 2,
                         {
                             Bytes(8, 0),
                             {1, 0, 0, 0, 0, 2, 0, 0},  // a gap of 4: two patches
                             {1, 0, 0, 0, 2, 0, 0, 0},  // a gap of 3: one patch
                             Bytes(8, 0),               // no patches
                         });
    file.unknown1 = 0xBEEF;
    file.unknown2 = 1;
    file.trailing = {5};
    Bytes expected = Join({
        {4, 0, 0xEF, 0xBE, 1, 0, 4, 0, 2, 0, 2, 0},
        {0x87, 0},
        {12, 0, 2, 0, 0, 0, 1, 0, 1, 5, 0, 1, 0, 2},
        {11, 0, 1, 0, 0, 0, 5, 0, 1, 0, 0, 0, 2},
        {2, 0, 0, 0},
        {5},
    });
    Result<Bytes> entry = EncodeDfa(file);
    ASSERT_TRUE(entry) << entry.problem;
    EXPECT_EQ(*entry.value, expected);
}

struct RefusalCase {
    const char* what;
    DfaFile file;
    std::string problem;
};

// GoogleTest finds this by argument type and prints the case's name in place of its pixels.
void PrintTo(const RefusalCase& item, std::ostream* out) { *out << item.what; }

// The sizes follow from the layout. Noise without useful runs needs a control byte for every 128
// pixels, so 65536 + 512 = 66048. One patch over the whole frame takes 2 + 4 + 65536 = 65542.
const RefusalCase kRefusals[] = {
    {"no frames", Model(2, 2, {}), "has no frames"},
    {"a frame of another size", Model(2, 2, {Bytes(4), Bytes(5)}), "frame 1 is 2 x 2 with 5 pixels, not 2 x 2"},
    {"more pixels than 16-bit positions reach", Model(257, 256, {Bytes(257 * 256)}),
     "has frames of 257 x 256 = 65792 pixels, more than 16-bit positions reach (65536)"},
    {"a first frame too long for clen", Model(256, 256, {Noise(65536, 1)}),
     "frame 0 would take 66048 bytes, more than clen holds (65535)"},
    {"patches too long for a frame's size word", Model(256, 256, {Bytes(65536, 0), Bytes(65536, 1)}),
     "frame 1's patches would take 65542 bytes, more than its size word holds (65535)"},
};

class DfaRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(DfaRefusal, SaysWhy) {
    Result<Bytes> entry = EncodeDfa(GetParam().file);
    EXPECT_FALSE(entry.value);
    EXPECT_EQ(entry.problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, DfaRefusal, testing::ValuesIn(kRefusals));

// A scene and frames that change parts of it: a moving block, scattered pixels whose gaps
// vary from 1 to 6 (some runs merge, some do not), and one frame the same as the scene.
DfaFile Animation(std::uint16_t width, std::uint16_t height, std::size_t frameCount) {
    const std::size_t pixels = std::size_t{width} * height;
    Bytes scene(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        scene[i] = static_cast<std::uint8_t>(i / width < height / 2 ? 20 : 40 + i % 3);
    DfaFile file = Model(width, height, {scene});
    for (std::size_t k = 1; k < frameCount; ++k) {
        Bytes frame = scene;
        // Frame 2 stays equal to the scene, so it is encoded with a patch count of zero; this
        // needs a frameCount of at least 3.
        if (k != 2) {
            for (std::size_t y = 0; y < std::min<std::size_t>(height, 5); ++y) {
                for (std::size_t x = k; x < std::min<std::size_t>(width, k + 6); ++x) frame[y * width + x] = 99;
            }
            // The step uses the old gap before the gap changes, so from k the changed pixels are
            // k, k + 2, k + 5, k + 9, k + 14, k + 20, k + 27. Inside the block 99 becomes 54,
            // which still differs from the scene.
            for (std::size_t i = k, gap = 1; i < pixels; i += gap + 1, gap = gap % 6 + 1) frame[i] ^= 0x55;
        }
        file.frames.push_back({width, height, std::move(frame)});
    }
    return file;
}

struct RoundTripCase {
    const char* what;
    DfaFile file;
};

void PrintTo(const RoundTripCase& item, std::ostream* out) { *out << item.what; }

DfaFile WithWords(DfaFile file) {
    file.unknown1 = 0xFFFF;
    file.unknown2 = 0x8000;
    file.trailing = {0, 1, 2};
    return file;
}

// At 256 x 256, frame 1 also changes pixel 65535, the highest position 16 bits can hold.
const RoundTripCase kRoundTrips[] = {
    {"one frame", Model(3, 3, {Bytes(9, 4)})},
    {"a frame of no pixels", Model(0, 0, {{}, {}})},
    {"64 x 80, 8 frames", Animation(64, 80, 8)},
    {"320 x 200, 4 frames, words and trailing bytes", WithWords(Animation(320, 200, 4))},
    {"256 x 256, every position reached", Animation(256, 256, 3)},
    {"frames that change everything", Model(16, 16, {Noise(256, 1), Noise(256, 2), Noise(256, 3)})},
};

class DfaRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(DfaRoundTrip, WhatIsEncodedDecodesToItself) {
    const DfaFile& file = GetParam().file;
    Result<Bytes> entry = EncodeDfa(file);
    ASSERT_TRUE(entry) << entry.problem;
    Result<DfaFile> decoded = DecodeDfa(*entry.value);
    ASSERT_TRUE(decoded) << decoded.problem;
    EXPECT_EQ(*decoded.value, file);
}

INSTANTIATE_TEST_SUITE_P(Models, DfaRoundTrip, testing::ValuesIn(kRoundTrips));

}  // namespace
