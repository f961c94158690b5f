/*
 * Checks the map reader and writer against a hand-written document, against each other and against
 * input that must be refused, and then checks the tileset image pixel by pixel. SampleMap() is the
 * shared model: the writer tests compare its output with fixed text, and the round trip feeds the
 * output back into ReadTmx. The reader tests wrap fragments of XML with MapAround, Layer and Map,
 * so that a case spells out just the part it is about. The tileset tests decode the drawn PNG once
 * and cut tiles out of it with TileOf, which relies on the size asserted before it.
 */
#include "tmx.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "failure.h"
#include "layer_data.h"
#include "png_file.h"

// Readable failures: the map model as text.
void PrintTo(const TmxProperty& property, std::ostream* out) {
    *out << property.name << ":" << property.type << "=\"" << property.value << "\"";
}

// GoogleTest finds these overloads by argument-dependent lookup, which does not look into an
// unnamed namespace on its own. They therefore stand outside the one below; moved into it,
// failures would print raw bytes instead.
void PrintTo(const TmxObject& object, std::ostream* out) {
    *out << "object " << object.id << " " << object.type << " (" << object.x << ", " << object.y << ")";
    // The comma expression writes the separating space first and then yields the stream pointer
    // that PrintTo expects.
    for (const TmxProperty& property : object.properties) PrintTo(property, (*out << " ", out));
}

// Prints depth first: a group's inner layers appear inside its braces, through the recursive call
// below. The kind is shown as its number, because a scoped enum has no stream output of its own.
void PrintTo(const TmxLayer& layer, std::ostream* out) {
    *out << "{layer " << static_cast<int>(layer.kind) << " \"" << layer.name << "\"";
    for (const TmxProperty& property : layer.properties) PrintTo(property, (*out << " ", out));
    *out << " gids";
    for (std::uint32_t gid : layer.gids) *out << " " << gid;
    for (const TmxObject& object : layer.objects) PrintTo(object, (*out << "; ", out));
    for (const TmxLayer& inner : layer.layers) PrintTo(inner, (*out << " ", out));
    *out << "}";
}

