// Writes sample archives ("GLOBAL.BSA") for the demo and the benchmarks:
//   bsagen sample DIR       a small archive with entries of every type and every picture layout,
//                           compressed ones among them, and animations of every layout
//   bsagen many DIR         65535 small entries: pictures and text
//   bsagen mix DIR          a realistic mix: about 2,600 entries and 15 MB, compressed pictures,
//                           and maps, animations, sounds and music (in the game's proportions) too
//   bsagen plainmix DIR     the same kind of mix without compressed pictures or CIF frames,
//                           whose encoders would otherwise make up most of a repack
//   bsagen large DIR MIB    an archive of at least MIB mebibytes of large entries carried as stored
//   bsagen wav FILE         a 44.1 kHz stereo 16-bit WAV file, as sound editors save them
//   bsagen midi FILE        a format 1 MIDI file at 480 ticks per quarter with a tempo change,
//                           as sequencers save them
//   bsagen csvmap FILE      the Tiled map FILE saved again with its tile layers as CSV, as Tiled
//                           saves it when its layer format is set to CSV (for the demo to paint
//                           a cell in the text)
// The content is made up but deterministic, so every run writes the same bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "archive.h"
#include "archive_builder.h"
#include "cfa.h"
#include "cif.h"
#include "compression04.h"
#include "compression08.h"
#include "dfa.h"
#include "files.h"
#include "midi.h"
#include "mif.h"
#include "rmd.h"
#include "scramble.h"
#include "tmx.h"
#include "voc.h"
#include "xmi.h"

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

// Noise under these types: damaged entries, carried as stored.
const char* const kPlainTypes[] = {"MIF", "VOC", "XMI", "XFM", "CFA", "DFA", "CIF", "RMD"};

// ---- maps (MIF, RMD), made by the format encoders ----

// The layers of a level as the game's look: a floor of one value under rooms and 0 around them,
// walls in lines around each room (a value with its top bit set) with a door in one side, now
// and then a wall above the walls, and a few lone walls (pillars, trees).
std::array<std::vector<std::uint16_t>, 3> LevelLayers(Random& random, unsigned width, unsigned depth, bool outdoors) {
    const std::size_t cells = std::size_t{width} * depth;
    std::array<std::vector<std::uint16_t>, 3> layers;
    const auto floorValue = static_cast<std::uint16_t>(0x0101 * (1 + random.Below(8)));
    layers[0].assign(cells, outdoors ? floorValue : 0);
    layers[1].assign(cells, 0);
    layers[2].assign(cells, 0);
    const auto wall = static_cast<std::uint16_t>(0x8000 | (random.Below(16) << 8) | (1 + random.Below(30)));
    const auto door = static_cast<std::uint16_t>(0xA000 | random.Below(256));
    const unsigned rooms = 2 + random.Below(2 + static_cast<std::uint32_t>(cells / 512));
    for (unsigned room = 0; room < rooms; ++room) {
        const unsigned roomWidth = 4 + random.Below(std::min(12u, width - 3));
        const unsigned roomDepth = 4 + random.Below(std::min(12u, depth - 3));
        if (roomWidth >= width || roomDepth >= depth) continue;
        const unsigned left = random.Below(width - roomWidth);
        const unsigned top = random.Below(depth - roomDepth);
        const bool high = random.Below(3) == 0;
        for (unsigned y = top; y < top + roomDepth; ++y) {
            for (unsigned x = left; x < left + roomWidth; ++x) {
                const std::size_t at = std::size_t{y} * width + x;
                const bool edge = x == left || y == top || x + 1 == left + roomWidth || y + 1 == top + roomDepth;
                layers[0][at] = floorValue;
                if (edge) layers[1][at] = wall;
                if (edge && high) layers[2][at] = static_cast<std::uint16_t>(wall + 1);
            }
        }
        layers[1][std::size_t{top} * width + left + roomWidth / 2] = door;
    }
    for (unsigned k = random.Below(8); k > 0; --k) layers[1][random.Below(static_cast<std::uint32_t>(cells))] = wall;
    return layers;
}

