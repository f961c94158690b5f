#include "png_file.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "bytes.h"
#include "failure.h"
#include "palette.h"

// libpng reports errors by longjmp. Every function below that calls into libpng is written in
// plain C style: it holds no object with a destructor, sets its own jump point, and answers
// with true or false. The C++ code around it owns the library's structures and turns a false
// answer into an exception, so a longjmp never skips a destructor.

namespace {

constexpr std::size_t kMessageSize = 256;

// Where libpng's error text lands, and where decoding reads its bytes from.
struct PngIo {
    char message[kMessageSize];
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void OnError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, kMessageSize, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about chunks libpng has dropped or repaired; the picture is still good.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, std::size_t count) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (count > io->size - io->position) png_error(png, "the file ends too early");
    std::memcpy(out, io->data + io->position, count);
    io->position += count;
}

// What the header chunks say, as far as decoding needs it.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
    int passes;
    std::size_t rowBytes;
    int paletteSize;
    png_byte palette[256][3];
    png_uint_32 gamma;  // gAMA value, 0 without the chunk
    // The tRNS chunk as stored: the alpha of the first trnsCount palette entries, or the
    // samples of the one transparent grey or colour at the file's depth.
    bool hasTrns;
    int trnsCount;
    png_byte trnsAlpha[256];
    png_uint_16 trnsGrey;
    png_uint_16 trnsRed;
    png_uint_16 trnsGreen;
    png_uint_16 trnsBlue;
};

bool ReadHeader(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colourType,
                 &interlace, nullptr, nullptr);

    // Read before any transformation is set up. libpng drops a tRNS chunk that the colour type
    // does not allow (types 4 and 6) or that is longer than the palette, with a warning.
    png_bytep trnsAlpha = nullptr;
    int trnsCount = 0;
    png_color_16p trnsColour = nullptr;
    header->hasTrns = png_get_tRNS(png, info, &trnsAlpha, &trnsCount, &trnsColour) != 0;
    header->trnsCount = 0;
    if (header->hasTrns && header->colourType == PNG_COLOR_TYPE_PALETTE) {
        header->trnsCount = trnsCount < 256 ? trnsCount : 256;
        for (int i = 0; i < header->trnsCount; ++i) header->trnsAlpha[i] = trnsAlpha[i];
    } else if (header->hasTrns) {
        header->trnsGrey = trnsColour->gray;
        header->trnsRed = trnsColour->red;
        header->trnsGreen = trnsColour->green;
        header->trnsBlue = trnsColour->blue;
    }

    if (header->bitDepth < 8) png_set_packing(png);  // one byte per sample, value unscaled
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->rowBytes = png_get_rowbytes(png, info);

    header->paletteSize = 0;
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) != 0) {
        header->paletteSize = count < 256 ? count : 256;
        for (int i = 0; i < header->paletteSize; ++i) {
            header->palette[i][0] = palette[i].red;
            header->palette[i][1] = palette[i].green;
            header->palette[i][2] = palette[i].blue;
        }
    }
    png_fixed_point gamma = 0;
    header->gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) != 0 && gamma > 0) {
        header->gamma = static_cast<png_uint_32>(gamma);
    }
    return true;
}

using RowSink = void (*)(void* context, const png_byte* row, png_uint_32 y);

// Reads every row, then the chunks after the image data. A picture without interlacing passes
// each row to the sink as it arrives; an interlaced one is gathered in buffer (rowBytes per
// row, every row) over its passes first.
bool ReadRows(png_structp png, const PngHeader* header, png_bytep buffer, RowSink sink, void* context) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (header->passes == 1) {
        for (png_uint_32 y = 0; y < header->height; ++y) {
            png_read_row(png, buffer, nullptr);
            sink(context, buffer, y);
        }
    } else {
        for (int pass = 0; pass < header->passes; ++pass) {
            for (png_uint_32 y = 0; y < header->height; ++y) {
                png_read_row(png, buffer + y * header->rowBytes, nullptr);
            }
        }
        for (png_uint_32 y = 0; y < header->height; ++y) sink(context, buffer + y * header->rowBytes, y);
    }
    png_read_end(png, nullptr);
    return true;
}

