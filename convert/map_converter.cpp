// MIF and RMD entries: the game's maps as Tiled maps (TMX), drawn with the one tileset
// VOXELS.TSX whose tile ID is the cell's value. A cell of value 0 is an empty cell (GID 0), a
// cell of value v > 0 holds GID v + 1; back, GID 0 and GID 1 are both 0.
//
// A MIF's levels are group layers, in level order, named by their NAME (or "level N"), each
// holding its tile layers FLOR, MAP1 and MAP2 in its chunk order and an object layer "records"
// with its LOCK, TRIG and TARG records as point objects at their cells' centres. What a map
// cannot show is kept as custom properties: the header's fields on the map; a level's INFO,
// NUMF, chunk order, stated LEVL size and unknown chunks on its group; the bytes a layer holds
// past its grid on the layer. An RMD's map holds its three tile layers and whether it was
// stored plain. A MIF's layers file keeps the compressed form of its layers (see below).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "map_converter.h"

#include "converters.h"
#include "failure.h"
#include "mif.h"
#include "rmd.h"
#include "side_file.h"
#include "tmx.h"
#include "type_names.h"

namespace {

constexpr std::string_view kTmxExtension = ".TMX";
constexpr std::string_view kRecordsLayer = "records";
constexpr std::uint32_t kMostCell = 0xFFFF;
constexpr std::uint64_t kMostByte = 0xFF;
constexpr std::uint64_t kMostRecordCell = 0xFF;

// The map's custom properties of a MIF header.
constexpr std::string_view kUnknown0 = "unknown byte 0";
constexpr std::string_view kEntryCount = "entry count";
constexpr std::string_view kStartingLevel = "starting level";
constexpr std::string_view kUnknown20 = "unknown byte 20";
constexpr std::string_view kUnknown25 = "unknown bytes 25-60";
// A level group's.
constexpr std::string_view kInfo = "INFO";
constexpr std::string_view kInfoSize = "INFO size";
constexpr std::string_view kNameSize = "NAME size";
constexpr std::string_view kNumf = "NUMF";
constexpr std::string_view kLevelSize = "LEVL size";
constexpr std::string_view kChunkOrder = "chunk order";
// A tile layer's, and an RMD map's.
constexpr std::string_view kPastGrid = "past the grid";
constexpr std::string_view kStoredPlain = "stored plain";
// The records' object types and their properties.
constexpr std::string_view kLock = "lock";
constexpr std::string_view kTrigger = "trigger";
constexpr std::string_view kTarget = "target";
constexpr std::string_view kLockLevel = "lock level";
constexpr std::string_view kText = "text";
constexpr std::string_view kSound = "sound";

std::string StartName(std::size_t point, char axis) {
    return "start " + std::to_string(point + 1) + " " + axis;
}

std::string LevelName(std::size_t index) { return "level " + std::to_string(index + 1); }

// Whether a group's name is one LevelName gives, of any level: the name of a level without NAME.
bool IsLevelNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "level ";
    if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) return false;
    return std::all_of(name.begin() + kPrefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

TmxProperty Int(std::string_view name, std::uint64_t value) {
    return {std::string(name), "int", std::to_string(value)};
}
TmxProperty Text(std::string_view name, std::string value) { return {std::string(name), "string", std::move(value)}; }

// The property name of a chunk kept as bytes: its tag, and its number among the kept chunks
// of that tag from the second on ("FLAT", "FLAT 2").
std::string KeptName(const std::string& tag, std::size_t number) {
    return number == 1 ? tag : tag + " " + std::to_string(number);
}

// ---- out ---------------------------------------------------------------------------------

std::uint32_t GidOf(std::uint16_t cell) { return cell == 0 ? 0 : std::uint32_t{cell} + 1; }

TmxLayer TileLayer(std::string_view name, const std::vector<std::uint16_t>& cells) {
    TmxLayer layer;
    layer.name = name;
    layer.gids.resize(cells.size());
    std::transform(cells.begin(), cells.end(), layer.gids.begin(), GidOf);
    return layer;
}

TmxObject Record(std::string_view type, std::uint8_t x, std::uint8_t y, TmxProperties properties) {
    TmxObject object;
    object.type = type;
    object.x = (x + 0.5) * kVoxelTileSize;
    object.y = (y + 0.5) * kVoxelTileSize;
    object.properties = std::move(properties);
    return object;
}

TmxMap EmptyMap(std::uint32_t width, std::uint32_t height) {
    TmxMap map;
    map.width = width;
    map.height = height;
    map.tileWidth = kVoxelTileSize;
    map.tileHeight = kVoxelTileSize;
    map.tilesetSource = kVoxelTilesetName;
    map.firstGid = 1;
    return map;
}

std::string OrderText(const std::vector<std::string>& order) {
    std::string text;
    for (const std::string& tag : order) text += (text.empty() ? "" : " ") + tag;
    return text;
}

TmxLayer LevelGroup(const MifLevel& level, std::size_t index) {
    TmxLayer group;
    group.kind = TmxLayerKind::kGroup;
    const bool named = std::find(level.order.begin(), level.order.end(), "NAME") != level.order.end();
    group.name = named ? level.name.text : LevelName(index);
    TmxProperties& properties = group.properties;
    properties.push_back(Text(kChunkOrder, OrderText(level.order)));
    if (level.statedSize) properties.push_back(Int(kLevelSize, *level.statedSize));
    if (named && level.name.size != level.name.text.size() + 1) properties.push_back(Int(kNameSize, level.name.size));

    TmxLayer records;
    records.kind = TmxLayerKind::kObjects;
    records.name = kRecordsLayer;
    bool hasRecords = false;
    std::map<std::string, std::size_t> keptNumbers;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < level.order.size(); ++k) {
        const std::string& tag = level.order[k];
        if (!MifChunkIsRead(level.order, k)) {
            properties.push_back(Text(KeptName(tag, ++keptNumbers[tag]), HexText(level.kept[kept++].data)));
        } else if (tag == "INFO") {
            properties.push_back(Text(kInfo, level.info.text));
            if (level.info.size != level.info.text.size() + 1) properties.push_back(Int(kInfoSize, level.info.size));
        } else if (tag == "NUMF") {
            properties.push_back(Int(kNumf, level.numf));
        } else if (auto layer = std::find(kMifLayerTags.begin(), kMifLayerTags.end(), tag); layer != kMifLayerTags.end()) {
            const MifLayer& cells = level.layers[static_cast<std::size_t>(layer - kMifLayerTags.begin())];
            group.layers.push_back(TileLayer(tag, cells.cells));
            if (!cells.pastGrid.empty()) group.layers.back().properties.push_back(Text(kPastGrid, HexText(cells.pastGrid)));
        } else if (tag == "LOCK" || tag == "TRIG" || tag == "TARG") {
            hasRecords = true;
        }
    }
    for (const MifLock& lock : level.locks) records.objects.push_back(Record(kLock, lock.x, lock.y, {Int(kLockLevel, lock.level)}));
    for (const MifTrigger& trigger : level.triggers) {
        records.objects.push_back(
            Record(kTrigger, trigger.x, trigger.y, {Int(kText, trigger.text), Int(kSound, trigger.sound)}));
    }
    for (const MifTarget& target : level.targets) records.objects.push_back(Record(kTarget, target.x, target.y, {}));
    if (hasRecords) group.layers.push_back(std::move(records));
    return group;
}

