#include "picture_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "compression04.h"
#include "compression08.h"
#include "png_maker.h"

namespace {

std::array<std::uint8_t, 12> HeaderBytes(std::uint16_t width, std::uint16_t height, std::uint16_t flags = 0x100,
                                         std::uint16_t length = 0) {
    ImageHeader header{1, 2, width, height, flags, length};
    Bytes bytes = header.Encode();
    std::array<std::uint8_t, 12> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// An RGBA picture of one row from (colour, alpha) pairs.
PngPicture RgbaRow(const std::vector<std::pair<std::uint32_t, std::uint8_t>>& pixels) {
    RgbaPixels row{static_cast<std::uint32_t>(pixels.size()), 1, {}, {}};
    for (auto [colour, alpha] : pixels) {
        row.colours.push_back(colour);
        row.alpha.push_back(alpha);
    }
    return PngPicture::Decode(MakeRgbaPng(row), "t.png");
}

// The ways optimisers and paint programs re-save an exported picture without losing anything:
// its alpha as a tRNS chunk or an alpha channel, in place of the RGBA the programs write.
enum class Resave { kPaletteHiddenFirst, kPalette4BitsHiddenLast, kRgbTrns, kRgb16Trns, kGreyAlpha, kGreyTrns, kGrey16Trns };

// The transparent pixels of a re-saved picture take a colour no opaque pixel has, so a pixel
// taken as opaque by mistake would show.
constexpr Rgb kHidden = {0x12, 0x34, 0x56};
constexpr std::uint8_t kHiddenGrey = 0x42;

// The decoded pixels of a picture that carries alpha.
RgbaPixels PixelsOf(const PngPicture& image) {
    RgbaPixels pixels{image.width(), image.height(), {}, {}};
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        pixels.colours.insert(pixels.colours.end(), image.ColourRow(y).begin(), image.ColourRow(y).end());
        pixels.alpha.insert(pixels.alpha.end(), image.AlphaRow(y).begin(), image.AlphaRow(y).end());
    }
    return pixels;
}

// Transparent pixels as one palette entry of alpha 0 (the first or the last), opaque colours
// as entries in order of first appearance; 8 or 4 bits per index.
Bytes ResavedAsPalette(const RgbaPixels& pixels, bool hiddenFirst) {
    std::vector<std::uint32_t> used;
    for (std::size_t p = 0; p < pixels.colours.size(); ++p) {
        if (pixels.alpha[p] != 0 && std::find(used.begin(), used.end(), pixels.colours[p]) == used.end()) {
            used.push_back(pixels.colours[p]);
        }
    }
    Bytes plte;
    Bytes trns;
    auto addEntry = [&](Rgb c, std::uint8_t alpha) {
        plte.insert(plte.end(), {c.r, c.g, c.b});
        trns.push_back(alpha);
    };
    if (hiddenFirst) addEntry(kHidden, 0);
    for (std::uint32_t colour : used) addEntry(RgbOf(colour), 255);
    if (!hiddenFirst) addEntry(kHidden, 0);
    if (hiddenFirst) trns.resize(1);  // the entries past the chunk are opaque

    const int depth = hiddenFirst ? 8 : 4;
    std::vector<Bytes> rows(pixels.height);
    for (std::size_t p = 0; p < pixels.colours.size(); ++p) {
        std::size_t position = std::find(used.begin(), used.end(), pixels.colours[p]) - used.begin();
        auto entry = static_cast<std::uint8_t>(pixels.alpha[p] == 0 ? (hiddenFirst ? 0 : used.size())
                                                                    : position + (hiddenFirst ? 1 : 0));
        Bytes& row = rows[p / pixels.width];
        if (depth == 8 || p % pixels.width % 2 == 0) {
            row.push_back(static_cast<std::uint8_t>(depth == 8 ? entry : entry << 4));
        } else {
            row.back() = static_cast<std::uint8_t>(row.back() | entry);
        }
    }
    return MakePng(pixels.width, pixels.height, depth, kPngPalette, rows, {{"PLTE", plte}, {"tRNS", trns}});
}

Bytes Sixteen(const Bytes& samples) {
    Bytes wide;
    for (std::uint8_t v : samples) wide.insert(wide.end(), {v, v});  // v * 257: scales back to v exactly
    return wide;
}

// The re-saved file of an exported picture; the grey forms need a picture of grey colours.
Bytes Resaved(Resave form, const RgbaPixels& pixels) {
    if (form == Resave::kPaletteHiddenFirst || form == Resave::kPalette4BitsHiddenLast) {
        return ResavedAsPalette(pixels, form == Resave::kPaletteHiddenFirst);
    }
    const bool grey = form == Resave::kGreyAlpha || form == Resave::kGreyTrns || form == Resave::kGrey16Trns;
    const bool sixteen = form == Resave::kRgb16Trns || form == Resave::kGrey16Trns;
    std::vector<Bytes> rows(pixels.height);
    for (std::size_t p = 0; p < pixels.colours.size(); ++p) {
        const bool transparent = pixels.alpha[p] == 0;
        const Rgb c = transparent ? kHidden : RgbOf(pixels.colours[p]);
        Bytes samples = grey ? Bytes{transparent ? kHiddenGrey : c.r} : Bytes{c.r, c.g, c.b};
        if (form == Resave::kGreyAlpha) samples.push_back(transparent ? 0 : 255);
        if (sixteen) samples = Sixteen(samples);
        rows[p / pixels.width].insert(rows[p / pixels.width].end(), samples.begin(), samples.end());
    }
    std::vector<PngChunk> chunks;
    if (form != Resave::kGreyAlpha) {
        // tRNS holds each sample of the transparent colour in 16 bits, at the file's depth.
        Bytes trns;
        for (std::uint8_t v : grey ? Bytes{kHiddenGrey} : Bytes{kHidden.r, kHidden.g, kHidden.b}) {
            trns.insert(trns.end(), {sixteen ? v : std::uint8_t{0}, v});
        }
        chunks.push_back({"tRNS", trns});
    }
    const int colourType = form == Resave::kGreyAlpha ? kPngGreyAlpha : grey ? kPngGrey : kPngRgb;
    return MakePng(pixels.width, pixels.height, sixteen ? 16 : 8, colourType, rows, chunks);
}

}  // namespace

