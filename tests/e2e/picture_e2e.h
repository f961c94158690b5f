#pragma once
// Shared pieces of the picture end-to-end tests.

#include <string>
#include <vector>

#include "archive.h"
#include "console.h"
#include "files.h"
#include "palette.h"
#include "png_file.h"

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

// A picture as one comparable string of "colour/alpha" per pixel, rows ended by "|".
inline std::string PixelText(const PngPicture& image) {
    std::string text = std::to_string(image.width()) + "x" + std::to_string(image.height()) + " type " +
                       std::to_string(image.colourType()) + ":";
    char buffer[16];
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        for (std::uint32_t x = 0; x < image.width(); ++x) {
            int alpha = image.colourType() == kPngRgba ? image.AlphaRow(y)[x] : 255;
            std::snprintf(buffer, sizeof buffer, " %06X/%d", image.Colour(x, y), alpha);
            text += buffer;
        }
        text += " |";
    }
    return text;
}

// The same text for indices shown with a table of colour values: index 0 transparent black.
inline std::string IndexText(const Bytes& indices, std::uint32_t width, std::uint32_t height,
                             const std::vector<std::uint32_t>& colours) {
    PngPicture image = PngPicture::Blank(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t v = indices[std::size_t{y} * width + x];
            if (v == 0) continue;
            image.SetColour(x, y, colours[v]);
            image.AlphaRow(y)[x] = 255;
        }
    }
    return PixelText(image);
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