TmxMap MifMap(const MifFile& mif) {
    const MifHeader& header = mif.header;
    TmxMap map = EmptyMap(header.width, header.depth);
    TmxProperties& properties = map.properties;
    properties.push_back(Text(kUnknown0, HexText(std::span(&header.unknown0, 1))));
    properties.push_back(Int(kEntryCount, header.entryCount));
    for (std::size_t k = 0; k < kMifStartPoints; ++k) {
        properties.push_back(Int(StartName(k, 'x'), header.startX[k]));
        properties.push_back(Int(StartName(k, 'y'), header.startY[k]));
    }
    properties.push_back(Int(kStartingLevel, header.startingLevel));
    properties.push_back(Text(kUnknown20, HexText(std::span(&header.unknown20, 1))));
    properties.push_back(Text(kUnknown25, HexText(header.unknown25)));
    for (std::size_t index = 0; index < mif.levels.size(); ++index) map.layers.push_back(LevelGroup(mif.levels[index], index));
    return map;
}

TmxMap RmdMap(const RmdFile& rmd) {
    TmxMap map = EmptyMap(kRmdSide, kRmdSide);
    map.properties.push_back({std::string(kStoredPlain), "bool", rmd.plain ? "true" : "false"});
    for (std::size_t k = 0; k < rmd.layers.size(); ++k) map.layers.push_back(TileLayer(kMifLayerTags[k], rmd.layers[k]));
    return map;
}