// A MIF of one to three levels of 32 to 128 cells a side: each with its INF, its layers (MAP2
// in most), records, and now and then a name and chunks of unknown meaning.
Bytes MixMif(Random& random, unsigned index) {
    static const unsigned sides[] = {32, 48, 64, 64, 64, 80, 128};
    MifFile mif;
    MifHeader& header = mif.header;
    header.width = static_cast<std::uint16_t>(sides[random.Below(7)]);
    header.depth = static_cast<std::uint16_t>(sides[random.Below(7)]);
    header.entryCount = static_cast<std::uint8_t>(1 + random.Below(4));
    for (std::size_t k = 0; k < header.entryCount; ++k) {
        header.startX[k] = static_cast<std::uint16_t>(128 * random.Below(header.width) + 64);
        header.startY[k] = static_cast<std::uint16_t>(128 * random.Below(header.depth) + 64);
    }
    const unsigned levels = 1 + random.Below(3);
    for (unsigned level = 0; level < levels; ++level) {
        MifLevel& out = mif.levels.emplace_back();
        if (random.Below(2) == 0) {
            out.order.push_back("NAME");
            out.name = {"Level " + std::to_string(index) + "-" + std::to_string(level), 32};
        }
        out.order.insert(out.order.end(), {"INFO", "NUMF", "FLOR", "MAP1"});
        out.info = {"M" + std::to_string(index % 100) + ".INF", 13};
        out.numf = static_cast<std::uint8_t>(random.Below(16));
        out.layers = {};
        auto layers = LevelLayers(random, header.width, header.depth, false);
        for (std::size_t k = 0; k < 3; ++k) out.layers[k].cells = std::move(layers[k]);
        if (random.Below(4) != 0) out.order.push_back("MAP2");
        const auto cell = [&](unsigned side) { return static_cast<std::uint8_t>(random.Below(std::min(side, 256u))); };
        for (unsigned k = random.Below(6); k > 0; --k) out.locks.push_back({cell(header.width), cell(header.depth), 10});
        for (unsigned k = random.Below(6); k > 0; --k) {
            out.triggers.push_back({cell(header.width), cell(header.depth), static_cast<std::uint8_t>(k), 0xFF});
        }
        for (unsigned k = random.Below(3); k > 0; --k) out.targets.push_back({cell(header.width), cell(header.depth)});
        out.order.insert(out.order.end(), {"LOCK", "TRIG", "TARG"});
        if (random.Below(4) == 0) {
            out.order.push_back("LOOT");
            out.kept.push_back({"LOOT", Noise(random, 4 * random.Below(10))});
        }
    }
    return EncodeMif(mif).value.value();
}

// A wilderness block: grass with rooms of ruins and lone trees; one in five stored plain.
Bytes MixRmd(Random& random) {
    RmdFile rmd;
    rmd.layers = LevelLayers(random, kRmdSide, kRmdSide, true);
    rmd.plain = random.Below(5) == 0;
    if (rmd.plain) rmd.layers[0][0] = 0;
    return EncodeRmd(rmd).value.value();
}

// The maps of the sample archive: a MIF of two levels with every kind of chunk; a MIF whose
// first LEVL states six bytes fewer than its chunks, as one of the game's does; an RMD of each
// way of storing it.
void AddSampleMaps(Random& random, std::vector<std::pair<std::string, Bytes>>& entries) {
    MifFile crypt;
    crypt.header.width = 24;
    crypt.header.depth = 16;
    crypt.header.entryCount = 1;
    crypt.header.startX[0] = 3 * 128 + 64;
    crypt.header.startY[0] = 2 * 128 + 64;
    for (unsigned level = 0; level < 2; ++level) {
        MifLevel& out = crypt.levels.emplace_back();
        out.order = {"NAME", "INFO", "NUMF", "FLOR", "MAP1", "MAP2", "LOCK", "TRIG", "TARG", "FLAT", "INNS", "LOOT", "STOR"};
        out.name = {level == 0 ? "Crypt" : "Deep crypt", 16};
        out.info = {"CRYPT.INF", 10};
        out.numf = static_cast<std::uint8_t>(3 + level);
        auto layers = LevelLayers(random, 24, 16, false);
        for (std::size_t k = 0; k < 3; ++k) out.layers[k].cells = std::move(layers[k]);
        out.layers[0].pastGrid = {0, 0};
        out.locks = {{5, 5, 20}};
        out.triggers = {{3, 2, 1, 7}, {10, 8, 2, 0xFF}};
        out.targets = {{20, 12}};
        out.kept = {{"FLAT", {1, 2, 3, 4}}, {"INNS", {}}, {"LOOT", {9, 9}}, {"STOR", {0x10}}};
    }
    const Bytes cryptBytes = EncodeMif(crypt).value.value();
    entries.push_back({"CRYPT.MIF", cryptBytes});
    // The same level, its LEVL size six short.
    Bytes shortBytes = cryptBytes;
    const std::size_t level = kMifChunkHeaderSize + kMifHeaderSize;
    const std::uint16_t size = ReadU16(shortBytes.data() + level + 4);
    shortBytes[level + 4] = static_cast<std::uint8_t>(size - 6);
    shortBytes[level + 5] = static_cast<std::uint8_t>((size - 6) >> 8);
    entries.push_back({"SHORT.MIF", shortBytes});
    RmdFile wild;
    wild.layers = LevelLayers(random, kRmdSide, kRmdSide, true);
    entries.push_back({"WILD001.RMD", EncodeRmd(wild).value.value()});
    wild.plain = true;
    wild.layers[0][0] = 0;
    entries.push_back({"WILD002.RMD", EncodeRmd(wild).value.value()});
}

