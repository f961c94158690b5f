#pragma once
// The variable-length numbers of MIDI messages, used alike in the game's music (note durations,
// the lengths of meta and sysex events) and in standard MIDI files (those lengths and the delays
// between events): 7 bits a byte, the most significant first, bit 7 set on every byte but the
// last. At most 4 bytes, so the largest number is 0x0FFFFFFF.

#include <cstddef>
#include <cstdint>
#include <span>

#include "bytes.h"

inline constexpr std::uint32_t kMaxVariableLength = 0x0FFFFFFF;

struct VariableLength {
    enum class Status { kRead, kCutOff, kTooLong };
    Status status = Status::kCutOff;
    std::uint32_t value = 0;
    std::size_t size = 0;  // the bytes it took, when read
};

// The number at the start of bytes: kCutOff when the bytes end before its last byte, kTooLong
// when its first 4 bytes all have bit 7 set.
VariableLength ReadVariableLength(std::span<const std::uint8_t> bytes);

// The shortest form of value, which must be at most kMaxVariableLength.
void AppendVariableLength(Bytes& out, std::uint32_t value);
