// Writes sample archives ("GLOBAL.BSA") for the demo and the benchmarks:
//   bsagen sample DIR       a small archive with entries of every type and every picture layout,
//                           compressed ones among them
//   bsagen many DIR         65535 small entries of all types
//   bsagen mix DIR          a realistic mix: about 2,000 entries and 8 MB, compressed pictures too
//   bsagen plainmix DIR     the same kind of mix without compressed pictures, whose encoders
//                           would otherwise make up most of a repack
//   bsagen large DIR MIB    an archive of at least MIB mebibytes, mostly large sound entries
// The content is made up but deterministic, so every run writes the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "archive.h"
#include "archive_builder.h"
#include "compression04.h"
#include "compression08.h"
#include "files.h"
#include "scramble.h"

namespace {

class Random {
public:
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint64_t state_ = 0x5A4E52494Eull;
};

Bytes Noise(Random& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random.Next());
    return bytes;
}

Bytes Text(Random& random, std::size_t size) {
    static const std::string words[] = {"[CITY] ", "NAME=", "GOLD ", "10 ", "guard ", "tavern\r\n", "quest "};
    std::string text;
    while (text.size() < size) text += words[random.Below(7)];
    text.resize(size);
    Bytes bytes(text.begin(), text.end());
    Scramble(bytes);
    return bytes;
}

// Palette indices of a picture: bands of a few colours, with transparent (index 0) corners.
// Indices 113 and 114 are avoided: the built-in palette repeats white there, so a picture
// using them could not come back byte for byte through a PNG.
Bytes Pixels(Random& random, unsigned width, unsigned height, unsigned colours) {
    Bytes pixels(std::size_t{width} * height);
    std::uint8_t base = static_cast<std::uint8_t>(1 + random.Below(200));
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            bool corner = (x < 2 || x + 2 >= width) && (y < 2 || y + 2 >= height);
            std::uint8_t index = static_cast<std::uint8_t>(1 + (base + (x / 4 + y / 3) % colours) % 255);
            if (index == 113 || index == 114) index = 112;
            pixels[std::size_t{y} * width + x] = corner ? 0 : index;
        }
    }
    return pixels;
}

// The 12-byte header of a headed picture: two words the tools do not read, the size, the flags
// and the length of what follows it.
void AppendHeader(Bytes& data, Random& random, unsigned width, unsigned height, std::uint16_t flags,
                  std::uint16_t length) {
    AppendU16(data, static_cast<std::uint16_t>(random.Below(640)));
    AppendU16(data, static_cast<std::uint16_t>(random.Below(400)));
    AppendU16(data, static_cast<std::uint16_t>(width));
    AppendU16(data, static_cast<std::uint16_t>(height));
    AppendU16(data, flags);
    AppendU16(data, length);
}

// Distinct 6-bit colours; entry 0 is black, as the tools store it.
void AppendOwnPalette(Bytes& data) {
    for (unsigned i = 0; i < 256; ++i) {
        data.push_back(static_cast<std::uint8_t>(i % 64));
        data.push_back(static_cast<std::uint8_t>(i == 0 ? 0 : (i / 64) * 16 + 3));
        data.push_back(static_cast<std::uint8_t>((i * 7) % 64));
    }
}

Bytes HeadedImage(Random& random, unsigned width, unsigned height, bool ownPalette, std::uint16_t flags) {
    Bytes data;
    AppendHeader(data, random, width, height, flags, static_cast<std::uint16_t>(width * height));
    Bytes pixels = Pixels(random, width, height, 12);
    data.insert(data.end(), pixels.begin(), pixels.end());
    if (ownPalette) AppendOwnPalette(data);
    return data;
}

// A compressed picture (flags' low byte 0x04 or 0x08): the header, for type 08 the 16-bit pixel
// count, the stream, and maybe an own palette. The header's length counts the stream and the
// count. Pictures of at most 320 x 200 pixels, so every stream fits its 16-bit length.
Bytes CompressedImage(Random& random, unsigned width, unsigned height, bool ownPalette, std::uint8_t type) {
    Bytes pixels = Pixels(random, width, height, 24);
    Bytes stream = type == 0x04 ? EncodeType04(pixels) : EncodeType08(pixels).value();
    Bytes data;
    if (type == 0x08) {
        AppendHeader(data, random, width, height, type, static_cast<std::uint16_t>(2 + stream.size()));
        AppendU16(data, static_cast<std::uint16_t>(width * height));
    } else {
        AppendHeader(data, random, width, height, type, static_cast<std::uint16_t>(stream.size()));
    }
    data.insert(data.end(), stream.begin(), stream.end());
    if (ownPalette) AppendOwnPalette(data);
    return data;
}

const char* const kPlainTypes[] = {"MIF", "VOC", "XMI", "XFM", "CFA", "DFA", "CIF", "RMD"};