namespace {

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Turning the bytes back into a string lets a failed comparison show readable XML rather than a
// list of numbers.
std::string String(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TmxProperty Property(std::string name, std::string type, std::string value) {
    return {std::move(name), std::move(type), std::move(value)};
}

// The number of GIDs is not checked here. The caller must give width times height of them, row
// after row, six for the 3 x 2 sample, or the layer will not suit its map.
TmxLayer Tiles(std::string name, std::vector<std::uint32_t> gids, TmxProperties properties = {}) {
    TmxLayer layer;
    layer.kind = TmxLayerKind::kTiles;
    layer.name = std::move(name);
    layer.gids = std::move(gids);
    layer.properties = std::move(properties);
    return layer;
}

// A map of every kind of layer: properties on the map, a group, a tile layer and an object
// layer; GIDs with a flag bit and past 16 bits; names and values that need escaping.
TmxMap SampleMap() {
    TmxMap map;
    map.width = 3;
    map.height = 2;
    map.tileWidth = 24;
    map.tileHeight = 24;
    map.tilesetSource = "VOXELS.TSX";
    map.firstGid = 1;
    // The line break decides the form: a value with one is written as element text, since an XML
    // parser turns a line break inside an attribute into a space. This value is nothing but white
    // space, so it also shows that the reader does not drop such text.
    map.properties = {Property("blank lines", "string", " \n "), Property("entry count", "int", "2"),
                      Property("unknown bytes", "string", "00 FF <&\">")};
    TmxLayer group;
    group.kind = TmxLayerKind::kGroup;
    group.name = "level 1";
    // The two properties take the two forms side by side: "LEVEL1.INF" goes into a value
    // attribute, while the value with a line break becomes element text and keeps its tab.
    group.properties = {Property("INFO", "string", "LEVEL1.INF"), Property("lines", "string", "one\n\"two\"\ttabbed & <done>")};
    // 0x80000002 is GID 2 with the top bit set and must appear in CSV as the unsigned number
    // 2147483650. Read as a signed number it would come out negative.
    group.layers.push_back(Tiles("FLOR", {1, 0, 5, 0x80000002u, 65537, 0}));
    group.layers.push_back(Tiles("MAP1", {0, 0, 0, 0, 0, 2}, {Property("trailing bytes", "string", "01 02")}));
    TmxLayer records;
    records.kind = TmxLayerKind::kObjects;
    records.name = "records";
    // The fields are id, type, x, y and properties. 12.5 and 0.25 have exact binary forms, so they
    // can be written briefly and still compare equal after reading.
    records.objects = {{1, "lock", 36, 12, {Property("lock level", "int", "3")}},
                       {2, "target", 60, 36, {}},
                       {3, "trigger", 12.5, 0.25, {Property("text", "int", "7"), Property("sound", "int", "1")}}};
    // push_back copies, so the records must be complete before they go into the group, and the
    // group before it goes into the map. A change made to either afterwards would not reach the
    // map.
    group.layers.push_back(records);
    map.layers.push_back(group);
    // A group and an object layer without content are written as self-closing elements, and must
    // still come back as layers of their own.
    TmxLayer emptyGroup;
    emptyGroup.kind = TmxLayerKind::kGroup;
    emptyGroup.name = "level 2";
    map.layers.push_back(emptyGroup);
    TmxLayer emptyRecords;
    emptyRecords.kind = TmxLayerKind::kObjects;
    emptyRecords.name = "records";
    map.layers.push_back(emptyRecords);
    // A tile layer after the groups shows that numbering goes on in document order, parents before
    // their children: "level 1" is 1, its three layers are 2 to 4, "level 2" is 5, the empty
    // records 6 and this one 7. Hence nextlayerid is 8.
    map.layers.push_back(Tiles("MAP2", {9, 8, 7, 6, 5, 4}));
    return map;
}

// What Tiled writes for SampleMap() in the layer format CSV: one space of indent per level,
// string properties without their type, CSV rows each on a line, layer and object ids in
// document order.
const char kSampleCsvTmx[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
    "width=\"3\" height=\"2\" tilewidth=\"24\" tileheight=\"24\" infinite=\"0\" nextlayerid=\"8\" "
    "nextobjectid=\"4\">\n"
    " <properties>\n"
    "  <property name=\"blank lines\"> \n </property>\n"
    "  <property name=\"entry count\" type=\"int\" value=\"2\"/>\n"
    "  <property name=\"unknown bytes\" value=\"00 FF &lt;&amp;&quot;&gt;\"/>\n"
    " </properties>\n"
    " <tileset firstgid=\"1\" source=\"VOXELS.TSX\"/>\n"
    " <group id=\"1\" name=\"level 1\">\n"
    "  <properties>\n"
    "   <property name=\"INFO\" value=\"LEVEL1.INF\"/>\n"
    "   <property name=\"lines\">one\n&quot;two&quot;\ttabbed &amp; &lt;done&gt;</property>\n"
    "  </properties>\n"
    "  <layer id=\"2\" name=\"FLOR\" width=\"3\" height=\"2\">\n"
    "   <data encoding=\"csv\">\n"
    "1,0,5,\n"
    "2147483650,65537,0\n"
    "</data>\n"
    "  </layer>\n"
    "  <layer id=\"3\" name=\"MAP1\" width=\"3\" height=\"2\">\n"
    "   <properties>\n"
    "    <property name=\"trailing bytes\" value=\"01 02\"/>\n"
    "   </properties>\n"
    "   <data encoding=\"csv\">\n"
    "0,0,0,\n"
    "0,0,2\n"
    "</data>\n"
    "  </layer>\n"
    "  <objectgroup id=\"4\" name=\"records\">\n"
    "   <object id=\"1\" type=\"lock\" x=\"36\" y=\"12\">\n"
    "    <properties>\n"
    "     <property name=\"lock level\" type=\"int\" value=\"3\"/>\n"
    "    </properties>\n"
    "    <point/>\n"
    "   </object>\n"
    "   <object id=\"2\" type=\"target\" x=\"60\" y=\"36\">\n"
    "    <point/>\n"
    "   </object>\n"
    "   <object id=\"3\" type=\"trigger\" x=\"12.5\" y=\"0.25\">\n"
    "    <properties>\n"
    "     <property name=\"text\" type=\"int\" value=\"7\"/>\n"
    "     <property name=\"sound\" type=\"int\" value=\"1\"/>\n"
    "    </properties>\n"
    "    <point/>\n"
    "   </object>\n"
    "  </objectgroup>\n"
    " </group>\n"
    " <group id=\"5\" name=\"level 2\"/>\n"
    " <objectgroup id=\"6\" name=\"records\"/>\n"
    " <layer id=\"7\" name=\"MAP2\" width=\"3\" height=\"2\">\n"
    "  <data encoding=\"csv\">\n"
    "9,8,7,\n"
    "6,5,4\n"
    "</data>\n"
    " </layer>\n"
    "</map>\n";

// What Tiled writes for SampleMap() in the layer format zlib, at the compression level 1 the map
// states: the same document, each layer's data the base64 of its little-endian GIDs deflated
// by zlib, on a line of its own between lines that Tiled indents the same at any depth.
std::string SampleZlibTmx() {
    std::string tmx = kSampleCsvTmx;
    // Replaces the first match. The search texts for layer data include the cells themselves, so
    // each finds its own layer although the opening <data> tag is the same in all three.
    auto replace = [&tmx](const std::string& from, const std::string& to) {
        const std::size_t at = tmx.find(from);
        // A fatal assertion may only stand in a function returning void, which this lambda is and
        // SampleZlibTmx is not. It leaves just the lambda: the test is marked failed, and the
        // remaining replacements still run.
        ASSERT_NE(at, std::string::npos) << from;
        tmx.replace(at, from.size(), to);
    };
    // 15 window bits give the zlib wrapper, and the final 1 is the compression level. The level
    // has to match the writer's, because another one can give different bytes for the same GIDs,
    // and the comparison is of text, not of inflated data.
    auto data = [](const std::vector<std::uint32_t>& gids) {
        return "<data encoding=\"base64\" compression=\"zlib\">\n   " + Base64(Deflated(LittleEndianGids(gids), 15, 1)) +
               "\n  </data>";
    };
    replace("renderorder=\"right-down\"", "renderorder=\"right-down\" compressionlevel=\"1\"");
    replace("<data encoding=\"csv\">\n1,0,5,\n2147483650,65537,0\n</data>", data({1, 0, 5, 0x80000002u, 65537, 0}));
    replace("<data encoding=\"csv\">\n0,0,0,\n0,0,2\n</data>", data({0, 0, 0, 0, 0, 2}));
    replace("<data encoding=\"csv\">\n9,8,7,\n6,5,4\n</data>", data({9, 8, 7, 6, 5, 4}));
    return tmx;
}

// Compares whole documents, so a changed attribute order, indent or line break fails here even
// where a reader would not care.
TEST(Tmx, WritesWhatTiledWritesInEachOfItsLayerFormats) {
    EXPECT_EQ(String(WriteTmx(SampleMap(), TmxLayerFormat::kCsv)), kSampleCsvTmx);
    EXPECT_EQ(String(WriteTmx(SampleMap(), TmxLayerFormat::kZlib)), SampleZlibTmx());
    EXPECT_EQ(WriteTmx(SampleMap()), WriteTmx(SampleMap(), TmxLayerFormat::kZlib));  // the default
}

// The round trip alone would miss a mistake that writer and reader share; the fixed text of the
// test above covers that. Equality here takes in nested layers, properties and GIDs together.
TEST(Tmx, ReadsBackWhatItWrites) {
    for (TmxLayerFormat format : {TmxLayerFormat::kZlib, TmxLayerFormat::kCsv}) {
        EXPECT_EQ(ReadTmx(WriteTmx(SampleMap(), format), "START.TMX"), SampleMap());
    }
}

// ---- Each form of layer data Tiled offers --------------------------------------------------

// The GIDs of the layers below, 3 x 2: empty cells, a flag bit, a GID past 16 bits.
const std::vector<std::uint32_t> kGids = {1, 0, 5, 0x80000002u, 65537, 0};

// Gives 24 bytes, four for each of the six GIDs. The leading :: is needed because this function
// hides the global one of the same name within the namespace. For the same reason it has to stay
// below SampleZlibTmx, which calls the global one unqualified.
Bytes LittleEndianGids() { return ::LittleEndianGids(kGids); }

// A 3 x 2 map around a layer's <data> element, with attributes in another order than Tiled's
// and whitespace of other editors.
std::string MapAround(const std::string& data) {
    // The fragment is inserted as it stands, so it must be well-formed XML. Tile width 16 and
    // height 8 differ on purpose of the check: a reader that mixed them up, or that went by
    // attribute position, would be caught.
    return "<?xml version='1.0'?>\r\n"
           "<map tilewidth='16' tileheight = \"8\" infinite=\"0\" width=\"3\" height=\"2\"\n"
           "     orientation=\"orthogonal\" version=\"1.10\">\r\n"
           "\t<editorsettings><export target=\"x.tmx\" format=\"tmx\"/></editorsettings>\r\n"
           "\t<tileset source=\"VOXELS.TSX\" firstgid=\"1\"/>\r\n"
           "\t<layer height=\"2\" name=\"FLOR\" id=\"9\" width=\"3\" opacity=\"0.5\">\r\n" +
           data + "\r\n\t</layer>\r\n</map>\r\n";
}

// Every case encodes the same six cells, so one expected list serves them all. The tile elements
// show that a <tile/> without a gid is an empty cell, equal to gid 0, and the broken base64 that
// white space within it is skipped.
TEST(Tmx, ReadsEveryTileLayerFormat) {
    const Bytes raw = LittleEndianGids();
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"csv as Tiled writes it", "<data encoding=\"csv\">\n1,0,5,\n2147483650,65537,0\n</data>"},
        {"csv on one line with spaces", "<data encoding=\"csv\"> 1 , 0,5,2147483650 ,\t65537,0 </data>"},
        {"base64", "<data encoding=\"base64\">\n   " + Base64(raw) + "\n  </data>"},
        {"base64 broken into lines", "<data encoding=\"base64\">" + Base64(raw).insert(8, "\r\n ") + "</data>"},
        {"base64 zlib", "<data encoding=\"base64\" compression=\"zlib\">" + Base64(Deflated(raw, 15)) + "</data>"},
        {"base64 gzip", "<data compression=\"gzip\" encoding=\"base64\">" + Base64(Deflated(raw, 31)) + "</data>"},
        {"base64 zstd", "<data encoding=\"base64\" compression=\"zstd\">\n" + Base64(Zstd(raw)) + "\n</data>"},
        {"tile elements",
         "<data>\n <tile gid=\"1\"/>\n <tile/>\n <tile gid=\"5\"/>\n <tile gid=\"2147483650\"/>\n"
         " <tile gid=\"65537\"/>\n <tile gid=\"0\"/>\n</data>"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure below, which would otherwise not tell which format
        // went wrong.
        SCOPED_TRACE(c.name);
        TmxMap map = ReadTmx(Text(MapAround(c.data)), "A.TMX");
        EXPECT_EQ(map.width, 3u);
        EXPECT_EQ(map.height, 2u);
        EXPECT_EQ(map.tileWidth, 16u);
        EXPECT_EQ(map.tileHeight, 8u);
        EXPECT_EQ(map.tilesetSource, "VOXELS.TSX");
        EXPECT_EQ(map.firstGid, 1u);
        // Fatal, because layers[0] is read next and would be out of bounds in an empty list. A
        // failure here ends the test, and the later cases do not run.
        ASSERT_EQ(map.layers.size(), 1u);
        EXPECT_EQ(map.layers[0].kind, TmxLayerKind::kTiles);
        EXPECT_EQ(map.layers[0].name, "FLOR");
        EXPECT_EQ(map.layers[0].gids, kGids);
    }
}

// ---- Objects and properties ------------------------------------------------------------------

TEST(Tmx, ReadsObjectsWithTypeOrClassAndIgnoresTheirOtherFields) {
    const std::string objects =
        "<objectgroup name=\"records\" id=\"3\" color=\"#ff0000\">\n"
        " <properties><property name=\"note\" value=\"mine\"/></properties>\n"
        " <object id=\"4\" type=\"lock\" x=\"36\" y=\"12\"><properties>"
        "<property name=\"lock level\" type=\"int\" value=\"3\"/></properties><point/></object>\n"
        // Tiled 1.9 and later: class instead of type.
        " <object y=\"40.5\" class=\"trigger\" x=\"7\" id=\"9\" name=\"gate\" rotation=\"45\" visible=\"0\">\n"
        "  <properties>\n"
        "   <property type=\"int\" value=\"7\" name=\"text\"/>\n"
        "   <property name=\"sound\" type=\"int\" value=\"1\"></property>\n"
        "   <property name=\"memo\">line one\nline two</property>\n"
        "   <property name=\"flag\" type=\"bool\" value=\"true\"/>\n"
        "  </properties>\n"
        "  <point/>\n"
        " </object>\n"
        // A rectangle with a size, where a point was: only its place counts.
        " <object id=\"10\" type=\"target\" x=\"48\" y=\"0\" width=\"24\" height=\"24\"/>\n"
        " <object id=\"11\" x=\"1e2\"><ellipse/></object>\n"
        "</objectgroup>";
    const std::string tmx = "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"24\" tileheight=\"24\">"
                            "<tileset firstgid=\"1\" source=\"VOXELS.TSX\"/>" +
                            objects + "</map>";
    TmxMap map = ReadTmx(Text(tmx), "A.TMX");
    ASSERT_EQ(map.layers.size(), 1u);
    // Lists left untouched here are part of the comparison too: the object layer must come back
    // without GIDs and without inner layers.
    TmxLayer expected;
    expected.kind = TmxLayerKind::kObjects;
    expected.name = "records";
    expected.properties = {Property("note", "string", "mine")};
    // Ids are kept as the document gives them, not renumbered. A property without a type is a
    // "string", whether its value stands in an attribute or as text. In the last object "1e2"
    // reads as 100, and the missing type and y become an empty string and 0.
    expected.objects = {
        {4, "lock", 36, 12, {Property("lock level", "int", "3")}},
        {9, "trigger", 7, 40.5,
         {Property("text", "int", "7"), Property("sound", "int", "1"), Property("memo", "string", "line one\nline two"),
          Property("flag", "bool", "true")}},
        {10, "target", 48, 0, {}},
        {11, "", 100, 0, {}},
    };
    EXPECT_EQ(map.layers[0], expected);
}

// The image layer comes first in the document, so if it left even an empty entry, the list would
// hold two layers rather than the one compared below.
TEST(Tmx, SkipsImageLayersAndKeepsNestedGroups) {
    const std::string tmx =
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"24\" tileheight=\"24\">"
        "<tileset firstgid=\"1\" source=\"VOXELS.TSX\"/>"
        "<imagelayer id=\"1\" name=\"sketch\"><image source=\"plan.png\"/></imagelayer>"
        "<group id=\"2\" name=\"outer\"><group id=\"3\" name=\"inner\">"
        "<layer id=\"4\" name=\"FLOR\" width=\"1\" height=\"1\"><data encoding=\"csv\">7</data></layer>"
        "</group></group></map>";
    TmxMap map = ReadTmx(Text(tmx), "A.TMX");
    TmxLayer inner;
    inner.kind = TmxLayerKind::kGroup;
    inner.name = "inner";
    // Built from the inside out, since each assignment copies the layer as it is at that moment.
    inner.layers = {Tiles("FLOR", {7})};
    TmxLayer outer;
    outer.kind = TmxLayerKind::kGroup;
    outer.name = "outer";
    outer.layers = {inner};
    EXPECT_EQ(map.layers, std::vector<TmxLayer>{outer});
}

// ---- Errors ------------------------------------------------------------------------------------

std::string Layer(const std::string& data, const char* size = "width=\"3\" height=\"2\"") {
    // The default size equals the default of Map, so a bare Layer(data) fits a bare Map(inside),
    // and a case fails for its data alone. The explicit std::string is needed because two C
    // strings cannot be joined with +.
    return std::string("<layer id=\"1\" name=\"FLOR\" ") + size + ">" + data + "</layer>";
}

// The attributes replace width and height together, which lets a case leave one out. The tileset
// can be emptied or doubled. Tile sizes are fixed, so the case about a tile height of 0 spells out
// its own map.
std::string Map(const std::string& inside, const char* attributes = "width=\"3\" height=\"2\"",
                const char* tileset = "<tileset firstgid=\"1\" source=\"VOXELS.TSX\"/>") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map orientation=\"orthogonal\" ") + attributes +
           " tilewidth=\"24\" tileheight=\"24\">\n" + tileset + "\n" + inside + "\n</map>\n";
}

