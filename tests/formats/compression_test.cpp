// The two picture compressions: the reference streams in tests/data/compression (made by the
// encoders that made the game's pictures) decode to their bytes and are made again byte for
// byte; damaged streams are refused; generated pictures survive a round trip.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "compression04.h"
#include "compression08.h"

namespace {

struct Codec {
    const char* extension;
    std::optional<Bytes> (*decode)(std::span<const std::uint8_t>, std::size_t);
    std::optional<Bytes> (*encode)(std::span<const std::uint8_t>);
};

const Codec kType04 = {".t04", DecodeType04, [](std::span<const std::uint8_t> data) {
                           return std::optional<Bytes>(EncodeType04(data));
                       }};
const Codec kType08 = {".t08", DecodeType08, EncodeType08};

void PrintTo(const Codec& codec, std::ostream* out) { *out << codec.extension; }

Bytes ReadVector(const std::string& name) {
    std::ifstream file(std::filesystem::path(COMPRESSION_DATA_DIR) / name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Bytes that look like a picture: areas of flat colour, a gradient and some noise.
Bytes Picture(unsigned width, unsigned height) {
    Bytes pixels(std::size_t{width} * height);
    std::uint32_t seed = 12345;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            auto gradient = static_cast<std::uint8_t>(32 + (x + y) / 8);
            std::uint8_t value = x < width / 3 ? 7 : x < 2 * width / 3 ? gradient : 90;
            if ((seed >> 16) % 16 == 0) value = static_cast<std::uint8_t>(seed >> 24);
            pixels[std::size_t{y} * width + x] = value;
        }
    }
    return pixels;
}

Bytes Noise(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t seed = 99;
    for (auto& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 23);
    }
    return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Repeat(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

// --- The reference streams ---

const char* const kVectorNames[] = {
    "one-byte",       "two-spaces",    "eighteen",      "sixty-one-same", "spaces-then-data",
    "ring-wrap",      "sprite-24x40",  "sprite-64x64",  "icon-16x16-noise", "screen-320x53",
    "screen-320x200", "random-3000",   "short-zeros-1", "short-zeros-2",  "short-zeros-3",
    "short-zeros-4",  "noise-40000",
};

class ReferenceStream : public testing::TestWithParam<std::tuple<Codec, const char*>> {};

TEST_P(ReferenceStream, DecodesToItsBytesAndIsMadeAgainByteForByte) {
    const auto& [codec, name] = GetParam();
    Bytes raw = ReadVector(std::string(name) + ".raw");
    Bytes stream = ReadVector(std::string(name) + codec.extension);
    EXPECT_EQ(codec.decode(stream, raw.size()), raw);
    EXPECT_EQ(codec.encode(raw), stream);
}

std::string ReferenceName(const testing::TestParamInfo<std::tuple<Codec, const char*>>& info) {
    std::string name = std::string(std::get<0>(info.param).extension + 1) + "_" + std::get<1>(info.param);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Vectors, ReferenceStream,
                         testing::Combine(testing::Values(kType04, kType08), testing::ValuesIn(kVectorNames)),
                         ReferenceName);

// --- Hand-made streams: what is refused and what is accepted ---

struct DecodeCase {
    const char* what;
    const Codec* codec;
    Bytes stream;
    std::size_t size;
    std::optional<Bytes> expected;
};

void PrintTo(const DecodeCase& item, std::ostream* out) { *out << item.what; }

// The type-08 stream of 61 bytes 05: a literal and a copy of 60 at distance 1; its last byte
// holds only zero bits that end the copy's distance code.
Bytes SixtyOneSame08() { return ReadVector("sixty-one-same.t08"); }

Bytes WithoutLastByte(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

const DecodeCase kDecodeCases[] = {
    {"04: nothing wanted from nothing", &kType04, {}, 0, Bytes{}},
    {"04: empty stream", &kType04, {}, 1, std::nullopt},
    {"04: flag byte without its literal", &kType04, {0x01}, 1, std::nullopt},
    {"04: copy cut after its first byte", &kType04, {0x00, 0xEE}, 3, std::nullopt},
    {"04: copy past the wanted size", &kType04, {0x00, 0xEE, 0xF0}, 2, std::nullopt},
    {"04: copy of the ring's first spaces", &kType04, {0x00, 0xEE, 0xF0}, 3, Text("   ")},
    {"04: copy overlapping its own output", &kType04, {0x03, 'a', 'b', 0xEE, 0xF1}, 6, Text("ababab")},
    {"04: bytes after the wanted ones are not read", &kType04, {0x01, 'A', 0x00}, 1, Text("A")},
    {"04: wanted size far beyond any stream", &kType04, {0x01, 'A'}, std::size_t{1} << 40, std::nullopt},
    {"08: empty stream", &kType08, {}, 1, std::nullopt},
    {"08: copy past the wanted size", &kType08, SixtyOneSame08(), 30, std::nullopt},
    {"08: last code ending in zero bits past the stream", &kType08,
     WithoutLastByte(SixtyOneSame08()), 61, Repeat(5, 61)},
    {"08: a symbol starting past the stream", &kType08, {0xC9}, 2, std::nullopt},
    {"08: wanted size far beyond any stream", &kType08, {0xC9, 0x80}, std::size_t{1} << 40, std::nullopt},
};

class HandMadeStream : public testing::TestWithParam<DecodeCase> {};

TEST_P(HandMadeStream, DecodesAsExpected) {
    const DecodeCase& item = GetParam();
    EXPECT_EQ(item.codec->decode(item.stream, item.size), item.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandMadeStream, testing::ValuesIn(kDecodeCases));

// --- Round trips of generated data ---

struct RoundTripCase {
    const char* what;
    Bytes data;
};

void PrintTo(const RoundTripCase& item, std::ostream* out) { *out << item.what; }

const RoundTripCase kRoundTrips[] = {
    {"empty", {}},
    {"flat colour", Repeat(3, 5000)},
    {"320 x 200 screen", Picture(320, 200)},
    {"64 x 64 sprite", Picture(64, 64)},
    {"noise", Noise(5000)},
    {"picture of 70,000 bytes", Picture(350, 200)},
};

class RoundTrip : public testing::TestWithParam<std::tuple<Codec, RoundTripCase>> {};

TEST_P(RoundTrip, EncodedDataDecodesToItself) {
    const auto& [codec, item] = GetParam();
    std::optional<Bytes> stream = codec.encode(item.data);
    ASSERT_TRUE(stream);
    EXPECT_EQ(codec.decode(*stream, item.data.size()), item.data);
}

INSTANTIATE_TEST_SUITE_P(Generated, RoundTrip,
                         testing::Combine(testing::Values(kType04, kType08), testing::ValuesIn(kRoundTrips)));

// Type 08's code tree counts at most kType08MaxSymbols symbols. Data of that many bytes always
// fits; longer data that needs more symbols is not encoded, and no stream decodes past them.
TEST(Type08, AtMostMaxSymbols) {
    Bytes noise = Noise(65535);
    EXPECT_EQ(EncodeType08(noise), std::nullopt);
    Bytes longest(noise.begin(), noise.begin() + kType08MaxSymbols);
    std::optional<Bytes> stream = EncodeType08(longest);
    ASSERT_TRUE(stream);
    EXPECT_EQ(DecodeType08(*stream, longest.size()), longest);
    // The few copies in the noise save 48 symbols; zero bits after the stream decode as one
    // literal symbol after another, up to the limit and not one further.
    stream->resize(stream->size() + 200, 0);
    EXPECT_TRUE(DecodeType08(*stream, longest.size() + 48));
    EXPECT_EQ(DecodeType08(*stream, longest.size() + 49), std::nullopt);
}

}  // namespace
