#pragma once
// Hand-made PNG files for tests: any colour type and depth, built chunk by chunk, so the
// decoder can be shown files the encoder never writes; and a plain reading of a file's stored
// samples, made with zlib alone, to check the decoder against.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PngChunk {
    std::string type;
    Bytes data;

    bool operator==(const PngChunk&) const = default;
};

// The chunks of a PNG file (the signature is checked and dropped), and the file they make.
std::vector<PngChunk> SplitPng(const Bytes& png);
Bytes JoinPng(const std::vector<PngChunk>& chunks);

// The zlib stream of bytes at a zlib compression level (0 to 9).
Bytes ZlibStream(const Bytes& bytes, int level);
// The zlib stream that holds bytes (at most 65535) as they are, in one stored block, under
// the header 78 9C (deflate with a window of 32 KiB, the default level named).
Bytes StoredZlibStream(const Bytes& bytes);

// A non-interlaced PNG of the given header whose rows are given unfiltered, each row's bytes
// as the format packs them; extra chunks (PLTE, gAMA, ...) go before the image data.
Bytes MakePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
              const std::vector<Bytes>& rows, const std::vector<PngChunk>& extra = {});

// A picture as colour values R + 256 G + 65536 B and alpha bytes, row by row.
struct RgbaPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> alpha;

    bool operator==(const RgbaPixels&) const = default;
};

// The 8-bit RGBA PNG of the pixels.
Bytes MakeRgbaPng(const RgbaPixels& pixels);

// The samples of a non-interlaced PNG as stored, read with zlib and the five row filters:
// channels per pixel (grey; grey, alpha; index; red, green, blue; or those and alpha), each at
// the file's depth, unscaled, row by row.
struct StoredSamples {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int channels = 0;
    std::vector<unsigned> samples;  // width * height * channels

    unsigned At(std::size_t pixel, int channel) const { return samples[pixel * channels + channel]; }
};
StoredSamples ReadStoredSamples(const Bytes& png);

// Big-endian helpers for chunk contents.
Bytes BigEndian32(std::uint32_t value);
