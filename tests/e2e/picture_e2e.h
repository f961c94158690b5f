#pragma once
// Shared pieces of the picture end-to-end tests.

#include <string>
#include <vector>

#include "archive.h"
#include "console.h"
#include "files.h"
#include "palette.h"
#include "png_file.h"
#include "png_maker.h"

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The 12 bytes of an IMG entry's header.
inline Bytes Header(std::uint16_t w0, std::uint16_t w1, std::uint16_t width, std::uint16_t height, std::uint16_t flags,
                    std::uint16_t length) {
    Bytes bytes;
    for (std::uint16_t word : {w0, w1, width, height, flags, length}) AppendU16(bytes, word);
    return bytes;
}

// A decoded picture's colours and alpha (255 for every pixel of a picture without alpha).
inline RgbaPixels PixelsOf(const PngPicture& image) {
    RgbaPixels pixels{image.width(), image.height(), {}, {}};
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        pixels.colours.insert(pixels.colours.end(), image.ColourRow(y).begin(), image.ColourRow(y).end());
        if (image.hasAlpha()) {
            pixels.alpha.insert(pixels.alpha.end(), image.AlphaRow(y).begin(), image.AlphaRow(y).end());
        } else {
            pixels.alpha.insert(pixels.alpha.end(), image.width(), 255);
        }
    }
    return pixels;
}

// A picture as one comparable string of "colour/alpha" per pixel, rows ended by "|".
inline std::string PixelText(const RgbaPixels& pixels, int colourType) {
    std::string text = std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + " type " +
                       std::to_string(colourType) + ":";
    char buffer[16];
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            std::size_t i = std::size_t{y} * pixels.width + x;
            std::snprintf(buffer, sizeof buffer, " %06X/%d", pixels.colours[i], pixels.alpha[i]);
            text += buffer;
        }
        text += " |";
    }
    return text;
}

inline std::string PixelText(const PngPicture& image) { return PixelText(PixelsOf(image), image.colourType()); }

// The same text for indices shown with a table of colour values as the programs write them:
// an RGBA picture, index 0 transparent black.
inline std::string IndexText(const Bytes& indices, std::uint32_t width, std::uint32_t height,
                             const std::vector<std::uint32_t>& colours) {
    RgbaPixels pixels{width, height, {}, {}};
    for (std::uint8_t v : indices) {
        pixels.colours.push_back(v == 0 ? 0 : colours[v]);
        pixels.alpha.push_back(v == 0 ? 0 : 255);
    }
    return PixelText(pixels, kPngRgba);
}

inline std::vector<std::uint32_t> BuiltInValues() {
    std::vector<std::uint32_t> colours;
    for (const Rgb& c : BuiltInPalette) colours.push_back(ColourValue(c));
    return colours;
}

// The progress lines of a run of at most 10 entries, one per entry; their format belongs to
// the console and is tested there.
inline std::string Progress(int n, const std::string& verb) {
    std::string lines;
    for (int d = 1; d <= n; ++d) lines += ProgressLine(d, n, verb) + "\r\n";
    return lines;
}
