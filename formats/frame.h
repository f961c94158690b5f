#pragma once
// One frame of an animation (CIF, CFA, DFA): width x height palette indices, rows from the
// top, each row from the left.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes.h"

struct Frame {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    Bytes pixels;  // width x height palette indices

    std::size_t PixelCount() const { return std::size_t{width} * height; }
    bool operator==(const Frame&) const = default;
};

// The most pixels a decoded animation may hold, all its frames together. A DFA's frames are
// copies of its first one, so 4 bytes per frame can ask for a whole frame again: 263 KB could
// ask for 4 GB. 64 Mi pixels are a thousand 320 x 200 screens, far beyond any of the game's
// animations; a larger one is refused before allocating.
inline constexpr std::size_t kMaxAnimationPixels = std::size_t{64} << 20;

// How messages name a frame: "frame 0" is the first.
inline std::string FrameName(std::size_t index) { return "frame " + std::to_string(index); }

// "64 x 80".
inline std::string SizeText(std::size_t width, std::size_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}
