#pragma once
// Type 04 (an LZSS variant): flag bytes, read from the lowest bit up, each announcing up to 8
// units: a literal byte (bit 1) or a copy (bit 0) of 3 to 18 bytes from a 4096-byte ring,
// in two bytes: the 12-bit ring position and the length - 3.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "files.h"

// Exactly size bytes decoded from stream, or nothing when the stream ends before they are all
// there or a copy would run past them. Bytes after the last one needed are not read.
std::optional<Bytes> DecodeType04(std::span<const std::uint8_t> stream, std::size_t size);

// The stream of data, byte for byte as the encoder that made the game's pictures writes it.
Bytes EncodeType04(std::span<const std::uint8_t> data);
