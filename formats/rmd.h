#pragma once
// RMD entries: the wilderness blocks, each a 64 x 64 grid of three layers (FLOR, MAP1, MAP2),
// every cell a little-endian u16, the layers one after another, row after row.
//
// Stored in one of two ways:
//   plain: the first u16 is 0 (which is also the first floor cell), and the entry is exactly
//     the 24,576 bytes of the three layers;
//   run-length coded: the first u16 is the number of u16 values the rest decodes to (12,288),
//     then words: a signed count n, and for n > 0 the n words that follow, copied; for n <= 0
//     the one word that follows, repeated -n times. A count of 0 is damage.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bytes.h"
#include "result.h"

inline constexpr std::size_t kRmdSide = 64;
inline constexpr std::size_t kRmdLayerCells = kRmdSide * kRmdSide;
inline constexpr std::size_t kRmdCells = 3 * kRmdLayerCells;
inline constexpr std::size_t kRmdPlainSize = 2 * kRmdCells;

struct RmdFile {
    std::array<std::vector<std::uint16_t>, 3> layers;  // FLOR, MAP1, MAP2: 64 x 64 cells each
    bool plain = false;                                // stored plain rather than run-length coded
    bool operator==(const RmdFile&) const = default;
};

// The layers of an RMD entry, or the reason (damage) they cannot be read: a plain entry of
// another size, a code that decodes to another number of values than 12,288, a count of 0, a
// run past the end, bytes after the last run.
Result<RmdFile> DecodeRmd(std::span<const std::uint8_t> entry);

// The entry written anew: plain while file.plain and the first floor cell is 0 (the mark of a
// plain entry), else run-length coded, a run of three or more equal words (or two, between
// copies) as one repeat. Refused, with the reason, when a layer is not 64 x 64 cells.
Result<Bytes> EncodeRmd(const RmdFile& file);
