#include "png_file.h"

#include <gtest/gtest.h>

#include "failure.h"
#include "png_maker.h"

namespace {

// What a decoded picture holds, in one comparable value.
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> alpha;  // only for a picture that carries alpha
    bool operator==(const Decoded&) const = default;
};

Decoded Describe(const PngPicture& image) {
    Decoded d{image.width(), image.height(), image.colourType(), {}, {}};
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        std::span<const std::uint32_t> colours = image.ColourRow(y);
        d.colours.insert(d.colours.end(), colours.begin(), colours.end());
        if (image.hasAlpha()) {
            std::span<const std::uint8_t> alpha = image.AlphaRow(y);
            d.alpha.insert(d.alpha.end(), alpha.begin(), alpha.end());
        }
    }
    return d;
}

Decoded DecodeAndDescribe(const Bytes& png) { return Describe(PngPicture::Decode(png, "t.png")); }

std::string DecodeMessage(const Bytes& png) {
    try {
        PngPicture::Decode(png, "t.png");
    } catch (const Failure& failure) {
        return failure.kind() + ": " + failure.what();
    }
    return "decoded";
}

const PngChunk kPalette = {"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}};

PngChunk Trns(Bytes data) { return {"tRNS", std::move(data)}; }

struct DecodeCase {
    const char* what;
    Bytes png;
    Decoded expected;
};

// The palette of the indexed files below: entry i is (i, 255 - i, 3 i mod 256).
std::array<std::uint32_t, 256> TestPalette() {
    std::array<std::uint32_t, 256> palette{};
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i | (255 - i) << 8 | (3 * i & 0xFF) << 16;
    return palette;
}

}  // namespace

TEST(PngFile, EncodedPictureDecodesToItsPixels) {
    const Bytes rows[] = {{0x56, 0x34, 0x12, 255, 0, 0, 0, 0, 0, 0, 0, 0},
                          {0, 0, 0, 0, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0}};
    Bytes png = EncodeRgbaPng(3, 2, [&](std::uint32_t y, std::uint8_t* out) {
        std::copy(rows[y].begin(), rows[y].end(), out);
    });
    EXPECT_EQ(DecodeAndDescribe(png), (Decoded{3, 2, kPngRgba, {0x123456, 0, 0, 0, 0, 0xFFFFFF}, {255, 0, 0, 0, 7, 0}}));
}

// The whole file: the signature, the header, one chunk of image data and the end. libdeflate
// keeps an input this small (up to 27 bytes at its level 7) in a stored block.
TEST(PngFile, EncodedRgbaPictureBytes) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes png = EncodeRgbaPng(2, 1, [&](std::uint32_t, std::uint8_t* out) {
        std::copy(pixels.begin(), pixels.end(), out);
    });
    EXPECT_EQ(png, JoinPng({{"IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0, 0, 0}},
                            {"IDAT", StoredZlibStream({0, 1, 2, 3, 4, 5, 6, 7, 8})},
                            {"IEND", {}}}));
    // The CRCs above come from zlib; one spelled out, to show JoinPng frames chunks as PNG does.
    const Bytes header = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0xF4, 0x22, 0x7F, 0x8A};
    EXPECT_EQ(Bytes(png.begin() + 8, png.begin() + 8 + header.size()), header);
}

// An indexed picture: 8-bit indices, a palette of 256 entries, and a tRNS chunk of one byte 0
// that makes index 0 transparent and every other index opaque.
TEST(PngFile, EncodedIndexedPictureBytes) {
    const std::array<std::uint32_t, 256> palette = TestPalette();
    Bytes plte;
    for (int i = 0; i < 256; ++i) {
        plte.insert(plte.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(3 * i)});
    }
    const Bytes indices = {0, 1, 255, 7};
    Bytes png = EncodeIndexedPng(2, 2, indices, palette);
    EXPECT_EQ(png, JoinPng({{"IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 3, 0, 0, 0}},
                            {"PLTE", plte},
                            {"tRNS", {0}},
                            {"IDAT", StoredZlibStream({0, 0, 1, 0, 255, 7})},
                            {"IEND", {}}}));

    PngPicture decoded = PngPicture::Decode(png, "t.png");
    EXPECT_EQ(Describe(decoded), (Decoded{2, 2, kPngPalette, {palette[0], palette[1], palette[255], palette[7]},
                                          {0, 255, 255, 255}}));
    EXPECT_EQ(std::vector<std::uint32_t>(decoded.palette().begin(), decoded.palette().end()),
              std::vector<std::uint32_t>(palette.begin(), palette.end()));
    Bytes decodedIndices;
    for (std::uint32_t y = 0; y < 2; ++y) {
        decodedIndices.insert(decodedIndices.end(), decoded.IndexRow(y).begin(), decoded.IndexRow(y).end());
    }
    EXPECT_EQ(decodedIndices, indices);
}

