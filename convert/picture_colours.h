#pragma once
// Pictures between palette indices and PNG files: indices shown in a palette's colours, and
// the colours of an edited PNG mapped back to indices.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "converter.h"
#include "img.h"
#include "palette.h"
#include "png_file.h"

// The RGBA PNG file of width x height indices: index 0 transparent black, every other index
// opaque in its colour.
Bytes EncodePicture(std::span<const std::uint8_t> indices, PictureSize size, const ColourTable& colours);

// The index of every pixel, row by row. In a picture that carries alpha (an alpha channel or a
// tRNS chunk) alpha 0 is index 0 and every other pixel, whatever its alpha, takes the nearest
// of entries 1 to 255; in a picture without alpha every pixel takes the nearest of entries 0 to
// 255.
Bytes MapPicture(const PngPicture& picture, const Palette& palette);

// The palette built from a picture whose flags ask for one: entry 0 magenta, the rest black at
// first; the pixels that count (in a picture that carries alpha, those of alpha other than 0)
// are visited row by row, and each colour not yet in the palette takes the next entry until
// 255 are taken.
Palette BuildWorkingPalette(const PngPicture& picture);

// The extension of the PNG picture an entry becomes.
inline constexpr std::string_view kPngExtension = ".PNG";

// Why a picture of this size has no PNG form here (no pixels, or more than the PNG layer
// takes), or nothing when it has one.
std::optional<std::string> PngCannotHold(PictureSize size);

// Whether every index of a picture shown in colours comes back as itself when the picture is
// mapped to palette: each used index's colour is the palette's colour at that index, and no
// earlier index from 1 on holds it (index 0 is transparent and comes back as 0). Then mapping
// the picture's PNG gives back exactly its indices, and need not be run to know it.
bool IndicesComeBack(std::span<const std::uint8_t> indices, const ColourTable& colours, const Palette& palette);

// What preparing a PNG picture of the tree holds at most: the decoded picture, as its header
// tells, and the indices mapped from it.
std::uint64_t PicturePrepareCost(const TreeFiles& files, std::string_view name);
