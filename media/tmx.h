#pragma once
// Tiled maps (TMX, the XML form the Tiled map editor saves) in memory, and the one tileset the
// game's maps are drawn with. This is the only place that knows the XML library, zlib (which
// compresses layer data as Tiled does) and the inflaters of base64 layer data (zlib and gzip
// through libdeflate, zstd through libzstd); the rest of the programs see a map as cells,
// layers, point objects and custom properties.
//
// A map is orthogonal and finite, with one tileset. Its tile layers hold global tile IDs
// (GIDs) row after row, with Tiled's flip and rotation flags (the top four bits) as stored, so
// that the caller can name a flipped cell.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "sha256.h"

// A custom property. type is Tiled's: "string" (which Tiled leaves out), "int", "float",
// "bool", and so on; the value is the attribute's text (or the element's, for a string of
// several lines). Tiled saves an element's properties sorted by name, whatever their order
// before: look them up by name, and give them sorted for a map that Tiled re-saves unchanged.
struct TmxProperty {
    std::string name;
    std::string type = "string";
    std::string value;
    bool operator==(const TmxProperty&) const = default;
};
using TmxProperties = std::vector<TmxProperty>;

// A point object. x and y are in pixels; type is Tiled's "type" attribute, or its "class"
// (the name Tiled 1.9 and later save it under). A reader keeps the id for messages and ignores
// every other field (names, sizes, rotation).
struct TmxObject {
    std::uint32_t id = 0;
    std::string type;
    double x = 0;
    double y = 0;
    TmxProperties properties;
    bool operator==(const TmxObject&) const = default;
};

enum class TmxLayerKind { kTiles, kObjects, kGroup };

// A tile layer, an object layer or a group of layers, in the map's drawing order.
struct TmxLayer {
    TmxLayerKind kind = TmxLayerKind::kTiles;
    std::string name;
    TmxProperties properties;
    std::vector<std::uint32_t> gids;  // kTiles: width x height GIDs, row after row
    std::vector<TmxObject> objects;   // kObjects: in the layer's order
    std::vector<TmxLayer> layers;     // kGroup: its layers, in order
    bool operator==(const TmxLayer&) const = default;
};

struct TmxMap {
    std::uint32_t width = 0;  // cells
    std::uint32_t height = 0;
    std::uint32_t tileWidth = 0;  // pixels
    std::uint32_t tileHeight = 0;
    std::string tilesetSource;  // the tileset's source attribute, as written
    std::uint32_t firstGid = 1;
    TmxProperties properties;
    std::vector<TmxLayer> layers;
    bool operator==(const TmxMap&) const = default;
};

// Tiled's flip and rotation flags in a GID.
inline constexpr std::uint32_t kTmxGidFlags = 0xF0000000u;

// How tile layers are written, in two of Tiled's layer formats: base64 of the GIDs compressed
// with zlib (small, and quick to write and read), or CSV (text a person can read and edit).
enum class TmxLayerFormat { kZlib, kCsv };

// The map as Tiled writes it: UTF-8 XML, tile layers in the format given, layer and object ids
// numbered in document order, nextlayerid and nextobjectid after them. The same map always
// gives the same bytes.
Bytes WriteTmx(const TmxMap& map, TmxLayerFormat format = TmxLayerFormat::kZlib);

// Reads a map in any form Tiled saves: any attribute order and whitespace, tile layer data as
// CSV, as base64 (uncompressed, zlib, gzip or zstd) or as <tile> elements. path names the file
// in messages. Throws Failure "EMapError" naming the file for XML that is not well formed (with
// its line), an infinite map, a map that is not orthogonal, a map without exactly one tileset,
// a size or tile size of 0 or a map of more than 2^24 cells, or a layer whose data does not
// hold width x height cells.
TmxMap ReadTmx(std::span<const std::uint8_t> bytes, const std::string& path);

// The tileset every map of the game is drawn with: VOXELS.TSX, whose image VOXELS.PNG holds
// 65,536 tiles in 256 columns, the tile at row hh and column ll showing the cell value 0xhhll.
inline constexpr std::string_view kVoxelTilesetName = "VOXELS.TSX";
inline constexpr std::string_view kVoxelImageName = "VOXELS.PNG";
inline constexpr std::uint32_t kVoxelTileSize = 24;  // pixels, square: four hex digits readable at 100 %
Bytes VoxelTileset();       // the TSX file
Bytes VoxelTilesetImage();  // the PNG file; the same bytes every time
// The SHA-256 of VoxelTilesetImage()'s bytes, for telling a folder that already holds the
// picture without drawing it (a test holds the two together).
extern const Sha256Digest kVoxelImageFingerprint;

// The colours of the tileset's image, as colour values R + 256 G + 65536 B by palette index;
// index 0 is transparent and no tile uses it.
const std::array<std::uint32_t, 256>& VoxelColours();

// How the tileset draws a cell value, as indices into VoxelColours(): its tile's background,
// the ink of its digits and frame, and whether it has a frame (a value with the top bit set).
struct VoxelLook {
    std::uint8_t background = 0;
    std::uint8_t ink = 0;
    bool framed = false;
    bool operator==(const VoxelLook&) const = default;
};
VoxelLook VoxelLookOf(std::uint16_t value);
