#include "palette.h"

namespace {

// Entries 0 to 15 are the sixteen colours the game's pictures are drawn with: magenta at 0
// (index 0 is transparent, so it never shows) and the fifteen classic display colours. The
// game has white again at 113 and 114. Everything else serves nearest-colour import of edited
// pictures, so it spreads over the whole colour cube: the 6 x 6 x 6 cube of the levels 0, 51,
// 102, 153, 204, 255 without black and white (214 colours, blue slowest, red fastest) fills
// 16 to 112 and 115 to 231, and 24 greys lying between the cube's greys fill 232 to 255. No
// entry is black, so black always needs a palette of its own to be matched exactly.
constexpr Palette MakeBuiltInPalette() {
    Palette palette{};
    constexpr Rgb kFirst[16] = {{255, 0, 255},  {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) palette[i] = kFirst[i];
    constexpr Rgb kWhite = {255, 255, 255};
    palette[113] = kWhite;
    palette[114] = kWhite;

    int next = 16;
    for (int b = 0; b < 6; ++b) {
        for (int g = 0; g < 6; ++g) {
            for (int r = 0; r < 6; ++r) {
                Rgb colour = {static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                              static_cast<std::uint8_t>(51 * b)};
                if (colour == Rgb{} || colour == kWhite) continue;
                if (next == 113) next = 115;
                palette[next++] = colour;
            }
        }
    }
    // Grey i of 24 sits at the middle of the i-th of 24 equal steps from 0 to 255: 5, 16, ... 250.
    for (int i = 0; i < 24; ++i) {
        auto level = static_cast<std::uint8_t>(((2 * i + 1) * 255 + 24) / 48);
        palette[next++] = {level, level, level};
    }
    return palette;
}

constexpr Palette kBuiltIn = MakeBuiltInPalette();

constexpr int kFirstSlotBits = 10;

std::uint32_t SquaredDistance(Rgb a, Rgb b) {
    int dr = a.r - b.r;
    int dg = a.g - b.g;
    int db = a.b - b.b;
    return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}

}  // namespace

const Palette BuiltInPalette = kBuiltIn;

std::uint8_t NearestIndex(std::uint32_t colour, int start, const Palette& palette) {
    Rgb wanted = RgbOf(colour);
    int best = start;
    std::uint32_t bestDistance = SquaredDistance(wanted, palette[start]);
    for (int k = start + 1; k < 256 && bestDistance != 0; ++k) {
        std::uint32_t distance = SquaredDistance(wanted, palette[k]);
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

NearestColourMemo::NearestColourMemo(const Palette& palette, int start)
    : palette_(palette),
      start_(start),
      shift_(32 - kFirstSlotBits),
      keys_(std::size_t{1} << kFirstSlotBits, kEmpty),
      indices_(keys_.size()) {}

std::uint8_t NearestColourMemo::Look(std::uint32_t colour) {
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t slot = (colour * 0x9E3779B1u) >> shift_;; slot = (slot + 1) & mask) {
        if (keys_[slot] == colour) return indices_[slot];
        if (keys_[slot] == kEmpty) {
            std::uint8_t index = NearestIndex(colour, start_, palette_);
            keys_[slot] = colour;
            indices_[slot] = index;
            if (++used_ * 2 > keys_.size()) Grow();
            return index;
        }
    }
}

void NearestColourMemo::Grow() {
    std::vector<std::uint32_t> oldKeys(keys_.size() * 2, kEmpty);
    std::vector<std::uint8_t> oldIndices(oldKeys.size());
    oldKeys.swap(keys_);
    oldIndices.swap(indices_);
    --shift_;
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
        if (oldKeys[i] == kEmpty) continue;
        std::size_t slot = (oldKeys[i] * 0x9E3779B1u) >> shift_;
        while (keys_[slot] != kEmpty) slot = (slot + 1) & mask;
        keys_[slot] = oldKeys[i];
        indices_[slot] = oldIndices[i];
    }
}