TEST(Tmx, RefusesWhatIsNoMapOfCellsWithItsReason) {
    const Bytes raw = LittleEndianGids();
    Bytes damagedZlib = Deflated(raw, 15);
    // Flipping the last byte harms just the checksum at the end of the zlib stream. The compressed
    // cells stay intact, so the refusal shows that the checksum is really compared.
    damagedZlib.back() ^= 0xFF;  // its checksum
    Bytes longerRaw = raw;
    // Adds a seventh GID, 1 in little-endian order: 28 bytes, still a whole number of GIDs but one
    // more than the map has cells.
    longerRaw.insert(longerRaw.end(), {1, 0, 0, 0});
    // Surplus cells are reported as 7 even when eight are given, as reading stops one past the six
    // expected. Dropping four base64 characters removes three bytes, 24 - 3 = 21, which four does
    // not divide. A size of 4097 x 4096 is 16781312, just over the limit of 4096 x 4096.
    const struct {
        std::string tmx;
        std::string reason;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<map>\n <layer name=\"a\">\n</map>\n",
         "it is not well-formed XML (line 4: Start-end tags mismatch)"},
        {"<map width=\"3\"", "it is not well-formed XML (line 1: Error parsing start element tag)"},
        {"", "it is not well-formed XML (line 1: No document element found)"},
        {"<tileset name=\"VOXELS\"/>", "it is not a map: its root element is <tileset>"},
        {Map("", "width=\"3\" height=\"2\" infinite=\"1\""),
         "it is an infinite map; save it with the map's \"Infinite\" unchecked"},
        {"<map orientation=\"isometric\" width=\"3\" height=\"2\"/>", "it is \"isometric\", not orthogonal"},
        {Map("", "width=\"3\" height=\"-2\""), "the map has height \"-2\", not a whole number"},
        {Map("", "width=\"three\" height=\"2\""), "the map has width \"three\", not a whole number"},
        {Map("", "height=\"2\""), "the map has width \"\", not a whole number"},
        {Map("", "width=\"0\" height=\"2\""), "it is 0 x 2 cells; a map has 1 to 16777216 cells"},
        {Map("", "width=\"4097\" height=\"4096\""), "it is 4097 x 4096 cells; a map has 1 to 16777216 cells"},
        {"<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"24\" tileheight=\"0\"/>",
         "its tiles are 24 x 0 pixels"},
        {Map("", "width=\"3\" height=\"2\"", ""), "it has 0 tilesets, not one"},
        {Map("", "width=\"3\" height=\"2\"",
             "<tileset firstgid=\"1\" source=\"VOXELS.TSX\"/><tileset firstgid=\"65538\" source=\"MORE.TSX\"/>"),
         "it has 2 tilesets, not one"},
        {Map(Layer("<data encoding=\"csv\">1,2,3,4,5,6</data>", "width=\"2\" height=\"3\"")),
         "the layer \"FLOR\" is 2 x 3 cells, not the map's 3 x 2"},
        {Map(Layer("")), "the layer \"FLOR\" has no <data>"},
        {Map(Layer("<data encoding=\"csv\">1,2,3,4,5</data>")), "the layer \"FLOR\" holds 5 cells, not 3 x 2"},
        {Map(Layer("<data encoding=\"csv\">1,2,3,4,5,6,7,8</data>")), "the layer \"FLOR\" holds 7 cells, not 3 x 2"},
        {Map(Layer("<data encoding=\"csv\">1,2,3,4,5,6,</data>")), "the layer \"FLOR\" holds \"\", not a GID"},
        {Map(Layer("<data encoding=\"csv\">1,2,x3,4,5,6</data>")), "the layer \"FLOR\" holds \"x3\", not a GID"},
        {Map(Layer("<data encoding=\"csv\">1,2,4294967296,4,5,6</data>")),
         "the layer \"FLOR\" holds \"4294967296\", not a GID"},
        {Map(Layer("<data encoding=\"csv\">\n</data>")), "the layer \"FLOR\" holds 0 cells, not 3 x 2"},
        {Map(Layer("<data><tile gid=\"1\"/><tile gid=\"-1\"/></data>")), "the layer \"FLOR\" holds \"-1\", not a GID"},
        {Map(Layer("<data><tile/><tile/><tile/><tile/><tile/><tile/><tile/></data>")),
         "the layer \"FLOR\" holds 7 cells, not 3 x 2"},
        {Map(Layer("<data encoding=\"hex\">00</data>")),
         "the layer \"FLOR\" has data in the encoding \"hex\", not csv or base64"},
        {Map(Layer("<data encoding=\"csv\" compression=\"zlib\">1,2,3,4,5,6</data>")),
         "the layer \"FLOR\" has compressed CSV data"},
        {Map(Layer("<data encoding=\"base64\">" + Base64(raw) + "!</data>")),
         "the layer \"FLOR\" has base64 data that is not valid base64"},
        {Map(Layer("<data encoding=\"base64\">" + Base64(raw).substr(4) + "</data>")),
         "the layer \"FLOR\" has 21 bytes of data, not a whole number of 4-byte GIDs"},
        {Map(Layer("<data encoding=\"base64\">" + Base64(longerRaw) + "</data>")),
         "the layer \"FLOR\" holds 7 cells, not 3 x 2"},
        {Map(Layer("<data encoding=\"base64\" compression=\"zlib\">" + Base64(damagedZlib) + "</data>")),
         "the layer \"FLOR\" has zlib data that cannot be inflated"},
        {Map(Layer("<data encoding=\"base64\" compression=\"gzip\">" + Base64(Deflated(raw, 15)) + "</data>")),
         "the layer \"FLOR\" has gzip data that cannot be inflated"},
        {Map(Layer("<data encoding=\"base64\" compression=\"zlib\">" + Base64(Deflated(longerRaw, 15)) + "</data>")),
         "the layer \"FLOR\" holds 7 cells, not 3 x 2"},
        {Map(Layer("<data encoding=\"base64\" compression=\"zstd\">" + Base64(Zstd(longerRaw)) + "</data>")),
         "the layer \"FLOR\" holds 7 cells, not 3 x 2"},
        {Map(Layer("<data encoding=\"base64\" compression=\"zstd\">" + Base64(Deflated(raw, 15)) + "</data>")),
         "the layer \"FLOR\" has zstd data that cannot be inflated (Unknown frame descriptor)"},
        {Map(Layer("<data encoding=\"base64\" compression=\"bzip2\">AAAA</data>")),
         "the layer \"FLOR\" has data in the compression \"bzip2\", not zlib, gzip or zstd"},
        {Map("<objectgroup name=\"records\"><object id=\"5\" x=\"1,5\" y=\"0\"/></objectgroup>"),
         "the object 5 has x \"1,5\", not a number"},
        {Map("<objectgroup name=\"records\"><object id=\"6\" x=\"1\" y=\"nan\"/></objectgroup>"),
         "the object 6 has y \"nan\", not a number"},
    };
    for (const auto& c : cases) {
        // Shows the whole document of the failing case, since these cases have no names.
        SCOPED_TRACE(c.tmx);
        try {
            ReadTmx(Text(c.tmx), "/game/GLOBAL/MIF/START.TMX");
            // Reached when nothing was thrown. It records a failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), "EMapError");
            // The full message is compared, path included, so a case cannot pass by being refused
            // for another reason than its own.
            EXPECT_EQ(std::string(failure.what()), "Cannot read the map /game/GLOBAL/MIF/START.TMX: " + c.reason);
        }
    }
}