// Every colour type and depth becomes 8-bit colour values. Samples of 16 bits are scaled
// (0x0081 gives 1 and 0xFF00 gives 254, where a cut to the high byte would give 0 and 255); grey
// samples of fewer bits are stretched to 0..255. Alpha comes from an alpha channel (scaled like
// colour samples) or a tRNS chunk: alpha per palette entry (entries past the chunk opaque), or
// 0 for the pixels whose stored samples equal the chunk's, compared at the file's depth (two
// 16-bit samples that both scale to 0 are told apart) and before gAMA.
TEST(PngFile, DecodesEveryColourTypeAndDepth) {
    const Bytes grey16 = {0x00, 0x81, 0xFF, 0x00, 0xFF, 0xFF, 0x7F, 0xFF};
    const DecodeCase cases[] = {
        {"grey 1 bit", MakePng(3, 1, 1, kPngGrey, {{0xA0}}), {3, 1, 0, {0xFFFFFF, 0, 0xFFFFFF}, {}}},
        {"grey 2 bits", MakePng(4, 1, 2, kPngGrey, {{0x1B}}), {4, 1, 0, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}, {}}},
        {"grey 4 bits", MakePng(2, 1, 4, kPngGrey, {{0xF7}}), {2, 1, 0, {0xFFFFFF, 0x777777}, {}}},
        {"grey 16 bits", MakePng(4, 1, 16, kPngGrey, {grey16}), {4, 1, 0, {0x010101, 0xFEFEFE, 0xFFFFFF, 0x7F7F7F}, {}}},
        {"grey and alpha", MakePng(2, 1, 8, kPngGreyAlpha, {{9, 0, 200, 255}}),
         {2, 1, 4, {0x090909, 0xC8C8C8}, {0, 255}}},
        {"grey and alpha 16 bits", MakePng(2, 1, 16, kPngGreyAlpha, {{0, 0x81, 0, 0x80, 0xFF, 0, 0, 0x81}}),
         {2, 1, 4, {0x010101, 0xFEFEFE}, {0, 1}}},
        {"RGB 8 bits", MakePng(1, 2, 8, kPngRgb, {{1, 2, 3}, {255, 0, 128}}), {1, 2, 2, {0x030201, 0x8000FF}, {}}},
        {"RGB 16 bits", MakePng(1, 1, 16, kPngRgb, {{0x00, 0x81, 0xFF, 0x00, 0x12, 0x34}}), {1, 1, 2, {0x12FE01}, {}}},
        {"palette 2 bits", MakePng(3, 1, 2, kPngPalette, {{0x24}}, {kPalette}),
         {3, 1, 3, {0x1E140A, 0x5A5046, 0x3C3228}, {}}},
        {"RGBA 8 bits", MakePng(2, 1, 8, kPngRgba, {{1, 2, 3, 0, 4, 5, 6, 128}}), {2, 1, 6, {0x030201, 0x060504}, {0, 128}}},
        {"RGBA 16 bits", MakePng(1, 1, 16, kPngRgba, {{0, 0x81, 0, 0, 0xFF, 0xFF, 0xFF, 0x00}}),
         {1, 1, 6, {0xFF0001}, {254}}},
        {"palette and tRNS", MakePng(4, 1, 2, kPngPalette, {{0x26}}, {kPalette, Trns({0, 128})}),
         {4, 1, 3, {0x1E140A, 0x5A5046, 0x3C3228, 0x5A5046}, {0, 255, 128, 255}}},
        {"grey 4 bits and tRNS", MakePng(3, 1, 4, kPngGrey, {{0xF7, 0x00}}, {Trns({0, 15})}),
         {3, 1, 0, {0xFFFFFF, 0x777777, 0}, {0, 255, 255}}},
        {"grey 16 bits and tRNS", MakePng(3, 1, 16, kPngGrey, {{0x00, 0x01, 0x00, 0x00, 0x00, 0x80}}, {Trns({0, 1})}),
         {3, 1, 0, {0, 0, 0}, {0, 255, 255}}},
        {"RGB 8 bits and tRNS", MakePng(3, 1, 8, kPngRgb, {{1, 2, 3, 1, 2, 4, 3, 2, 1}}, {Trns({0, 1, 0, 2, 0, 3})}),
         {3, 1, 2, {0x030201, 0x040201, 0x010203}, {0, 255, 255}}},
        {"RGB 16 bits and tRNS",
         MakePng(2, 1, 16, kPngRgb, {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {Trns({0, 1, 0, 0, 0, 0})}),
         {2, 1, 2, {0, 0}, {0, 255}}},
        // A tRNS chunk the file may not hold is ignored: on a picture with an alpha channel, or
        // longer than the palette.
        {"RGBA and tRNS", MakePng(1, 1, 8, kPngRgba, {{1, 2, 3, 9}}, {Trns({0, 1, 0, 2, 0, 3})}),
         {1, 1, 6, {0x030201}, {9}}},
        {"tRNS past the palette", MakePng(1, 1, 2, kPngPalette, {{0x00}}, {kPalette, Trns({0, 0, 0, 0})}),
         {1, 1, 3, {0x1E140A}, {}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeAndDescribe(c.png), c.expected);
    }
}

// gAMA changes the colour samples of colour types 2 and 6 by the formula, never alpha nor the
// samples a tRNS chunk is compared with, and leaves grey and palette pictures alone.
TEST(PngFile, GammaAppliesToTruecolourOnly) {
    const PngChunk gamma = {"gAMA", BigEndian32(100000)};
    EXPECT_EQ(DecodeAndDescribe(MakePng(1, 1, 8, kPngRgba, {{64, 128, 200, 64}}, {gamma})),
              (Decoded{1, 1, 6, {136 | 186 << 8 | 228 << 16}, {64}}));
    EXPECT_EQ(DecodeAndDescribe(MakePng(1, 1, 8, kPngRgb, {{1, 0, 255}}, {gamma})),
              (Decoded{1, 1, 2, {21 | 255 << 16}, {}}));
    EXPECT_EQ(DecodeAndDescribe(MakePng(2, 1, 8, kPngRgb, {{1, 0, 255, 64, 0, 0}}, {gamma, Trns({0, 1, 0, 0, 0, 255})})),
              (Decoded{2, 1, 2, {21 | 255 << 16, 136}, {0, 255}}));
    EXPECT_EQ(DecodeAndDescribe(MakePng(1, 1, 8, kPngGrey, {{128}}, {gamma})), (Decoded{1, 1, 0, {0x808080}, {}}));
    EXPECT_EQ(DecodeAndDescribe(MakePng(1, 1, 2, kPngPalette, {{0x40}}, {gamma, kPalette})),
              (Decoded{1, 1, 3, {0x3C3228}, {}}));
    EXPECT_EQ(DecodeAndDescribe(MakePng(1, 1, 8, kPngRgb, {{128, 64, 1}}, {{"gAMA", BigEndian32(45455)}})),
              (Decoded{1, 1, 2, {0x014080}, {}}));
}

TEST(PngFile, GammaFormula) {
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(GammaCorrected(static_cast<std::uint8_t>(v), 0), v);
        EXPECT_EQ(GammaCorrected(static_cast<std::uint8_t>(v), 45455), v);
    }
    const std::uint8_t samples[] = {0, 1, 64, 128, 200, 255};
    const std::uint8_t at100000[] = {0, 21, 136, 186, 228, 255};
    const std::uint8_t at25000[] = {0, 0, 21, 73, 164, 255};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GammaCorrected(samples[i], 100000), at100000[i]);
        EXPECT_EQ(GammaCorrected(samples[i], 25000), at25000[i]);
    }
}

