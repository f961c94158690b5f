#pragma once
// The levels of a map entry (MIF, RMD) drawn from above, for the window's picture view. It
// knows no widget.
//
// How the window uses it, when the selected entry is a map:
//
//     std::optional<ShownMap> shown = ReadMapLevels(entry);   // entry: document.ForConverter(k)
//     if (!shown) ...                     // not a map: the entry's other views
//     if (auto* stored = std::get_if<CarriedAsStored>(&*shown)) ...
//                                         // damaged (or cut short: an empty warning): show
//                                         // stored->warning and the hex, as for a picture
//     const MapLevels& levels = std::get<MapLevels>(*shown);
//
// A combo of the levels (levels.levels[k].name; an RMD has one), and a combo of the layers
// of the chosen level: "All" (kAllLayers) and then its layers' names (FLOR, MAP1, MAP2 as the
// level holds them). On each choice:
//
//     picture_->Show(DrawLevel(levels, level, layer));   // layer: kAllLayers or an index
//
// The picture is one ShownPicture with the tileset's colours (VoxelColours), shown at any
// zoom like any other; index 0, an empty cell, is the view's checkerboard. The palette menu
// means nothing for it. Under the mouse, CellText(levels, level, layer, x, y) says the cell
// at picture pixel x, y ("x 3, y 7: FLOR 0001, MAP1 8012").
//
// Each cell is a square of CellPixels(levels) pixels (8, fewer only for a map too wide for a
// picture) in the background colour its tile in VOXELS.TSX has; a cell with the top bit set (a
// wall) has a one-pixel frame in its tile's ink. "All" looks from above: each cell shows the
// highest of its layers that is not empty there, MAP2 over MAP1 over FLOR, whatever their
// order in the level.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "converter.h"

// One tile layer of a level: its name in the Tiled map, and its width x depth cell values,
// row after row (0 is an empty cell).
struct MapLayerCells {
    std::string name;
    std::vector<std::uint16_t> cells;
};

// A level: its name as the Tiled map names its group (the MIF level's NAME, or "level N"; for
// an RMD, the entry's name), and its tile layers in the map's order.
struct MapLevel {
    std::string name;
    std::vector<MapLayerCells> layers;
};

struct MapLevels {
    std::uint32_t width = 0;  // cells, of every layer
    std::uint32_t depth = 0;
    std::vector<MapLevel> levels;
};

// A map's levels, or the warning with which the unpacker carries the entry as stored.
using ShownMap = std::variant<MapLevels, CarriedAsStored>;

// The levels of a MIF or RMD entry (its type told by its name) as the unpacker's Tiled map
// holds them, or the warning its export gives for a damaged entry (empty for an entry cut
// short by the end of the archive); nothing for an entry of another type.
std::optional<ShownMap> ReadMapLevels(const EntryBytes& entry);

// The layer choice that draws every layer of a level at once.
inline constexpr std::size_t kAllLayers = std::numeric_limits<std::size_t>::max();

// The side of a cell's square in pixels: 8, or as many as keep the picture's sides within
// 65,535 pixels.
std::uint32_t CellPixels(const MapLevels& levels);

// One layer of a level (an index into its layers), or all of them, as a picture; a level
// without a layer draws as a picture of 0 x 0 pixels. A level or layer out of range throws
// std::out_of_range.
EntryPictures DrawLevel(const MapLevels& levels, std::size_t level, std::size_t layer);

// What the drawn picture shows at pixel x, y: "x 3, y 7: MAP1 8012" for one layer, every layer
// for all ("x 3, y 7: FLOR 0001, MAP1 empty"); "" off the picture.
std::string CellText(const MapLevels& levels, std::size_t level, std::size_t layer, int x, int y);
