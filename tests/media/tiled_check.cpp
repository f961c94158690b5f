// The other half of tests/media/tiled_check.sh, which has Tiled itself re-save our maps:
//   tiled_check write DIR   writes the tileset and a sample map in each tile layer format
//   tiled_check same A B    says whether two maps mean the same (cells, objects, properties)
// The map is written by WriteTmx in its two layer formats, zlib and CSV; the others are made
// from the CSV map here, with zlib and libzstd directly.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "failure.h"
#include "layer_data.h"
#include "tmx.h"

namespace {

// Takes the strings by value and moves them on, so temporaries from the callers are not copied
// again.
TmxProperty Property(std::string name, std::string type, std::string value) {
    return {std::move(name), std::move(type), std::move(value)};
}

// A map the way a level looks: a 32 x 20 floor of one value with a patch of another, walls in
// lines (plain ones and kinds of wall, 0x8000 and up), records of each kind, and two levels.
// Properties are sorted by name, as Tiled saves them.
TmxMap SampleMap() {
    constexpr std::uint32_t kWidth = 32, kHeight = 20;
    TmxMap map;
    map.width = kWidth;
    map.height = kHeight;
    map.tileWidth = kVoxelTileSize;
    map.tileHeight = kVoxelTileSize;
    map.tilesetSource = std::string(kVoxelTilesetName);
    map.properties = {Property("level count", "int", "2"), Property("start 1 x", "int", "320"),
                      Property("unknown", "string", "00 1F A0")};
    // GID 0 means an empty cell, so a value other than 0 is stored one higher: 0x0101 becomes 258,
    // while 0 stays 0.
    const auto gid = [](std::uint32_t value) { return value == 0 ? 0 : value + 1; };
    for (int level = 0; level < 2; ++level) {
        std::vector<std::uint32_t> floor(kWidth * kHeight), walls(kWidth * kHeight), above(kWidth * kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::size_t i = y * kWidth + x;
                // The patch covers columns 21 to 31 and rows 11 to 19. The rest of the floor is
                // 0x0101 on the first level and 0x0102 on the second, so the levels differ.
                floor[i] = gid(x > 20 && y > 10 ? 0x0303 : 0x0101 + level);
                // The border is tested first and wins where lines meet it. The wall along row 8
                // leaves a gap at column 12, where the lock record goes, and changes value after
                // it; the wall down column 20 starts at row 9 and has one different cell at row
                // 14.
                if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) walls[i] = gid(0x0A0A);
                else if (y == 8 && x != 12) walls[i] = gid(x < 12 ? 0x0B0B : 0x8C01);
                else if (x == 20 && y > 8) walls[i] = gid(y == 14 ? 0xB200 : 0x9A0F);
                if (x == 5 && y == 5) walls[i] = gid(0xD122);
                // This reads the finished wall value, so it must come after all the wall
                // assignments. Cell 5, 5 qualifies, since its sum is 10 and the line before has
                // just filled it.
                if (walls[i] != 0 && (x + y) % 5 == 0) above[i] = gid(0x0E0E);
            }
        }
        TmxLayer group;
        group.kind = TmxLayerKind::kGroup;
        group.name = "level " + std::to_string(level + 1);
        // Capitals sort before small letters in byte order, so chunks comes after NUMF;
        // SortProperties compares names the same way.
        group.properties = {Property("INFO", "string", "LEVEL" + std::to_string(level + 1) + ".INF"),
                            Property("NUMF", "int", "1"), Property("chunks", "string", "NAME INFO FLOR MAP1 MAP2 LOCK TRIG")};
        group.layers.push_back({TmxLayerKind::kTiles, "FLOR", {}, floor, {}, {}});
        group.layers.push_back({TmxLayerKind::kTiles, "MAP1", {Property("trailing", "string", "01 02 03")}, walls, {}, {}});
        group.layers.push_back({TmxLayerKind::kTiles, "MAP2", {}, above, {}, {}});
        TmxLayer records;
        records.kind = TmxLayerKind::kObjects;
        records.name = "records";
        const double centre = kVoxelTileSize / 2.0;
        // Positions are in pixels, with 24 per cell, so they are cell centres while kVoxelTileSize
        // is 24. The lock stands in cell 12, 8 and the target in cell 25, 15, inside the floor
        // patch.
        records.objects = {
            {0, "lock", 12 * 24 + centre, 8 * 24 + centre, {Property("lock level", "int", "3")}},
            {0, "trigger", 3 * 24 + centre, 3 * 24 + centre, {Property("sound", "int", "2"), Property("text", "int", "7")}},
            {0, "target", 25 * 24 + centre, 15 * 24 + centre, {}},
        };
        group.layers.push_back(records);
        map.layers.push_back(group);
    }
    return map;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends and compressed bytes unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one test covers both opening
    // and writing.
    if (!file) throw std::runtime_error("cannot write " + path);
}