TEST(ImageHeader, ParsesAndEncodesSixLittleEndianWords) {
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x14, 0x00, 0x0A, 0x00, 0x00, 0x01, 0xC8, 0x00};
    std::array<std::uint8_t, 12> fixed{};
    std::copy(bytes.begin(), bytes.end(), fixed.begin());
    ImageHeader header = ImageHeader::Parse(fixed);
    EXPECT_EQ(header.word0, 0x0201);
    EXPECT_EQ(header.word1, 0x0403);
    EXPECT_EQ(header.width, 20);
    EXPECT_EQ(header.height, 10);
    EXPECT_EQ(header.flags, 0x100);
    EXPECT_EQ(header.length, 200);
    EXPECT_EQ(header.Encode(), bytes);
}

TEST(ClassifyImg, TestsInOrder) {
    struct Case {
        const char* name;
        std::uint32_t size;
        std::array<std::uint8_t, 12> header;
        ImgLayout layout;
        std::uint16_t width;
        std::uint16_t height;
    };
    const Case cases[] = {
        {"CITY.IMG", 4096, HeaderBytes(4084, 1), ImgLayout::kSquare64, 64, 64},  // 4096 wins over all
        {"CITY.IMG", 176, HeaderBytes(2, 2), ImgLayout::kFixed, 16, 11},
        {"CITY.IMG", 400, HeaderBytes(2, 2), ImgLayout::kFixed, 16, 11},
        {"CITY.IMG", 16, HeaderBytes(2, 2), ImgLayout::kFixed, 16, 11},
        {"SLIDER.IMG", 0, {}, ImgLayout::kFixed, 289, 7},
        {"city.IMG", 16, HeaderBytes(2, 2), ImgLayout::kHeaded, 2, 2},  // the table is case-sensitive
        {"A.IMG", 212, HeaderBytes(20, 10), ImgLayout::kHeaded, 20, 10},
        {"A.IMG", 980, HeaderBytes(20, 10), ImgLayout::kHeadedOwnPalette, 20, 10},
        {"A.IMG", 500, HeaderBytes(20, 10), ImgLayout::kNotPicture, 0, 0},
        {"A.IMG", 12, HeaderBytes(0, 7), ImgLayout::kHeaded, 0, 7},
        {"A.IMG", 4294836237u, HeaderBytes(65535, 65535), ImgLayout::kHeaded, 65535, 65535},
        // Compression 04 or 08 in the flags' low byte: 12 + length (+ 768); never read as
        // uncompressed, even when its size would fit that; the first two tests still come first.
        {"A.IMG", 112, HeaderBytes(20, 10, 0x0104, 100), ImgLayout::kCompressed, 20, 10},
        {"A.IMG", 880, HeaderBytes(20, 10, 0x0008, 100), ImgLayout::kCompressedOwnPalette, 20, 10},
        {"A.IMG", 212, HeaderBytes(20, 10, 0x0004, 100), ImgLayout::kCompressedMisfit, 20, 10},
        {"A.IMG", 212, HeaderBytes(20, 10, 0x0002, 100), ImgLayout::kHeaded, 20, 10},
        {"A.IMG", 4096, HeaderBytes(20, 10, 0x0004, 4084), ImgLayout::kSquare64, 64, 64},
        {"CITY.IMG", 112, HeaderBytes(20, 10, 0x0008, 100), ImgLayout::kFixed, 16, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        ImgClass found = ClassifyImg(c.name, c.size, c.header);
        EXPECT_EQ(found.layout, c.layout);
        EXPECT_EQ(found.size.width, c.width);
        EXPECT_EQ(found.size.height, c.height);
    }
    EXPECT_EQ(ClassifyImg("A.IMG", 980, HeaderBytes(20, 10)).header.Encode(), ImageHeader({1, 2, 20, 10, 0x100, 0}).Encode());
}

TEST(FixedImageTable, AllThirteenNames) {
    const std::pair<const char*, PictureSize> table[] = {
        {"ZERINRW.IMG", {16, 16}}, {"CITY.IMG", {16, 11}},     {"DUNGEON.IMG", {14, 8}}, {"DZTTAV.IMG", {32, 34}},
        {"NOCAMP.IMG", {25, 19}},  {"NOSPELL.IMG", {25, 19}},  {"P1.IMG", {320, 53}},    {"POPTALK.IMG", {320, 77}},
        {"S2.IMG", {320, 36}},     {"SLIDER.IMG", {289, 7}},   {"TOWN.IMG", {9, 10}},    {"UPDOWN.IMG", {8, 16}},
        {"VILLAGE.IMG", {8, 8}}};
    for (const auto& [name, size] : table) {
        auto found = FixedImageTable(name);
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(found->width, size.width) << name;
        EXPECT_EQ(found->height, size.height) << name;
    }
    EXPECT_FALSE(FixedImageTable("CITY.SET").has_value());
    EXPECT_FALSE(FixedImageTable("CITY.IMG ").has_value());
}

TEST(SetHeight, RowsOfSixtyFourWithTheRemainderOf63) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {8192, 128}, {4096, 64}, {4095, 64}, {4094, 63}, {63, 1}, {62, 0}, {0, 0},
        {64 * 65535, 65535}, {64 * 65536, 65536}, {64 * 65537 + 63, 65538}};  // no row is cut off
    for (auto [size, height] : cases) EXPECT_EQ(SetHeight(size), height) << size;
}

