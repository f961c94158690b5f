/*
 * Turns a map entry into levels of 16-bit cell values and paints one level as a palette-indexed
 * picture seen from above. ReadMapLevels does the conversion; DrawLevel and CellText then work on
 * its result and keep no state between calls. Both pass their choice through LevelAt, which checks
 * it, and take their scale from CellPixels, so the text for a pixel describes the cell painted
 * there.
 */
#include "map_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "map_converter.h"
#include "mif.h"
#include "tmx.h"

namespace {

constexpr std::uint32_t kCellPixels = 8;
constexpr std::uint32_t kMostSide = 0xFFFF;  // a Frame's sides are 16 bits
// A square smaller than this has no room for a frame around its background.
constexpr std::uint32_t kLeastFramed = 3;

// A tile layer's cells: GID 0 is an empty cell, any other GID the tileset's tile of that value.
MapLayerCells LayerCells(const TmxMap& map, const TmxLayer& layer) {
    // The vector starts out all zero, so an empty cell needs no write below.
    MapLayerCells cells{layer.name, std::vector<std::uint16_t>(layer.gids.size())};
    for (std::size_t k = 0; k < layer.gids.size(); ++k) {
        // With firstGid 1, GID 3 becomes value 2. The subtraction must be skipped for GID 0, which
        // would otherwise wrap to a large value and show as a tile.
        if (layer.gids[k] != 0) cells.cells[k] = static_cast<std::uint16_t>(layer.gids[k] - map.firstGid);
    }
    return cells;
}

// Takes only the tile layers that stand directly in the given list; a group among them is passed
// over, not searched.
MapLevel LevelOf(const TmxMap& map, const std::vector<TmxLayer>& layers, std::string name) {
    MapLevel level{std::move(name), {}};
    for (const TmxLayer& layer : layers) {
        if (layer.kind == TmxLayerKind::kTiles) level.layers.push_back(LayerCells(map, layer));
    }
    return level;
}

// Checks a choice before anything is indexed by it. Indexes count from 0 but the messages from 1:
// index 2 on a map of two levels reports "not a level 3".
const MapLevel& LevelAt(const MapLevels& levels, std::size_t level, std::size_t layer) {
    if (level >= levels.levels.size()) {
        throw std::out_of_range("the map has " + std::to_string(levels.levels.size()) + " levels, not a level " +
                                std::to_string(level + 1));
    }
    const MapLevel& chosen = levels.levels[level];
    if (layer != kAllLayers && layer >= chosen.layers.size()) {
        throw std::out_of_range("the level " + chosen.name + " has " + std::to_string(chosen.layers.size()) +
                                " layers, not a layer " + std::to_string(layer + 1));
    }
    const std::size_t cells = std::size_t{levels.width} * levels.depth;
    // Each layer is measured, even when only one is chosen: the callers index cells by y * width +
    // x without a check of their own.
    for (const MapLayerCells& cellsOf : chosen.layers) {
        if (cellsOf.cells.size() != cells) {
            throw std::invalid_argument("the layer " + cellsOf.name + " of the level " + chosen.name + " holds " +
                                        std::to_string(cellsOf.cells.size()) + " cells, not " +
                                        SizeText(levels.width, levels.depth));
        }
    }
    return chosen;
}

// The layers a picture shows, the highest first: the one chosen, or all of them by their
// height (kMifLayerTags goes up from the floor), whatever their order in the level.
std::vector<const std::vector<std::uint16_t>*> FromAbove(const MapLevel& level, std::size_t layer) {
    // The result points into the level's own vectors, so the level must outlive it.
    if (layer != kAllLayers) return {&level.layers[layer].cells};
    // A name missing from kMifLayerTags gets the list's length as its height, and so lies above
    // the known layers.
    auto height = [](const MapLayerCells& cells) {
        return std::find(kMifLayerTags.begin(), kMifLayerTags.end(), cells.name) - kMifLayerTags.begin();
    };
    std::vector<const MapLayerCells*> layers;
    for (const MapLayerCells& cells : level.layers) layers.push_back(&cells);
    // Stable, so layers of equal height, such as two with unlisted names, keep their order in the
    // level.
    std::stable_sort(layers.begin(), layers.end(), [&](auto* a, auto* b) { return height(*a) > height(*b); });
    std::vector<const std::vector<std::uint16_t>*> shown;
    for (const MapLayerCells* cells : layers) shown.push_back(&cells->cells);
    return shown;
}

// The value shown at a cell: the highest one that is not empty.
std::uint16_t ShownValue(const std::vector<const std::vector<std::uint16_t>*>& fromAbove, std::size_t cell) {
    for (const std::vector<std::uint16_t>* cells : fromAbove) {
        if ((*cells)[cell] != 0) return (*cells)[cell];
    }
    return 0;
}

std::string ValueText(std::uint16_t value) {
    if (value == 0) return "empty";
    // Four hex digits and the closing zero: 0x12 gives "0012", and the largest value, FFFF, still
    // fits.
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

}  // namespace

// Has three outcomes: nothing when MapOfEntry knows no map in the entry, the stored entry with its
// warning, or the levels.
std::optional<ShownMap> ReadMapLevels(const EntryBytes& entry) {
    std::optional<std::variant<TmxMap, CarriedAsStored>> map = MapOfEntry(entry);
    if (!map) return std::nullopt;
    if (auto* stored = std::get_if<CarriedAsStored>(&*map)) return *stored;
    const TmxMap& tmx = std::get<TmxMap>(*map);
    MapLevels levels;
    levels.width = tmx.width;
    levels.depth = tmx.height;
    // A MIF's levels are its groups; an RMD's map holds its tile layers itself.
    for (const TmxLayer& layer : tmx.layers) {
        if (layer.kind == TmxLayerKind::kGroup) levels.levels.push_back(LevelOf(tmx, layer.layers, layer.name));
    }
    // Tile layers outside any group form one more level, placed after the groups and named after
    // the entry. Without such layers it is dropped, so a map made of groups gains no blank level.
    MapLevel own = LevelOf(tmx, tmx.layers, entry.name);
    if (!own.layers.empty()) levels.levels.push_back(std::move(own));
    return levels;
}

// The longer side decides, so cells stay square: 100 cells allow 655 pixels each and are held to
// 8, while 10,000 cells get 65535 / 10000 = 6. A map without cells skips the division by zero.
std::uint32_t CellPixels(const MapLevels& levels) {
    const std::uint32_t side = std::max(levels.width, levels.depth);
    return side == 0 ? kCellPixels : std::clamp(kMostSide / side, std::uint32_t{1}, kCellPixels);
}

EntryPictures DrawLevel(const MapLevels& levels, std::size_t level, std::size_t layer) {
    const MapLevel& chosen = LevelAt(levels, level, layer);
    EntryPictures pictures;
    pictures.colours = VoxelColours();
    pictures.ownPalette = true;
    Frame& frame = pictures.pictures.emplace_back().frame;
    // A level without layers leaves before any size is set, so the frame keeps its default state.
    if (chosen.layers.empty()) return pictures;

    const std::uint32_t side = CellPixels(levels);
    frame.width = static_cast<std::uint16_t>(levels.width * side);
    frame.height = static_cast<std::uint16_t>(levels.depth * side);
    // This fill is what lets the loop below skip empty cells.
    frame.pixels.assign(frame.PixelCount(), 0);  // index 0: empty
    const auto fromAbove = FromAbove(chosen, layer);
    for (std::uint32_t y = 0; y < levels.depth; ++y) {
        for (std::uint32_t x = 0; x < levels.width; ++x) {
            const std::uint16_t value = ShownValue(fromAbove, std::size_t{y} * levels.width + x);
            if (value == 0) continue;
            const VoxelLook look = VoxelLookOf(value);
            // In a square of 1 or 2 pixels the ink would cover everything and hide the background
            // colour.
            const bool framed = look.framed && side >= kLeastFramed;
            // The first pixel of the cell's square. In a map 10 cells wide at 8 pixels a cell, the
            // frame is 80 wide and cell x 3, y 2 starts at 2 * 8 * 80 + 3 * 8 = 1304.
            std::uint8_t* square = frame.pixels.data() + std::size_t{y} * side * frame.width + std::size_t{x} * side;
            for (std::uint32_t row = 0; row < side; ++row) {
                std::uint8_t* pixels = square + std::size_t{row} * frame.width;
                // The top and bottom rows are all ink; the rows between have ink only at their two
                // ends.
                if (framed && (row == 0 || row == side - 1)) {
                    std::memset(pixels, look.ink, side);
                } else if (framed) {
                    std::memset(pixels, look.background, side);
                    pixels[0] = pixels[side - 1] = look.ink;
                } else {
                    std::memset(pixels, look.background, side);
                }
            }
        }
    }
    return pictures;
}

// A bad level or layer throws here just as in DrawLevel, even when the pixel is off the picture.
std::string CellText(const MapLevels& levels, std::size_t level, std::size_t layer, int x, int y) {
    const MapLevel& chosen = LevelAt(levels, level, layer);
    const std::uint32_t side = CellPixels(levels);
    // Negative positions must go before the casts below, which would turn them into large unsigned
    // numbers.
    if (chosen.layers.empty() || x < 0 || y < 0) return "";
    // At 8 pixels a cell, pixel 27, 60 lies in cell 3, 7.
    const std::uint32_t cellX = static_cast<std::uint32_t>(x) / side, cellY = static_cast<std::uint32_t>(y) / side;
    if (cellX >= levels.width || cellY >= levels.depth) return "";
    const std::size_t cell = std::size_t{cellY} * levels.width + cellX;
    std::string text = "x " + std::to_string(cellX) + ", y " + std::to_string(cellY) + ":";
    for (std::size_t k = 0; k < chosen.layers.size(); ++k) {
        if (layer != kAllLayers && k != layer) continue;
        // The text ends in a colon only before the first layer, since each value ends in a hex
        // digit or in "empty". Layers are listed in the level's order, not by height as they are
        // drawn.
        text += (text.back() == ':' ? " " : ", ") + chosen.layers[k].name + " " + ValueText(chosen.layers[k].cells[cell]);
    }
    return text;
}