Failure DecodeError(const std::string& name, const std::string& reason) {
    return {"EPNGError", "Cannot decode the PNG picture " + name + ": " + reason};
}

class ReadStructs {
public:
    explicit ReadStructs(PngIo& io) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(png_, &io, OnRead);
        // The CRC of every image data chunk is checked, and it already covers the compressed
        // bytes; zlib's Adler-32 of the decompressed rows on top of it cost a fifth of
        // decoding and mapping a picture, for no damage the CRC would not find.
        png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    ~ReadStructs() { png_destroy_read_struct(&png_, &info_, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
    png_structp png() { return png_; }
    png_infop info() { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

std::uint64_t PixelCount(std::uint32_t width, std::uint32_t height) {
    return std::uint64_t{width} * height;
}

}  // namespace

std::uint8_t GammaCorrected(std::uint8_t v, std::uint32_t g) {
    if (g == 0) return v;
    double exponent = 100000.0 / (2.2 * g);
    return static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, exponent)));
}

// Turns decoded rows of any colour type and depth into colour values, alpha where the file
// carries it, and the indices of an indexed picture.
struct PngDecoding {
    const PngHeader* header;
    PngPicture* image;
    std::array<std::uint8_t, 256> gamma;  // colour samples of types 2 and 6 pass through this
    bool gammaChanges = false;           // whether gamma is anything but v -> v
    // An indexed picture's colour value and alpha for each index; indices past its palette are
    // refused.
    std::array<std::uint32_t, 256> paletteColours{};
    std::array<std::uint8_t, 256> paletteAlpha{};
    bool badIndex = false;

    // Sample i of a row as stored: 16-bit samples are two bytes, most significant first; packed
    // samples of 1, 2 or 4 bits have been given a byte each, unscaled.
    static unsigned Raw(const png_byte* row, std::size_t i, int depth) {
        return depth == 16 ? unsigned{row[2 * i]} << 8 | row[2 * i + 1] : row[i];
    }

    // A stored sample as 8 bits. Samples of 16 bits are scaled by 255 / 65535 and rounded, the
    // reduction the PNG standard gives for lowering the depth (not a cut to the high byte);
    // v / 257 never falls half-way, so adding 128 first rounds it. Grey samples of 1, 2 or 4
    // bits are scaled to 0..255 the same way.
    static std::uint8_t Scaled(unsigned raw, int depth) {
        switch (depth) {
            case 16: return static_cast<std::uint8_t>((raw + 128) / 257);
            case 8: return static_cast<std::uint8_t>(raw);
            default: return static_cast<std::uint8_t>(raw * 255 / ((1u << depth) - 1));
        }
    }

    static std::uint8_t Sample(const png_byte* row, std::size_t i, int depth) {
        return Scaled(Raw(row, i, depth), depth);
    }

