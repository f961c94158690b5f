#pragma once
// DFA entries: an animation that changes parts of one picture, all frames of one size. All
// numbers are little-endian.
//
// The 12-byte header: N (frame count), two unknown words, W, H, clen (16 bits each).
// Frame 0 is run-length coded (rle.h) from offset 12 until W x H pixels are produced, taking
// exactly clen bytes. Each later frame is:
//   u16 size    the bytes after this word up to the next frame: 2 + the sum of (4 + n)
//   u16 count   its patches, then count times:
//     u16 pos   a pixel index (rows from the top), u16 n, then n pixels put there.
// Every frame is a copy of frame 0 with its own patches, not of the frame before it. Any bytes
// after the last frame are carried.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"
#include "frame.h"
#include "result.h"

inline constexpr std::size_t kDfaHeaderSize = 12;
// Patch positions are 16 bits, so a frame holds at most this many pixels.
inline constexpr std::size_t kDfaMostPixels = 0x10000;

struct DfaFile {
    std::uint16_t width = 0;     // W, of every frame
    std::uint16_t height = 0;    // H, of every frame
    std::uint16_t unknown1 = 0;  // the header's second word
    std::uint16_t unknown2 = 0;  // its third
    std::vector<Frame> frames;   // at least one; each width x height
    Bytes trailing;              // the bytes after the last frame

    bool operator==(const DfaFile&) const = default;
};

// The frames and header words of a DFA entry, or the reason they cannot be read.
Result<DfaFile> DecodeDfa(std::span<const std::uint8_t> entry);

// Why the format refuses file whatever its frames' pixels: no frames or more than 65535, or
// W x H more than 16-bit positions reach (65536); nothing when it may be stored. EncodeDfa
// refuses these too.
std::optional<std::string> DfaLayoutProblem(const DfaFile& file);

// The entry for file, written anew: frame 0 run-length coded, each later frame as patches of
// the pixels that differ from frame 0, two runs merged into one patch when the gap between
// them is shorter than a patch header (4 bytes); the unknown words and trailing bytes kept.
// Refused, with the reason, when there are no frames or more than 65535, a frame is not
// W x H, W x H is more than 16-bit positions reach (65536), or frame 0's data or a frame's
// patches would be longer than their 16-bit length words hold.
Result<Bytes> EncodeDfa(const DfaFile& file);
