#pragma once
// The 4096-byte ring that both picture compressions copy from. It starts full of spaces; each
// byte decoded is written at the next position, round and round, so it always holds the last
// 4096 bytes, and before them spaces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr std::size_t kRingSize = 4096;
inline constexpr std::size_t kRingMask = kRingSize - 1;
inline constexpr std::uint8_t kRingFill = ' ';

// Appends at out[done] a copy of length bytes that starts distance (1 to 4096) bytes back in
// the ring: earlier output, or the first spaces when it reaches back before the start. A copy
// may repeat what it has just written (a distance shorter than the length repeats the last
// distance bytes), so it goes in pieces that never overlap their source: each piece copies all
// from the source's start up to the end of the output so far, so each is twice the last. The
// caller checks that out has room.
inline void CopyFromRing(std::uint8_t* out, std::size_t done, std::size_t distance, std::size_t length) {
    std::size_t at = done;
    const std::size_t end = done + length;
    for (; at < end && at < distance; ++at) out[at] = kRingFill;
    const std::size_t from = at - distance;
    while (at < end) {
        const std::size_t piece = std::min(end - at, at - from);
        std::memcpy(out + at, out + from, piece);
        at += piece;
    }
}
