// Speed of the two picture compressions: encoding and decoding 320 x 200 screens and 64 x 64
// sprites, in megabytes per second of picture bytes (palette indices). Each set holds the
// reference picture of its size from tests/data/compression and a generated scene of the same
// size (areas of flat colour, gradients, a few shapes and some noise).
// Then the animations' run-length coding and CFA's bit packing, on sheets of 8 generated
// creature frames of 64 x 80, in megabytes per second of pixels (or codes).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cfa.h"
#include "compression04.h"
#include "compression08.h"
#include "files.h"
#include "rle.h"

namespace {

// A made-up scene: a sky gradient over flat ground, a few filled rectangles and circles, and
// one pixel in 20 of noise.
Bytes Scene(unsigned width, unsigned height, std::uint32_t seed) {
    Bytes pixels(std::size_t{width} * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t value = y < height / 2 ? static_cast<std::uint8_t>(100 + y * 16 / height) : 40;
            for (unsigned shape = 0; shape < 4; ++shape) {
                unsigned cx = (shape * 97 + 13) % width;
                unsigned cy = (shape * 61 + 7) % height;
                long extent = width / 8 + shape;
                long dx = static_cast<long>(x) - cx;
                long dy = static_cast<long>(y) - cy;
                bool inside = shape % 2 == 1 ? dx * dx + dy * dy < extent * extent  // a disc
                                             : dx >= 0 && dy >= 0 && dx < extent && dy < extent / 2;  // a box
                if (inside) value = static_cast<std::uint8_t>(150 + shape * 10 + (x + y) % 3);
            }
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 20 == 0) value = static_cast<std::uint8_t>(seed >> 24);
            pixels[std::size_t{y} * width + x] = value;
        }
    }
    return pixels;
}

Bytes Reference(const char* name) {
    return ReadWholeFile((std::filesystem::path(COMPRESSION_DATA_DIR) / name).string());
}

// Megabytes per second of `bytes` processed by work, the best of a few runs of at least 0.3 s.
double MegabytesPerSecond(std::size_t bytes, const std::function<void()>& work) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        std::size_t rounds = 0;
        auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double> took{};
        do {
            work();
            ++rounds;
            took = std::chrono::steady_clock::now() - start;
        } while (took.count() < 0.3);
        best = std::max(best, double(bytes) * rounds / took.count() / 1e6);
    }
    return best;
}

struct PictureSet {
    const char* label;
    std::vector<Bytes> pictures;
};

void Measure(const PictureSet& set) {
    std::size_t bytes = 0;
    std::vector<Bytes> streams04;
    std::vector<Bytes> streams08;
    for (const Bytes& picture : set.pictures) {
        bytes += picture.size();
        streams04.push_back(EncodeType04(picture));
        streams08.push_back(EncodeType08(picture).value());
    }
    double encode04 = MegabytesPerSecond(bytes, [&] {
        for (const Bytes& picture : set.pictures) EncodeType04(picture);
    });
    double decode04 = MegabytesPerSecond(bytes, [&] {
        for (std::size_t i = 0; i < streams04.size(); ++i) DecodeType04(streams04[i], set.pictures[i].size());
    });
    double encode08 = MegabytesPerSecond(bytes, [&] {
        for (const Bytes& picture : set.pictures) EncodeType08(picture);
    });
    double decode08 = MegabytesPerSecond(bytes, [&] {
        for (std::size_t i = 0; i < streams08.size(); ++i) DecodeType08(streams08[i], set.pictures[i].size());
    });
    std::printf("%-18s type 04: encode %7.1f MB/s  decode %7.1f MB/s   type 08: encode %7.1f MB/s  decode %7.1f MB/s\n",
                set.label, encode04, decode04, encode08, decode08);
}

// A creature frame: a transparent ground, an elliptic body of `colours` colours in bands
// (the way shading runs along a body), and one body pixel in 12 of another colour.
Bytes CreatureCodes(unsigned width, unsigned height, unsigned colours, std::uint32_t seed) {
    Bytes codes(std::size_t{width} * height, 0);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            long dx = 2 * long{x} - width;
            long dy = 2 * long{y} - height;
            seed = seed * 1103515245u + 12345u;
            if (dx * dx * height * height + dy * dy * width * width >= long{width} * width * height * height) continue;
            unsigned band = 1 + (x / 5 + y / 7) % (colours - 1);
            if ((seed >> 16) % 12 == 0) band = 1 + (seed >> 24) % (colours - 1);
            codes[std::size_t{y} * width + x] = static_cast<std::uint8_t>(band);
        }
    }
    return codes;
}

