/*
 * Sorts picture entries into layouts by name, size and first 12 bytes, and converts their pixels
 * and palettes between stored and working forms. Reading goes from ClassifyImg, which gives the
 * layout and header, to DecompressPixels for the compressed layouts. Writing goes through
 * EncodeHeadedEntry, which joins header, pixels and palette, and falls back to plain pixels when
 * compression is not possible. The MetFile pair carries the header words that the picture itself
 * does not give. Nothing is kept between calls: results are returned or written into the caller's
 * header or palette.
 */
#include "img.h"

#include <algorithm>
#include <cstring>

#include "archive.h"
#include "compression04.h"
#include "compression08.h"

namespace {

struct FixedImage {
    std::string_view name;
    PictureSize size;
};

constexpr FixedImage kFixedImages[] = {
    {"ZERINRW.IMG", {16, 16}}, {"CITY.IMG", {16, 11}},    {"DUNGEON.IMG", {14, 8}},
    {"DZTTAV.IMG", {32, 34}},  {"NOCAMP.IMG", {25, 19}},  {"NOSPELL.IMG", {25, 19}},
    {"P1.IMG", {320, 53}},     {"POPTALK.IMG", {320, 77}}, {"S2.IMG", {320, 36}},
    {"SLIDER.IMG", {289, 7}},  {"TOWN.IMG", {9, 10}},     {"UPDOWN.IMG", {8, 16}},
    {"VILLAGE.IMG", {8, 8}},
};

constexpr std::uint32_t kSquare64Size = 64 * 64;

// Treats the palette as a flat run of red, green, blue bytes: i = 7 is entry 2, green.
std::uint8_t* Component(Palette& palette, std::size_t i) {
    Rgb& entry = palette[i / 3];
    return i % 3 == 0 ? &entry.r : i % 3 == 1 ? &entry.g : &entry.b;
}

}  // namespace

ImageHeader ImageHeader::Parse(std::span<const std::uint8_t, kSize> bytes) {
    return {ReadU16(&bytes[0]), ReadU16(&bytes[2]), ReadU16(&bytes[4]),
            ReadU16(&bytes[6]), ReadU16(&bytes[8]), ReadU16(&bytes[10])};
}

Bytes ImageHeader::Encode() const {
    Bytes bytes;
    // Must keep the order in which Parse reads the words.
    for (std::uint16_t word : {word0, word1, width, height, flags, length}) AppendU16(bytes, word);
    return bytes;
}

std::optional<PictureSize> FixedImageTable(std::string_view name) {
    for (const FixedImage& image : kFixedImages) {
        if (image.name == name) return image.size;
    }
    return std::nullopt;
}

// The header is parsed only after both headerless tests, since in those layouts the same 12 bytes
// are not a header.
ImgClass ClassifyImg(std::string_view name, std::uint32_t entrySize,
                     std::span<const std::uint8_t, ImageHeader::kSize> header) {
    if (entrySize == kSquare64Size) return {ImgLayout::kSquare64, {64, 64}, {}};
    if (auto fixed = FixedImageTable(name)) return {ImgLayout::kFixed, *fixed, {}};
    ImageHeader parsed = ImageHeader::Parse(header);
    std::uint64_t pixels = std::uint64_t{parsed.width} * parsed.height;
    PictureSize size{parsed.width, parsed.height};
    if (IsCompressed(parsed.flags)) {
        // A length of 1000 fits an entry of 1012 bytes, or of 1780 with its own palette.
        std::uint64_t compressed = ImageHeader::kSize + std::uint64_t{parsed.length};
        if (entrySize == compressed) return {ImgLayout::kCompressed, size, parsed};
        if (entrySize == compressed + kPalFileSize) return {ImgLayout::kCompressedOwnPalette, size, parsed};
        return {ImgLayout::kCompressedMisfit, size, parsed};
    }
    if (entrySize == pixels + ImageHeader::kSize) return {ImgLayout::kHeaded, size, parsed};
    if (entrySize == pixels + ImageHeader::kSize + kPalFileSize) return {ImgLayout::kHeadedOwnPalette, size, parsed};
    return {};
}

// The whole height, even beyond 65535 rows: a strip that tall is rare, but cutting its height
// to 16 bits would drop most of it from the picture and so from the repacked archive.
std::uint32_t SetHeight(std::uint32_t entrySize) {
    // Widened before adding 1, so the largest 32-bit size does not wrap to 0. 126 bytes make 1
    // row, 127 make 2.
    return static_cast<std::uint32_t>((std::uint64_t{entrySize} + 1) / kSetWidth);
}

Result<Bytes> DecompressPixels(const ImageHeader& header, std::span<const std::uint8_t> data) {
    const std::size_t pixels = std::size_t{header.width} * header.height;
    std::optional<Bytes> indices;
    // Any compression other than type 04 is taken as type 08 here, so the caller must have found
    // the flags compressed first.
    if ((header.flags & kCompressionMask) == kCompressionType04) {
        indices = DecodeType04(data, pixels);
    } else {
        std::uint16_t count = data.size() >= kType08CountSize ? ReadU16(data.data()) : 0;
        // The length test is needed beside the count: for a picture of 0 pixels, data too short
        // for a count would otherwise match with 0 and then be cut past its end. A picture of more
        // than 65535 pixels cannot match a 16-bit count.
        if (data.size() < kType08CountSize || count != pixels) {
            return Problem{"counts " + std::to_string(count) + " pixels, not " + std::to_string(header.width) + " x " +
                           std::to_string(header.height)};
        }
        indices = DecodeType08(data.subspan(kType08CountSize), pixels);
    }
    if (!indices) return Problem{"has damaged compressed data"};
    return std::move(*indices);
}