    void Row(const png_byte* row, png_uint_32 y) {
        const std::size_t start = image->Index(0, y);
        std::uint32_t* colours = image->colours_.data() + start;
        std::uint8_t* alpha = image->hasAlpha_ ? image->alpha_.data() + start : nullptr;
        const int depth = header->bitDepth;
        const png_uint_32 width = header->width;
        switch (header->colourType) {
            case PNG_COLOR_TYPE_GRAY:
                for (png_uint_32 x = 0; x < width; ++x) {
                    unsigned raw = Raw(row, x, depth);
                    colours[x] = Scaled(raw, depth) * 0x010101u;
                    if (alpha != nullptr) alpha[x] = raw == header->trnsGrey ? 0 : 255;
                }
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                for (png_uint_32 x = 0; x < width; ++x) {
                    colours[x] = Sample(row, 2 * x, depth) * 0x010101u;
                    alpha[x] = Sample(row, 2 * x + 1, depth);
                }
                break;
            case PNG_COLOR_TYPE_PALETTE: {
                std::uint8_t* indices = image->indices_.data() + start;
                std::memcpy(indices, row, width);
                for (png_uint_32 x = 0; x < width; ++x) {
                    int index = row[x];
                    badIndex = badIndex || index >= header->paletteSize;
                    colours[x] = paletteColours[index];
                    if (alpha != nullptr) alpha[x] = paletteAlpha[index];
                }
                break;
            }
            case PNG_COLOR_TYPE_RGB_ALPHA:
                // What the programs write themselves, and most paint programs: taken as it is.
                if (depth == 8 && !gammaChanges) {
                    for (png_uint_32 x = 0; x < width; ++x, row += 4) {
                        colours[x] = row[0] | row[1] << 8 | row[2] << 16;
                        alpha[x] = row[3];
                    }
                    break;
                }
                [[fallthrough]];
            case PNG_COLOR_TYPE_RGB: {
                const bool channel = header->colourType == PNG_COLOR_TYPE_RGB_ALPHA;
                const std::size_t step = channel ? 4 : 3;
                for (png_uint_32 x = 0; x < width; ++x) {
                    const std::size_t i = x * step;
                    unsigned r = Raw(row, i, depth);
                    unsigned g = Raw(row, i + 1, depth);
                    unsigned b = Raw(row, i + 2, depth);
                    colours[x] = gamma[Scaled(r, depth)] | gamma[Scaled(g, depth)] << 8 |
                                 gamma[Scaled(b, depth)] << 16;
                    if (channel) {
                        alpha[x] = Sample(row, i + 3, depth);
                    } else if (alpha != nullptr) {
                        bool transparent = r == header->trnsRed && g == header->trnsGreen && b == header->trnsBlue;
                        alpha[x] = transparent ? 0 : 255;
                    }
                }
                break;
            }
        }
    }

    static void Sink(void* context, const png_byte* row, png_uint_32 y) {
        static_cast<PngDecoding*>(context)->Row(row, y);
    }
};

namespace {

// Pictures are written here rather than through libpng, whose writer can only use zlib's deflate.
// The setting is the fastest whose files are at most a tenth larger than zlib's level 6 made
// them. Measured on the benchmark's realistic mix (850 pictures, 10 M pixels, 40 MB of rows;
// bench/deflate_settings, which `make bench` runs), one core, against level 6's 386 KB; the
// times are the range over several runs on these machines:
// - zlib: levels 1 to 3 take 50 to 68 ms but give 72 to 150 per cent more; 4 and 5, 23 to 35
//   per cent more at 100 to 136 ms; 6 and 7 take 107 to 160 ms; 8 and 9 save 12 per cent at 148
//   to 232 ms. The filtered strategy measures the same, run-length and Huffman-only give 8 to 36
//   times as much.
// - libdeflate: level 7 takes 62 to 94 ms for the same 386 KB, always well below zlib's level 6
//   in the same run; levels 4 to 6 are barely faster (61 to 90 ms) and give 22 to 23 per cent
//   more; levels 1 to 3 give 37 per cent more and worse.
// - Filters do not pay: with Sub or Up, no setting comes within a tenth of 386 KB faster than
//   libdeflate's level 7 without (with Up it takes 83 ms for the same size).
constexpr int kDeflateLevel = 7;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12;  // length, type and CRC around a chunk's data
constexpr std::size_t kHeaderChunkSize = 13;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Compressor MakeCompressor() {
    Compressor compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor) throw std::bad_alloc();
    return compressor;
}

void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// A chunk: the data's length, the type, the data, and the CRC of type and data.
void AppendChunk(Bytes& png, const char* type, std::span<const std::uint8_t> data) {
    std::size_t start = png.size();
    png.resize(start + kChunkFrame + data.size());
    std::uint8_t* chunk = png.data() + start;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    std::memcpy(chunk + 4, type, 4);
    if (!data.empty()) std::memcpy(chunk + 8, data.data(), data.size());
    PutBigEndian(chunk + 8 + data.size(), libdeflate_crc32(0, chunk + 4, 4 + data.size()));
}