// ---- back --------------------------------------------------------------------------------

// A map on its way back into an entry: every message names its file.
class MapReader {
public:
    MapReader(const TmxMap& map, std::string path) : map_(map), path_(std::move(path)) {
        if (!SameInAnyCase(map.tilesetSource, kVoxelTilesetName)) {
            Fail("its tileset is " + Quoted(map.tilesetSource) + ", not " + std::string(kVoxelTilesetName));
        }
        if (map.tileWidth == 0 || map.tileHeight == 0) Fail("its tiles have no size");
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw Failure("EMapError", "Cannot use the map " + path_ + ": " + reason);
    }

    static const TmxProperty* Find(const TmxProperties& properties, std::string_view name) {
        auto found = std::find_if(properties.begin(), properties.end(),
                                  [&](const TmxProperty& property) { return property.name == name; });
        return found == properties.end() ? nullptr : &*found;
    }

    const TmxProperty& Property(const TmxProperties& properties, std::string_view name, const std::string& owner) const {
        const TmxProperty* property = Find(properties, name);
        if (property == nullptr) Fail(owner + " has no property " + Quoted(name));
        return *property;
    }

    std::uint64_t Number(const TmxProperties& properties, std::string_view name, std::uint64_t most,
                         const std::string& owner) const {
        const std::string& text = Property(properties, name, owner).value;
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most) {
            Fail("the property " + Quoted(name) + " of " + owner + " is " + Quoted(text) + ", not a number from 0 to " +
                 std::to_string(most));
        }
        return value;
    }

    Bytes HexBytes(const TmxProperties& properties, std::string_view name, const std::string& owner) const {
        const std::string& text = Property(properties, name, owner).value;
        std::optional<Bytes> bytes = ParseHexText(text);
        if (!bytes) Fail("the property " + Quoted(name) + " of " + owner + " is " + Quoted(text) + ", not bytes in hexadecimal");
        return *bytes;
    }

    bool Flag(const TmxProperties& properties, std::string_view name, const std::string& owner) const {
        const std::string& text = Property(properties, name, owner).value;
        if (text != "true" && text != "false") {
            Fail("the property " + Quoted(name) + " of " + owner + " is " + Quoted(text) + ", not true or false");
        }
        return text == "true";
    }

    // The cells of a tile layer: GID 0 and the tileset's first tile are 0, any other tile its ID.
    std::vector<std::uint16_t> Cells(const TmxLayer& layer, const std::string& owner) const {
        // A GID past the tileset, below its first GID or with flag bits set has, less the first
        // GID, a bit set above the 16 of a cell value (below the first it wraps round). The
        // cells are made in one pass without a branch, gathering those bits, and only a layer
        // that holds such a GID is looked through again for the first of them, to name it.
        std::vector<std::uint16_t> cells(layer.gids.size());
        const std::uint32_t* gids = layer.gids.data();
        std::uint16_t* out = cells.data();
        const std::uint32_t firstGid = map_.firstGid;
        std::uint32_t past = 0;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const std::uint32_t empty = gids[k] == 0 ? 0 : ~0u;
            const std::uint32_t value = (gids[k] - firstGid) & empty;
            past |= value;
            out[k] = static_cast<std::uint16_t>(value);
        }
        if (past <= kMostCell) return cells;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const std::uint32_t gid = layer.gids[k];
            if (gid == 0) continue;
            auto where = [&] {
                return "the cell at x " + std::to_string(k % map_.width) + ", y " + std::to_string(k / map_.width) +
                       " of " + owner;
            };
            if ((gid & kTmxGidFlags) != 0) Fail(where() + " is flipped or rotated; a wall cannot be flipped");
            if (gid < map_.firstGid || gid - map_.firstGid > kMostCell) {
                Fail(where() + " holds GID " + std::to_string(gid) + ", which is past the tileset " +
                     std::string(kVoxelTilesetName));
            }
        }
        return cells;
    }

    // The cell an object's point lies in, checked to lie in the map and in a record's byte.
    std::pair<std::uint8_t, std::uint8_t> CellOf(const TmxObject& object, const std::string& owner) const {
        const double column = std::floor(object.x / map_.tileWidth);
        const double row = std::floor(object.y / map_.tileHeight);
        if (!(column >= 0 && row >= 0 && column < map_.width && row < map_.height)) Fail(owner + " lies outside the map");
        if (column > kMostRecordCell || row > kMostRecordCell) {
            Fail(owner + " lies in the cell at x " + std::to_string(static_cast<std::uint64_t>(column)) + ", y " +
                 std::to_string(static_cast<std::uint64_t>(row)) + "; a record holds cells up to 255");
        }
        return {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)};
    }

    const TmxMap& map() const { return map_; }

