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
    std::vector<std::uint8_t> alpha;  // only for colour type 6
    bool operator==(const Decoded&) const = default;
};

Decoded Describe(const PngPicture& image) {
    Decoded d{image.width(), image.height(), image.colourType(), {}, {}};
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        for (std::uint32_t x = 0; x < image.width(); ++x) {
            d.colours.push_back(image.Colour(x, y));
            if (image.colourType() == kPngRgba) d.alpha.push_back(image.AlphaRow(y)[x]);
        }
    }
    return d;
}

std::string DecodeMessage(const Bytes& png) {
    try {
        PngPicture::Decode(png, "t.png");
    } catch (const Failure& failure) {
        return failure.kind() + ": " + failure.what();
    }
    return "decoded";
}

const PngChunk kPalette = {"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}};

struct DecodeCase {
    const char* what;
    Bytes png;
    Decoded expected;
};

}  // namespace

TEST(PngFile, EncodedPictureDecodesToItsPixels) {
    PngPicture image = PngPicture::Blank(3, 2);
    image.SetColour(0, 0, 0x123456);
    image.SetColour(2, 1, 0xFFFFFF);
    image.AlphaRow(0)[0] = 255;
    image.AlphaRow(1)[1] = 7;
    EXPECT_EQ(Describe(PngPicture::Decode(image.Encode(), "t.png")),
              (Decoded{3, 2, kPngRgba, {0x123456, 0, 0, 0, 0, 0xFFFFFF}, {255, 0, 0, 0, 7, 0}}));
}

// The file is the signature, the header, one chunk of image data and the end, in that order.
TEST(PngFile, EncodedPictureIsHeaderImageDataAndEnd) {
    Bytes png = PngPicture::Blank(3, 2).Encode();
    const Bytes start = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',     // signature
                         0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3,        // 3 pixels wide
                         0, 0, 0, 2, 8, 6, 0, 0, 0, 0x9D, 0x74, 0x66, 0x1A,  // 2 high, RGBA 8 bits, CRC
                         0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    const Bytes end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GT(png.size(), start.size() + end.size());
    std::size_t imageData = png.size() - start.size() - end.size() - 4;  // less the image data's CRC
    Bytes expectedStart = start;
    expectedStart[33 + 3] = static_cast<std::uint8_t>(imageData);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + start.size()), expectedStart);
    EXPECT_EQ(Bytes(png.end() - end.size(), png.end()), end);
}

// Every colour type and depth becomes 8-bit colour values; only colour type 6 keeps its alpha.
// Samples of 16 bits are scaled (0x0081 gives 1 and 0xFF00 gives 254, where a cut to the high
// byte would give 0 and 255); grey samples of fewer bits are stretched to 0..255.
TEST(PngFile, DecodesEveryColourTypeAndDepth) {
    const DecodeCase cases[] = {
        {"grey 1 bit", MakePng(3, 1, 1, kPngGrey, {{0xA0}}), {3, 1, 0, {0xFFFFFF, 0, 0xFFFFFF}, {}}},
        {"grey 2 bits", MakePng(4, 1, 2, kPngGrey, {{0x1B}}), {4, 1, 0, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}, {}}},
        {"grey 4 bits", MakePng(2, 1, 4, kPngGrey, {{0xF7}}), {2, 1, 0, {0xFFFFFF, 0x777777}, {}}},
        {"grey 16 bits", MakePng(4, 1, 16, kPngGrey, {{0x00, 0x81, 0xFF, 0x00, 0xFF, 0xFF, 0x7F, 0xFF}}),
         {4, 1, 0, {0x010101, 0xFEFEFE, 0xFFFFFF, 0x7F7F7F}, {}}},
        {"grey and alpha", MakePng(2, 1, 8, kPngGreyAlpha, {{9, 0, 200, 255}}), {2, 1, 4, {0x090909, 0xC8C8C8}, {}}},
        {"RGB 8 bits", MakePng(1, 2, 8, kPngRgb, {{1, 2, 3}, {255, 0, 128}}), {1, 2, 2, {0x030201, 0x8000FF}, {}}},
        {"RGB 16 bits", MakePng(1, 1, 16, kPngRgb, {{0x00, 0x81, 0xFF, 0x00, 0x12, 0x34}}), {1, 1, 2, {0x12FE01}, {}}},
        {"palette 2 bits", MakePng(3, 1, 2, kPngPalette, {{0x24}}, {kPalette}),
         {3, 1, 3, {0x1E140A, 0x5A5046, 0x3C3228}, {}}},
        {"RGBA 8 bits", MakePng(2, 1, 8, kPngRgba, {{1, 2, 3, 0, 4, 5, 6, 128}}), {2, 1, 6, {0x030201, 0x060504}, {0, 128}}},
        {"RGBA 16 bits", MakePng(1, 1, 16, kPngRgba, {{0, 0x81, 0, 0, 0xFF, 0xFF, 0xFF, 0x00}}),
         {1, 1, 6, {0xFF0001}, {254}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(PngPicture::Decode(c.png, "t.png")), c.expected);
    }
}

// gAMA changes the colour samples of colour types 2 and 6 by the formula, never alpha, and
// leaves other colour types alone.
TEST(PngFile, GammaAppliesToTruecolourOnly) {
    std::vector<PngChunk> gamma = {{"gAMA", BigEndian32(100000)}};
    EXPECT_EQ(Describe(PngPicture::Decode(MakePng(1, 1, 8, kPngRgba, {{64, 128, 200, 64}}, gamma), "t.png")),
              (Decoded{1, 1, 6, {136 | 186 << 8 | 228 << 16}, {64}}));
    EXPECT_EQ(Describe(PngPicture::Decode(MakePng(1, 1, 8, kPngRgb, {{1, 0, 255}}, gamma), "t.png")),
              (Decoded{1, 1, 2, {21 | 255 << 16}, {}}));
    EXPECT_EQ(Describe(PngPicture::Decode(MakePng(1, 1, 8, kPngGrey, {{128}}, gamma), "t.png")),
              (Decoded{1, 1, 0, {0x808080}, {}}));
    EXPECT_EQ(Describe(PngPicture::Decode(MakePng(1, 1, 8, kPngRgb, {{128, 64, 1}}, {{"gAMA", BigEndian32(45455)}}),
                                        "t.png")),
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

TEST(PngFile, BlankRefusesSizesWithoutPictures) {
    for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{0, 5}, {5, 0}, {65536, 65536}}) {
        try {
            PngPicture::Blank(w, h);
            ADD_FAILURE() << w << " x " << h;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(),
                      "A picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels cannot be made");
        }
    }
}