// ---- animations (CIF, CFA, DFA), made by the format encoders ----

// A frame of a creature walking to the right: an oval body, a round head, a tail and four legs
// that swing with phase, in diagonal bands of the given colours on index 0.
Frame CreatureFrame(unsigned width, unsigned height, unsigned phase, const Bytes& colours) {
    Frame frame{static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                Bytes(std::size_t{width} * height)};
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // Whether (dx, dy) lies within the ellipse of radii rx, ry: in fixed point, 1 << 12 its edge.
    auto inside = [](int dx, int dy, int rx, int ry) {
        return rx > 0 && ry > 0 && (dx * dx << 12) / (rx * rx) + (dy * dy << 12) / (ry * ry) <= 1 << 12;
    };
    const int swing = static_cast<int>(phase % 4) - 2;  // -2 .. 1, a step each frame
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool body = inside(x - w * 9 / 20, y - h / 2, w * 3 / 10, h / 4);
            bool head = inside(x - w * 4 / 5, y - h * 7 / 20, w / 7, h / 6);
            bool tail = y == h / 2 - (w * 3 / 20 - x) / 3 && x >= w / 20 && x < w * 3 / 20;
            bool leg = false;
            for (int k = 0; k < 4; ++k) {
                int legX = w * (5 + 4 * k) / 20 + (k % 2 == 0 ? swing : -swing) * (y - h * 3 / 4) / (h / 8 + 1);
                leg = leg || (y > h / 2 && y < h - 1 && x >= legX && x < legX + std::max(1, w / 16));
            }
            if (body || head || tail || leg) {
                const std::size_t row = static_cast<std::size_t>(y) * colours.size() / height;
                const std::size_t shade = (row + static_cast<std::size_t>(x) / 4) % colours.size();
                frame.pixels[std::size_t(y) * width + x] = colours[shade];
            }
        }
    }
    return frame;
}

// count colours for an animation: distinct indices from 1 up, 113 and 114 avoided.
Bytes AnimationColours(Random& random, unsigned count) {
    Bytes colours;
    std::uint8_t next = static_cast<std::uint8_t>(1 + random.Below(64));
    while (colours.size() < count) {
        if (next != 0 && next != 113 && next != 114) colours.push_back(next);
        next = static_cast<std::uint8_t>(next + 1);
    }
    return colours;
}

// A creature's CFA of frames width x height; 2^(bits-1) < colours <= 2^bits sets B, and more
// than 128 colours make the codes palette indices (B = 8).
Bytes CreatureCfa(Random& random, unsigned width, unsigned height, unsigned frames, unsigned colourCount) {
    CfaFile cfa;
    cfa.width = static_cast<std::uint16_t>(width);
    cfa.height = static_cast<std::uint16_t>(height);
    cfa.xOffset = static_cast<std::uint16_t>(random.Below(32));
    cfa.yOffset = static_cast<std::uint16_t>(random.Below(32));
    // Index 0 (transparent) has code 0, as in the game's tables.
    Bytes colours = AnimationColours(random, colourCount - 1);
    if (colourCount <= kCfaMostTableCodes) {
        cfa.colours = {0};
        cfa.colours.insert(cfa.colours.end(), colours.begin(), colours.end());
    }
    for (unsigned k = 0; k < frames; ++k) cfa.frames.push_back(CreatureFrame(width, height, k, colours));
    return EncodeCfa(cfa).value.value();
}