// Tests both sides of the limit: 65 nested groups are refused and 64 are read.
TEST(Tmx, RefusesGroupsNestedBeyondALimit) {
    std::string nested;
    for (int i = 0; i < 65; ++i) nested += "<group>";
    for (int i = 0; i < 65; ++i) nested += "</group>";
    try {
        ReadTmx(Text(Map(nested)), "A.TMX");
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "Cannot read the map A.TMX: its groups are nested deeper than 64");
    }
    // Takes off one level: the 7 characters of the first "<group>" here, and the 8 of the last
    // "</group>" below. That leaves 64 of each.
    nested.erase(0, 7);
    nested.erase(nested.size() - 8);
    EXPECT_EQ(ReadTmx(Text(Map(nested)), "A.TMX").layers.size(), 1u);
}

}  // namespace

// ---- The tileset ---------------------------------------------------------------------------------

TEST(VoxelTileset, IsTheTsxOfTheImage) {
    // The sizes hang together: 256 columns of 24 pixels make 6144, and 256 rows of 256 tiles make
    // 65536, one tile for each 16-bit value.
    EXPECT_EQ(String(VoxelTileset()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"VOXELS\" tilewidth=\"24\" tileheight=\"24\" "
              "tilecount=\"65536\" columns=\"256\">\n"
              " <image source=\"VOXELS.PNG\" width=\"6144\" height=\"6144\"/>\n"
              "</tileset>\n");
}

// The tile of a value as colour values, row after row.
std::vector<std::uint32_t> TileOf(const PngPicture& image, std::uint32_t value) {
    std::vector<std::uint32_t> tile;
    for (std::uint32_t y = 0; y < 24; ++y) {
        // The high byte picks the row of tiles and the low byte the column. For 0x1234 these are
        // 18 and 52, so the tile starts at pixel row 18 * 24 = 432 and column 52 * 24 = 1248. The
        // result holds 576 colours, with pixel (x, y) at y * 24 + x.
        auto row = image.ColourRow((value >> 8) * 24 + y).subspan((value & 0xFF) * 24, 24);
        tile.insert(tile.end(), row.begin(), row.end());
    }
    return tile;
}

std::uint32_t Luminance(std::uint32_t colour) {
    // Brightness from 0 to 255 with the usual weights for red, green and blue, red being the
    // lowest byte. Blue is not masked, so the colour must have nothing above its low 24 bits:
    // 0xFFFFFF gives 255.
    return (299 * (colour & 0xFF) + 587 * (colour >> 8 & 0xFF) + 114 * (colour >> 16)) / 1000;
}

TEST(VoxelTileset, DrawsEveryValueItsOwnTileInColoursOfItsHighByte) {
    const Bytes png = VoxelTilesetImage();
    // Drawing twice must give identical bytes, or a fixed fingerprint of the file could not hold.
    EXPECT_EQ(VoxelTilesetImage(), png);
    // The fingerprint that spares drawing it for a folder that holds it is the picture's.
    EXPECT_EQ(Sha256(png), kVoxelImageFingerprint);
    const PngPicture image = PngPicture::Decode(png, "VOXELS.PNG");
    // Fatal, because TileOf cuts rows and columns by the expected size without checking, and would
    // reach outside a smaller image.
    ASSERT_EQ(image.width(), 6144u);
    ASSERT_EQ(image.height(), 6144u);
    ASSERT_EQ(image.colourType(), kPngPalette);

    // Every value has a tile of its own.
    std::set<std::vector<std::uint32_t>> tiles;
    // A set keeps equal tiles once, so its size falls short if two values look alike. It holds all
    // the tiles at the same time, some 150 MB of pixels.
    for (std::uint32_t value = 0; value < 65536; ++value) tiles.insert(TileOf(image, value));
    EXPECT_EQ(tiles.size(), 65536u);

    // A tile has two colours: its background, the same for every value of the same high byte
    // save its top bit, and its digits (and frame), which stand out from it. Backgrounds of
    // different high bytes differ.
    std::map<std::uint32_t, std::uint32_t> backgroundOf;  // high byte & 0x7F -> colour
    // A step of 87 tests about 750 values instead of 65536. Being smaller than 256, it still lands
    // in every high byte at least twice.
    for (std::uint32_t value = 0; value < 65536; value += 0x57) {
        const std::vector<std::uint32_t> tile = TileOf(image, value);
        std::set<std::uint32_t> colours(tile.begin(), tile.end());
        // Fatal, since the choice of ink below relies on there being exactly one colour besides
        // the background.
        ASSERT_EQ(colours.size(), 2u) << value;
        const std::uint32_t background = tile[12 * 24 + 4];  // left of the digits, inside any frame
        // The set is ordered, so its first and last elements are the two colours; the ink is
        // whichever is not the background.
        const std::uint32_t ink = *colours.begin() == background ? *colours.rbegin() : *colours.begin();
        // Larger minus smaller, because the numbers are unsigned and a negative difference would
        // wrap to a huge one and pass.
        EXPECT_GE(std::max(Luminance(ink), Luminance(background)) - std::min(Luminance(ink), Luminance(background)), 90u)
            << value;
        // emplace leaves an existing entry alone, so place->second is the colour first seen for
        // this key. 0x12 and 0x92 share the key 0x12 and must therefore agree.
        auto [place, added] = backgroundOf.emplace(value >> 8 & 0x7F, background);
        EXPECT_EQ(place->second, background) << value;
        // VoxelLookOf says the same of the value, for pictures that draw cells without the image:
        // every frame covers the tile's corner pixel, where no digit is.
        const VoxelLook look = VoxelLookOf(static_cast<std::uint16_t>(value));
        EXPECT_EQ(VoxelColours()[look.background], background) << value;
        EXPECT_EQ(VoxelColours()[look.ink], ink) << value;
        EXPECT_EQ(look.framed, tile[0] == ink) << value;
    }
    std::set<std::uint32_t> distinct;
    for (const auto& [high, colour] : backgroundOf) distinct.insert(colour);
    // 128 keys show that the sampling missed none, and 128 distinct colours that no two keys share
    // one.
    EXPECT_EQ(backgroundOf.size(), 128u);
    EXPECT_EQ(distinct.size(), 128u);

    // The digits of a line follow its byte alone: 0x12 reads the same above 0x34 as above 0xAB,
    // and 0x34 the same below 0x12 as below 0x56 (both lighter backgrounds, black ink).
    const auto shape = [&](std::uint32_t value, std::uint32_t top) {
        const std::vector<std::uint32_t> tile = TileOf(image, value);
        std::vector<bool> ink;
        for (std::uint32_t y = top; y < top + 10; ++y) {
            // Records ink or no ink rather than colours, so tiles with different backgrounds can
            // be compared. The box is 18 pixels wide and 10 high: rows 2 to 11 for the upper line,
            // 12 to 21 for the lower.
            for (std::uint32_t x = 3; x < 21; ++x) ink.push_back(tile[y * 24 + x] != tile[12 * 24 + 4]);
        }
        return ink;
    };
    EXPECT_EQ(shape(0x1234, 2), shape(0x12AB, 2));
    EXPECT_EQ(shape(0x1234, 12), shape(0x5634, 12));
    // Guards the two checks above: if the box missed the digits, they would hold for any values,
    // but this one would fail.
    EXPECT_NE(shape(0x1234, 12), shape(0x1235, 12));

    // A wall of each kind (top nibble 8 to F) looks different from the others and from the
    // plain value, where no digits are: around the text.
    const auto outside = [&](std::uint32_t value) {
        const std::vector<std::uint32_t> tile = TileOf(image, value);
        std::vector<bool> ink;
        for (std::uint32_t y = 0; y < 24; ++y) {
            for (std::uint32_t x = 0; x < 24; ++x) {
                // Keeps the border around the text: three rows at the top and bottom, five columns
                // at the left and right.
                if (y < 3 || y > 20 || x < 5 || x > 18) ink.push_back(tile[y * 24 + x] != tile[12 * 24 + 4]);
            }
        }
        return ink;
    };
    std::set<std::vector<bool>> looks;
    // Gives 0x8321, 0x9321 and so on to 0xF321. The low 12 bits stay the same, so the digit that
    // names the kind is the sole difference in the text, and the border has to tell the kinds
    // apart.
    for (std::uint32_t kind = 0; kind < 8; ++kind) looks.insert(outside((0x80 + 0x10 * kind + 3) << 8 | 0x21));
    looks.insert(outside(0x0321));
    // Eight kinds and the plain 0x0321 make nine looks; two that matched would merge in the set.
    EXPECT_EQ(looks.size(), 9u);
}
