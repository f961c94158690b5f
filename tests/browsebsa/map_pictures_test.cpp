// The levels of MIF and RMD entries drawn from above, as the window shows them: entries spelt
// out here from the formats' layout, their level and layer names, the pixels of known cells,
// and the warning of a damaged entry.
#include "map_pictures.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "compression08.h"
#include "converters.h"
#include "palette.h"
#include "map_bytes.h"
#include "tmx.h"

namespace {

using map_bytes::Chunk;
using map_bytes::Count;
using map_bytes::RmdWords;
using map_bytes::Text;

// The MIF's grid: 3 cells wide, 2 deep.
constexpr std::uint16_t kWidth = 3;
constexpr std::uint16_t kDepth = 2;

// The tileset's palette: 0 transparent, 1 black, 2 white, then the background of each high
// byte without its top bit.
constexpr std::uint8_t kEmpty = 0;
constexpr std::uint8_t kBlack = 1;
constexpr std::uint8_t kWhite = 2;
constexpr std::uint8_t Background(std::uint16_t value) { return static_cast<std::uint8_t>(3 + (value >> 8 & 0x7F)); }

// A layer chunk: the decoded size, then the cells' bytes as a type-08 stream.
Bytes Layer(const std::string& tag, std::initializer_list<std::uint16_t> cells) {
    const Bytes grid = RmdWords(cells);
    return Chunk(tag, Join({Words({static_cast<std::uint16_t>(grid.size())}), *EncodeType08(grid)}));
}

Bytes Header(std::uint8_t levels) {
    return Chunk("MHDR", Join({{0, 1}, Words({128, 0, 0, 0, 128, 0, 0, 0}), {0, levels, 0}, Words({kWidth, kDepth}),
                               Bytes(36, 0)}));
}

// Level 1, "Hall": a floor with a hole at x 2, y 1; a wall (0x8001) at 0, 0 and a plain cell
// at 1, 1. Level 2, without a name, its layers out of their height order: a dark wall
// (0x8F05) at 0, 0 under a whole floor chunk that follows it, a cell above at 2, 1.
Bytes TwoLevelMif() {
    const Bytes hall = Join({Chunk("NAME", Join({Text("Hall"), Bytes(4, 0)})),
                             Layer("FLOR", {0x0001, 0x0001, 0x0001, 0x0001, 0x0001, 0x0000}),
                             Layer("MAP1", {0x8001, 0, 0, 0, 0x0203, 0})});
    const Bytes second = Join({Layer("MAP1", {0x8F05, 0, 0, 0, 0, 0}),
                               Layer("FLOR", {0x0102, 0x0102, 0x0102, 0x0102, 0x0102, 0x0102}),
                               Layer("MAP2", {0, 0, 0, 0, 0, 0x0A00}), Chunk("TARG", {1, 1})});
    return Join({Header(2), Chunk("LEVL", hall), Chunk("LEVL", second)});
}

// A wilderness block, run-length coded: the floor all 0x0001; the walls 0x8F05 and 0x0203 at
// x 0 and 1 of row 0; above, 0x0A00 at x 1, y 1.
Bytes Rmd() {
    return RmdWords({12288, Count(-4096), 0x0001, Count(2), 0x8F05, 0x0203, Count(-4094), 0, Count(-65), 0, Count(1),
                     0x0A00, Count(-4030), 0});
}

EntryBytes Entry(const std::string& name, const Bytes& bytes) {
    return {name, static_cast<std::uint32_t>(bytes.size()), bytes, {}};
}

MapLevels LevelsOf(const EntryBytes& entry) {
    std::optional<ShownMap> shown = ReadMapLevels(entry);
    EXPECT_TRUE(shown && std::holds_alternative<MapLevels>(*shown)) << entry.name;
    if (!shown || !std::holds_alternative<MapLevels>(*shown)) return {};
    return std::get<MapLevels>(*shown);
}

struct Names {
    std::string level;
    std::vector<std::string> layers;
    bool operator==(const Names&) const = default;
};

std::vector<Names> NamesOf(const MapLevels& levels) {
    std::vector<Names> names;
    for (const MapLevel& level : levels.levels) {
        names.push_back({level.name, {}});
        for (const MapLayerCells& layer : level.layers) names.back().layers.push_back(layer.name);
    }
    return names;
}

void PrintTo(const Names& names, std::ostream* out) {
    *out << names.level << ":";
    for (const std::string& layer : names.layers) *out << " " << layer;
}

TEST(MapLevels, NamesLevelsAndLayersAsTheTiledMapDoes) {
    const MapLevels mif = LevelsOf(Entry("HALL.MIF", TwoLevelMif()));
    EXPECT_EQ(mif.width, kWidth);
    EXPECT_EQ(mif.depth, kDepth);
    EXPECT_EQ(NamesOf(mif), (std::vector<Names>{{"Hall", {"FLOR", "MAP1"}}, {"level 2", {"MAP1", "FLOR", "MAP2"}}}));

    const MapLevels rmd = LevelsOf(Entry("WILD001.RMD", Rmd()));
    EXPECT_EQ(rmd.width, 64u);
    EXPECT_EQ(rmd.depth, 64u);
    EXPECT_EQ(NamesOf(rmd), (std::vector<Names>{{"WILD001.RMD", {"FLOR", "MAP1", "MAP2"}}}));

    EXPECT_FALSE(ReadMapLevels(Entry("HALL.IMG", TwoLevelMif())));
}

// A cell's square is 8 pixels: its middle shows the background, its edges the frame of a wall.
TEST(MapLevels, DrawsEachCellInItsTilesColoursFromAbove) {
    const MapLevels mif = LevelsOf(Entry("HALL.MIF", TwoLevelMif()));
    const MapLevels rmd = LevelsOf(Entry("WILD001.RMD", Rmd()));
    ASSERT_EQ(CellPixels(mif), 8u);
    ASSERT_EQ(CellPixels(rmd), 8u);

    struct Case {
        const MapLevels* levels;
        std::size_t level;
        std::size_t layer;
        int x, y;  // cell
        std::uint8_t middle;
        std::uint8_t corner;  // and edge
    };
    const Case cases[] = {
        // Hall, the floor: a plain cell, and the hole.
        {&mif, 0, 0, 0, 0, Background(0x0001), Background(0x0001)},
        {&mif, 0, 0, 2, 1, kEmpty, kEmpty},
        // Hall, the walls: the wall framed in black (its light grey), a plain cell, nothing.
        {&mif, 0, 1, 0, 0, Background(0x8001), kBlack},
        {&mif, 0, 1, 1, 1, Background(0x0203), Background(0x0203)},
        {&mif, 0, 1, 1, 0, kEmpty, kEmpty},
        // Hall, all: the wall over the floor, the floor where no wall is, empty where both are.
        {&mif, 0, kAllLayers, 0, 0, Background(0x8001), kBlack},
        {&mif, 0, kAllLayers, 1, 0, Background(0x0001), Background(0x0001)},
        {&mif, 0, kAllLayers, 2, 1, kEmpty, kEmpty},
        // Level 2, all: the wall (framed in white on its dark blue) over the floor that follows
        // it in the level, the cell above over the floor.
        {&mif, 1, kAllLayers, 0, 0, Background(0x8F05), kWhite},
        {&mif, 1, kAllLayers, 1, 1, Background(0x0102), Background(0x0102)},
        {&mif, 1, kAllLayers, 2, 1, Background(0x0A00), Background(0x0A00)},
        {&mif, 1, 2, 2, 1, Background(0x0A00), Background(0x0A00)},
        {&mif, 1, 2, 0, 0, kEmpty, kEmpty},
        // The block.
        {&rmd, 0, 0, 63, 63, Background(0x0001), Background(0x0001)},
        {&rmd, 0, 1, 0, 0, Background(0x8F05), kWhite},
        {&rmd, 0, 1, 1, 1, kEmpty, kEmpty},
        {&rmd, 0, kAllLayers, 1, 0, Background(0x0203), Background(0x0203)},
        {&rmd, 0, kAllLayers, 1, 1, Background(0x0A00), Background(0x0A00)},
        {&rmd, 0, kAllLayers, 2, 0, Background(0x0001), Background(0x0001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", layer " << c.layer << ", cell " << c.x << ", " << c.y);
        const EntryPictures pictures = DrawLevel(*c.levels, c.level, c.layer);
        EXPECT_EQ(pictures.colours, VoxelColours());
        ASSERT_EQ(pictures.pictures.size(), 1u);
        const Frame& frame = pictures.pictures[0].frame;
        ASSERT_EQ(frame.width, c.levels->width * 8);
        ASSERT_EQ(frame.height, c.levels->depth * 8);
        const auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x]; };
        EXPECT_EQ(at(c.x * 8 + 4, c.y * 8 + 3), c.middle);
        EXPECT_EQ(at(c.x * 8, c.y * 8), c.corner);
        EXPECT_EQ(at(c.x * 8 + 7, c.y * 8 + 7), c.corner);
        EXPECT_EQ(at(c.x * 8 + 7, c.y * 8 + 3), c.corner);  // the frame's right side
    }
}