constexpr unsigned kCreatureWidth = 64;
constexpr unsigned kCreatureHeight = 80;
constexpr unsigned kSheetFrames = 8;

// The frames of one sheet, each a creature of `colours` colours (codes 0 to colours - 1).
std::vector<Bytes> CreatureSheet(unsigned colours) {
    std::vector<Bytes> frames;
    for (unsigned k = 0; k < kSheetFrames; ++k) {
        frames.push_back(CreatureCodes(kCreatureWidth, kCreatureHeight, colours, k + 1));
    }
    return frames;
}

// Run-length coding of a sheet's frames, each on its own, as the CIF, CFA and DFA encoders
// code them: here frames of palette indices (CIF and DFA) and of packed 3-bit codes (CFA).
void MeasureRle(const char* label, const std::vector<Bytes>& frames) {
    std::size_t bytes = 0;
    std::size_t streamBytes = 0;
    std::vector<Bytes> streams;
    for (const Bytes& frame : frames) {
        bytes += frame.size();
        streams.emplace_back();
        AppendRle(frame, streams.back());
        streamBytes += streams.back().size();
    }
    Bytes out;
    double encode = MegabytesPerSecond(bytes, [&] {
        for (const Bytes& frame : frames) {
            out.clear();
            AppendRle(frame, out);
        }
    });
    Bytes decoded;
    double decode = MegabytesPerSecond(bytes, [&] {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            decoded.resize(frames[i].size());
            DecodeRle(streams[i], decoded);
        }
    });
    std::printf("%-34s RLE: encode %7.1f MB/s  decode %7.1f MB/s  (%zu bytes to %zu)\n", label, encode, decode, bytes,
                streamBytes);
}

// CFA's bit packing of a sheet's codes at B bits per code.
void MeasurePacking(unsigned bits) {
    std::vector<Bytes> frames = CreatureSheet(1u << bits);
    const std::size_t rowBytes = (kCreatureWidth * bits + 7) / 8;
    std::size_t codes = 0;
    std::vector<Bytes> packed;
    for (const Bytes& frame : frames) {
        codes += frame.size();
        packed.emplace_back();
        PackCodes(frame, bits, kCreatureWidth, rowBytes, packed.back());
    }
    Bytes out;
    double pack = MegabytesPerSecond(codes, [&] {
        for (const Bytes& frame : frames) {
            out.clear();
            PackCodes(frame, bits, kCreatureWidth, rowBytes, out);
        }
    });
    Bytes unpacked(std::size_t{kCreatureWidth} * kCreatureHeight);
    double unpack = MegabytesPerSecond(codes, [&] {
        for (const Bytes& rows : packed) UnpackCodes(rows, bits, kCreatureWidth, rowBytes, unpacked);
    });
    std::printf("CFA codes of %u bits, 64 x 80 x 8      pack %7.1f MB/s  unpack %7.1f MB/s\n", bits, pack, unpack);
}

}  // namespace

int main() {
    std::printf("MB/s of picture bytes; each set: the reference picture and a generated scene\n");
    Measure({"320 x 200 screens", {Reference("screen-320x200.raw"), Scene(320, 200, 1)}});
    Measure({"64 x 64 sprites", {Reference("sprite-64x64.raw"), Scene(64, 64, 2)}});

    std::printf("\nMB/s of the bytes coded (pixels, packed rows, codes); sheets of 8 creature frames of 64 x 80\n");
    std::vector<Bytes> indices = CreatureSheet(8);
    for (Bytes& frame : indices) {
        for (std::uint8_t& pixel : frame) pixel = static_cast<std::uint8_t>(pixel == 0 ? 0 : 100 + pixel);
    }
    MeasureRle("palette indices (CIF, DFA)", indices);
    std::vector<Bytes> packed;
    for (const Bytes& frame : CreatureSheet(8)) {
        packed.emplace_back();
        PackCodes(frame, 3, kCreatureWidth, (kCreatureWidth * 3 + 7) / 8, packed.back());
    }
    MeasureRle("packed 3-bit codes (CFA)", packed);
    for (unsigned bits : {1u, 3u, 4u, 5u, 8u}) MeasurePacking(bits);
    return 0;
}
