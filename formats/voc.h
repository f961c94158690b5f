#pragma once
// The sound entries (VOC): 8-bit unsigned mono samples at one rate, perhaps with one repeated
// part. Bytes in, bytes out: no file is touched here.
//
// An entry is a 26-byte header, then blocks:
//   header: the 19 characters "Creative Voice File" and 0x1A; u16 offset of the first block
//     (26); u16 version; u16 check = (~version + 0x1234) & 0xFFFF; all little-endian;
//   block: a type byte, a 24-bit little-endian length, then that many bytes; the end block
//     (type 0) is the type byte alone.
// The blocks read here:
//   1 sound: a time constant TC, a packing byte (0: 8-bit unsigned samples), the samples;
//   2 continuation: more samples at the rate of the sound before it;
//   6 repeat start: a u16 count; 7 repeat end: empty; what lies between them is repeated.
// Silence (3), text (5), the extended blocks (8, 9) and other types are not read: a sound that
// holds them, another packing, or more than one rate cannot become a plain list of samples,
// and is kept as stored. Bytes after the end block are kept in the model and written back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bytes.h"
#include "result.h"

inline constexpr std::size_t kVocHeaderSize = 26;
// The version the game's sounds hold, and the one a new sound gets.
inline constexpr std::uint16_t kVocVersion = 0x010A;
// The largest TC a new sound gets: 22,222 Hz.
inline constexpr std::uint8_t kMaxNewTimeConstant = 211;
// The largest TC taken at all: 43,478 Hz. The game's sound hardware plays rates up to about
// 44 kHz; the TCs above ask for up to 1,000,000 Hz, which would only make an entry many times
// larger for nothing.
inline constexpr std::uint8_t kMaxTimeConstant = 233;
// The repeat count that repeats a part endlessly.
inline constexpr std::uint16_t kVocEndlessRepeat = 0xFFFF;

struct VocRepeat {
    std::size_t start = 0;    // the samples before the repeated part
    std::size_t end = 0;      // the samples before the first one after it
    std::uint16_t count = 0;  // as stored: the part plays count + 2 times (once, then count + 1 more), or endlessly
    bool operator==(const VocRepeat&) const = default;
};

struct VocSound {
    std::uint16_t version = kVocVersion;
    std::uint8_t timeConstant = 0;
    Bytes samples;  // the samples of every sound and continuation block, in order
    std::optional<VocRepeat> repeat;
    Bytes afterEnd;  // whatever the entry holds after its end block
    bool operator==(const VocSound&) const = default;
};

// The sound of an entry, or the reason it cannot be one ("packing 1 is not 8-bit samples").
Result<VocSound> ParseVoc(std::span<const std::uint8_t> entry);

// The entry of a sound: the header with the sound's version, then without a repeat one sound
// block; with a repeat, the sound before it, the repeat start with its count, the repeated
// sound, the repeat end and the sound after it, the sounds before and after left out when they
// are empty. Then the end block and afterEnd. A sound longer than one block can hold goes on
// in further sound blocks of the same TC. A repeat that does not lie within the samples throws
// std::invalid_argument.
Bytes EncodeVoc(const VocSound& sound);

// The sample rate of a TC: floor(1,000,000 / (256 - TC)) Hz.
std::uint32_t VocRate(std::uint8_t timeConstant);
// The TC of a rate: 256 - floor(1,000,000 / rate), exact for every TC's rate; nothing for a
// rate no TC comes near (below 3,892 Hz or above 1,000,000 Hz).
std::optional<std::uint8_t> VocTimeConstant(std::uint32_t rate);
// The TC, at most kMaxNewTimeConstant, whose rate is nearest the wanted one (of two as near,
// the lower rate).
std::uint8_t NearestVocTimeConstant(std::uint32_t wantedRate);
