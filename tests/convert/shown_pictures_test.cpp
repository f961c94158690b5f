// The pictures a converter gives a window to show: the indices as the entry holds them, the
// colours the unpacker gives them, a CIF's frames at their positions, and a damaged entry's
// warning in place of pictures.

#include <gtest/gtest.h>

#include "cif.h"
#include "registry.h"
#include "type_names.h"

namespace {

// A palette whose entry k is (k, 2k, 3k), and another, so that which one is used shows.
Palette Ramp(int step) {
    Palette palette{};
    for (int k = 0; k < 256; ++k) {
        palette[k] = {static_cast<std::uint8_t>(k * step), static_cast<std::uint8_t>(2 * k * step),
                      static_cast<std::uint8_t>(3 * k * step)};
    }
    return palette;
}

const ConversionContext kContext(Ramp(1), "PAL.COL", Ramp(3), "CHARSHT.COL");

EntryPictures PicturesOf(const std::string& name, const Bytes& bytes) {
    const Converter* converter = ConverterFor(TypeNameOf(name));
    EXPECT_NE(converter, nullptr);
    std::optional<Shown> shown =
        converter->Pictures(EntryBytes{name, static_cast<std::uint32_t>(bytes.size()), bytes,
                                       Bytes(converter->BytesAfter(name, static_cast<std::uint32_t>(bytes.size())))},
                            kContext);
    EXPECT_TRUE(shown.has_value()) << name;
    EXPECT_TRUE(std::holds_alternative<EntryPictures>(*shown)) << name;
    return std::get<EntryPictures>(*shown);
}

TEST(ShownPictures, AHeadedPictureIsItsIndicesInTheRunsColours) {
    // Header: words 0 and 0, 3 x 2 pixels, flags 0, length 6; then the six indices.
    const Bytes entry = {0, 0, 0, 0, 3, 0, 2, 0, 0, 0, 6, 0, 0, 1, 2, 200, 201, 255};
    EntryPictures shown = PicturesOf("A.IMG", entry);
    ASSERT_EQ(shown.pictures.size(), 1u);
    EXPECT_EQ(shown.pictures[0].frame, (Frame{3, 2, {0, 1, 2, 200, 201, 255}}));
    EXPECT_EQ(shown.pictures[0].x, 0);
    EXPECT_FALSE(shown.ownPalette);
    EXPECT_EQ(shown.colours[2], 0x060402u);  // red 2, green 4, blue 6, as a colour value R + 256 G + 65536 B
}

TEST(ShownPictures, APictureWithItsOwnPaletteShowsInIt) {
    Bytes entry = {0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 1, 2};
    for (int k = 0; k < 256; ++k) entry.insert(entry.end(), {static_cast<std::uint8_t>(k % 64), 0, 63});
    EntryPictures shown = PicturesOf("OWN.IMG", entry);
    EXPECT_TRUE(shown.ownPalette);
    EXPECT_EQ(shown.pictures[0].frame, (Frame{2, 1, {1, 2}}));
    // 6-bit entries times 4: index 2 is red 8, green 0, blue 252.
    EXPECT_EQ(shown.colours[2], 0xFC0008u);  // as R + 256 G + 65536 B
}

TEST(ShownPictures, ATileStripIsSixtyFourPixelsWide) {
    Bytes entry(128);
    for (std::size_t k = 0; k < entry.size(); ++k) entry[k] = static_cast<std::uint8_t>(k);
    EntryPictures shown = PicturesOf("T.SET", entry);
    EXPECT_EQ(shown.pictures[0].frame, (Frame{64, 2, entry}));
    EXPECT_EQ(shown.colours[1], 0x030201u);  // (1, 2, 3)
}

TEST(ShownPictures, CifFramesStandAtTheirPositionsAndPortraitsInTheirPalette) {
    CifFile cif;
    cif.frames = {{40, 7, 0, {2, 1, {5, 6}}}, {12, 30, 2, {1, 2, {7, 8}}}};
    const Bytes entry = EncodeCif("FACES01.CIF", cif).value.value();
    EntryPictures shown = PicturesOf("FACES01.CIF", entry);
    ASSERT_EQ(shown.pictures.size(), 2u);
    EXPECT_EQ(shown.pictures[0].frame, (Frame{2, 1, {5, 6}}));
    EXPECT_EQ(std::pair(shown.pictures[0].x, shown.pictures[0].y), std::pair(40, 7));
    EXPECT_EQ(shown.pictures[1].frame, (Frame{1, 2, {7, 8}}));
    EXPECT_EQ(std::pair(shown.pictures[1].x, shown.pictures[1].y), std::pair(12, 30));
    EXPECT_EQ(shown.colours[1], 0x090603u);  // CHARSHT.COL's entry 1 is (3, 6, 9)
    EXPECT_EQ(PicturesOf("SWORD.CIF", entry).colours[1], 0x030201u);
}

TEST(ShownPictures, ADamagedEntryGivesTheUnpackersWarning) {
    const Bytes odd(100, 7);
    std::optional<Shown> shown = ConverterFor("IMG")->Pictures(EntryBytes{"ODD.IMG", 100, odd, Bytes(12)}, kContext);
    ASSERT_TRUE(shown && std::holds_alternative<CarriedAsStored>(*shown));
    EXPECT_EQ(std::get<CarriedAsStored>(*shown).warning,
              "WARNING: the IMG entry ODD.IMG of 100 bytes has none of the picture layouts; it is extracted as stored.");
    EXPECT_FALSE(ConverterFor("VOC")->Pictures(EntryBytes{"A.VOC", 3, {1, 2, 3}, {}}, kContext).has_value());
}

}  // namespace
