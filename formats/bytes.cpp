/*
 * Reads and appends 16-bit and 32-bit words byte by byte, so the result depends neither on the
 * machine's byte order nor on alignment. The readers take a bare pointer and check no length: the
 * caller must have 2 or 4 bytes there. The appenders extend the given vector at its end, and two
 * helpers serve text input and messages.
 */
#include "bytes.h"

#include <algorithm>
#include <iterator>

std::uint16_t ReadU16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t ReadU32(const std::uint8_t* bytes) {
    // Each byte is widened to unsigned before the shift; as a signed int, a top byte of 0x80 or
    // more would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void AppendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::span<const std::uint8_t> WithoutByteOrderMark(std::span<const std::uint8_t> text) {
    static constexpr std::uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
    if (text.size() >= std::size(kMark) && std::equal(std::begin(kMark), std::end(kMark), text.begin())) {
        // The result is a view into the caller's bytes, so those must outlive it.
        return text.subspan(std::size(kMark));
    }
    return text;
}

std::uint16_t ReadU16BigEndian(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t ReadU32BigEndian(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

void AppendU16BigEndian(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void AppendU32BigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::string HexByte(std::uint8_t value) {
    const char* digits = "0123456789ABCDEF";
    return {'0', 'x', digits[value >> 4], digits[value & 0x0F]};
}
