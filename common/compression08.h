#pragma once
// Type 08 (an LZSS variant with an adaptive Huffman code): a bit stream, most significant bit
// first, of symbols from an adaptive code tree (0-255 literal bytes, 256 + n a copy of n + 3
// bytes, 3 to 60) from a 4096-byte ring, each copy followed by its distance back in a fixed
// prefix code of the upper 6 bits and the lower 6 bits as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "files.h"

// The code tree counts with 16-bit counters that are never scaled down: after this many symbols
// the root's counter has wrapped round and the next update breaks the tree, so no stream may
// hold more symbols (no picture of the game, at most 320 x 200 pixels, comes near it).
inline constexpr std::size_t kType08MaxSymbols = 65223;

// Exactly size bytes decoded from stream (without the 2-byte count an IMG entry puts before
// it), or nothing when a copy would run past them, when the stream ends before the start of a
// symbol still needed, or when it holds more than kType08MaxSymbols. A symbol begun in the
// stream may end past it: the missing bits read as zeros, as the game reads them.
std::optional<Bytes> DecodeType08(std::span<const std::uint8_t> stream, std::size_t size);

// The stream of data, byte for byte as the encoder that made the game's pictures writes it,
// with the last byte filled up with zero bits; nothing when it would need more than
// kType08MaxSymbols (possible only for data longer than that).
std::optional<Bytes> EncodeType08(std::span<const std::uint8_t> data);
