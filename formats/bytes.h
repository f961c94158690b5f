#pragma once
// Bytes and the little-endian words the game's files are made of.

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

std::uint16_t ReadU16(const std::uint8_t* bytes);
std::uint32_t ReadU32(const std::uint8_t* bytes);
void AppendU16(Bytes& out, std::uint16_t value);
void AppendU32(Bytes& out, std::uint32_t value);
