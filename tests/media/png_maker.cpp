/*
 * Assembles PNG files from parts and takes them apart again. MakeRgbaPng packs pixels into rows
 * for MakePng, which compresses them through ZlibStream and hands a chunk list to JoinPng for
 * framing and checksums. On the way back, ReadStoredSamples gets the chunks from SplitPng,
 * inflates the image data and undoes the row filters. StoredZlibStream stands apart, for callers
 * who build their own chunks. No state is kept between calls, and refused input ends in
 * std::runtime_error.
 */
#include "png_maker.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
    // Each high byte is widened before its shift, because a plain uint8_t promotes to int and 0x89
    // << 24 would not fit one.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: throw std::runtime_error("unknown colour type");
    }
}

// The PNG standard's Paeth predictor.
std::uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a);
    int pb = std::abs(p - b);
    int pc = std::abs(p - c);
    // Ties must go to a, then b, then c, or the rows decode wrongly. With a = 10, b = 20, c = 12,
    // p is 18 and the distances are 8, 2 and 6, so b is returned.
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

Bytes BigEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

std::vector<PngChunk> SplitPng(const Bytes& png) {
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) throw std::runtime_error("not a PNG");
    std::vector<PngChunk> chunks;
    // The 12 bytes are a chunk's length, type and CRC, four each. The loop condition also keeps
    // the subtraction in the length check from wrapping below zero.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = ReadBigEndian32(&png[at]);
        if (length > png.size() - at - 12) throw std::runtime_error("chunk runs past the end");
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                          Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)});
        // The stored CRC is stepped over without being compared; JoinPng computes a new one for
        // each chunk.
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
        // The CRC covers type and data but not the length, which is why those two are gathered in
        // typed first.
        Append(png, BigEndian32(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())))));
    }
    return png;
}

Bytes ZlibStream(const Bytes& bytes, int level) {
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, bytes.data(), static_cast<uLong>(bytes.size()), level) != Z_OK) {
        throw std::runtime_error("compress failed");
    }
    // compressBound gave a worst-case size; compress2 has since set packedSize to the bytes really
    // written.
    packed.resize(packedSize);
    return packed;
}

Bytes StoredZlibStream(const Bytes& bytes) {
    if (bytes.size() > 0xFFFF) throw std::runtime_error("too long for one stored block");
    const auto length = static_cast<std::uint16_t>(bytes.size());
    // The cast drops the upper bits that ~ produces after promotion to int. For 5 bytes the words
    // are 0x0005 and 0xFFFA, stored as 05 00 FA FF.
    const auto complement = static_cast<std::uint16_t>(~length);
    // The block header: the final-block bit, type 00 (stored), then LEN and its complement,
    // little-endian.
    Bytes stream;
    // The 11 extra bytes are two of zlib header, one of block header, four of lengths and four of
    // checksum.
    stream.reserve(bytes.size() + 11);
    for (std::uint8_t b : {0x78, 0x9C, 0x01}) stream.push_back(b);
    for (std::uint16_t word : {length, complement}) {
        stream.push_back(static_cast<std::uint8_t>(word));
        stream.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    // The Adler-32 is taken over the unpacked bytes, starts from 1 and is big-endian, unlike the
    // lengths above.
    Append(stream, BigEndian32(static_cast<std::uint32_t>(adler32(1, bytes.data(), static_cast<uInt>(bytes.size())))));
    return stream;
}

Bytes MakePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, const std::vector<Bytes>& rows,
              const std::vector<PngChunk>& extra) {
    Bytes header = BigEndian32(width);
    Append(header, BigEndian32(height));
    // The three zeros are the compression, filter and interlace methods; ReadStoredSamples tests
    // the last of them as byte 12.
    Append(header, {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);  // filter type None
        Append(raw, row);
    }
    std::vector<PngChunk> chunks = {{"IHDR", header}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"IDAT", ZlibStream(raw, Z_DEFAULT_COMPRESSION)});
    chunks.push_back({"IEND", {}});
    return JoinPng(chunks);
}

Bytes MakeRgbaPng(const RgbaPixels& pixels) {
    std::vector<Bytes> rows;
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        Bytes row;
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            std::size_t i = std::size_t{y} * pixels.width + x;
            std::uint32_t c = pixels.colours[i];
            // Red is the low byte, so colour 0x030201 is written as 1, 2, 3, followed by the
            // alpha.
            row.insert(row.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16), pixels.alpha[i]});
        }
        rows.push_back(row);
    }
    return MakePng(pixels.width, pixels.height, 8, 6, rows);
}

StoredSamples ReadStoredSamples(const Bytes& png) {
    StoredSamples out;
    Bytes packed;
    for (const PngChunk& chunk : SplitPng(png)) {
        if (chunk.type == "IHDR") {
            out.width = ReadBigEndian32(&chunk.data[0]);
            out.height = ReadBigEndian32(&chunk.data[4]);
            out.bitDepth = chunk.data[8];
            out.colourType = chunk.data[9];
            if (chunk.data[12] != 0) throw std::runtime_error("interlaced");
        }
        // One zlib stream may be split over several IDAT chunks at any byte, so the parts are
        // joined before inflating.
        if (chunk.type == "IDAT") Append(packed, chunk.data);
    }
    out.channels = ChannelsOf(out.colourType);
    const std::size_t bitsPerPixel = static_cast<std::size_t>(out.channels) * out.bitDepth;
    // Rows end on a whole byte: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const std::size_t rowBytes = (out.width * bitsPerPixel + 7) / 8;
    const std::size_t left = std::max<std::size_t>(1, bitsPerPixel / 8);  // the byte a filter looks back to
    // Each row has one filter byte in front, hence rowBytes + 1.
    uLongf rawSize = static_cast<uLongf>((rowBytes + 1) * out.height);
    Bytes raw(rawSize);
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        throw std::runtime_error("image data does not inflate to its rows");
    }

    // The row above the first counts as zeros, so filters that look up need no special case.
    Bytes previous(rowBytes, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t filter = raw[y * (rowBytes + 1)];
        std::uint8_t* row = &raw[y * (rowBytes + 1) + 1];
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Filters work on bytes, not samples, and row is rebuilt in place, so the byte to the
            // left is already unfiltered here.
            int a = i >= left ? row[i - left] : 0;
            int b = previous[i];
            int c = i >= left ? previous[i - left] : 0;
            int add = 0;
            switch (filter) {
                case 0: break;
                case 1: add = a; break;
                case 2: add = b; break;
                case 3: add = (a + b) / 2; break;
                case 4: add = Paeth(a, b, c); break;
                default: throw std::runtime_error("unknown filter");
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 gives 44.
            row[i] = static_cast<std::uint8_t>(row[i] + add);
        }
        for (std::size_t s = 0; s < out.width * static_cast<std::size_t>(out.channels); ++s) {
            if (out.bitDepth == 16) {
                out.samples.push_back(unsigned{row[2 * s]} << 8 | row[2 * s + 1]);
            } else {
                // Samples under 8 bits are packed from the high bit down. At depth 2, sample 5
                // starts at bit 10, so it is in byte 1, shifted right by 8 - 2 - 2 = 4 and masked
                // with 3. At depth 8 the shift is 0.
                std::size_t bit = s * out.bitDepth;
                unsigned byte = row[bit / 8];
                out.samples.push_back(byte >> (8 - out.bitDepth - bit % 8) & ((1u << out.bitDepth) - 1));
            }
        }
        // The next row's filter refers to these rebuilt bytes, so the copy has to wait until the
        // whole row is unfiltered.
        previous.assign(row, row + rowBytes);
    }
    return out;
}
