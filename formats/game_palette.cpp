/*
 * Checks the length, size field and version of a palette file before turning its bytes into a
 * Palette, and counts the colours that a Palette holds more than once.
 */
#include "game_palette.h"

#include <sstream>
#include <unordered_set>

#include "archive.h"

namespace {

std::string Hex(std::uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << value;
    return text.str();
}

}  // namespace

Result<Palette> ParseGamePalette(std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
    // The span may be only the file's start, so both lengths are tested; the reads below then stay
    // inside it.
    if (fileSize != kGamePaletteSize || bytes.size() < kGamePaletteSize) {
        return Problem{"it is " + std::to_string(fileSize) + " bytes long, not 776"};
    }
    if (std::uint32_t size = ReadU32(&bytes[0]); size != kGamePaletteSize) {
        return Problem{"its size field says " + std::to_string(size) + ", not 776"};
    }
    if (std::uint32_t version = ReadU32(&bytes[4]); version != kGamePaletteVersion) {
        return Problem{"its version is " + Hex(version) + ", not 0xB123"};
    }
    Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Entry 255 takes bytes 773 to 775, the last of the file.
        palette[i] = {bytes[8 + 3 * i], bytes[9 + 3 * i], bytes[10 + 3 * i]};
    }
    palette[0] = {255, 0, 255};
    return palette;
}

int RepeatedColours(const Palette& palette) {
    std::unordered_set<std::uint32_t> seen;
    int repeated = 0;
    for (std::size_t i = 1; i < palette.size(); ++i) {
        // Three entries of one colour count as 2.
        if (!seen.insert(ColourValue(palette[i])).second) ++repeated;
    }
    return repeated;
}
