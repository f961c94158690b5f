// MIF and RMD entries as Tiled maps: what a map holds, the GID rules, and maps edited the ways
// Tiled edits them (cells painted, objects moved and added, the map resized, a level added),
// with the errors of maps that cannot be stored.

#include <gtest/gtest.h>

#include <string>

#include "converters.h"
#include "failure_text.h"
#include "map_bytes.h"
#include "mif.h"
#include "rmd.h"
#include "tmx.h"
#include "tree_files.h"

namespace {

using namespace map_bytes;

// This root shows up in the expected error texts: an entry of type MIF saved as TWO.TMX is
// reported as /game/GLOBAL/MIF/TWO.TMX. Changing it means changing those strings too.
const WorkTree kTree("/game");
const ConversionContext kContext(BuiltInPalette);

// Anything other than exactly "MIF" selects the RMD converter, so callers pass one of the two
// spellings used here.
const Converter& ConverterOf(const std::string& type) { return type == "MIF" ? MifConverter() : RmdConverter(); }

// The files an entry is exported as: its map, and for a MIF its layers file.
ExportedFiles ExportFiles(const std::string& type, const std::string& name, const Bytes& entry) {
    Export result = ConverterOf(type).ExportEntry({name, static_cast<std::uint32_t>(entry.size()), entry, {}}, kContext);
    const auto* files = std::get_if<ExportedFiles>(&result);
    // A helper that returns a value cannot use the fatal ASSERT macros, so it records a failure
    // and returns no files. Callers then stop at files.at(0), which throws on the empty list.
    if (files == nullptr) {
        ADD_FAILURE() << name << " was carried as stored: " << std::get<CarriedAsStored>(result).warning;
        return {};
    }
    std::vector<std::string> names;
    for (const TreeFile& file : files->files) names.push_back(file.name);
    // Drops the four characters of the extension, so TWO.MIF becomes TWO. Names passed in must end
    // in a dot and three letters.
    const std::string stem = name.substr(0, name.size() - 4);
    const std::vector<std::string> expected =
        type == "MIF" ? std::vector<std::string>{stem + ".TMX", stem + ".LAYERS"} : std::vector<std::string>{stem + ".TMX"};
    // The order is checked as well as the names, because the tests take the map from position 0
    // and the layers file from position 1.
    EXPECT_EQ(names, expected);
    return *files;
}

// The map an entry is exported as.
TmxMap Exported(const std::string& type, const std::string& name, const Bytes& entry) {
    return ReadTmx(ExportFiles(type, name, entry).files.at(0).bytes, name);
}

// The entry the repacker makes of a map saved as the list line, with other files beside it.
Bytes Back(const std::string& type, const std::string& listLine, const TmxMap& map, std::vector<TreeFile> beside = {}) {
    // The list line serves both as the name of the map file and as the line being prepared.
    // Without files beside it, a MIF has no stored streams to reuse and its layers are compressed
    // anew.
    ExportedFiles files{{{listLine, WriteTmx(map)}}, listLine, {}};
    files.files.insert(files.files.end(), beside.begin(), beside.end());
    return ConverterOf(type).Prepare(ExportedFileSet(files, kTree, type), listLine, kContext).entry;
}

// Saves under TWO.TMX whatever the map came from. If decoding fails, the test is marked failed and
// an empty MifFile comes back, so callers assert the number of levels before they index into them.
MifFile BackMif(const TmxMap& map) {
    Result<MifFile> mif = DecodeMif(Back("MIF", "TWO.TMX", map));
    EXPECT_TRUE(mif) << mif.problem;
    return mif ? *mif.value : MifFile{};
}

// Property values are held as text, so the number is written in decimal; tests can therefore put a
// malformed number into the same field.
TmxProperty Int(const std::string& name, int value) { return {name, "int", std::to_string(value)}; }
TmxProperty Str(const std::string& name, const std::string& value) { return {name, "string", value}; }

// x and y are pixels, not cells: with 24-pixel tiles, x 36 lies in column 1.
TmxObject Object(std::uint32_t id, const std::string& type, double x, double y, TmxProperties properties) {
    return {id, type, x, y, std::move(properties)};
}

// Leaves the layer's kind at its default, where Records and Group set theirs. The gids run row by
// row, so the cell at x, y is at y * width + x.
TmxLayer Tiles(const std::string& name, std::vector<std::uint32_t> gids, TmxProperties properties = {}) {
    TmxLayer layer;
    layer.name = name;
    layer.gids = std::move(gids);
    layer.properties = std::move(properties);
    return layer;
}

// The name is fixed because whole maps are compared for equality, and the exporter gives each
// level's object layer this name.
TmxLayer Records(std::vector<TmxObject> objects) {
    TmxLayer layer;
    layer.kind = TmxLayerKind::kObjects;
    layer.name = "records";
    layer.objects = std::move(objects);
    return layer;
}

TmxLayer Group(const std::string& name, TmxProperties properties, std::vector<TmxLayer> layers) {
    TmxLayer group;
    group.kind = TmxLayerKind::kGroup;
    group.name = name;
    group.properties = std::move(properties);
    group.layers = std::move(layers);
    return group;
}

// Cells of 0x0505 are the tile 0x0505, GID 0x0506; each layer keeps its byte past the grid.
TmxLayer FivesTiles(const std::string& name) {
    // Thirty is the 5 x 6 grid. At two bytes a cell that is 60 bytes, and the extra one makes the
    // 61 bytes that the stream tests state as the layer's size.
    return Tiles(name, std::vector<std::uint32_t>(30, 0x0506), {Str("past the grid", "05")});
}

// The whole map that TwoLevels() must export to. Other tests edit such an export by position
// (properties[1] is the entry count, layers[0].layers[3] the records of Crypt), so a change of
// order here means going through their indices too.
TmxMap ExpectedTwoLevels() {
    TmxMap map;
    map.width = 5;
    map.height = 6;
    map.tileWidth = 24;
    map.tileHeight = 24;
    map.tilesetSource = "VOXELS.TSX";
    map.firstGid = 1;
    // Width, height and the number of levels are not among the properties: the first two are the
    // map's own size, and the last is counted from the level groups on the way back.
    map.properties = {Str("unknown byte 0", "A0"), Int("entry count", 3),   Int("start 1 x", 128), Int("start 1 y", 640),
                      Int("start 2 x", 256),       Int("start 2 y", 384),   Int("start 3 x", 0),   Int("start 3 y", 0),
                      Int("start 4 x", 0),         Int("start 4 y", 0),     Int("starting level", 1),
                      Str("unknown byte 20", "B0"),
                      Str("unknown bytes 25-60", "40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 "
                                                 "56 57 58 59 5A 5B 5C 5D 5E 5F 60 61 62 63")};
    // Objects sit at cell centres, column * 24 + 12: the lock at 36, 60 is in column 1, row 2.
    // Object ids run on across levels, so the second group starts at 5. A level without a NAME
    // chunk is called "level" and its number, and the empty LOOT property stands for a chunk with
    // no bytes.
    map.layers = {
        Group("Crypt",
              {Str("chunk order", "NAME INFO NUMF FLOR MAP1 MAP2 LOCK TRIG TARG FLAT INNS LOOT STOR"), Int("NAME size", 8),
               Str("INFO", "CRYPT.INF"), Int("NUMF", 7), Str("FLAT", "DE AD"), Str("INNS", "01"), Str("LOOT", ""),
               Str("STOR", "02 03")},
              {FivesTiles("FLOR"), FivesTiles("MAP1"), FivesTiles("MAP2"),
               Records({Object(1, "lock", 36, 60, {Int("lock level", 30)}),
                        Object(2, "lock", 108, 132, {Int("lock level", 60)}),
                        Object(3, "trigger", 84, 108, {Int("text", 9), Int("sound", 10)}),
                        Object(4, "target", 12, 132, {})})}),
        Group("level 2", {Str("chunk order", "FLOR TARG")},
              {FivesTiles("FLOR"), Records({Object(5, "target", 108, 108, {})})}),
    };
    return map;
}

TEST(MapConverter, LevelsAreGroupsOfTheirLayersAndRecordsWithWhatAMapCannotShowAsProperties) {
    EXPECT_EQ(Exported("MIF", "TWO.MIF", TwoLevels()), ExpectedTwoLevels());
}

// The stated size becomes a property only when it disagrees with the chunks; ExpectedTwoLevels has
// none. It records what was read and does not steer the repacking, which yields the same bytes as
// the undamaged entry.
TEST(MapConverter, TheLevelSizeStatedIsAProperty) {
    TmxMap map = Exported("MIF", "SHORT.MIF", SixBytesShort());
    ASSERT_EQ(map.layers.size(), 2u);
    // Index 1 is the place right after "chunk order". The stated size is six bytes less than the
    // level's chunks take up.
    EXPECT_EQ(map.layers[0].properties[1], Int("LEVL size", static_cast<int>(EveryChunkLevel().size() - 6)));
    // Made again, the size is the chunks'.
    EXPECT_EQ(Back("MIF", "SHORT.TMX", map), TwoLevels());
}

TEST(MapConverter, AnRmdIsThreeTileLayersAndHowItWasStored) {
    TmxMap map = Exported("RMD", "PLAIN.RMD", PlainRmd());
    EXPECT_EQ(map.width, 64u);
    EXPECT_EQ(map.height, 64u);
    EXPECT_EQ(map.properties, (TmxProperties{{"stored plain", "bool", "true"}}));
    ASSERT_EQ(map.layers.size(), 3u);
    std::vector<std::uint32_t> floor(4096);
    // The stored cell is k % 7 and its GID is one more, except that cell 0 is shown as GID 0. So k
    // = 7 gives 0 and k = 8 gives 2; index 0 is already 0.
    for (std::size_t k = 1; k < 4096; ++k) floor[k] = k % 7 == 0 ? 0 : k % 7 + 1;
    std::vector<std::uint32_t> walls(4096, 0);
    // Row 3 across all 64 columns, indices 192 to 255. GID 0x8006 is the cell value 0x8005.
    for (std::size_t k = 0; k < 64; ++k) walls[3 * 64 + k] = 0x8006;
    EXPECT_EQ(map.layers[0], Tiles("FLOR", floor));
    EXPECT_EQ(map.layers[1], Tiles("MAP1", walls));
    EXPECT_EQ(map.layers[2], Tiles("MAP2", std::vector<std::uint32_t>(4096, 0)));

    // Its first floor cell painted: it cannot stay plain.
    map.layers[0].gids[0] = 3;
    Bytes entry = Back("RMD", "PLAIN.TMX", map);
    // An entry that is not plain starts with this word; 12288 is 3 * 64 * 64, the cells of all
    // three layers.
    EXPECT_EQ(ReadU16(entry.data()), 12288);
    Result<RmdFile> rmd = DecodeRmd(entry);
    ASSERT_TRUE(rmd) << rmd.problem;
    EXPECT_FALSE(rmd.value->plain);
    // GID 3 less the first GID, 1, is the cell value 2.
    EXPECT_EQ(rmd.value->layers[0][0], 2);
}

TEST(MapConverter, GidZeroAndOneAreEmptyAnyOtherIsItsTileId) {
    TmxMap map = Exported("RMD", "RUNS.RMD", RunsRmd());
    // GID 0 is Tiled's empty cell and GID 1 is tile 0, which has the same stored value, so both
    // come back as 0. From GID 2 on, the value is the GID less one.
    map.layers[2].gids[0] = 0;
    map.layers[2].gids[1] = 1;
    map.layers[2].gids[2] = 2;
    map.layers[2].gids[3] = 0x10000;  // the last tile of the tileset
    Result<RmdFile> rmd = DecodeRmd(Back("RMD", "RUNS.TMX", map));
    ASSERT_TRUE(rmd) << rmd.problem;
    // The fifth cell was not edited. Its 0x8001 shows that the edits leave the neighbouring cell
    // as it was.
    EXPECT_EQ(std::vector<std::uint16_t>(rmd.value->layers[2].begin(), rmd.value->layers[2].begin() + 5),
              (std::vector<std::uint16_t>{0, 0, 1, 0xFFFF, 0x8001}));
}

// Covers a GID just past the last tile, 0x10000, and GIDs with one of the top four bits set, which
// Tiled uses for flips and rotations. The rest of those GIDs, 0x0506, is a valid tile, so the flag
// alone causes the error.
TEST(MapConverter, CellsThatNoValueIsAreErrorsNamingLayerAndCell) {
    struct Case {
        std::uint32_t gid;
        std::string error;
    };
    const std::string prefix = "EMapError: Cannot use the map /game/GLOBAL/MIF/TWO.TMX: the cell at x 2, y 1 of the layer "
                               "MAP1 of the level group \"level 2\"";
    const Case cases[] = {
        {0x10001, prefix + " holds GID 65537, which is past the tileset VOXELS.TSX"},
        {0x80000506, prefix + " is flipped or rotated; a wall cannot be flipped"},
        {0x10000506, prefix + " is flipped or rotated; a wall cannot be flipped"},
    };
    for (const Case& c : cases) {
        TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
        TmxLayer walls = Tiles("MAP1", std::vector<std::uint32_t>(30, 0));
        // Row 1, column 2 of a map five cells wide: index 7, reported as x 2, y 1.
        walls.gids[1 * 5 + 2] = c.gid;
        // The second level has only FLOR and its records, so a MAP1 layer is put between them. The
        // error must name this group and not the first, which has a MAP1 of its own.
        map.layers[1].layers.insert(map.layers[1].layers.begin() + 1, walls);
        EXPECT_EQ(ErrorOf([&] { Back("MIF", "TWO.TMX", map); }), c.error);
    }
}

TEST(MapConverter, AWallPaintedIsThatCellsValue) {
    TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
    // Layer 1 of the first group is MAP1. GID 0x8009 must come back as 0x8008, with the other
    // cells and the FLOR layer unchanged.
    map.layers[0].layers[1].gids[7] = 0x8009;
    MifFile mif = BackMif(map);
    ASSERT_EQ(mif.levels.size(), 2u);
    std::vector<std::uint16_t> expected(30, 0x0505);
    expected[7] = 0x8008;
    EXPECT_EQ(mif.levels[0].layers[1].cells, expected);
    EXPECT_EQ(mif.levels[0].layers[0].cells, std::vector<std::uint16_t>(30, 0x0505));
}

TEST(MapConverter, RecordsLieInTheCellOfTheirPointInTheLayersOrder) {
    TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
    // A reference to the list itself, so it stays valid as objects are added. The edits by index
    // come before the insertion at the front, which shifts every index by one.
    std::vector<TmxObject>& objects = map.layers[0].layers[3].objects;
    // 119.5 / 24 is 4.98, and rounding down gives column 4, the last of five.
    objects[0].x = 5 * 24 - 0.5;  // into the last column, the top row
    objects[0].y = 0;
    // A property that the record has no field for is ignored: the lock is still stored as just its
    // cell and its level.
    objects[0].properties.push_back(Str("note", "moved"));
    // 48 / 24 is exactly 2 and 24 / 24 exactly 1, so the trigger is expected in the cell 2, 1.
    objects[2].x = 48;  // on a cell's edge: the cell to its right and below
    objects[2].y = 24;
    objects.push_back(Object(9, "trigger", 1, 1, {Int("sound", 2), Int("text", 200)}));  // properties in any order
    objects.insert(objects.begin(), Object(8, "target", 30, 30, {}));
    // A lock in a level that has none: a new chunk at the end of its chunks.
    map.layers[1].layers[1].objects.push_back(Object(10, "lock", 100, 2, {Int("lock level", 5)}));

    MifFile mif = BackMif(map);
    ASSERT_EQ(mif.levels.size(), 2u);
    EXPECT_EQ(mif.levels[0].locks, (std::vector<MifLock>{{4, 0, 30}, {4, 5, 60}}));
    // The fields are x, y, text and sound. The added trigger lists sound first, yet text 200 comes
    // before sound 2 because properties are found by name.
    EXPECT_EQ(mif.levels[0].triggers, (std::vector<MifTrigger>{{2, 1, 9, 10}, {0, 0, 200, 2}}));
    // The target inserted at the front comes first although its id, 8, is higher: the order in the
    // layer counts, not the id.
    EXPECT_EQ(mif.levels[0].targets, (std::vector<MifTarget>{{1, 1}, {0, 5}}));
    EXPECT_EQ(mif.levels[1].order, (std::vector<std::string>{"FLOR", "TARG", "LOCK"}));
    EXPECT_EQ(mif.levels[1].locks, (std::vector<MifLock>{{4, 0, 5}}));
}

TEST(MapConverter, AResizedMapResizesEveryLevelsLayers) {
    TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
    map.width = 7;
    map.height = 6;
    for (TmxLayer& group : map.layers) {
        for (TmxLayer& layer : group.layers) {
            // Each tile layer gets 7 * 6 = 42 cells, since its cell count has to agree with the
            // map's new size. Object layers have no cells and keep their records.
            if (layer.kind == TmxLayerKind::kTiles) layer.gids.assign(42, 0x0506);
        }
    }
    map.layers[0].layers[0].gids[41] = 0;
    MifFile mif = BackMif(map);
    EXPECT_EQ(mif.header.width, 7);
    EXPECT_EQ(mif.header.depth, 6);
    ASSERT_EQ(mif.levels.size(), 2u);
    std::vector<std::uint16_t> floor(42, 0x0505);
    floor[41] = 0;
    EXPECT_EQ(mif.levels[0].layers[0].cells, floor);
    EXPECT_EQ(mif.levels[0].layers[0].pastGrid, Bytes{5});  // the byte past the grid follows it
    EXPECT_EQ(mif.levels[1].layers[0].cells, std::vector<std::uint16_t>(42, 0x0505));
    EXPECT_EQ(mif.levels[1].layers[0].pastGrid, Bytes{5});

    // Made smaller, the records must still lie in it.
    map.width = 4;
    for (TmxLayer& group : map.layers) {
        for (TmxLayer& layer : group.layers) {
            if (layer.kind == TmxLayerKind::kTiles) layer.gids.assign(24, 0x0506);
        }
    }
    EXPECT_EQ(ErrorOf([&] { Back("MIF", "TWO.TMX", map); }),
              "EMapError: Cannot use the map /game/GLOBAL/MIF/TWO.TMX: the object 2 of the level group \"Crypt\" lies "
              "outside the map");
}

TEST(MapConverter, ALevelAddedOrRemovedIsTheLevelCount) {
    TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
    TmxLayer added = map.layers[0];
    added.name = "Vault";
    map.layers.push_back(added);
    MifFile mif = BackMif(map);
    ASSERT_EQ(mif.levels.size(), 3u);
    EXPECT_EQ(mif.levels[2].name.text, "Vault");
    // The copied group carries its chunk properties along, so the new level gets the same kept
    // chunks as the one it was copied from.
    EXPECT_EQ(mif.levels[2].kept, mif.levels[0].kept);
    const Bytes entry = Back("MIF", "TWO.TMX", map);
    // Byte 19 of the header's contents, which start after the chunk's own 6 bytes.
    EXPECT_EQ(entry[6 + 19], 3);  // the header's level count

    // Removes both original levels and leaves only Vault, so the count must drop from 3 to 1.
    map.layers.erase(map.layers.begin(), map.layers.begin() + 2);
    EXPECT_EQ(Back("MIF", "TWO.TMX", map)[6 + 19], 1);
}

// A level group renamed from "level N" gets a NAME chunk; a level without INFO, NUMF or a layer
// loses its chunk; an unknown chunk's property removed removes the chunk.
TEST(MapConverter, ChunksFollowWhatTheGroupHolds) {
    TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
    map.layers[1].name = "Cellar";
    TmxProperties& first = map.layers[0].properties;
    // The "chunk order" property still lists NUMF, FLAT and, after the next edit, MAP1. The order
    // expected below leaves them out, so a listed chunk with nothing behind it is skipped.
    std::erase_if(first, [](const TmxProperty& p) { return p.name == "NUMF" || p.name == "FLAT"; });
    map.layers[0].layers.erase(map.layers[0].layers.begin() + 1);  // MAP1
    MifFile mif = BackMif(map);
    ASSERT_EQ(mif.levels.size(), 2u);
    EXPECT_EQ(mif.levels[0].order,
              (std::vector<std::string>{"NAME", "INFO", "FLOR", "MAP2", "LOCK", "TRIG", "TARG", "INNS", "LOOT", "STOR"}));
    // This level's stored order has no NAME, so the new chunk goes to the end.
    EXPECT_EQ(mif.levels[1].order, (std::vector<std::string>{"FLOR", "TARG", "NAME"}));
    // The size is that of the six letters and one byte more.
    EXPECT_EQ(mif.levels[1].name, (MifText{"Cellar", 7}));
}

// The layers file keeps each layer's stream as read: an unchanged layer keeps it, an edited one
// is compressed anew; without the file, every layer is.
TEST(MapConverter, UnchangedLayersKeepTheirStreams) {
    // The extra zero byte leaves the decoded cells as they are but makes the stream differ from
    // what the repacker would write, so the test can tell a reused stream from a new one.
    const Bytes padded = Join({kSixtyOneFives, {0}});  // as another encoder wrote it
    const Bytes entry =
        Join({Header(1), Chunk("LEVL", Join({Chunk("FLOR", Join({Words({61}), padded})), Chunk("MAP1", Join({Words({61}), padded}))}))});
    const ExportedFiles files = ExportFiles("MIF", "PAD.MIF", entry);
    TmxMap map = ReadTmx(files.files.at(0).bytes, "PAD.TMX");
    const TreeFile layers = files.files.at(1);
    // Byte for byte the original entry, padding included, because neither layer was edited and the
    // layers file supplies both streams.
    EXPECT_EQ(Back("MIF", "PAD.TMX", map, {layers}), entry);

    // Changes the last of the 30 cells of MAP1 only. FLOR must keep its padded stream even though
    // the layer beside it is compressed again.
    map.layers[0].layers[1].gids[29] = 0;
    Result<MifFile> edited = DecodeMif(Back("MIF", "PAD.TMX", map, {layers}));
    ASSERT_TRUE(edited) << edited.problem;
    EXPECT_EQ(edited.value->levels[0].layers[0].stream, padded);
    EXPECT_NE(edited.value->levels[0].layers[1].stream, padded);
    EXPECT_EQ(edited.value->levels[0].layers[1].cells[29], 0);

    // Puts the cell back, so the map is the exported one again. Without the layers file the
    // padding is lost all the same, as the streams cannot be recovered from the cells.
    map.layers[0].layers[1].gids[29] = 0x0506;
    EXPECT_EQ(Back("MIF", "PAD.TMX", map),
              Join({Header(1), Chunk("LEVL", Join({FivesLayer("FLOR"), FivesLayer("MAP1")}))}));

    // A layers file that cannot be read stops the repacking, although the map alone would be
    // enough to make the entry.
    EXPECT_EQ(ErrorOf([&] { Back("MIF", "PAD.TMX", map, {{"PAD.LAYERS", Bytes{'L', 'A', 'Y', 'R', 1}}}); }),
              "EInputError: The file /game/GLOBAL/MIF/PAD.LAYERS is not a layers file that unpackbsa wrote; delete it "
              "to compress every layer of its map anew");
}

// Each case makes one edit to a fresh export and expects the full message. Where an edit enlarges
// the map, it also refills the tile layers, so that the intended check fails and not the one on
// cell counts.
TEST(MapConverter, MapsThatCannotBeStoredAreErrorsNamingTheFileAndWhat) {
    const std::string prefix = "EMapError: Cannot use the map /game/GLOBAL/MIF/TWO.TMX: ";
    struct Case {
        const char* name;
        std::function<void(TmxMap&)> edit;
        std::string error;
    };
    const Case cases[] = {
        {"another tileset", [](TmxMap& map) { map.tilesetSource = "walls.tsx"; },
         prefix + "its tileset is \"walls.tsx\", not VOXELS.TSX"},
        {"an object outside", [](TmxMap& map) { map.layers[0].layers[3].objects[1].x = -1; },
         prefix + "the object 2 of the level group \"Crypt\" lies outside the map"},
        {"an object past a byte",
         [](TmxMap& map) {
             // The map has to be wider than 256 cells for column 256 to lie inside it; otherwise
             // the object would be reported as outside. The column then fails because a record's
             // cell must fit in a byte.
             map.width = 300;
             for (TmxLayer& group : map.layers) {
                 for (TmxLayer& layer : group.layers) {
                     if (layer.kind == TmxLayerKind::kTiles) layer.gids.assign(300 * 6, 0);
                 }
             }
             map.layers[1].layers[1].objects[0].x = 256 * 24;
         },
         prefix + "the object 5 of the level group \"level 2\" lies in the cell at x 256, y 4; a record holds cells up to 255"},
        {"a number that is not", [](TmxMap& map) { map.layers[0].layers[3].objects[0].properties[0].value = "high"; },
         prefix + "the property \"lock level\" of the object 1 of the level group \"Crypt\" is \"high\", not a number "
                  "from 0 to 255"},
        {"a number too large", [](TmxMap& map) { map.properties[1].value = "256"; },
         prefix + "the property \"entry count\" of the map is \"256\", not a number from 0 to 255"},
        {"a property missing", [](TmxMap& map) { map.properties.erase(map.properties.begin() + 2); },
         prefix + "the map has no property \"start 1 x\""},
        {"bytes that are not", [](TmxMap& map) { map.layers[0].properties[4].value = "DEAD"; },
         prefix + "the property \"FLAT\" of the level group \"Crypt\" is \"DEAD\", not bytes in hexadecimal"},
        {"an object of another type", [](TmxMap& map) { map.layers[0].layers[3].objects[3].type = "door"; },
         prefix + "the object 4 of the level group \"Crypt\" is of the type \"door\", not lock, trigger or target"},
        {"a layer of another name", [](TmxMap& map) { map.layers[0].layers[0].name = "floor"; },
         prefix + "the layer \"floor\" of the level group \"Crypt\" is not FLOR, MAP1 or MAP2"},
        {"a layer outside a level", [](TmxMap& map) { map.layers.push_back(Tiles("FLOR", std::vector<std::uint32_t>(30))); },
         prefix + "its layer \"FLOR\" is not a level group; each level is a group layer"},
        {"too many levels", [](TmxMap& map) { map.layers.resize(256, map.layers[1]); },
         prefix + "it has 256 levels; a MIF holds at most 255"},
        {"a layer too large to compress",
         [](TmxMap& map) {
             // 182 * 182 cells of two bytes are 66248, and the byte past the grid makes 66249. A
             // side of 181 would give 65523 and still fit.
             map.width = 182;
             map.height = 182;
             for (TmxLayer& group : map.layers) {
                 for (TmxLayer& layer : group.layers) {
                     if (layer.kind == TmxLayerKind::kTiles) layer.gids.assign(182 * 182, 0);
                 }
             }
         },
         prefix + "TWO.MIF cannot hold it: the FLOR chunk of level 1 decodes to 66249 bytes, more than 65,535"},
    };
    for (const Case& c : cases) {
        // Exported anew for each case, so that no edit carries over into the next.
        TmxMap map = Exported("MIF", "TWO.MIF", TwoLevels());
        c.edit(map);
        EXPECT_EQ(ErrorOf([&] { Back("MIF", "TWO.TMX", map); }), c.error) << c.name;
    }
}

TEST(MapConverter, AnRmdMapIs64By64) {
    TmxMap map = Exported("RMD", "RUNS.RMD", RunsRmd());
    map.width = 65;
    // The layers grow with the width to 65 * 64 cells, filled with zeros, so the map agrees with
    // itself and only its size is wrong for an RMD.
    for (TmxLayer& layer : map.layers) layer.gids.resize(65 * 64);
    EXPECT_EQ(ErrorOf([&] { Back("RMD", "RUNS.TMX", map); }),
              "EMapError: Cannot use the map /game/GLOBAL/RMD/RUNS.TMX: it is 65 x 64 cells; an RMD map is 64 x 64");
}

// Damage found on export is not thrown as an error: the entry is carried as stored, with a warning
// that gives the reason.
TEST(MapConverter, DamagedEntriesAreCarriedWithTheirReason) {
    Export mif = MifConverter().ExportEntry({"CITY1.MIF", 3, {1, 2, 3}, {}}, kContext);
    ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(mif));
    EXPECT_EQ(std::get<CarriedAsStored>(mif).warning,
              "WARNING: the map CITY1.MIF is damaged: it does not begin with an MHDR chunk; it is extracted as stored.");
    // Three words, six bytes: the leading 12288 of an entry that is not plain, then a run with the
    // count 0. That count follows the first word, hence offset 2 in the warning.
    const Bytes zero = RmdWords({12288, 0, 1});
    Export rmd = RmdConverter().ExportEntry({"WILD001.RMD", 6, zero, {}}, kContext);
    ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(rmd));
    EXPECT_EQ(std::get<CarriedAsStored>(rmd).warning,
              "WARNING: the map WILD001.RMD is damaged: its run-length code has a count of 0 at offset 2; it is "
              "extracted as stored.");
}

}  // namespace
