// The PNG test suite: every valid file decodes, alpha and indices are those the file stores,
// the decoded pixels agree between the files that hold the same picture, gAMA follows the
// display formula, and every corrupt file is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "failure.h"
#include "files.h"
#include "picture_colours.h"
#include "png_file.h"
#include "png_maker.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SuiteFiles(bool corrupt) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(PNGSUITE_DIR)) {
        std::string name = item.path().filename().string();
        if (item.path().extension() != ".png" || name == "PngSuite.png") continue;
        if ((name[0] == 'x') == corrupt) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string SuitePath(const std::string& name) { return (fs::path(PNGSUITE_DIR) / name).string(); }

std::vector<std::uint32_t> Colours(const PngPicture& image) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        auto row = image.ColourRow(y);
        colours.insert(colours.end(), row.begin(), row.end());
    }
    return colours;
}

std::vector<std::uint8_t> Alpha(const PngPicture& image) {
    std::vector<std::uint8_t> alpha;
    if (!image.hasAlpha()) return alpha;
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        auto row = image.AlphaRow(y);
        alpha.insert(alpha.end(), row.begin(), row.end());
    }
    return alpha;
}

std::vector<std::uint8_t> Indices(const PngPicture& image) {
    std::vector<std::uint8_t> indices;
    if (image.colourType() != kPngPalette) return indices;
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        auto row = image.IndexRow(y);
        indices.insert(indices.end(), row.begin(), row.end());
    }
    return indices;
}

std::vector<std::uint32_t> PaletteOf(const PngPicture& image) {
    return {image.palette().begin(), image.palette().end()};
}

// The data of the file's first chunk of the type; nothing when it has none.
std::optional<Bytes> ChunkData(const Bytes& png, const std::string& type) {
    for (const PngChunk& chunk : SplitPng(png)) {
        if (chunk.type == type) return chunk.data;
    }
    return std::nullopt;
}

// The side the suite's name gives: sNN pictures are NN x NN; cdfn, cdhn, cdsn are 8 x 32,
// 32 x 8, 8 x 8; every other picture is 32 x 32.
std::pair<std::uint32_t, std::uint32_t> NamedSize(const std::string& name) {
    if (name[0] == 's') {
        std::uint32_t side = static_cast<std::uint32_t>(std::stoi(name.substr(1, 2)));
        return {side, side};
    }
    if (name.starts_with("cdf")) return {8, 32};
    if (name.starts_with("cdh")) return {32, 8};
    if (name.starts_with("cds")) return {8, 8};
    return {32, 32};
}

}  // namespace

TEST(PngSuite, EveryValidFileLoadsAndMaps) {
    std::vector<std::string> names = SuiteFiles(false);
    ASSERT_GE(names.size(), 150u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        PngPicture image = PngPicture::Load(SuitePath(name));
        EXPECT_EQ(image.colourType(), name[4] - '0');
        EXPECT_EQ(std::make_pair(image.width(), image.height()), NamedSize(name));
        const bool alphaChannel = image.colourType() == kPngGreyAlpha || image.colourType() == kPngRgba;
        EXPECT_EQ(image.hasAlpha(), alphaChannel || ChunkData(ReadWholeFile(SuitePath(name)), "tRNS").has_value());
        Bytes indices = MapPicture(image, BuiltInPalette);
        ASSERT_EQ(indices.size(), std::size_t{image.width()} * image.height());
        // With alpha, index 0 is exactly the pixels of alpha 0; without, it is the pixels
        // nearest to magenta.
        if (image.hasAlpha()) {
            std::vector<std::uint8_t> alpha = Alpha(image);
            for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i] == 0, alpha[i] == 0) << i;
        }
    }
}

// The interlaced files and the files with odd IDAT splits hold the same pixels as their plain
// counterparts.
TEST(PngSuite, SamePictureWhateverTheLayout) {
    std::vector<std::pair<std::string, std::string>> twins;
    for (const std::string& name : SuiteFiles(false)) {
        if (name.starts_with("basi")) twins.push_back({name, "basn" + name.substr(4)});
        if (name[0] == 's' && name[3] == 'i') twins.push_back({name, name.substr(0, 3) + "n" + name.substr(4)});
        if (name.starts_with("oi")) twins.push_back({name, "basn" + name.substr(4)});
    }
    ASSERT_EQ(twins.size(), 15u + 18u + 8u);
    for (const auto& [odd, plain] : twins) {
        SCOPED_TRACE(odd);
        PngPicture a = PngPicture::Load(SuitePath(odd));
        PngPicture b = PngPicture::Load(SuitePath(plain));
        EXPECT_EQ(a.colourType(), b.colourType());
        EXPECT_EQ(Colours(a), Colours(b));
        EXPECT_EQ(Alpha(a), Alpha(b));
        EXPECT_EQ(Indices(a), Indices(b));
        EXPECT_EQ(PaletteOf(a), PaletteOf(b));
    }
}