private:
    const TmxMap& map_;
    std::string path_;
};

std::optional<std::size_t> LayerIndex(std::string_view name) {
    auto found = std::find(kMifLayerTags.begin(), kMifLayerTags.end(), name);
    if (found == kMifLayerTags.end()) return std::nullopt;
    return static_cast<std::size_t>(found - kMifLayerTags.begin());
}

void ReadRecords(const MapReader& reader, const TmxLayer& records, const std::string& groupName, MifLevel& level) {
    for (const TmxObject& object : records.objects) {
        const std::string owner = "the object " + std::to_string(object.id) + " of " + groupName;
        auto [x, y] = reader.CellOf(object, owner);
        auto byte = [&](std::string_view name) {
            return static_cast<std::uint8_t>(reader.Number(object.properties, name, kMostByte, owner));
        };
        if (object.type == kLock) {
            level.locks.push_back({x, y, byte(kLockLevel)});
        } else if (object.type == kTrigger) {
            level.triggers.push_back({x, y, byte(kText), byte(kSound)});
        } else if (object.type == kTarget) {
            level.targets.push_back({x, y});
        } else {
            reader.Fail(owner + " is of the type " + Quoted(object.type) + ", not lock, trigger or target");
        }
    }
}

bool InOrder(const std::vector<std::string>& order, std::string_view tag) {
    return std::find(order.begin(), order.end(), tag) != order.end();
}