void Sample(const std::string& dir) {
    Random random;
    std::vector<std::pair<std::string, Bytes>> entries = {
        {"CITY.IMG", Pixels(random, 16, 11, 5)},
        {"TILES.SET", Pixels(random, 64, 192, 8)},
        {"SPLASH.IMG", Pixels(random, 64, 64, 16)},
        {"BUTTON.IMG", HeadedImage(random, 40, 16, false, 0)},
        {"PORTRAIT.IMG", HeadedImage(random, 48, 60, true, 0)},
        {"ODDSIZE.IMG", Noise(random, 100)},
        {"TOWNS.INF", Text(random, 900)},
    };
    for (const char* type : kPlainTypes) entries.push_back({std::string("SAMPLE.") + type, Noise(random, 200)});
    // Compressed pictures last, so the entries above stay as they always were.
    entries.push_back({"TITLE.IMG", CompressedImage(random, 64, 40, false, 0x04)});
    entries.push_back({"SCROLL.IMG", CompressedImage(random, 48, 32, true, 0x08)});
    // In name order, as the repacker writes them, so a round trip gives the same archive.
    std::sort(entries.begin(), entries.end());
    ArchiveBuilder archive(dir + "/GLOBAL.BSA", static_cast<std::uint16_t>(entries.size()));
    for (const auto& [name, data] : entries) archive.Add(name, data);
    archive.Finish();
}

// A compressed picture of the realistic mix: one in four a 320 x 200 screen, the others
// smaller; either type, a third of them with an own palette.
Bytes MixCompressedImage(Random& random, unsigned scale) {
    bool screen = random.Below(4) == 0;
    unsigned width = screen ? 320 : 8 + random.Below(24 * scale);
    unsigned height = screen ? 200 : 8 + random.Below(16 * scale);
    bool ownPalette = random.Below(3) == 0;
    return CompressedImage(random, width, height, ownPalette, random.Below(2) == 0 ? 0x04 : 0x08);
}

// One entry of the benchmark workloads; scale multiplies the typical sizes. Compressed pictures
// are only in the realistic mix.
std::pair<std::string, Bytes> WorkloadEntry(Random& random, unsigned index, unsigned scale, bool compressed) {
    std::string stem = "E" + std::to_string(index);
    switch (random.Below(compressed ? 12 : 10)) {
        case 0: return {stem + ".SET", Pixels(random, 64, 64 * (1 + random.Below(scale)), 10)};
        case 1: return {stem + ".IMG", HeadedImage(random, 8 + random.Below(24 * scale), 8 + random.Below(16 * scale), false, 0)};
        case 2: return {stem + ".IMG", HeadedImage(random, 8 + random.Below(24 * scale), 8 + random.Below(16 * scale), true, 0)};
        case 3: return {stem + ".INF", Text(random, 50 + random.Below(800 * scale))};
        case 10:
        case 11: return {stem + ".IMG", MixCompressedImage(random, scale)};
        default: {
            const char* type = kPlainTypes[random.Below(8)];
            return {stem + "." + type, Noise(random, 20 + random.Below(1000 * scale))};
        }
    }
}

void Workload(const std::string& dir, unsigned count, unsigned scale, bool compressed) {
    Random random;
    ArchiveBuilder archive(dir + "/GLOBAL.BSA", static_cast<std::uint16_t>(count));
    for (unsigned i = 0; i < count; ++i) {
        auto [name, data] = WorkloadEntry(random, i, scale, compressed);
        archive.Add(name, data);
    }
    archive.Finish();
}

void Large(const std::string& dir, unsigned mebibytes) {
    constexpr unsigned kEntryMiB = 64;
    unsigned count = (mebibytes + kEntryMiB - 1) / kEntryMiB;
    Random random;
    ArchiveBuilder archive(dir + "/GLOBAL.BSA", static_cast<std::uint16_t>(count));
    for (unsigned i = 0; i < count; ++i) {
        archive.Add("BIG" + std::to_string(i) + ".VOC", Noise(random, std::size_t{kEntryMiB} << 20));
    }
    archive.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 2 ? argv[1] : "";
    try {
        if (mode == "sample") {
            Sample(argv[2]);
        } else if (mode == "many") {
            Workload(argv[2], 65535, 1, false);
        } else if (mode == "mix") {
            Workload(argv[2], 2000, 6, true);
        } else if (mode == "plainmix") {
            Workload(argv[2], 2000, 6, false);
        } else if (mode == "large" && argc > 3) {
            Large(argv[2], static_cast<unsigned>(std::atoi(argv[3])));
        } else {
            std::cerr << "usage: bsagen sample|many|mix|plainmix DIR, or bsagen large DIR MIB\n";
            return 2;
        }
    } catch (const std::exception& error) {
        std::cerr << "bsagen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
