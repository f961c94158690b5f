/*
 * XORs a span in place with the key stream, wrapping after 256 bytes.
 */
#include "scramble.h"

void Scramble(std::span<std::uint8_t> bytes, std::uint64_t firstPosition) {
    std::uint8_t position = static_cast<std::uint8_t>(firstPosition);  // modulo 256
    for (std::uint8_t& byte : bytes) byte ^= kScrambleTable[position++];
}
