/*
 * Decodes and encodes numbers of 7 bits a byte; while reading, the status stays at its cut-off
 * default until a byte with bit 7 clear ends the number.
 */
#include "variable_length.h"

VariableLength ReadVariableLength(std::span<const std::uint8_t> bytes) {
    VariableLength number;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i == bytes.size()) return number;
        number.value = number.value << 7 | (bytes[i] & 0x7F);
        if ((bytes[i] & 0x80) == 0) {
            number.status = VariableLength::Status::kRead;
            number.size = i + 1;
            return number;
        }
    }
    number.status = VariableLength::Status::kTooLong;
    return number;
}

void AppendVariableLength(Bytes& out, std::uint32_t value) {
    // Skips leading zero groups: 200 stops at shift 7 and gives 0x81 0x48.
    int shift = 21;
    while (shift > 0 && (value >> shift) == 0) shift -= 7;
    for (; shift > 0; shift -= 7) out.push_back(static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
}
