#pragma once
// PNG pictures in memory, and their encoding and decoding. This is the only place that knows
// the PNG library; the rest of the programs see pixels as colour values R + 256 G + 65536 B
// and, for pictures that carry alpha, alpha bytes.
//
// Pictures the programs write are 8-bit RGBA (colour type 6), or 8-bit indexed pictures
// (colour type 3) whose index 0 is transparent. Pictures they read may be any valid PNG: every
// colour type and bit depth is turned into 8-bit colour values; alpha is kept wherever the
// file carries it, as an alpha channel (colour types 4 and 6) or as a tRNS chunk (colour types
// 0, 2 and 3); and an indexed picture keeps its indices and its palette as well.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files.h"

// PNG colour types as the file header states them.
inline constexpr int kPngGrey = 0;
inline constexpr int kPngRgb = 2;
inline constexpr int kPngPalette = 3;
inline constexpr int kPngGreyAlpha = 4;
inline constexpr int kPngRgba = 6;

// The largest picture decoded or encoded, in pixels. A decoded picture keeps 4 bytes per pixel
// for its colour value, 1 more for alpha when it carries alpha, and 1 more for the index of an
// indexed picture: at most 6 bytes per pixel, so at most 1.5 GiB at this limit. While an
// interlaced file is decoded its unpacked rows are held as well (1 byte per pixel for an
// indexed picture, up to 8 for 16-bit RGBA). The game's pictures are screen-sized (320 x 200
// and smaller); 2^28 pixels still holds any 64-pixel strip of up to 4 Mi rows and any square
// picture up to 16384 x 16384. Larger declared sizes in a PNG are refused before anything is
// allocated, so a small file cannot demand gigabytes.
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 28;
// The largest width or height a decoded PNG may declare. It is above what a picture header
// can store (65535), so such a picture still loads and the repacker can say what is wrong.
inline constexpr std::uint32_t kMaxPngSide = std::uint32_t{1} << 24;

// Makes the elements of a vector without a value, so a vector that is about to be written
// all over is not zeroed first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) {}

    template <class U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

class PngPicture {
public:
    // Loads a PNG file; OpenError when it cannot be read, a PNG failure naming the path when it
    // cannot be decoded.
    static PngPicture Load(const std::string& path);
    // Decodes PNG bytes; name stands for the file in failure messages.
    static PngPicture Decode(std::span<const std::uint8_t> bytes, const std::string& name);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // The colour type of the header the picture was loaded from.
    int colourType() const { return colourType_; }

    std::span<const std::uint32_t> ColourRow(std::uint32_t y) const {
        return {colours_.data() + Index(0, y), width_};
    }

    // Whether the file carries alpha: an alpha channel (colour types 4 and 6) or a tRNS chunk.
    // A picture without alpha is opaque.
    bool hasAlpha() const { return hasAlpha_; }
    // The alpha bytes of row y, one per pixel; only for a picture that carries alpha. An alpha
    // channel of 16 bits is scaled to 8 as colour samples are; a tRNS chunk gives each palette
    // entry its alpha (entries past the chunk 255), or makes the pixels whose samples equal its
    // own (compared at the file's depth, before any scaling or gamma) 0 and the others 255.
    std::span<const std::uint8_t> AlphaRow(std::uint32_t y) const {
        return {alpha_.data() + Index(0, y), width_};
    }

    // The palette of an indexed picture (colour type 3): its PLTE entries as colour values, as
    // stored (1 to 256 of them); empty for every other colour type.
    std::span<const std::uint32_t> palette() const { return palette_; }
    // The indices of row y of an indexed picture, one byte per pixel whatever the file's depth;
    // each one names an entry of palette().
    std::span<const std::uint8_t> IndexRow(std::uint32_t y) const {
        return {indices_.data() + Index(0, y), width_};
    }

private:
    std::size_t Index(std::uint32_t x, std::uint32_t y) const {
        return static_cast<std::size_t>(y) * width_ + x;
    }

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    int colourType_ = kPngRgba;
    bool hasAlpha_ = false;
    // Decoding writes every pixel, so it makes them without zeroing them first.
    std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> colours_;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> alpha_;    // empty without alpha
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> indices_;  // empty unless colour type 3
    std::vector<std::uint32_t> palette_;                                        // empty unless colour type 3

    friend struct PngDecoding;
};

// Fills row y of an RGBA picture: red, green, blue, alpha for each pixel, left to right.
using RgbaRowFill = std::function<void(std::uint32_t y, std::uint8_t* row)>;

// An 8-bit RGBA PNG (colour type 6) of width x height pixels, row by row as fill gives them.
// The size must be within the limits above.
Bytes EncodeRgbaPng(std::uint32_t width, std::uint32_t height, const RgbaRowFill& fill);

// An 8-bit indexed PNG (colour type 3) of width x height indices, row by row, with a palette of
// 256 colour values and a tRNS chunk that makes index 0 fully transparent and every other index
// opaque. The size must be within the limits above and indices must hold width x height bytes.
Bytes EncodeIndexedPng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                       std::span<const std::uint32_t, 256> palette);

// The sample a gAMA value g (in units of 1/100000) turns v into, for a display exponent of 2.2:
// the whole number nearest to 255 (v / 255)^(100000 / (2.2 g)). g = 0 changes nothing.
std::uint8_t GammaCorrected(std::uint8_t v, std::uint32_t g);

// The bytes a PNG file's signature and header chunk take: what PngDecodeCost reads.
inline constexpr std::size_t kPngHeadBytes = 33;
struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// The size a PNG file's header declares, from its first kPngHeadBytes, or nothing when they
// are not the start of a PNG file. Nothing is decoded, and the size is not checked.
std::optional<PngSize> PngHeaderSize(std::span<const std::uint8_t> head);
// About the most memory decoding a PNG file holds, in bytes, from its first kPngHeadBytes: its
// pixels at the bytes per pixel a decoded picture keeps (above), and for an interlaced file
// its unpacked rows too. Nothing when the bytes are not the start of a PNG file; a size beyond
// the limits costs nothing, as decoding refuses it before allocating.
std::optional<std::uint64_t> PngDecodeCost(std::span<const std::uint8_t> head);
