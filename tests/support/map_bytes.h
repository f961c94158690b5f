#pragma once
// Byte builders for MIF and RMD entries that tests spell out by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "test_bytes.h"

namespace map_bytes {

using Bytes = std::vector<std::uint8_t>;

// The type-08 stream of 61 bytes 05, as the classic encoder writes it
// (tests/data/compression/sixty-one-same.t08).
inline const Bytes kSixtyOneFives = {0xC8, 0xE4, 0x40, 0x00};

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A chunk: its tag, a u16 length, its data.
inline Bytes Chunk(const std::string& tag, const Bytes& data) {
    return Join({Text(tag), Words({static_cast<std::uint16_t>(data.size())}), data});
}

// An MHDR of a 5 x 6 map of levels levels: every field a value of its own, the unknown bytes
// 40 41 ... 63.
inline Bytes Header(std::uint8_t levels) {
    return Chunk("MHDR", Join({{0xA0, 3},
                               Words({128, 256, 0, 0, 640, 384, 0, 0}),
                               {1, levels, 0xB0},
                               Words({5, 6}),
                               Counting(36, 0x40)}));
}

// A layer of a 5 x 6 map: every cell 0x0505, and one byte 05 past the grid.
inline Bytes FivesLayer(const std::string& tag) { return Chunk(tag, Join({Words({61}), kSixtyOneFives})); }

// A level of every chunk kind.
inline Bytes EveryChunkLevel() {
    return Join({
        Chunk("NAME", Join({Text("Crypt"), Bytes(3, 0)})),
        Chunk("INFO", Join({Text("CRYPT.INF"), {0}})),
        Chunk("NUMF", {7}),
        FivesLayer("FLOR"),
        FivesLayer("MAP1"),
        FivesLayer("MAP2"),
        Chunk("LOCK", {1, 2, 30, 4, 5, 60}),
        Chunk("TRIG", {3, 4, 9, 10}),
        Chunk("TARG", {0, 5}),
        Chunk("FLAT", {0xDE, 0xAD}),
        Chunk("INNS", {1}),
        Chunk("LOOT", {}),
        Chunk("STOR", {2, 3}),
    });
}

// A MIF of two levels: every chunk kind, then a level of its floor and a target only.
inline Bytes TwoLevels() {
    return Join({Header(2), Chunk("LEVL", EveryChunkLevel()), Chunk("LEVL", Join({FivesLayer("FLOR"), Chunk("TARG", {4, 4})}))});
}

// The same, but the first level's LEVL states six bytes fewer than its chunks hold.
inline Bytes SixBytesShort() {
    const Bytes level = EveryChunkLevel();
    return Join({Header(2), Text("LEVL"), Words({static_cast<std::uint16_t>(level.size() - 6)}), level,
                 Chunk("LEVL", Join({FivesLayer("FLOR"), Chunk("TARG", {4, 4})}))});
}

// An RMD's words.
inline Bytes RmdWords(const std::vector<std::uint16_t>& words) {
    Bytes bytes;
    for (std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

inline std::uint16_t Count(int count) { return static_cast<std::uint16_t>(count); }

// A wilderness block, run-length coded as our encoder writes it: the floor all 1, the walls 2,
// 3, 4 and then empty, the walls above all 0x8001.
inline Bytes RunsRmd() {
    return RmdWords({12288, Count(-4096), 1, 3, 2, 3, 4, Count(-4093), 0, Count(-4096), 0x8001});
}

// The same cells in runs split another way.
inline Bytes SplitRunsRmd() {
    return RmdWords({12288, Count(-2048), 1, Count(-2047), 1, 1, 1, Count(-1), 2, 2, 3, 4, Count(-4092), 0, 1, 0,
                     Count(-4096), 0x8001});
}

// A plain block: the floor 0 then counting, the walls a line at row 3, nothing above.
inline Bytes PlainRmd() {
    std::vector<std::uint16_t> words(3 * 4096, 0);
    for (std::size_t k = 1; k < 4096; ++k) words[k] = static_cast<std::uint16_t>(k % 7);
    for (std::size_t k = 0; k < 64; ++k) words[4096 + 3 * 64 + k] = 0x8005;
    return RmdWords(words);
}

}  // namespace map_bytes