TEST(PngFile, FailuresNameTheFile) {
    Bytes good = MakePng(1, 1, 8, kPngRgb, {{1, 2, 3}});
    Bytes truncated(good.begin(), good.begin() + 40);
    EXPECT_EQ(DecodeMessage(truncated), "EPNGError: Cannot decode the PNG picture t.png: the file ends too early");
    EXPECT_EQ(DecodeMessage(MakePng(3, 1, 2, kPngPalette, {{0x2C}}, {kPalette})),
              "EPNGError: Cannot decode the PNG picture t.png: a pixel names a colour beyond its palette");
    try {
        PngPicture::Load("/nonexistent/t.png");
        ADD_FAILURE() << "loaded";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind() + ": " + failure.what(), "EFOpenError: Cannot open file /nonexistent/t.png");
    }
}

// A few bytes that declare a huge picture are refused before its memory is asked for: by the
// pixel count, or by libpng's limit on a side.
TEST(PngFile, RefusesDecompressionBombs) {
    EXPECT_EQ(DecodeMessage(MakePng(65535, 65535, 8, kPngRgba, {})),
              "EPNGError: Cannot decode the PNG picture t.png: its 65535 x 65535 pixels are more than 268435456 allowed");
    EXPECT_EQ(DecodeMessage(MakePng(16, 16777216 + 1, 8, kPngGrey, {})),
              "EPNGError: Cannot decode the PNG picture t.png: Invalid IHDR data");
}