// A DFA of a picture whose flame (a patch at its top) changes from frame to frame.
Bytes FlickerDfa(Random& random, unsigned width, unsigned height, unsigned frames) {
    DfaFile dfa;
    dfa.width = static_cast<std::uint16_t>(width);
    dfa.height = static_cast<std::uint16_t>(height);
    Frame first{dfa.width, dfa.height, Pixels(random, width, height, 16)};
    const unsigned flameX = width / 3;
    const unsigned flameWidth = std::max(1u, width / 4);
    const unsigned flameHeight = std::max(1u, height / 5);
    for (unsigned k = 0; k < frames; ++k) {
        Frame frame = first;
        for (unsigned y = 0; y < flameHeight; ++y) {
            for (unsigned x = 0; x < flameWidth; ++x) {
                if ((x * 3 + y + k * 5) % 7 < 3) {
                    std::uint8_t flame = static_cast<std::uint8_t>(40 + (x + y + k) % 8);
                    frame.pixels[std::size_t{y + 2} * width + flameX + x] = flame;
                }
            }
        }
        dfa.frames.push_back(std::move(frame));
    }
    return EncodeDfa(dfa).value.value();
}

// A headed CIF of frames of the sizes and codings given (0, 2, 4, 8), at screen positions.
Bytes PiecesCif(Random& random, const std::vector<std::pair<unsigned, unsigned>>& sizes, const Bytes& codings) {
    CifFile cif;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        auto [width, height] = sizes[k];
        CifFrame frame;
        frame.x = static_cast<std::uint16_t>(random.Below(320 - width));
        frame.y = static_cast<std::uint16_t>(random.Below(200 - height));
        frame.flags = codings[k % codings.size()];
        frame.picture = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                         Pixels(random, width, height, 6)};
        cif.frames.push_back(std::move(frame));
    }
    return EncodeCif("PIECES.CIF", cif).value.value();
}

// A headerless CIF: nine frames of its name's size, one after another.
Bytes HeaderlessCif(Random& random, const std::string& name) {
    FrameSize size = HeaderlessCifFrameSize(name).value();
    Bytes entry;
    for (unsigned k = 0; k < kHeaderlessCifFrames; ++k) {
        Bytes frame = Pixels(random, size.width, size.height, 3);
        entry.insert(entry.end(), frame.begin(), frame.end());
    }
    return entry;
}

// The sample's animations: a headed CIF with a frame of each coding, a headerless CIF, a CFA
// at B = 4 and one at B = 8, and a DFA.
std::vector<std::pair<std::string, Bytes>> SampleAnimations() {
    Random random;
    return {
        {"SWORD.CIF",
         PiecesCif(random, {{12, 30}, {16, 16}, {24, 10}, {8, 8}}, {kCifRaw, kCifRle, kCifType04, kCifType08})},
        {"BRASS.CIF", HeaderlessCif(random, "BRASS.CIF")},
        {"RAT1.CFA", CreatureCfa(random, 32, 24, 6, 12)},
        {"GLOW.CFA", CreatureCfa(random, 64, 48, 3, 250)},
        {"TORCH.DFA", FlickerDfa(random, 24, 40, 6)},
    };
}

// An animation of the realistic mix, in the game's proportions: about 340 CFA, 80 DFA and 60
// CIF of every 480, creature-sized. Without compressed ones, CIF frames are raw or run-length
// coded only.
std::pair<std::string, Bytes> MixAnimation(Random& random, const std::string& stem, bool compressed) {
    unsigned kind = random.Below(480);
    if (kind < 340) {
        unsigned colours = 9 + random.Below(24);  // B = 4 or 5
        return {stem + ".CFA", CreatureCfa(random, 56 + random.Below(16), 72 + random.Below(16), 8, colours)};
    }
    if (kind < 420) {
        unsigned side = 52 + random.Below(16);
        return {stem + ".DFA", FlickerDfa(random, side, side, 10 + random.Below(11))};
    }
    std::vector<std::pair<unsigned, unsigned>> sizes;
    for (unsigned k = 2 + random.Below(4); k > 0; --k) sizes.push_back({16 + random.Below(64), 16 + random.Below(48)});
    return {stem + ".CIF", PiecesCif(random, sizes,
                                     compressed ? Bytes{kCifRaw, kCifRle, kCifType04, kCifType08} : Bytes{kCifRaw, kCifRle})};
}