MifLevel LevelOf(const MapReader& reader, const TmxLayer& group) {
    const std::string owner = "the level group " + Quoted(group.name);
    const TmxProperties& properties = group.properties;
    MifLevel level;
    std::vector<std::string> stated;
    if (const TmxProperty* order = MapReader::Find(properties, kChunkOrder)) {
        std::string_view text = order->value;
        while (!text.empty()) {
            const std::size_t space = text.find(' ');
            std::string_view tag = text.substr(0, space);
            if (!tag.empty()) {
                if (!IsMifTag(tag) || tag == "LEVL" || tag == "MHDR") {
                    reader.Fail("the property " + Quoted(kChunkOrder) + " of " + owner + " names " + Quoted(tag) +
                                ", not a chunk tag");
                }
                stated.emplace_back(tag);
            }
            text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        }
    }

    // The group's layers: the tile layers by their tags, the records.
    std::array<const TmxLayer*, 3> tiles{};
    const TmxLayer* records = nullptr;
    std::vector<std::string> layerOrder;
    for (const TmxLayer& layer : group.layers) {
        const std::string layerOwner = "the layer " + Quoted(layer.name) + " of " + owner;
        if (layer.kind == TmxLayerKind::kTiles) {
            std::optional<std::size_t> tag = LayerIndex(layer.name);
            if (!tag) reader.Fail(layerOwner + " is not FLOR, MAP1 or MAP2");
            if (tiles[*tag] != nullptr) reader.Fail(owner + " has two layers " + Quoted(layer.name));
            tiles[*tag] = &layer;
            layerOrder.push_back(layer.name);
        } else if (layer.kind == TmxLayerKind::kObjects && layer.name == kRecordsLayer) {
            if (records != nullptr) reader.Fail(owner + " has two layers " + Quoted(kRecordsLayer));
            records = &layer;
        } else {
            reader.Fail(layerOwner + " is neither a tile layer FLOR, MAP1 or MAP2 nor the object layer " +
                        Quoted(kRecordsLayer));
        }
    }
    if (records != nullptr) ReadRecords(reader, *records, owner, level);

    // Which of the read chunks the level has now.
    auto present = [&](const std::string& tag) {
        if (tag == "NAME") return InOrder(stated, "NAME") || !IsLevelNumber(group.name);
        if (tag == "INFO") return MapReader::Find(properties, kInfo) != nullptr;
        if (tag == "NUMF") return MapReader::Find(properties, kNumf) != nullptr;
        if (std::optional<std::size_t> layer = LayerIndex(tag)) return tiles[*layer] != nullptr;
        if (tag == "LOCK") return InOrder(stated, tag) || !level.locks.empty();
        if (tag == "TRIG") return InOrder(stated, tag) || !level.triggers.empty();
        if (tag == "TARG") return InOrder(stated, tag) || !level.targets.empty();
        return false;
    };
    // The stated order, less the chunks gone; then those that are new, at the end.
    std::map<std::string, std::size_t> keptNumbers;
    for (std::size_t k = 0; k < stated.size(); ++k) {
        const std::string& tag = stated[k];
        if (MifChunkIsRead(stated, k)) {
            if (present(tag)) level.order.push_back(tag);
        } else {
            const std::string name = KeptName(tag, ++keptNumbers[tag]);
            if (MapReader::Find(properties, name) == nullptr) continue;
            level.kept.push_back({tag, reader.HexBytes(properties, name, owner)});
            level.order.push_back(tag);
        }
    }
    std::vector<std::string> newTags = {"NAME", "INFO", "NUMF"};
    newTags.insert(newTags.end(), layerOrder.begin(), layerOrder.end());
    newTags.insert(newTags.end(), {"LOCK", "TRIG", "TARG"});
    for (const std::string& tag : newTags) {
        if (!InOrder(level.order, tag) && present(tag)) level.order.push_back(tag);
    }

    // The fields of the read chunks.
    level.name = {group.name, group.name.size() + 1};
    if (MapReader::Find(properties, kNameSize)) level.name.size = reader.Number(properties, kNameSize, kMostCell, owner);
    if (MapReader::Find(properties, kInfo)) {
        level.info = {reader.Property(properties, kInfo, owner).value, 0};
        level.info.size = level.info.text.size() + 1;
        if (MapReader::Find(properties, kInfoSize)) {
            level.info.size = reader.Number(properties, kInfoSize, kMostCell, owner);
        }
    }
    if (MapReader::Find(properties, kNumf)) level.numf = static_cast<std::uint8_t>(reader.Number(properties, kNumf, kMostByte, owner));
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (tiles[k] == nullptr) continue;
        const std::string layerOwner = "the layer " + tiles[k]->name + " of " + owner;
        level.layers[k].cells = reader.Cells(*tiles[k], layerOwner);
        if (MapReader::Find(tiles[k]->properties, kPastGrid)) {
            level.layers[k].pastGrid = reader.HexBytes(tiles[k]->properties, kPastGrid, layerOwner);
        }
    }
    return level;
}