TEST(PngFile, EncodersRefuseSizesWithoutPictures) {
    auto message = [](const std::function<void()>& encode) {
        try {
            encode();
        } catch (const Failure& failure) {
            return failure.kind() + ": " + failure.what();
        }
        return std::string("encoded");
    };
    auto noRows = [](std::uint32_t, std::uint8_t*) {};
    const std::array<std::uint32_t, 256> palette{};
    for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{0, 5}, {5, 0}, {65536, 65536}}) {
        std::string expected =
            "EPNGError: A picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels cannot be made";
        EXPECT_EQ(message([&] { EncodeRgbaPng(w, h, noRows); }), expected);
        EXPECT_EQ(message([&] { EncodeIndexedPng(w, h, {}, palette); }), expected);
    }
    EXPECT_EQ(message([&] { EncodeIndexedPng(2, 2, Bytes(3), palette); }),
              "EPNGError: Cannot encode a PNG picture of 2 x 2 pixels from 3 indices");
}

// What a repack reckons a PNG file costs to decode, from its first 33 bytes alone.
TEST(PngDecodeCost, FromTheHeaderChunk) {
    auto head = [](std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type,
                   std::uint8_t interlace) {
        Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (std::uint32_t word : {width, height}) {
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
        bytes.insert(bytes.end(), {depth, type, 0, 0, interlace, 0xDE, 0xAD, 0xBE, 0xEF});  // the CRC is not read
        return bytes;
    };
    struct Case {
        Bytes head;
        std::optional<std::uint64_t> cost;
    };
    Bytes cut = head(1, 1, 8, 6, 0);
    cut.pop_back();
    const Case cases[] = {
        {head(100, 10, 8, 6, 0), 6000},              // 6 bytes a pixel kept
        {head(100, 10, 8, 6, 1), 10000},             // and 4 bytes of unpacked rows when interlaced
        {head(100, 10, 16, 2, 1), 12000},            // 16-bit RGB: 6 bytes of rows
        {head(100, 10, 4, 3, 1), 7000},              // indices unpacked to a byte each
        {head(65536, 65536, 8, 6, 0), 0},            // refused before anything is decoded
        {Bytes(33, 0), std::nullopt},                // not a PNG file
        {cut, std::nullopt},                         // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(PngDecodeCost(c.head), c.cost);
}
