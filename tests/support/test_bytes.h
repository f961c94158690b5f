#pragma once
// Small builders for the bytes tests spell out by hand.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The parts one after another.
inline std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// count bytes from, from + 1, ..., wrapping at 256.
inline std::vector<std::uint8_t> Counting(std::size_t count, std::uint8_t from = 0) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

// Little-endian 16-bit words.
inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t word : words) bytes.insert(bytes.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
    return bytes;
}

// size bytes of a linear congruential generator's high bytes: the same noise for the same seed.
inline std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}