namespace {

// The compressed form of indices (type 08 with its count), or the reason why the picture
// cannot have it.
Result<Bytes> CompressPixels(std::uint16_t compression, std::span<const std::uint8_t> indices) {
    Bytes out;
    if (compression == kCompressionType04) {
        out = EncodeType04(indices);
    } else if (indices.size() > 0xFFFF) {
        return Problem{"its " + std::to_string(indices.size()) + " pixels are more than type 08 counts (65535)"};
    } else if (std::optional<Bytes> stream = EncodeType08(indices)) {
        // The count goes before the stream, where DecompressPixels reads it, and is part of the
        // length tested below.
        AppendU16(out, static_cast<std::uint16_t>(indices.size()));
        out.insert(out.end(), stream->begin(), stream->end());
    } else {
        return Problem{"its type 08 stream would need more codes than the format counts"};
    }
    // Applies to both types, because the header's length word covers all that was made here.
    if (out.size() > 0xFFFF) {
        return Problem{"its compressed pixels would take " + std::to_string(out.size()) +
                       " bytes, more than the header's length can hold (65535)"};
    }
    return out;
}

}  // namespace

// The header is a copy, so the changed flags and length do not reach the caller's. The number of
// indices is not compared with width x height; the caller must pass matching ones.
HeadedEntryBytes EncodeHeadedEntry(ImageHeader header, std::span<const std::uint8_t> indices,
                                   std::span<const std::uint8_t> storedPalette) {
    HeadedEntryBytes made;
    std::optional<Bytes> compressed;
    if (IsCompressed(header.flags)) {
        Result<Bytes> result = CompressPixels(header.flags & kCompressionMask, indices);
        compressed = std::move(result.value);
        made.uncompressedBecause = std::move(result.problem);
        // Stored uncompressed, the picture must no longer say it is compressed.
        if (!compressed) header.flags &= static_cast<std::uint16_t>(~kCompressionMask & 0xFFFF);
    }
    // Only a view, so the compressed bytes are held in a variable that lives until the entry is
    // built.
    std::span<const std::uint8_t> pixels = compressed ? std::span<const std::uint8_t>(*compressed) : indices;
    // Plain pixels may exceed 16 bits: 320 x 240 = 76800 is stored as 11264. ClassifyImg uses
    // width x height for such entries, not this word.
    header.length = static_cast<std::uint16_t>(pixels.size());
    made.entry = header.Encode();
    made.entry.insert(made.entry.end(), pixels.begin(), pixels.end());
    made.entry.insert(made.entry.end(), storedPalette.begin(), storedPalette.end());
    return made;
}

Bytes EncodeMetFile(const ImageHeader& header) {
    Bytes bytes;
    // Width, height and length are left out; ParseMetFile leaves those three as they are in the
    // header it is given.
    for (std::uint16_t word : {header.word0, header.word1, header.flags}) AppendU16(bytes, word);
    return bytes;
}

void ParseMetFile(std::span<const std::uint8_t> bytes, ImageHeader& header) {
    // Zeros stand in for what a short file lacks: 3 bytes give word0 and the low byte of word1.
    std::uint8_t full[6] = {};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 6), full);
    header.word0 = ReadU16(full);
    header.word1 = ReadU16(full + 2);
    header.flags = ReadU16(full + 4);
}

ColourTable PaletteColours(const Palette& palette) {
    ColourTable colours{};
    for (int i = 0; i < 256; ++i) colours[i] = ColourValue(palette[i]);
    return colours;
}

ColourTable OwnPaletteColours(std::span<const std::uint8_t, kPalFileSize> palette) {
    ColourTable colours{};
    for (int i = 0; i < 256; ++i) {
        std::uint32_t value = ColourValue({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
        // The shift acts on the whole number, so 63 becomes 252, but a component above 63 carries
        // into its neighbour; the mask drops what leaves the top one.
        colours[i] = (value << 2) & 0xFFFFFF;
    }
    return colours;
}

void LoadPalFile(std::span<const std::uint8_t> bytes, Palette& working) {
    std::size_t count = std::min(bytes.size(), kPalFileSize);
    // A short file replaces only the first components: 6 bytes cover entries 0 and 1, and the
    // others keep their working values.
    for (std::size_t i = 0; i < count; ++i) *Component(working, i) = bytes[i];
    // Runs over all 256 entries, including those the file did not reach. The cast keeps 8 bits of
    // each component alone, so 63 gives 252 and 64 gives 0.
    for (Rgb& entry : working) entry = {static_cast<std::uint8_t>(entry.r * 4), static_cast<std::uint8_t>(entry.g * 4),
                                        static_cast<std::uint8_t>(entry.b * 4)};
}

Bytes StoreWorkingPalette(Palette& working) {
    // Brings 8-bit components down to 0 to 63: 252 and 255 both become 63. The caller's palette is
    // changed, so a second call would shift it again.
    for (Rgb& entry : working) entry = {static_cast<std::uint8_t>(entry.r >> 2), static_cast<std::uint8_t>(entry.g >> 2),
                                        static_cast<std::uint8_t>(entry.b >> 2)};
    working[0] = {0, 0, 0};
    Bytes bytes;
    bytes.reserve(kPalFileSize);
    for (const Rgb& entry : working) bytes.insert(bytes.end(), {entry.r, entry.g, entry.b});
    return bytes;
}