// A picture the programs make must have pixels, and stay within the limits.
void CheckPictureSize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide ||
        PixelCount(width, height) > kMaxPngPixels) {
        throw Failure("EPNGError", "A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                       " pixels cannot be made");
    }
}

}  // namespace

PngPicture PngPicture::Load(const std::string& path) { return Decode(ReadWholeFile(path), path); }

PngPicture PngPicture::Decode(std::span<const std::uint8_t> bytes, const std::string& name) {
    PngIo io{};
    io.data = bytes.data();
    io.size = bytes.size();
    ReadStructs structs(io);
    PngHeader header{};
    if (!ReadHeader(structs.png(), structs.info(), &header)) throw DecodeError(name, io.message);
    // The declared size decides the allocations below, so it is checked first.
    if (PixelCount(header.width, header.height) > kMaxPngPixels) {
        throw DecodeError(name, "its " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                                    " pixels are more than " + std::to_string(kMaxPngPixels) + " allowed");
    }

    const bool indexed = header.colourType == kPngPalette;
    PngPicture image;
    image.width_ = header.width;
    image.height_ = header.height;
    image.colourType_ = header.colourType;
    image.hasAlpha_ = header.colourType == kPngGreyAlpha || header.colourType == kPngRgba || header.hasTrns;
    const std::size_t pixels = PixelCount(header.width, header.height);
    image.colours_.resize(pixels);
    if (image.hasAlpha_) image.alpha_.resize(pixels);
    if (indexed) image.indices_.resize(pixels);
    Bytes rows(header.rowBytes * (header.passes == 1 ? 1 : header.height));

    PngDecoding decoding{&header, &image, {}};
    // gAMA corrects the colour samples of truecolour pictures (types 2 and 6) only; grey
    // pictures keep their samples, as they always have. An indexed picture keeps its palette
    // entries as stored too: such a picture may be taken index for index when its palette is
    // the one recorded for it, and its nearest colours should come from those same entries
    // rather than from a second, corrected reading of the file.
    const bool truecolour = header.colourType == kPngRgb || header.colourType == kPngRgba;
    for (int v = 0; v < 256; ++v) {
        decoding.gamma[v] = truecolour ? GammaCorrected(static_cast<std::uint8_t>(v), header.gamma)
                                       : static_cast<std::uint8_t>(v);
        decoding.gammaChanges = decoding.gammaChanges || decoding.gamma[v] != v;
    }
    if (indexed) {
        decoding.paletteAlpha.fill(255);
        for (int i = 0; i < header.paletteSize; ++i) {
            const png_byte* rgb = header.palette[i];
            decoding.paletteColours[i] = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
        }
        std::memcpy(decoding.paletteAlpha.data(), header.trnsAlpha, static_cast<std::size_t>(header.trnsCount));
        image.palette_.assign(decoding.paletteColours.begin(), decoding.paletteColours.begin() + header.paletteSize);
    }
    if (!ReadRows(structs.png(), &header, rows.data(), PngDecoding::Sink, &decoding)) {
        throw DecodeError(name, io.message);
    }
    if (decoding.badIndex) throw DecodeError(name, "a pixel names a colour beyond its palette");
    return image;
}

