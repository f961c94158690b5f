#pragma once
// Hand-made PNG files for tests: any colour type and depth, built chunk by chunk, so the
// decoder can be shown files the encoder never writes.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PngChunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG file (the signature is checked and dropped), and the file they make.
std::vector<PngChunk> SplitPng(const Bytes& png);
Bytes JoinPng(const std::vector<PngChunk>& chunks);

// A non-interlaced PNG of the given header whose rows are given unfiltered, each row's bytes
// as the format packs them; extra chunks (PLTE, gAMA, ...) go before the image data.
Bytes MakePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
              const std::vector<Bytes>& rows, const std::vector<PngChunk>& extra = {});

// Big-endian helpers for chunk contents.
Bytes BigEndian32(std::uint32_t value);
