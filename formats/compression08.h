#pragma once
// Type 08, an LZSS variant: bits of adaptive Huffman symbols (literals and ring copies) and distances.
// Bits are read most significant first. Symbols 0-255 are literal bytes, 256 + n a copy of
// n + 3 bytes (3 to 60) from a 4096-byte ring, followed by its distance back: the upper 6 bits
// in a fixed prefix code, the lower 6 bits as they are. The symbols' code adapts to their
// counts after every symbol.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bytes.h"

// The code tree's counters are 16 bits and never scaled down. The root's starts at 314 and
// counts every symbol, so it wraps round to 0 after 65,222 symbols; the update after the next
// one may then trade a node with the root, and the tree is a tree no more. So a stream holds
// at most this many symbols (a picture of the game, at most 320 x 200 pixels, never comes near).
inline constexpr std::size_t kType08MaxSymbols = 65223;

// The entries that hold a type-08 stream (pictures, CIF frames) put a 16-bit count of its
// decoded bytes before it; their lengths count it with the stream.
inline constexpr std::size_t kType08CountSize = 2;

// Exactly size bytes decoded from stream (without the 2-byte count an IMG entry puts before
// it), or nothing when a copy would run past them, when the stream ends before the start of a
// symbol still needed, or when it holds more than kType08MaxSymbols. A symbol begun in the
// stream may end past it: the missing bits read as zeros, as the game reads them.
std::optional<Bytes> DecodeType08(std::span<const std::uint8_t> stream, std::size_t size);

// The stream of data, byte for byte as the encoder that made the game's pictures writes it,
// with the last byte filled up with zero bits; nothing when it would need more than
// kType08MaxSymbols (possible only for data longer than that).
std::optional<Bytes> EncodeType08(std::span<const std::uint8_t> data);