// Every file that carries alpha (an alpha channel or a tRNS chunk) decodes to the alpha its
// stored samples give, read here with zlib alone: an alpha channel scaled to 8 bits, a palette
// entry's alpha from tRNS (255 past it), or 0 exactly where a grey or colour sample equals the
// tRNS chunk's at the file's depth, 255 elsewhere. The interlaced files are compared with
// these in SamePictureWhateverTheLayout.
TEST(PngSuite, AlphaIsWhatTheFileStores) {
    int files = 0;
    int fromTrns = 0;
    for (const std::string& name : SuiteFiles(false)) {
        if (name[3] != 'n') continue;
        Bytes png = ReadWholeFile(SuitePath(name));
        std::optional<Bytes> trns = ChunkData(png, "tRNS");
        StoredSamples stored = ReadStoredSamples(png);
        const bool alphaChannel = stored.colourType == kPngGreyAlpha || stored.colourType == kPngRgba;
        if (!alphaChannel && !trns) continue;
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> expected;
        const int colourChannels = alphaChannel ? stored.channels - 1 : stored.channels;
        for (std::size_t p = 0; p < std::size_t{stored.width} * stored.height; ++p) {
            if (alphaChannel) {
                unsigned a = stored.At(p, colourChannels);
                expected.push_back(static_cast<std::uint8_t>(stored.bitDepth == 16 ? (a * 255 + 32767) / 65535 : a));
            } else if (stored.colourType == kPngPalette) {
                unsigned index = stored.At(p, 0);
                expected.push_back(index < trns->size() ? (*trns)[index] : 255);
            } else {
                bool equal = true;
                for (int c = 0; c < colourChannels; ++c) {
                    unsigned key = unsigned{(*trns)[2 * c]} << 8 | (*trns)[2 * c + 1];
                    equal = equal && stored.At(p, c) == key;
                }
                expected.push_back(equal ? 0 : 255);
            }
        }
        EXPECT_EQ(Alpha(PngPicture::Decode(png, name)), expected);
        // A tRNS file whose pixels were all of one alpha would show nothing.
        if (trns) {
            EXPECT_NE(std::count(expected.begin(), expected.end(), 255), 0);
            EXPECT_NE(std::count(expected.begin(), expected.end(), 255), static_cast<long>(expected.size()));
            ++fromTrns;
        }
        ++files;
    }
    EXPECT_EQ(fromTrns, 11);
    EXPECT_EQ(files, 11 + 11);
}

// Every indexed file keeps its indices as stored (one byte each, at any depth) and its palette
// as the PLTE chunk holds it.
TEST(PngSuite, IndexedFilesKeepIndicesAndPalette) {
    std::vector<int> depths;
    for (const std::string& name : SuiteFiles(false)) {
        if (name[3] != 'n' || name[4] != '3') continue;
        SCOPED_TRACE(name);
        Bytes png = ReadWholeFile(SuitePath(name));
        StoredSamples stored = ReadStoredSamples(png);
        std::vector<std::uint8_t> indices(stored.samples.begin(), stored.samples.end());
        Bytes plte = ChunkData(png, "PLTE").value();
        std::vector<std::uint32_t> palette;
        for (std::size_t i = 0; i + 2 < plte.size(); i += 3) palette.push_back(ColourValue({plte[i], plte[i + 1], plte[i + 2]}));
        PngPicture image = PngPicture::Decode(png, name);
        EXPECT_EQ(Indices(image), indices);
        EXPECT_EQ(PaletteOf(image), palette);
        depths.push_back(stored.bitDepth);
    }
    for (int depth : {1, 2, 4, 8}) EXPECT_NE(std::count(depths.begin(), depths.end(), depth), 0) << depth;
}

// Each gamma file, decoded as it is, equals the same file without its gAMA chunk with the
// formula applied to every colour sample of the truecolour files; grey and palette files are
// not changed by it.
TEST(PngSuite, GammaFilesFollowTheFormula) {
    int checked = 0;
    for (const std::string& name : SuiteFiles(false)) {
        if (name[0] != 'g') continue;
        SCOPED_TRACE(name);
        std::vector<PngChunk> chunks = SplitPng(ReadWholeFile(SuitePath(name)));
        auto gama = std::find_if(chunks.begin(), chunks.end(), [](const PngChunk& c) { return c.type == "gAMA"; });
        ASSERT_NE(gama, chunks.end());
        std::uint32_t g = std::uint32_t{gama->data[0]} << 24 | gama->data[1] << 16 | gama->data[2] << 8 | gama->data[3];
        chunks.erase(gama);
        PngPicture plain = PngPicture::Decode(JoinPng(chunks), name);
        PngPicture corrected = PngPicture::Load(SuitePath(name));
        bool truecolour = name[4] == '2' || name[4] == '6';
        std::vector<std::uint32_t> expected = Colours(plain);
        if (truecolour) {
            for (std::uint32_t& c : expected) {
                Rgb rgb = RgbOf(c);
                c = ColourValue({GammaCorrected(rgb.r, g), GammaCorrected(rgb.g, g), GammaCorrected(rgb.b, g)});
            }
            EXPECT_NE(expected, Colours(plain));
        }
        EXPECT_EQ(Colours(corrected), expected);
        ++checked;
    }
    EXPECT_EQ(checked, 18);
}

TEST(PngSuite, CorruptFilesAreRefused) {
    std::vector<std::string> names = SuiteFiles(true);
    ASSERT_EQ(names.size(), 14u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = SuitePath(name);
        try {
            PngPicture::Load(path);
            ADD_FAILURE() << "decoded";
        } catch (const Failure& failure) {
            std::string prefix = "Cannot decode the PNG picture " + path + ": ";
            EXPECT_EQ(failure.kind(), "EPNGError");
            EXPECT_EQ(std::string(failure.what()).substr(0, prefix.size()), prefix);
        }
    }
}
