// Time of browsebsa's picture of a map level (browsebsa/map_pictures.h) on the biggest level
// a MIF holds: 181 x 181 cells, the most whose layer's 16-bit decoded size holds them, three
// layers of mixed floor, walls and cells above: reading the entry's levels, then drawing one
// layer and all of them. The median of five runs of each, in wall-clock milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "map_pictures.h"
#include "mif.h"

namespace {

constexpr std::uint16_t kSide = 181;

Bytes BiggestMif() {
    MifFile mif;
    mif.header.width = kSide;
    mif.header.depth = kSide;
    MifLevel& level = mif.levels.emplace_back();
    level.order = {"NAME", "FLOR", "MAP1", "MAP2"};
    level.name = {"Biggest", 8};
    std::uint32_t noise = 12345;
    for (std::size_t layer = 0; layer < 3; ++layer) {
        std::vector<std::uint16_t>& cells = level.layers[layer].cells;
        cells.resize(std::size_t{kSide} * kSide);
        for (std::uint16_t& cell : cells) {
            noise = noise * 1103515245 + 12345;
            const std::uint32_t pick = noise >> 16;
            // The floor everywhere; walls on about half the cells, cells above on a tenth; each of
            // a few kinds, as in the game's maps (and as a type-08 stream can hold).
            constexpr std::uint16_t kKinds[3][4] = {
                {0x0001, 0x0102, 0x0203, 0x0304}, {0x8001, 0x8105, 0x0A02, 0x9F03}, {0x0A00, 0x8A01, 0x0B02, 0x0C03}};
            if (layer == 0 || pick % 10 < (layer == 1 ? 5u : 1u)) cell = kKinds[layer][pick / 10 % 4];
        }
    }
    Result<Bytes> bytes = EncodeMif(mif);
    if (!bytes) throw std::runtime_error(bytes.problem);
    return std::move(*bytes.value);
}

double MedianMs(const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

}  // namespace

int main() {
    const Bytes bytes = BiggestMif();
    const EntryBytes entry{"BIGGEST.MIF", static_cast<std::uint32_t>(bytes.size()), bytes, {}};
    MapLevels levels;
    const double read = MedianMs([&] { levels = std::get<MapLevels>(*ReadMapLevels(entry)); });
    std::size_t pixels = 0;
    const double one = MedianMs([&] { pixels = DrawLevel(levels, 0, 1).pictures[0].frame.PixelCount(); });
    const double all = MedianMs([&] { pixels = DrawLevel(levels, 0, kAllLayers).pictures[0].frame.PixelCount(); });
    std::printf("level of %u x %u cells (%zu pixels): read %.1f ms, draw one layer %.1f ms, all layers %.1f ms, median of 5\n",
                kSide, kSide, pixels, read, one, all);
}
