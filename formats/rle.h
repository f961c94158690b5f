#pragma once
// The run-length coding the game's animations share (CIF, CFA, DFA). A stream is packets,
// each a control byte c and its data:
//   c >= 0x80: one byte, repeated c - 0x7F times (1 to 128);
//   c <  0x80: c + 1 bytes, copied as they are (1 to 128).
// There is no packet that produces nothing. A stream has no end mark: the reader knows how
// many bytes it wants and stops there.

#include <cstddef>
#include <cstdint>
#include <span>

#include "bytes.h"
#include "result.h"

// The most bytes a stream of streamSize bytes can produce: 128 for every 2 of its bytes.
constexpr std::uint64_t RleMostDecoded(std::size_t streamSize) { return std::uint64_t{streamSize} * 64; }

// The fewest stream bytes that produce size bytes: 2 for every 128 of them or part of 128.
constexpr std::uint64_t RleLeastEncoded(std::uint64_t size) { return (size + 127) / 128 * 2; }

// Fills out with bytes decoded from the start of stream and gives how many stream bytes that
// took; or the reason it cannot: the stream "ends early", or it "has a run past its end" (a
// packet that would go beyond out: none straddles the end of what is wanted). Bytes after the
// last packet needed are not read.
Result<std::size_t> DecodeRle(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out);

// Appends data's packets to out: runs of 3 or more equal bytes (and runs of 2 not inside a
// stretch of copied bytes) become repeat packets, everything else copy packets, each as long
// as it can be. The same data always gives the same bytes.
void AppendRle(std::span<const std::uint8_t> data, Bytes& out);
