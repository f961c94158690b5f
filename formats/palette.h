#pragma once
// Palettes of 256 colours and the search for the nearest colour.
//
// A colour passes between pictures and palettes as its colour value R + 256 G + 65536 B (red
// in the low byte), the form in which the PNG layer sets and returns pixels.

#include <array>
#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

constexpr std::uint32_t ColourValue(Rgb c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16;
}

constexpr Rgb RgbOf(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16)};
}

// The palette of every picture that brings none of its own; both programs use this one table.
extern const Palette BuiltInPalette;

// The first index from start to 255 whose colour is nearest to colour by squared distance
// in RGB; a later index wins only when it is strictly nearer.
std::uint8_t NearestIndex(std::uint32_t colour, int start, const Palette& palette);

// NearestIndex for one palette and start, remembering each colour's answer, so a picture of
// few colours searches the palette once per colour rather than once per pixel. The answers
// are those of the full search, ties included. The palette must not change while the memo is
// in use.
class NearestColourMemo {
public:
    NearestColourMemo(const Palette& palette, int start);

    // Pictures are mostly runs of one colour, so the last answer is checked before the table.
    std::uint8_t Find(std::uint32_t colour) {
        if (colour != lastColour_) {
            lastColour_ = colour;
            lastIndex_ = Look(colour);
        }
        return lastIndex_;
    }

private:
    std::uint8_t Look(std::uint32_t colour);
    void Grow();

    // An open-addressing hash table keyed by colour value, probed linearly; kEmpty (no 24-bit
    // colour has it) marks a free slot. It grows to keep at most half of its slots in use.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    const Palette& palette_;
    int start_;
    int shift_;  // 32 - log2(slot count)
    std::size_t used_ = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> indices_;
    std::uint32_t lastColour_ = kEmpty;
    std::uint8_t lastIndex_ = 0;
};