MifFile MifOf(const MapReader& reader) {
    const TmxMap& map = reader.map();
    if (map.width > kMostCell || map.height > kMostCell) {
        reader.Fail("it is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                    " cells; a MIF holds at most 65535 x 65535");
    }
    if (map.layers.size() > kMifMostLevels) {
        reader.Fail("it has " + std::to_string(map.layers.size()) + " levels; a MIF holds at most 255");
    }
    const std::string owner = "the map";
    const TmxProperties& properties = map.properties;
    MifFile mif;
    MifHeader& header = mif.header;
    auto byte = [&](std::string_view name) {
        Bytes bytes = reader.HexBytes(properties, name, owner);
        if (bytes.size() != 1) reader.Fail("the property " + Quoted(name) + " of the map is not one byte");
        return bytes[0];
    };
    header.unknown0 = byte(kUnknown0);
    header.entryCount = static_cast<std::uint8_t>(reader.Number(properties, kEntryCount, kMostByte, owner));
    for (std::size_t k = 0; k < kMifStartPoints; ++k) {
        header.startX[k] = static_cast<std::uint16_t>(reader.Number(properties, StartName(k, 'x'), kMostCell, owner));
        header.startY[k] = static_cast<std::uint16_t>(reader.Number(properties, StartName(k, 'y'), kMostCell, owner));
    }
    header.startingLevel = static_cast<std::uint8_t>(reader.Number(properties, kStartingLevel, kMostByte, owner));
    header.unknown20 = byte(kUnknown20);
    header.width = static_cast<std::uint16_t>(map.width);
    header.depth = static_cast<std::uint16_t>(map.height);
    const Bytes unknown = reader.HexBytes(properties, kUnknown25, owner);
    if (unknown.size() != header.unknown25.size()) {
        reader.Fail("the property " + Quoted(kUnknown25) + " of the map is " + std::to_string(unknown.size()) +
                    " bytes, not 36");
    }
    std::copy(unknown.begin(), unknown.end(), header.unknown25.begin());

    for (const TmxLayer& layer : map.layers) {
        if (layer.kind != TmxLayerKind::kGroup) {
            reader.Fail("its layer " + Quoted(layer.name) + " is not a level group; each level is a group layer");
        }
        mif.levels.push_back(LevelOf(reader, layer));
    }
    return mif;
}

RmdFile RmdOf(const MapReader& reader) {
    const TmxMap& map = reader.map();
    if (map.width != kRmdSide || map.height != kRmdSide) {
        reader.Fail("it is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                    " cells; an RMD map is 64 x 64");
    }
    RmdFile rmd;
    rmd.plain = reader.Flag(map.properties, kStoredPlain, "the map");
    std::array<bool, 3> seen{};
    for (const TmxLayer& layer : map.layers) {
        std::optional<std::size_t> tag = LayerIndex(layer.name);
        if (layer.kind != TmxLayerKind::kTiles || !tag) {
            reader.Fail("its layer " + Quoted(layer.name) + " is not a tile layer FLOR, MAP1 or MAP2");
        }
        if (seen[*tag]) reader.Fail("it has two layers " + Quoted(layer.name));
        seen[*tag] = true;
        rmd.layers[*tag] = reader.Cells(layer, "the layer " + layer.name);
    }
    for (std::size_t k = 0; k < seen.size(); ++k) {
        if (!seen[k]) reader.Fail("it has no layer " + std::string(kMifLayerTags[k]));
    }
    return rmd;
}

// ---- the layers file --------------------------------------------------------------------
// Beside a MIF's map, unlisted, NAME.LAYERS keeps the type-08 stream of each layer as it was
// read, under the SHA-256 of what it decodes to: a layer that still holds the same cells
// keeps its stream, and only an edited one is compressed anew. Without it, every layer is.
//   offset 0: the 4 characters "LAYR"; then for each layer: its SHA-256 (32 bytes), the
//   stream's length (u32, little-endian), the stream.

constexpr char kLayersMagic[4] = {'L', 'A', 'Y', 'R'};
constexpr std::string_view kLayersExtension = ".LAYERS";

Bytes EncodeLayersFile(const MifKnownStreams& known) {
    Bytes file(kLayersMagic, kLayersMagic + sizeof kLayersMagic);
    for (const auto& [digest, stream] : known) {
        file.insert(file.end(), digest.begin(), digest.end());
        AppendU32(file, static_cast<std::uint32_t>(stream.size()));
        file.insert(file.end(), stream.begin(), stream.end());
    }
    return file;
}

MifKnownStreams DecodeLayersFile(const Bytes& file, const std::string& path) {
    auto refuse = [&] {
        return InputError("The file " + path + " is not a layers file that unpackbsa wrote; delete it to compress "
                          "every layer of its map anew");
    };
    if (file.size() < sizeof kLayersMagic || !std::equal(kLayersMagic, kLayersMagic + sizeof kLayersMagic, file.begin())) {
        throw refuse();
    }
    MifKnownStreams known;
    std::size_t at = sizeof kLayersMagic;
    while (at < file.size()) {
        Sha256Digest digest;
        if (file.size() - at < digest.size() + 4) throw refuse();
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), digest.size(), digest.begin());
        const std::size_t length = ReadU32(file.data() + at + digest.size());
        at += digest.size() + 4;
        if (length > file.size() - at) throw refuse();
        known[digest].assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                             file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return known;
}

// ---- the converters ----------------------------------------------------------------------

// Why an entry is carried as stored rather than made a map.
CarriedAsStored NotAMap(const EntryBytes& entry, const std::string& problem) {
    // An entry cut short by the end of the archive is carried as far as it goes.
    if (entry.IsCut()) return CarriedAsStored{};
    return StoredBecause("the map " + entry.name + " is damaged: " + problem);
}

// The tileset and its picture. The picture is drawn only for a folder that lacks it, and once
// in a run at most.
const std::vector<FolderFile>& TilesetFiles() {
    static const std::vector<FolderFile> files = {
        {std::string(kVoxelTilesetName), Sha256(VoxelTileset()), VoxelTileset},
        {std::string(kVoxelImageName), kVoxelImageFingerprint, [] {
             static const Bytes image = VoxelTilesetImage();
             return image;
         }}};
    return files;
}

class MapConverter : public Converter {
public:
    explicit MapConverter(std::string typeName) : typeName_(std::move(typeName)) {}

    Export ExportEntry(const EntryBytes& entry, const ConversionContext&) const override {
        std::variant<MapFiles, CarriedAsStored> map = FilesOf(entry);
        if (auto* stored = std::get_if<CarriedAsStored>(&map)) return std::move(*stored);
        MapFiles& files = std::get<MapFiles>(map);
        ExportedFiles exported;
        exported.listLine = ReplaceExtension(entry.name, kTmxExtension);
        exported.files.push_back({exported.listLine, WriteTmx(files.map)});
        if (files.layers) exported.files.push_back({ReplaceExtension(entry.name, kLayersExtension), *files.layers});
        // The proof makes the entry from the map as written, without its XML read back: the
        // map module writes and reads the same map, and the rest is the way back itself.
        exported.makeBack = [this, made = std::move(files), listLine = exported.listLine] {
            return Made(made.map, listLine, made.layers, ReplaceExtension(listLine, kLayersExtension), listLine,
                        made.layerKeys);
        };
        return exported;
    }

    const std::vector<FolderFile>& FolderFiles() const override { return TilesetFiles(); }

    bool Claims(std::string_view listLine) const override { return HasExtension(listLine, kTmxExtension); }

    std::vector<std::string> LineFiles(std::string_view listLine) const override {
        return {std::string(listLine), ReplaceExtension(listLine, kLayersExtension)};
    }

    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine, const ConversionContext&) const override {
        const std::string path = files.PathOf(listLine);
        const std::string layersName = ReplaceExtension(listLine, kLayersExtension);
        return {Made(ReadTmx(files.Read(listLine), path), path, files.ReadIfPresent(layersName), files.PathOf(layersName),
                     listLine, MifLayerKeys()),
                {},
                {}};
    }

    std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const override {
        // The XML, its document, the cells and the entry.
        return 8 * files.SizeOf(listLine);
    }

private:
    // The entry a map makes, with the layers file beside it when there is one; paths name the
    // files in messages. layerKeys knows the keys of the layers read at unpack.
    Bytes Made(const TmxMap& map, const std::string& path, const std::optional<Bytes>& layers,
               const std::string& layersPath, std::string_view listLine, const MifLayerKeys& layerKeys) const {
        const MapReader reader(map, path);
        Result<Bytes> entry =
            EntryOf(reader, layers ? DecodeLayersFile(*layers, layersPath) : MifKnownStreams(), layerKeys);
        if (!entry) {
            reader.Fail(ArchiveNameOf(MasterLine(typeName_, listLine)) + " cannot hold it: " + entry.problem);
        }
        return std::move(*entry.value);
    }

public:
    // A map, and the layers file of a MIF with the keys of the layers read.
    struct MapFiles {
        TmxMap map;
        std::optional<Bytes> layers;
        MifLayerKeys layerKeys;
    };
    // The map of an entry, or the warning with which it is carried as stored: damaged, or cut
    // short by the end of the archive (no warning).
    std::variant<MapFiles, CarriedAsStored> FilesOf(const EntryBytes& entry) const {
        if (entry.IsCut()) return NotAMap(entry, "");
        Result<MapFiles> map = MapOf(entry.bytes);
        if (!map) return NotAMap(entry, map.problem);
        return std::move(*map.value);
    }

protected:
    virtual Result<MapFiles> MapOf(std::span<const std::uint8_t> entry) const = 0;
    // The entry of a map; known holds the streams of the map's layers file.
    virtual Result<Bytes> EntryOf(const MapReader& reader, const MifKnownStreams& known,
                                  const MifLayerKeys& layerKeys) const = 0;

private:
    std::string typeName_;
};

