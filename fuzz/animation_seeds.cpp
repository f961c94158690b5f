// Writes the seeds of the animation fuzz targets (cif, cfa, dfa) into CORPUS/<target>/, made
// by the encoders from small generated animations: animation_seeds CORPUS
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cfa.h"
#include "cif.h"
#include "dfa.h"

namespace fs = std::filesystem;

namespace {

// A creature on a transparent ground: an ellipse of colours from `from`, shifted by phase.
Bytes Creature(std::uint16_t width, std::uint16_t height, unsigned colours, unsigned phase, std::uint8_t from = 16) {
    Bytes pixels(std::size_t{width} * height, 0);
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            long dx = 2 * x - width;
            long dy = 2 * y - height;
            // Doubled distances from the centre keep the ellipse test in whole numbers. At 16 x
            // 12, row 6 has dy = 0: x = 0 gives dx = -16 and stays ground, x = 1 gives -14 and,
            // with 4 colours and phase 0, becomes 16 + (1 + 6) % 4 = 19. colours must not be 0.
            if (dx * dx * height * height + dy * dy * width * width < long{width} * width * height * height) {
                pixels[y * width + x] = static_cast<std::uint8_t>(from + (x + y + phase) % colours);
            }
        }
    }
    return pixels;
}

// Creates the target's directory when needed and replaces a seed of the same name. A file that did
// not open fails the write too, so one check covers both.
void Write(const fs::path& corpus, const char* target, const char* name, const Bytes& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(std::string("cannot write the seed ") + target + "/" + name);
}

// Stops with a message when an encoder refuses a model made for it.
Bytes Encoded(Result<Bytes> result) {
    if (!result) throw std::runtime_error("an encoder refused a seed: " + result.problem);
    return std::move(*result.value);
}

// The CIF seeds start with the byte that chooses their name (see animation_fuzz.cpp).
void WriteCif(const fs::path& corpus, const char* name, std::uint8_t nameByte, std::string_view cifName,
              const CifFile& file) {
    Bytes seed = {nameByte};
    // FuzzCif picks the name from nameByte, so cifName must be the element of kCifNames at that
    // index, or the entry is decoded under another name than it was encoded for.
    Bytes entry = Encoded(EncodeCif(cifName, file));
    seed.insert(seed.end(), entry.begin(), entry.end());
    Write(corpus, "cif", name, seed);
}

void WriteCifSeeds(const fs::path& corpus) {
    CifFile mixed;
    const std::uint16_t codings[] = {0x0000, 0x0102, 0x0004, 0xFF08};
    for (unsigned k = 0; k < 4; ++k) {
        // One frame per coding, so a single file mixes all four; the phase k shifts the colours
        // between frames.
        mixed.frames.push_back({static_cast<std::uint16_t>(10 * k), 5, codings[k], {16, 12, Creature(16, 12, 4, k)}});
    }
    WriteCif(corpus, "headed_four_codings", 0, "ANIM.CIF", mixed);
    WriteCif(corpus, "headed_under_a_headerless_name", 1, "BRASS.CIF", mixed);
    // The bytes 1, 4 and 6 are the positions of these names in kCifNames and must follow any
    // reordering there.
    const struct {
        const char* seed;
        std::uint8_t nameByte;
        std::string_view name;
        std::uint16_t size;
    } headerless[] = {{"headerless_brass", 1, "BRASS.CIF", 8},
                      {"headerless_marble2", 4, "MARBLE2.CIF", 3},
                      {"headerless_scroll", 6, "SCROLL.CIF", 20}};
    for (const auto& item : headerless) {
        CifFile file{true, {}};
        for (unsigned k = 0; k < 9; ++k) {
            file.frames.push_back({0, 0, 0, {item.size, item.size, Creature(item.size, item.size, 6, k)}});
        }
        WriteCif(corpus, item.seed, item.nameByte, item.name, file);
    }
}

CfaFile CfaModel(std::uint16_t width, std::uint16_t height, unsigned frames, unsigned colours) {
    CfaFile file;
    file.width = width;
    file.height = height;
    file.xOffset = 12;
    file.yOffset = 34;
    for (unsigned k = 0; k < frames; ++k) file.frames.push_back({width, height, Creature(width, height, colours, k)});
    return file;
}

