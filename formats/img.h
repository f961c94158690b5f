#pragma once
// The picture entries of the archive ("IMG" and "SET") and the side files that keep what a
// PNG cannot hold. Bytes in, bytes out: no file is touched here.
//
// A picture is width x height bytes, one palette index per pixel, rows from the top, each row
// from the left. Index 0 is transparent; every other index is an opaque colour of the palette
// in force.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bytes.h"
#include "palette.h"
#include "result.h"

// The 12-byte header of a headed IMG entry: six unsigned 16-bit little-endian words.
struct ImageHeader {
    std::uint16_t word0 = 0;  // not interpreted, carried through the MetFile
    std::uint16_t word1 = 0;  // not interpreted, carried through the MetFile
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t flags = 0;   // bit 0x100: build an own palette from the picture on import
    std::uint16_t length = 0;  // low 16 bits of width x height; not read back

    static constexpr std::size_t kSize = 12;
    static ImageHeader Parse(std::span<const std::uint8_t, kSize> bytes);
    Bytes Encode() const;
};

inline constexpr std::uint16_t kOwnPaletteFlag = 0x100;
// The low byte of flags names the compression of the pixels: 0x04 and 0x08 are the game's two.
inline constexpr std::uint16_t kCompressionMask = 0x00FF;
inline constexpr std::uint16_t kCompressionType04 = 0x04;
inline constexpr std::uint16_t kCompressionType08 = 0x08;
// Whether flags name one of the game's two compressions.
constexpr bool IsCompressed(std::uint16_t flags) {
    std::uint16_t compression = flags & kCompressionMask;
    return compression == kCompressionType04 || compression == kCompressionType08;
}
// An own palette: 256 entries of red, green, blue, each a 6-bit value, as the entry stores it.
inline constexpr std::size_t kPalFileSize = 768;

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The headerless IMG entries whose size the game knows by name; the name as read from the
// archive is compared byte for byte.
std::optional<PictureSize> FixedImageTable(std::string_view name);

// How an IMG entry is laid out, found by these tests in this order:
//   size 4096: a headerless 64 x 64 picture, whatever its name or first bytes say;
//   a name in the FixedImageTable: headerless, of the table's size (the entry's size is not
//     looked at: a short entry continues into the bytes after it);
//   flags' low byte 0x04 or 0x08: compressed pixels. Type 04: the header, then `length` bytes
//     of stream; type 08: the header, the 16-bit pixel count, then the stream, `length`
//     counting both. Either may end with an own palette: size = 12 + length (+ 768). A size
//     that fits neither is a misfit, never read as an uncompressed picture;
//   size = w x h + 12: the header, then the pixels, shown with the palette of pictures without
//     their own;
//   size = w x h + 12 + 768: the header, the pixels, then an own palette;
//   anything else: not a picture.
enum class ImgLayout {
    kSquare64,
    kFixed,
    kCompressed,
    kCompressedOwnPalette,
    kCompressedMisfit,
    kHeaded,
    kHeadedOwnPalette,
    kNotPicture
};

struct ImgClass {
    ImgLayout layout = ImgLayout::kNotPicture;
    PictureSize size;
    ImageHeader header;  // for the headed layouts
};

// header holds the entry's first 12 bytes (whatever follows in the archive where the entry is
// shorter).
ImgClass ClassifyImg(std::string_view name, std::uint32_t entrySize,
                     std::span<const std::uint8_t, ImageHeader::kSize> header);

// A SET entry is a strip of 64-pixel rows: floor((size + 1) / 64) rows, so a remainder of 63
// bytes makes one more row (ending on the byte after the entry).
inline constexpr std::uint16_t kSetWidth = 64;
std::uint32_t SetHeight(std::uint32_t entrySize);

// The pixels of a compressed entry from its bytes after the header (the type-08 count, the
// stream; no palette): width x height indices, or the reason there are none: the count is not
// the picture's, or the stream does not decode to exactly its pixels.
Result<Bytes> DecompressPixels(const ImageHeader& header, std::span<const std::uint8_t> data);

struct HeadedEntryBytes {
    Bytes entry;
    // Why the picture is stored uncompressed although its flags ask for a compression; empty
    // when it is stored as they ask.
    std::string uncompressedBecause;
};

// The entry of a headed picture: the header, the pixels (compressed when the flags' low byte
// asks for 0x04 or 0x08), then the stored own palette when there is one. The header's length
// is set here. A picture that cannot be stored compressed (more than 65535 pixels for type 08,
// or a stream too long for the 16-bit length) is stored uncompressed, with the flags' low byte
// cleared, and says why.
HeadedEntryBytes EncodeHeadedEntry(ImageHeader header, std::span<const std::uint8_t> indices,
                                   std::span<const std::uint8_t> storedPalette);

// The 6-byte MetFile: word0, word1, flags of the header, 16 bits each, little-endian.
Bytes EncodeMetFile(const ImageHeader& header);
// Reads a MetFile into word0, word1 and flags; words missing from a short file count as 0.
void ParseMetFile(std::span<const std::uint8_t> bytes, ImageHeader& header);

// The colour values pixels of index 0 to 255 get: entries of an 8-bit palette (the built-in
// one, or the game's) as they are, own 6-bit entries (red, green, blue bytes) as their colour
// value shifted left by 2 as one 24-bit number, which multiplies components of 0 to 63 by 4.
using ColourTable = std::array<std::uint32_t, 256>;
ColourTable PaletteColours(const Palette& palette);
ColourTable OwnPaletteColours(std::span<const std::uint8_t, kPalFileSize> palette);

// Reads the bytes of a PalFile (at most 768) over the working palette and multiplies every
// component of it by 4, keeping 8 bits (so only the low 6 bits of each count).
void LoadPalFile(std::span<const std::uint8_t> bytes, Palette& working);

// Turns the working palette into the stored form in place: every component shifted right by 2,
// then entry 0 black. Returns its 768 bytes.
Bytes StoreWorkingPalette(Palette& working);
