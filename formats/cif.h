#pragma once
// CIF entries: the frames of an animation or a set of pieces, each with its screen position.
// All numbers are little-endian.
//
// Headed (most CIFs): records one after another to the entry's end, with no count and no
// padding. A record is a 12-byte header of six 16-bit words x, y, w, h, flags, len, then len
// bytes of the frame's data. The low byte of flags is the frame's coding:
//   0  raw: the w x h pixels (len = w x h);
//   2  run-length coded (rle.h) until w x h pixels are produced, taking all len bytes;
//   4  a type-04 stream of len bytes (compression04.h);
//   8  a 16-bit count of the pixels (w x h), then a type-08 stream (compression08.h); len
//      counts the count's 2 bytes too.
// The high byte of flags means nothing to the decoder and is carried as it is.
//
// Headerless: six CIFs, known by name (in any case) and exact size, are nine raw frames of
// one size one after another and nothing else. The same name at another size is headed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "frame.h"
#include "result.h"

struct CifFrame {
    std::uint16_t x = 0;  // the frame's screen position
    std::uint16_t y = 0;
    std::uint16_t flags = 0;  // low byte: the coding (0, 2, 4 or 8); high byte carried
    Frame picture;

    bool operator==(const CifFrame&) const = default;
};

struct CifFile {
    bool headerless = false;  // nine raw frames, no headers (x, y and flags are 0)
    std::vector<CifFrame> frames;

    bool operator==(const CifFile&) const = default;
};

inline constexpr std::uint16_t kCifCodingMask = 0x00FF;
inline constexpr std::uint8_t kCifRaw = 0;
inline constexpr std::uint8_t kCifRle = 2;
inline constexpr std::uint8_t kCifType04 = 4;
inline constexpr std::uint8_t kCifType08 = 8;
inline constexpr std::size_t kCifHeaderSize = 12;
inline constexpr std::size_t kHeaderlessCifFrames = 9;

struct FrameSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// The frame size of the headerless CIF of this name (compared in any case), or nothing when
// no headerless CIF has it. The entry is headerless only at 9 x width x height bytes.
std::optional<FrameSize> HeaderlessCifFrameSize(std::string_view name);

// The frames of the CIF entry of this name, or the reason they cannot be read.
Result<CifFile> DecodeCif(std::string_view name, std::span<const std::uint8_t> entry);

// Why the format refuses file under this name whatever its frames' pixels: from their sizes,
// positions and flags alone (a headerless file not nine frames of its name's size at 0, 0 with
// no flags, an unknown coding, a raw frame of more pixels than a record holds, a type 08 frame
// of more than its 16-bit count); nothing when it may be stored. EncodeCif refuses these too.
std::optional<std::string> CifLayoutProblem(std::string_view name, const CifFile& file);

// The entry for file under this name: each headed frame stored in the coding its flags' low
// byte names, len worked out anew. Refused, with the reason, when a frame's pixels are not
// its width x height, a coding is unknown, a frame's data would not fit len (65535 bytes), a
// headerless file is not nine frames of its name's size at 0, 0 with no flags, or a headed
// file would have the exact size of a headerless one of its name (and be read as one).
Result<Bytes> EncodeCif(std::string_view name, const CifFile& file);