void WriteCfaSeeds(const fs::path& corpus) {
    Write(corpus, "cfa", "creature_5_colours", Encoded(EncodeCfa(CfaModel(24, 30, 4, 5))));
    Write(corpus, "cfa", "two_colours", Encoded(EncodeCfa(CfaModel(13, 7, 2, 1))));
    CfaFile many = CfaModel(16, 16, 2, 1);
    // 7 is odd, so i * 7 cut to a byte takes each of the 256 values once (i = 37 gives 259, stored
    // as 3). The bound is the pixel count of a 16 x 16 frame.
    for (std::size_t i = 0; i < 256; ++i) many.frames[1].pixels[i] = static_cast<std::uint8_t>(i * 7);
    Write(corpus, "cfa", "eight_bit_codes", Encoded(EncodeCfa(many)));
    Write(corpus, "cfa", "thirty_one_frames", Encoded(EncodeCfa(CfaModel(6, 5, 31, 3))));
    CfaFile kept = CfaModel(9, 9, 2, 3);
    // The pixels use 0 and 16 to 18, so this table has an unused 99 and lacks 17 and 18. FuzzCfa
    // does not compare the table, but it does compare unknown and trailing.
    kept.colours = {0, 99, 16};
    kept.unknown = {0x12, 0x34};
    kept.trailing = {1, 2, 3};
    Write(corpus, "cfa", "kept_table_and_trailing_bytes", Encoded(EncodeCfa(kept)));
}

DfaFile DfaModel(std::uint16_t width, std::uint16_t height, unsigned frames) {
    DfaFile file;
    file.width = width;
    file.height = height;
    file.unknown1 = 0x0102;
    file.unknown2 = 0x0304;
    Bytes scene = Creature(width, height, 3, 0, 40);
    // Each frame starts from the unchanged scene, so from frame k to k + 1 the block gives column
    // k back and takes column k + 4.
    for (unsigned k = 0; k < frames; ++k) {
        // A block that moves over the scene, and pixels with gaps of 1 to 5 between them.
        Bytes frame = scene;
        for (std::size_t y = 1; y < 4 && y < height; ++y) {
            for (std::size_t x = k; x < k + 4u && x < width; ++x) frame[y * width + x] = 99;
        }
        // Frame 0 gets no flipped pixels. i advances by the old gap plus 8, so the distances run 9
        // to 13 and repeat: frame 1 flips the pixels 3, 12, 22, 33, 45, 58 and so on.
        for (std::size_t i = 3 * k, gap = 1; k > 0 && i < frame.size(); i += gap + 8, gap = gap % 5 + 1) frame[i] ^= 1;
        file.frames.push_back({width, height, std::move(frame)});
    }
    return file;
}

void WriteDfaSeeds(const fs::path& corpus) {
    Write(corpus, "dfa", "moving_block", Encoded(EncodeDfa(DfaModel(32, 20, 6))));
    Write(corpus, "dfa", "one_frame", Encoded(EncodeDfa(DfaModel(7, 3, 1))));
    DfaFile trailing = DfaModel(10, 10, 3);
    trailing.trailing = {0xEE, 0xFF};
    Write(corpus, "dfa", "trailing_bytes", Encoded(EncodeDfa(trailing)));
    DfaFile changed = DfaModel(8, 8, 1);
    // The colours 100 to 106 do not occur in the first frame (0, 40 to 42 and 99), so every pixel
    // inside the ellipse changes.
    changed.frames.push_back({8, 8, Creature(8, 8, 7, 3, 100)});
    Write(corpus, "dfa", "everything_changed", Encoded(EncodeDfa(changed)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: animation_seeds CORPUS\n");
        return 2;
    }
    // A refused model or a failed write ends the run with 1; seeds already written stay.
    try {
        fs::path corpus = argv[1];
        WriteCifSeeds(corpus);
        WriteCfaSeeds(corpus);
        WriteDfaSeeds(corpus);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "animation_seeds: %s\n", failure.what());
        return 1;
    }
    return 0;
}