class Mif : public MapConverter {
public:
    Mif() : MapConverter("MIF") {}

protected:
    Result<MapFiles> MapOf(std::span<const std::uint8_t> entry) const override {
        Result<MifFile> mif = DecodeMif(entry);
        if (!mif) return Problem{mif.problem};
        TmxMap map = MifMap(*mif.value);
        MifLayerKeys layerKeys(std::move(*mif.value));
        Bytes layers = EncodeLayersFile(layerKeys.Streams());
        return MapFiles{std::move(map), std::move(layers), std::move(layerKeys)};
    }
    Result<Bytes> EntryOf(const MapReader& reader, const MifKnownStreams& known,
                          const MifLayerKeys& layerKeys) const override {
        return EncodeMif(MifOf(reader), known, layerKeys);
    }
};

class Rmd : public MapConverter {
public:
    Rmd() : MapConverter("RMD") {}

protected:
    Result<MapFiles> MapOf(std::span<const std::uint8_t> entry) const override {
        Result<RmdFile> rmd = DecodeRmd(entry);
        if (!rmd) return Problem{rmd.problem};
        return MapFiles{RmdMap(*rmd.value), std::nullopt, MifLayerKeys()};
    }
    Result<Bytes> EntryOf(const MapReader& reader, const MifKnownStreams&, const MifLayerKeys&) const override {
        return EncodeRmd(RmdOf(reader));
    }
};

const Mif& TheMifConverter() {
    static const Mif converter;
    return converter;
}

const Rmd& TheRmdConverter() {
    static const Rmd converter;
    return converter;
}

}  // namespace

std::optional<std::variant<TmxMap, CarriedAsStored>> MapOfEntry(const EntryBytes& entry) {
    const TypeCode type = TypeCodeOf(TypeNameOf(entry.name));
    if (type != kMif && type != kRmd) return std::nullopt;
    const MapConverter& converter = type == kMif ? static_cast<const MapConverter&>(TheMifConverter()) : TheRmdConverter();
    std::variant<MapConverter::MapFiles, CarriedAsStored> map = converter.FilesOf(entry);
    if (auto* stored = std::get_if<CarriedAsStored>(&map)) return std::move(*stored);
    return std::move(std::get<MapConverter::MapFiles>(map).map);
}

const Converter& MifConverter() { return TheMifConverter(); }

const Converter& RmdConverter() { return TheRmdConverter(); }
