#pragma once
// Type 04, an LZSS variant: flag bytes, each for 8 units: a literal byte or a 2-byte ring copy.
// A flag byte's bits are read from the lowest up: 1 announces a literal byte, 0 a copy of 3 to
// 18 bytes from a 4096-byte ring, in two bytes b1 b2: ring position b1 | (b2 & 0xF0) << 4,
// length (b2 & 0x0F) + 3.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bytes.h"

// Exactly size bytes decoded from stream, or nothing when the stream ends before they are all
// there or a copy would run past them. Bytes after the last one needed are not read.
std::optional<Bytes> DecodeType04(std::span<const std::uint8_t> stream, std::size_t size);

// The stream of data, byte for byte as the encoder that made the game's pictures writes it.
Bytes EncodeType04(std::span<const std::uint8_t> data);