TEST(MetFile, ThreeWordsAndShortFilesCountZero) {
    ImageHeader header{0x0201, 0x0403, 20, 10, 0x0605, 200};
    EXPECT_EQ(EncodeMetFile(header), (Bytes{1, 2, 3, 4, 5, 6}));
    ImageHeader read{9, 9, 20, 10, 9, 200};
    ParseMetFile(Bytes{0xAA, 0xBB, 0xCC}, read);
    EXPECT_EQ(read.Encode(), ImageHeader({0xBBAA, 0x00CC, 20, 10, 0, 200}).Encode());
    ParseMetFile(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, read);
    EXPECT_EQ(read.Encode(), ImageHeader({0x0201, 0x0403, 20, 10, 0x0605, 200}).Encode());
}

// Own 6-bit entries are shifted left by 2 as one 24-bit number: components up to 63 are
// multiplied by 4, larger ones carry into the next component.
TEST(PaletteColours, OwnEntriesShiftedAsOneNumber) {
    std::array<std::uint8_t, kPalFileSize> palette{};
    const std::uint8_t entries[][3] = {{63, 0, 0}, {0, 63, 0}, {63, 63, 63}, {64, 0, 0}, {255, 255, 255}, {0, 0, 64}};
    for (int i = 0; i < 6; ++i) std::copy(entries[i], entries[i] + 3, palette.begin() + 3 * (i + 1));
    ColourTable colours = OwnPaletteColours(palette);
    const std::uint32_t expected[] = {0, 252, 252 << 8, 0xFCFCFC, 0x000100, 0xFFFFFC, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(colours[i], expected[i]) << i;
    EXPECT_EQ(PaletteColours(BuiltInPalette)[15], 0xFFFFFFu);
    EXPECT_EQ(PaletteColours(BuiltInPalette)[1], 0xAA0000u);
}

TEST(EncodePicture, IndexZeroIsTransparentBlack) {
    ColourTable colours = PaletteColours(BuiltInPalette);
    PngPicture image = PngPicture::Decode(EncodePicture(Bytes{0, 1, 15, 2, 0, 255}, {3, 2}, colours), "test");
    EXPECT_EQ(image.colourType(), kPngRgba);
    std::vector<std::uint32_t> seen;
    std::vector<std::uint8_t> alpha;
    for (std::uint32_t y = 0; y < 2; ++y) {
        seen.insert(seen.end(), image.ColourRow(y).begin(), image.ColourRow(y).end());
        alpha.insert(alpha.end(), image.AlphaRow(y).begin(), image.AlphaRow(y).end());
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0xAA0000, 0xFFFFFF, 0x00AA00, 0, colours[255]}));
    EXPECT_EQ(alpha, (std::vector<std::uint8_t>{0, 255, 255, 255, 0, 255}));
}