// The map with each layer's CSV data replaced by what make gives for that layer's GIDs.
template <class Make>
std::string Recoded(const std::string& csvTmx, const std::vector<std::vector<std::uint32_t>>& layers, Make make) {
    // The text is walked once from front to back, with from just behind the last element replaced.
    // The csv map must therefore hold one CSV data element per entry of layers, in the same order.
    // The 7 is the length of the closing tag, which make has to supply again.
    std::string out;
    std::size_t from = 0;
    for (const std::vector<std::uint32_t>& gids : layers) {
        const std::size_t start = csvTmx.find("<data encoding=\"csv\">", from);
        const std::size_t end = csvTmx.find("</data>", start) + 7;
        out += csvTmx.substr(from, start - from) + make(gids);
        from = end;
    }
    return out + csvTmx.substr(from);
}

// Visits layers depth first, each before its children, and appends to out. The sample map gives
// six entries: FLOR, MAP1 and MAP2 of the first level, then of the second. Recoded pairs them with
// the data elements by position alone.
void AllTileLayers(const std::vector<TmxLayer>& layers, std::vector<std::vector<std::uint32_t>>& out) {
    for (const TmxLayer& layer : layers) {
        if (layer.kind == TmxLayerKind::kTiles) out.push_back(layer.gids);
        AllTileLayers(layer.layers, out);
    }
}

int Write(const std::string& dir) {
    const TmxMap map = SampleMap();
    const Bytes tmx = WriteTmx(map, TmxLayerFormat::kCsv);
    const std::string csv(tmx.begin(), tmx.end());
    const Bytes zlib = WriteTmx(map);
    std::vector<std::vector<std::uint32_t>> layers;
    AllTileLayers(map.layers, layers);
    // Takes the extra attribute text and a compressor and returns the make function for Recoded.
    // The inner lambda captures by copy because it outlives the parameters of the outer one.
    const auto base64 = [](const char* compression, auto compress) {
        return [=](const std::vector<std::uint32_t>& gids) {
            return std::string("<data encoding=\"base64\"") + compression + ">\n   " +
                   Base64(compress(LittleEndianGids(gids))) + "\n  </data>";
        };
    };
    WriteFile(dir + "/csv.tmx", csv);
    // The identity function leaves the GID bytes uncompressed, so this file has base64 alone.
    WriteFile(dir + "/base64.tmx", Recoded(csv, layers, base64("", [](const Bytes& b) { return b; })));
    WriteFile(dir + "/zlib.tmx", std::string(zlib.begin(), zlib.end()));
    WriteFile(dir + "/gzip.tmx",
              Recoded(csv, layers, base64(" compression=\"gzip\"", [](const Bytes& b) { return Deflated(b, 31); })));
    WriteFile(dir + "/zstd.tmx", Recoded(csv, layers, base64(" compression=\"zstd\"", Zstd)));
    // An empty cell still gets a tile element, without a gid, because cells are known by their
    // order and skipping one would shift all that follow.
    WriteFile(dir + "/xml.tmx", Recoded(csv, layers, [](const std::vector<std::uint32_t>& gids) {
                  std::string data = "<data>\n";
                  for (std::uint32_t gid : gids) data += gid == 0 ? "   <tile/>\n" : "   <tile gid=\"" + std::to_string(gid) + "\"/>\n";
                  return data + "  </data>";
              }));
    const Bytes tsx = VoxelTileset();
    // This is the name SampleMap puts in tilesetSource, so the maps written beside it refer to
    // this file.
    WriteFile(dir + "/" + std::string(kVoxelTilesetName), std::string(tsx.begin(), tsx.end()));
    const Bytes png = VoxelTilesetImage();
    WriteFile(dir + "/" + std::string(kVoxelImageName), std::string(png.begin(), png.end()));
    return 0;
}

// Properties in Tiled's order, by name, at every level.
void SortProperties(TmxProperties& properties) {
    // A stable sort keeps properties of equal name in file order, so duplicates swapped between
    // two maps still count as a difference.
    std::stable_sort(properties.begin(), properties.end(),
                     [](const TmxProperty& a, const TmxProperty& b) { return a.name < b.name; });
}

void SortProperties(std::vector<TmxLayer>& layers) {
    for (TmxLayer& layer : layers) {
        SortProperties(layer.properties);
        for (TmxObject& object : layer.objects) SortProperties(object.properties);
        // Recursion reaches the layers inside groups. The order of layers and objects is left
        // alone, so it still matters in the comparison.
        SortProperties(layer.layers);
    }
}

int Same(const std::string& a, const std::string& b) {
    std::string bytesA = ReadFile(a), bytesB = ReadFile(b);
    TmxMap mapA = ReadTmx(Bytes(bytesA.begin(), bytesA.end()), a);
    TmxMap mapB = ReadTmx(Bytes(bytesB.begin(), bytesB.end()), b);
    // Both maps are sorted in memory before comparing, so property order alone cannot make them
    // differ; the files are not changed.
    for (TmxMap* map : {&mapA, &mapB}) {
        SortProperties(map->properties);
        SortProperties(map->layers);
    }
    if (mapA == mapB) return 0;
    std::cerr << a << " and " << b << " hold different maps\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The counts include the program name, so write needs one argument after it and same needs
        // two. The exit status is 0 for success or equal maps, 1 for different maps or a caught
        // exception, and 2 for wrong usage.
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "write" && argc == 3) return Write(argv[2]);
        if (command == "same" && argc == 4) return Same(argv[2], argv[3]);
        std::cerr << "usage: tiled_check write DIR | tiled_check same A.TMX B.TMX\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