namespace {

// A PNG of the given header, the given chunks, one image data chunk and the end. Each row of the
// image data is a filter byte (0, no filter) and the row's bytesPerPixel * width bytes as fill
// gives them.
struct ChunkBefore {
    const char* type;
    std::span<const std::uint8_t> data;
};

Bytes EncodePng(std::uint32_t width, std::uint32_t height, int colourType, std::size_t bytesPerPixel,
                std::initializer_list<ChunkBefore> chunks,
                const std::function<void(std::uint32_t y, std::uint8_t* row)>& fill) {
    CheckPictureSize(width, height);
    // Both buffers are left uninitialised, as every byte is written before it is read.
    const std::size_t stride = std::size_t{width} * bytesPerPixel + 1;
    const std::size_t scanlineBytes = stride * height;
    auto scanlines = std::make_unique_for_overwrite<std::uint8_t[]>(scanlineBytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = scanlines.get() + y * stride;
        row[0] = 0;
        fill(y, row + 1);
    }

    Compressor compressor = MakeCompressor();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), scanlineBytes);
    auto compressed = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
    // At most 2^28 pixels make well under 2^31 bytes, so the data fits one IDAT chunk.
    const std::size_t size =
        libdeflate_zlib_compress(compressor.get(), scanlines.get(), scanlineBytes, compressed.get(), bound);
    if (size == 0) throw Failure("EPNGError", "Cannot encode a PNG picture: the compressed data does not fit");

    std::size_t total = kPngSignature.size() + 3 * kChunkFrame + kHeaderChunkSize + size;
    for (const ChunkBefore& chunk : chunks) total += kChunkFrame + chunk.data.size();
    Bytes png(kPngSignature.begin(), kPngSignature.end());
    png.reserve(total);
    std::array<std::uint8_t, kHeaderChunkSize> header{};
    PutBigEndian(header.data(), width);
    PutBigEndian(header.data() + 4, height);
    header[8] = 8;  // bits per sample
    header[9] = static_cast<std::uint8_t>(colourType);
    // Compression 0 (deflate), filter method 0 and no interlacing: the remaining bytes stay 0.
    AppendChunk(png, "IHDR", header);
    for (const ChunkBefore& chunk : chunks) AppendChunk(png, chunk.type, chunk.data);
    AppendChunk(png, "IDAT", std::span<const std::uint8_t>(compressed.get(), size));
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace

Bytes EncodeRgbaPng(std::uint32_t width, std::uint32_t height, const RgbaRowFill& fill) {
    return EncodePng(width, height, kPngRgba, 4, {}, fill);
}

Bytes EncodeIndexedPng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                       std::span<const std::uint32_t, 256> palette) {
    CheckPictureSize(width, height);
    if (indices.size() != PixelCount(width, height)) {
        throw Failure("EPNGError", "Cannot encode a PNG picture of " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels from " + std::to_string(indices.size()) +
                                       " indices");
    }
    std::array<std::uint8_t, 3 * 256> plte{};
    for (std::size_t i = 0; i < 256; ++i) {
        Rgb colour = RgbOf(palette[i]);
        plte[3 * i] = colour.r;
        plte[3 * i + 1] = colour.g;
        plte[3 * i + 2] = colour.b;
    }
    // A tRNS chunk shorter than the palette leaves the entries past it opaque: one byte 0 makes
    // index 0 the only transparent one.
    const std::array<std::uint8_t, 1> trns = {0};
    return EncodePng(width, height, kPngPalette, 1, {{"PLTE", plte}, {"tRNS", trns}},
                     [&](std::uint32_t y, std::uint8_t* out) {
                         std::memcpy(out, indices.data() + std::size_t{y} * width, width);
                     });
}

std::optional<PngSize> PngHeaderSize(std::span<const std::uint8_t> head) {
    if (head.size() < kPngHeadBytes || !std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin()) ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return PngSize{ReadU32BigEndian(head.data() + 16), ReadU32BigEndian(head.data() + 20)};
}

std::optional<std::uint64_t> PngDecodeCost(std::span<const std::uint8_t> head) {
    const std::optional<PngSize> size = PngHeaderSize(head);
    if (!size) return std::nullopt;
    const auto [width, height] = *size;
    const int depth = head[24];
    const int colourType = head[25];
    const bool interlaced = head[28] != 0;
    if (width > kMaxPngSide || height > kMaxPngSide || PixelCount(width, height) > kMaxPngPixels) return 0;
    // Colour value, alpha and index: the most a decoded picture keeps of a pixel.
    std::uint64_t perPixel = 6;
    if (interlaced) {
        const int samples = colourType == kPngRgba ? 4 : colourType == kPngRgb ? 3 : colourType == kPngGreyAlpha ? 2 : 1;
        perPixel += static_cast<std::uint64_t>(samples) * (depth == 16 ? 2 : 1);
    }
    return PixelCount(width, height) * perPixel;
}