// Every so many entries of the mixes, an animation: 480 among 2,000 other entries.
constexpr unsigned kMixAnimationsPer25 = 6;

// ---- sounds and music ----

constexpr std::uint8_t kGameTimeConstant = 166;  // 11,111 Hz, the rate of the game's sounds
constexpr std::size_t kGameRate = 11111;

// A sound of the game's kind: a fading square wave with a little noise, 8-bit unsigned.
Bytes SoundSamples(Random& random, std::size_t count) {
    Bytes samples(count);
    const std::size_t period = 10 + random.Below(60);
    for (std::size_t i = 0; i < count; ++i) {
        const int wave = i % period < period / 2 ? 90 : -90;
        const int value = 128 + static_cast<int>(wave * (1.0 - static_cast<double>(i) / count)) +
                          static_cast<int>(random.Below(9)) - 4;
        samples[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
    return samples;
}

// A VOC sound of count samples; with a repeat of its middle half, of repeat count 3.
Bytes Sound(Random& random, std::size_t count, bool repeat) {
    VocSound sound;
    sound.timeConstant = kGameTimeConstant;
    sound.samples = SoundSamples(random, count);
    if (repeat) sound.repeat = VocRepeat{count / 4, count * 3 / 4, 3};
    return EncodeVoc(sound);
}

// A song of the game's kind: instruments chosen on three channels, a leftover tempo event, then
// a loop (controllers 116 and 117) of bars of a melody, a bass line and drums, 30 ticks a beat.
// fm picks other instruments, as the FM arrangement of a song does. The loop's start is the
// song's one branch point.
Bytes Song(Random& random, unsigned bars, bool fm) {
    constexpr std::uint64_t kBeat = 30;
    XmiSequence sequence;
    auto add = [&sequence](std::uint64_t tick, Bytes message, std::uint32_t duration = 0) {
        sequence.events.push_back({tick, std::move(message), duration});
    };
    const std::uint8_t melody = static_cast<std::uint8_t>(fm ? 80 + random.Below(8) : random.Below(8));
    add(0, {0xB0, 114, static_cast<std::uint8_t>(fm ? 1 : 0)});
    add(0, {0xC0, melody});
    add(0, {0xC1, static_cast<std::uint8_t>(fm ? 38 : 32 + random.Below(8))});
    add(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    add(0, {0xB0, 116, 0});
    const std::size_t loopStart = sequence.events.size() - 1;
    const std::uint8_t scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (unsigned bar = 0; bar < bars; ++bar) {
        for (std::uint64_t beat = 0; beat < 4; ++beat) {
            const std::uint64_t tick = (bar * 4 + beat) * kBeat;
            add(tick, {0x99, static_cast<std::uint8_t>(beat % 2 == 0 ? 36 : 38), 100}, 5);
            if (beat % 2 == 0) add(tick, {0x91, static_cast<std::uint8_t>(36 + random.Below(12)), 90}, 2 * kBeat - 4);
            add(tick, {0x90, scale[random.Below(8)], static_cast<std::uint8_t>(70 + random.Below(40))},
                static_cast<std::uint32_t>(kBeat - 2));
        }
    }
    const std::uint64_t end = std::uint64_t{bars} * 4 * kBeat;
    add(end, {0xB0, 117, 127});
    sequence.endTick = end;
    sequence.timbres = TimbreChunkFor(sequence.events);
    sequence.branches = std::vector<XmiBranch>{{0, loopStart}};
    return EncodeXmi(XmiMusic{{sequence}});
}

// The sounds and music of the sample: a door's creak, a drum loop with a repeat, and a song in
// both arrangements.
void AddSampleSounds(Random& random, std::vector<std::pair<std::string, Bytes>>& entries) {
    entries.push_back({"DOOR.VOC", Sound(random, kGameRate / 2, false)});
    entries.push_back({"DRUMLOOP.VOC", Sound(random, kGameRate, true)});
    Random twin = random;
    entries.push_back({"SUNNYDAY.XMI", Song(random, 8, false)});
    entries.push_back({"SUNNYDAY.XFM", Song(twin, 8, true)});
}

// The sounds and music of the realistic mix, in the game's proportions: 76 sounds of 0.2 to 2
// seconds, a few with a repeat, and 33 songs of a few kilobytes in both arrangements.
std::vector<std::pair<std::string, Bytes>> MixSounds(Random& random) {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (unsigned i = 0; i < 76; ++i) {
        const std::size_t count = kGameRate / 5 + random.Below(static_cast<std::uint32_t>(kGameRate * 9 / 5));
        entries.push_back({"S" + std::to_string(i) + ".VOC", Sound(random, count, i % 19 == 0)});
    }
    for (unsigned i = 0; i < 33; ++i) {
        const unsigned bars = 32 + random.Below(96);
        Random twin = random;
        entries.push_back({"M" + std::to_string(i) + ".XMI", Song(random, bars, false)});
        entries.push_back({"M" + std::to_string(i) + ".XFM", Song(twin, bars, true)});
    }
    return entries;
}

// A sound as editors save it: 1.5 seconds of a 440 Hz tone at full scale, 44,100 Hz, stereo,
// 16-bit, written out by hand (a 44-byte header, then the samples).
void EditorWav(const std::string& path) {
    constexpr std::uint32_t kRate = 44100;
    constexpr std::uint32_t kFrames = kRate * 3 / 2;
    Bytes data;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        const auto sample = static_cast<std::int16_t>(std::lround(32767 * std::sin(2 * 3.14159265358979 * 440 * i / kRate)));
        for (int channel = 0; channel < 2; ++channel) AppendU16(data, static_cast<std::uint16_t>(sample));
    }
    Bytes wav = {'R', 'I', 'F', 'F'};
    AppendU32(wav, static_cast<std::uint32_t>(36 + data.size()));
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendU32(wav, 16);
    AppendU16(wav, 1);  // PCM
    AppendU16(wav, 2);
    AppendU32(wav, kRate);
    AppendU32(wav, kRate * 4);
    AppendU16(wav, 4);
    AppendU16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    AppendU32(wav, static_cast<std::uint32_t>(data.size()));
    wav.insert(wav.end(), data.begin(), data.end());
    WriteWholeFile(path, wav);
}

// A song as sequencers save it: format 1 at 480 ticks per quarter; a tempo track of 120 beats
// a minute that turns to 150 after two bars, and a track of a piano playing a scale in quarter
// notes in a loop (controllers 116 and 117, as the game's songs loop), with its name and some
// notes ended by a note-on of velocity 0.
void SequencerMidi(const std::string& path) {
    constexpr std::uint64_t kQuarter = 480;
    MidiFile file;
    file.format = 1;
    file.division = kQuarter;
    MidiTrack tempo;
    tempo.events = {{0, {0xFF, 0x03, 0x05, 'T', 'e', 'm', 'p', 'o'}},
                    {0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}},
                    {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
                    {8 * kQuarter, {0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80}}};
    tempo.endTick = 8 * kQuarter;
    MidiTrack piano;
    piano.events = {{0, {0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o'}}, {0, {0xC0, 0x00}}, {0, {0xB0, 116, 0}}};
    const std::uint8_t scale[] = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60, 60};
    for (std::uint64_t i = 0; i < 16; ++i) {
        piano.events.push_back({i * kQuarter, {0x90, scale[i], 96}});
        piano.events.push_back({i * kQuarter + kQuarter * 3 / 4, i % 2 == 0 ? Bytes{0x80, scale[i], 64} : Bytes{0x90, scale[i], 0}});
    }
    piano.events.push_back({16 * kQuarter, {0xB0, 117, 127}});
    piano.endTick = 16 * kQuarter;
    file.tracks = {tempo, piano};
    WriteWholeFile(path, WriteMidiFile(file));
}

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
    for (auto& animation : SampleAnimations()) entries.push_back(std::move(animation));
    AddSampleSounds(random, entries);
    AddSampleMaps(random, entries);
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
std::pair<std::string, Bytes> WorkloadEntry(Random& random, unsigned index, unsigned scale, bool compressed, bool maps) {
    std::string stem = "E" + std::to_string(index);
    switch (random.Below(compressed ? 12 : 10)) {
        case 0: return {stem + ".SET", Pixels(random, 64, 64 * (1 + random.Below(scale)), 10)};
        case 1: return {stem + ".IMG", HeadedImage(random, 8 + random.Below(24 * scale), 8 + random.Below(16 * scale), false, 0)};
        case 2: return {stem + ".IMG", HeadedImage(random, 8 + random.Below(24 * scale), 8 + random.Below(16 * scale), true, 0)};
        case 3: return {stem + ".INF", Text(random, 50 + random.Below(800 * scale))};
        case 10:
        case 11: return {stem + ".IMG", MixCompressedImage(random, scale)};
        default: {
            // Of the mixes' entries, maps in the game's proportions (533 MIF and 70 RMD among
            // about 2,600 entries); the rest, and every one of the many small entries, text.
            const std::uint32_t kind = random.Below(1000);
            if (maps && kind < 410) return {stem + ".MIF", MixMif(random, index)};
            if (maps && kind < 464) return {stem + ".RMD", MixRmd(random)};
            return {stem + ".INF", Text(random, 20 + random.Below(1000 * scale))};
        }
    }
}

// count entries of the workloads; with the game's types, maps and animations among them, and the
// game's sounds and music after them.
void Workload(const std::string& dir, unsigned count, unsigned scale, bool compressed, bool withGameTypes) {
    const bool animations = withGameTypes;
    const bool sounds = withGameTypes;
    Random random;
    Random animationRandom;
    Random soundRandom;
    const unsigned animationCount =
        animations ? count / 25 * kMixAnimationsPer25 + std::min(count % 25, kMixAnimationsPer25) : 0;
    const std::vector<std::pair<std::string, Bytes>> extra =
        sounds ? MixSounds(soundRandom) : std::vector<std::pair<std::string, Bytes>>();
    ArchiveBuilder archive(dir + "/GLOBAL.BSA", static_cast<std::uint16_t>(count + animationCount + extra.size()));
    for (unsigned i = 0; i < count; ++i) {
        auto [name, data] = WorkloadEntry(random, i, scale, compressed, withGameTypes);
        archive.Add(name, data);
        if (animations && i % 25 < kMixAnimationsPer25) {
            auto [animationName, animation] = MixAnimation(animationRandom, "A" + std::to_string(i), compressed);
            archive.Add(animationName, animation);
        }
    }
    for (const auto& [name, data] : extra) archive.Add(name, data);
    archive.Finish();
}

void Large(const std::string& dir, unsigned mebibytes) {
    constexpr unsigned kEntryMiB = 64;
    unsigned count = (mebibytes + kEntryMiB - 1) / kEntryMiB;
    Random random;
    ArchiveBuilder archive(dir + "/GLOBAL.BSA", static_cast<std::uint16_t>(count));
    for (unsigned i = 0; i < count; ++i) {
        archive.Add("BIG" + std::to_string(i) + ".MIF", Noise(random, std::size_t{kEntryMiB} << 20));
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
            Workload(argv[2], 65535, 1, false, false);
        } else if (mode == "mix") {
            Workload(argv[2], 2000, 6, true, true);
        } else if (mode == "plainmix") {
            Workload(argv[2], 2000, 6, false, true);
        } else if (mode == "wav") {
            EditorWav(argv[2]);
        } else if (mode == "midi") {
            SequencerMidi(argv[2]);
        } else if (mode == "csvmap") {
            WriteWholeFile(argv[2], WriteTmx(ReadTmx(ReadWholeFile(argv[2]), argv[2]), TmxLayerFormat::kCsv));
        } else if (mode == "large" && argc > 3) {
            Large(argv[2], static_cast<unsigned>(std::atoi(argv[3])));
        } else {
            std::cerr << "usage: bsagen sample|many|mix|plainmix DIR, bsagen large DIR MIB, or bsagen wav|midi|csvmap FILE\n";
            return 2;
        }
    } catch (const std::exception& error) {
        std::cerr << "bsagen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
