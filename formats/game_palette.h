#pragma once
// The game's main palette file PAL.COL, in the game folder beside GLOBAL.BSA (776 bytes, all
// numbers little-endian):
//   offset 0: size, 32 bits, 776;
//   offset 4: version, 32 bits, 0xB123;
//   offset 8: 256 entries of red, green, blue, full 8-bit values.
// Where it is there, it is the palette of every picture without its own, in place of the
// BuiltInPalette, so that what a modder sees and paints is what the game shows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "palette.h"
#include "result.h"

inline constexpr std::size_t kGamePaletteSize = 776;
inline constexpr std::uint32_t kGamePaletteVersion = 0xB123;

// Reads a palette file of fileSize bytes from its first bytes (all 776 of them when it is that
// long). Entry 0 becomes (255, 0, 255), as in the BuiltInPalette: index 0 is transparent, and
// magenta is what stands for it in a picture without alpha.
Result<Palette> ParseGamePalette(std::span<const std::uint8_t> start, std::uint64_t fileSize);

// How many of the entries 1 to 255 repeat the colour of an earlier one of them. Pixels of such
// an entry come back from a picture as the first entry of their colour.
int RepeatedColours(const Palette& palette);