// With alpha: alpha 0 is index 0, any other alpha is opaque and never index 0 (so opaque
// magenta finds the cube's magenta); white is 15, never 113 or 114. Without alpha magenta is 0.
TEST(MapPicture, ByColourType) {
    PngPicture rgba = RgbaRow({{0x123456, 0}, {0xFFFFFF, 1}, {0xFF00FF, 255}, {0xAA0000, 128}, {0x0000AB, 255}});
    int cubeMagenta = NearestIndex(0xFF00FF, 1, BuiltInPalette);
    EXPECT_EQ(BuiltInPalette[cubeMagenta], (Rgb{255, 0, 255}));
    EXPECT_EQ(MapPicture(rgba, BuiltInPalette), (Bytes{0, 15, static_cast<std::uint8_t>(cubeMagenta), 1, 4}));
    PngPicture rgb = PngPicture::Decode(MakePng(4, 1, 8, kPngRgb, {{255, 0, 255, 255, 255, 255, 0, 0, 170, 171, 0, 0}}), "t.png");
    EXPECT_EQ(MapPicture(rgb, BuiltInPalette), (Bytes{0, 15, 1, 4}));
}

// An exported picture re-saved with its alpha in another form maps back to the very same
// indices, and builds the same palette: alpha 0 is index 0 and is not visited, whatever form
// the alpha takes.
TEST(MapPicture, ExportedPictureResavedWithAlphaKeepsItsIndices) {
    const ColourTable colours = PaletteColours(BuiltInPalette);
    const PictureSize size{5, 3};
    const Bytes colourful = {0, 1, 15, 2, 0, 4, 1, 0, 12, 12, 0, 9, 9, 9, 0};
    const Bytes grey = {0, 15, 7, 8, 8, 0, 15, 0, 7, 7, 0, 15, 15, 8, 0};
    const std::pair<const char*, Resave> forms[] = {
        {"palette, transparent entry first", Resave::kPaletteHiddenFirst},
        {"palette of 4 bits, transparent entry last", Resave::kPalette4BitsHiddenLast},
        {"RGB and tRNS", Resave::kRgbTrns},
        {"RGB of 16 bits and tRNS", Resave::kRgb16Trns},
        {"grey and alpha", Resave::kGreyAlpha},
        {"grey and tRNS", Resave::kGreyTrns},
        {"grey of 16 bits and tRNS", Resave::kGrey16Trns},
    };
    for (const auto& [what, form] : forms) {
        SCOPED_TRACE(what);
        const bool greyForm = form == Resave::kGreyAlpha || form == Resave::kGreyTrns || form == Resave::kGrey16Trns;
        const Bytes& indices = greyForm ? grey : colourful;
        PngPicture exported = PngPicture::Decode(EncodePicture(indices, size, colours), "exported.png");
        PngPicture resaved = PngPicture::Decode(Resaved(form, PixelsOf(exported)), "resaved.png");
        EXPECT_TRUE(resaved.hasAlpha());
        EXPECT_EQ(MapPicture(resaved, BuiltInPalette), indices);
        EXPECT_EQ(BuildWorkingPalette(resaved), BuildWorkingPalette(exported));
    }
}

