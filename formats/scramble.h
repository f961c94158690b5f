#pragma once
// INF entries are stored scrambled: every byte XORed with a fixed key stream of 256 bytes,
// indexed by the byte's position within its entry modulo 256. The operation is its own
// inverse, so one routine scrambles and unscrambles.

#include <array>
#include <cstdint>
#include <span>

// The key stream is built from an 8-byte key: byte i is key[i mod 8] + i, modulo 256.
inline constexpr std::array<std::uint8_t, 256> kScrambleTable = [] {
    constexpr std::uint8_t key[8] = {0xEA, 0x7B, 0x4E, 0xBD, 0x19, 0xC9, 0x38, 0x99};
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(key[i % 8] + i);
    return table;
}();

// Scrambles bytes that stand at position firstPosition onwards within their entry (so a long
// entry can be handled in pieces).
void Scramble(std::span<std::uint8_t> bytes, std::uint64_t firstPosition = 0);
