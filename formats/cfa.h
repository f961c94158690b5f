#pragma once
// CFA entries: the frames of a creature's animation, all of one size, their pixels stored as
// codes of B bits into a colour table, run-length coded. All numbers are little-endian.
//
// The 76-byte header:
//   0  u16       W, the frames' width in pixels
//   2  u16       H, their height
//   4  u16       WC, bytes per packed row
//   6  u16       x offset
//   8  u16       y offset
//  10  u8        B, bits per code (1 to 8)
//  11  u8        N, the frame count
//  12  u16 x 30  where each frame's run-length data starts; the first is also where the
//                pixel data starts (the only one decoding needs)
//  72  u16       the entry's total length
//  74  2 bytes   unknown, carried
// From 76 to the start of the pixel data, the colour table: byte k is the palette index of
// code k. When B = 8 there is none, and the codes are palette indices.
//
// The pixel data is one run-length stream (rle.h) of WC x H x N bytes: the frames one after
// another, each H rows of WC bytes. A row starts on a byte boundary; its codes are B bits
// each, most significant bit first, continuing across bytes; its first W codes are its pixels,
// the rest padding. Any bytes after the stream are carried.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"
#include "frame.h"
#include "result.h"

inline constexpr std::size_t kCfaHeaderSize = 76;
inline constexpr std::size_t kCfaStartTableSize = 30;
inline constexpr std::size_t kCfaMostFrames = 255;
// A table of more codes than this is not written: B = 8, and the codes are palette indices.
inline constexpr std::size_t kCfaMostTableCodes = 128;

struct CfaFile {
    std::uint16_t width = 0;   // W, of every frame
    std::uint16_t height = 0;  // H, of every frame
    std::uint16_t xOffset = 0;
    std::uint16_t yOffset = 0;
    std::array<std::uint8_t, 2> unknown{};  // bytes 74 and 75
    // The colour table: the palette index of code k at k. Empty when the codes are palette
    // indices (B = 8).
    Bytes colours;
    std::vector<Frame> frames;  // each width x height
    Bytes trailing;             // the bytes after the pixel data

    // As read, for information only: the encoder works them out anew.
    std::uint8_t bitsPerCode = 0;   // B
    std::uint16_t bytesPerRow = 0;  // WC
    std::array<std::uint16_t, kCfaStartTableSize> starts{};
    std::uint16_t totalLength = 0;

    bool operator==(const CfaFile&) const = default;
};

// The frames and header of a CFA entry, or the reason they cannot be read.
Result<CfaFile> DecodeCfa(std::span<const std::uint8_t> entry);

// Why the format refuses file whatever its frames' pixels: more than 255 frames, or frames of
// a size whose codes, however few colours they use, make an entry longer than its 16-bit length
// and start table reach (65535 bytes); nothing when it may be stored. EncodeCfa refuses these too.
std::optional<std::string> CfaLayoutProblem(const CfaFile& file);

// The entry for file, written anew: the colour table keeps its order and each palette index
// the frames use that it lacks gets the next code; B is the smallest that holds the table (8,
// with no table, beyond 128 codes); WC = ceil(W x B / 8), padding bits 0; each frame is
// run-length coded on its own, the start table filled for the first min(N, 30) frames (the
// rest 0), the total length set; x, y offsets, unknown and trailing bytes are kept. Refused,
// with the reason, when a frame is not W x H, there are more than 255 frames, or the entry
// would be longer than its 16-bit length and start table reach (65535 bytes).
Result<Bytes> EncodeCfa(const CfaFile& file);

// Unpacks rows of codes: each row of packed is bytesPerRow bytes, its first width codes of
// bitsPerCode (1 to 8) bits, most significant bit first, go to codes. codes holds
// codes.size() / width rows; packed holds at least that many rows of bytesPerRow bytes, and
// bytesPerRow x 8 >= width x bitsPerCode.
void UnpackCodes(std::span<const std::uint8_t> packed, unsigned bitsPerCode, std::size_t width, std::size_t bytesPerRow,
                 std::span<std::uint8_t> codes);

// The reverse: appends the rows of codes (width codes each, every code below 2^bitsPerCode),
// each packed into bytesPerRow bytes with zero bits after its last code.
void PackCodes(std::span<const std::uint8_t> codes, unsigned bitsPerCode, std::size_t width, std::size_t bytesPerRow,
               Bytes& out);