TEST(BuildWorkingPalette, FirstAppearanceWithoutBlackOrMagenta) {
    // Transparent pixels are not visited; black and magenta are always present already.
    PngPicture image = RgbaRow({{0x000000, 255}, {0x0000FF, 255}, {0xFF00FF, 255}, {0x00FF00, 0},
                              {0x00FF00, 9}, {0x0000FF, 255}, {0x010101, 255}});
    Palette palette = BuildWorkingPalette(image);
    Palette expected{};
    expected[0] = {255, 0, 255};
    expected[1] = {255, 0, 0};
    expected[2] = {0, 255, 0};
    expected[3] = {1, 1, 1};
    EXPECT_EQ(palette, expected);
}

TEST(BuildWorkingPalette, StopsAfter255Colours) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> pixels;
    for (std::uint32_t x = 0; x < 300; ++x) pixels.push_back({x + 1, 255});  // (1, 0, 0), (2, 0, 0), ...
    PngPicture image = RgbaRow(pixels);
    Palette palette = BuildWorkingPalette(image);
    EXPECT_EQ(palette[0], (Rgb{255, 0, 255}));
    for (int k = 1; k < 256; ++k) EXPECT_EQ(palette[k], (Rgb{static_cast<std::uint8_t>(k), 0, 0})) << k;
    // The colours past the 255th map to their nearest: (0, 1, 0) to (1, 0, 0), (44, 1, 0) to (44, 0, 0).
    Bytes indices = MapPicture(image, palette);
    EXPECT_EQ(indices[254], 255);
    EXPECT_EQ(indices[255], 1);
    EXPECT_EQ(indices[299], 44);
}

// A PalFile overwrites the working palette as far as it reaches; then every component is
// multiplied by 4 in 8 bits. Storing shifts right by 2 and blackens entry 0.
TEST(WorkingPalette, LoadAndStore) {
    Palette working{};
    working[2] = {1, 2, 3};
    LoadPalFile(Bytes{10, 20, 30, 63, 64, 65}, working);
    EXPECT_EQ(working[0], (Rgb{40, 80, 120}));
    EXPECT_EQ(working[1], (Rgb{252, 0, 4}));
    EXPECT_EQ(working[2], (Rgb{4, 8, 12}));
    Bytes stored = StoreWorkingPalette(working);
    Bytes expected(kPalFileSize, 0);
    for (int i = 3; i < 9; ++i) expected[i] = Bytes{63, 0, 1, 1, 2, 3}[i - 3];
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(working[1], (Rgb{63, 0, 1}));
    EXPECT_EQ(working[0], Rgb{});
}

// A compressed picture goes back in its own compression; one that the layout's 16-bit fields
// cannot hold goes back uncompressed, with the compression cleared from its flags.
TEST(EncodeHeadedEntry, CompressesAsTheFlagsSayOrSaysWhyNot) {
    const Bytes pixels = {1, 1, 1, 1, 1, 1, 2, 3};
    const Bytes palette(768, 9);
    struct Case {
        std::uint16_t flags;
        std::size_t pixelCount;
        Bytes pixelBytes;  // what follows the header, before the palette
        std::uint16_t storedFlags;
        std::string problem;
    };
    Bytes count08 = {8, 0};
    Bytes stream08 = EncodeType08(pixels).value();
    count08.insert(count08.end(), stream08.begin(), stream08.end());
    const Bytes big(70000, 5);
    const Case cases[] = {
        {0x0100, 8, pixels, 0x0100, ""},
        {0x0102, 8, pixels, 0x0102, ""},  // not a compression the game has: left as it is
        {0x0104, 8, EncodeType04(pixels), 0x0104, ""},
        {0x0008, 8, count08, 0x0008, ""},
        {0x0108, 70000, big, 0x0100, "its 70000 pixels are more than type 08 counts (65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const Bytes& indices = c.pixelCount == 8 ? pixels : big;
        const std::uint16_t width = c.pixelCount == 8 ? 8 : 350;
        const std::uint16_t height = c.pixelCount == 8 ? 1 : 200;
        ImageHeader header{1, 2, width, height, c.flags, 0};
        HeadedEntryBytes made = EncodeHeadedEntry(header, indices, palette);
        ImageHeader stored{1, 2, width, height, c.storedFlags, static_cast<std::uint16_t>(c.pixelBytes.size())};
        Bytes expected = stored.Encode();
        expected.insert(expected.end(), c.pixelBytes.begin(), c.pixelBytes.end());
        expected.insert(expected.end(), palette.begin(), palette.end());
        EXPECT_EQ(made.entry, expected);
        EXPECT_EQ(made.uncompressedBecause, c.problem);
    }
}