TEST(MapLevels, SaysTheCellsUnderThePointer) {
    const MapLevels mif = LevelsOf(Entry("HALL.MIF", TwoLevelMif()));
    EXPECT_EQ(CellText(mif, 1, kAllLayers, 5, 2), "x 0, y 0: MAP1 8F05, FLOR 0102, MAP2 empty");
    EXPECT_EQ(CellText(mif, 1, 2, 23, 15), "x 2, y 1: MAP2 0A00");
    EXPECT_EQ(CellText(mif, 0, 0, 24, 0), "");
    EXPECT_EQ(CellText(mif, 0, 0, 0, -1), "");
    EXPECT_THROW(DrawLevel(mif, 2, kAllLayers), std::out_of_range);
    EXPECT_THROW(DrawLevel(mif, 0, 2), std::out_of_range);
}

// A damaged map gives the warning the unpacker gives when it carries it as stored.
TEST(MapLevels, DamagedMapGivesTheUnpackersWarning) {
    const EntryBytes cases[] = {
        // The first floor chunk says it decodes to 4 bytes, fewer than its grid of 6 cells.
        Entry("BAD.MIF", Join({Header(1), Chunk("LEVL", Chunk("FLOR", Join({Words({4}), *EncodeType08(Bytes(4, 0))})))})),
        Entry("BAD.RMD", RmdWords({12288, 0, 1})),
    };
    for (const EntryBytes& entry : cases) {
        std::optional<ShownMap> shown = ReadMapLevels(entry);
        ASSERT_TRUE(shown) << entry.name;
        const CarriedAsStored* stored = std::get_if<CarriedAsStored>(&*shown);
        ASSERT_TRUE(stored) << entry.name;
        EXPECT_TRUE(stored->warning.starts_with("WARNING: the map " + entry.name + " is damaged: ")) << stored->warning;
        const Converter& converter = entry.name.ends_with(".MIF") ? MifConverter() : RmdConverter();
        const Export exported = converter.ExportEntry(entry, ConversionContext(BuiltInPalette));
        ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(exported));
        EXPECT_EQ(stored->warning, std::get<CarriedAsStored>(exported).warning);
    }
    EXPECT_NE(std::get<CarriedAsStored>(*ReadMapLevels(cases[0])).warning.find("grid of 3 x 2 cells"), std::string::npos);

    // Cut short by the end of the archive: carried as far as it goes, with nothing more to say.
    EntryBytes cutShort = Entry("HALL.MIF", TwoLevelMif());
    cutShort.bytes.resize(20);
    std::optional<ShownMap> shown = ReadMapLevels(cutShort);
    ASSERT_TRUE(shown && std::holds_alternative<CarriedAsStored>(*shown));
    EXPECT_EQ(std::get<CarriedAsStored>(*shown).warning, "");
}

}  // namespace
