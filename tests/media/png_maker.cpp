#include "png_maker.h"

#include <zlib.h>

#include <stdexcept>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

Bytes BigEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

std::vector<PngChunk> SplitPng(const Bytes& png) {
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) throw std::runtime_error("not a PNG");
    std::vector<PngChunk> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = ReadBigEndian32(&png[at]);
        if (length > png.size() - at - 12) throw std::runtime_error("chunk runs past the end");
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                          Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

Bytes JoinPng(const std::vector<PngChunk>& chunks) {
    Bytes png(kSignature, kSignature + 8);
    for (const PngChunk& chunk : chunks) {
        Append(png, BigEndian32(static_cast<std::uint32_t>(chunk.data.size())));
        Bytes typed(chunk.type.begin(), chunk.type.end());
        Append(typed, chunk.data);
        Append(png, typed);
        Append(png, BigEndian32(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())))));
    }
    return png;
}

Bytes MakePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, const std::vector<Bytes>& rows,
              const std::vector<PngChunk>& extra) {
    Bytes header = BigEndian32(width);
    Append(header, BigEndian32(height));
    Append(header, {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);  // filter type None
        Append(raw, row);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("compress failed");
    }
    packed.resize(packedSize);
    std::vector<PngChunk> chunks = {{"IHDR", header}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"IDAT", packed});
    chunks.push_back({"IEND", {}});
    return JoinPng(chunks);
}
