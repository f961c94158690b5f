// PNG decoding, and the encoding of what was decoded.
#include <algorithm>
#include <array>

#include "failure.h"
#include "fuzz_entries.h"
#include "png_file.h"

namespace {

// The decoded picture as the programs write an RGBA picture: a picture without alpha opaque.
Bytes EncodeAsRgba(const PngPicture& picture) {
    return EncodeRgbaPng(picture.width(), picture.height(), [&](std::uint32_t y, std::uint8_t* out) {
        std::span<const std::uint32_t> colours = picture.ColourRow(y);
        for (std::uint32_t x = 0; x < picture.width(); ++x, out += 4) {
            out[0] = static_cast<std::uint8_t>(colours[x]);
            out[1] = static_cast<std::uint8_t>(colours[x] >> 8);
            out[2] = static_cast<std::uint8_t>(colours[x] >> 16);
            out[3] = picture.hasAlpha() ? picture.AlphaRow(y)[x] : 255;
        }
    });
}

}  // namespace

void FuzzPngLoad(FuzzInput input) {
    try {
        PngPicture picture = PngPicture::Decode(input, "fuzz.png");
        FuzzCheck(std::uint64_t{picture.width()} * picture.height() <= kMaxPngPixels, "the pixel limit holds");
        // What the programs write reads back as the same pixels.
        PngPicture again = PngPicture::Decode(EncodeAsRgba(picture), "again.png");
        FuzzCheck(again.width() == picture.width() && again.height() == picture.height(), "the size survives");
        for (std::uint32_t y = 0; y < picture.height(); ++y) {
            std::span<const std::uint32_t> row = picture.ColourRow(y);
            FuzzCheck(std::equal(row.begin(), row.end(), again.ColourRow(y).begin()), "the colours survive");
            if (picture.hasAlpha()) {
                std::span<const std::uint8_t> alpha = picture.AlphaRow(y);
                FuzzCheck(std::equal(alpha.begin(), alpha.end(), again.AlphaRow(y).begin()), "the alpha survives");
            }
        }
        // An indexed picture names only entries of its palette, and its indices survive an
        // indexed file.
        if (picture.colourType() == kPngPalette) {
            FuzzCheck(!picture.palette().empty() && picture.palette().size() <= 256, "the palette has 1 to 256 entries");
            std::array<std::uint32_t, 256> palette{};
            std::copy(picture.palette().begin(), picture.palette().end(), palette.begin());
            Bytes indices;
            for (std::uint32_t y = 0; y < picture.height(); ++y) {
                std::span<const std::uint8_t> row = picture.IndexRow(y);
                for (std::uint8_t index : row) FuzzCheck(index < picture.palette().size(), "indices name entries");
                indices.insert(indices.end(), row.begin(), row.end());
            }
            PngPicture indexed = PngPicture::Decode(EncodeIndexedPng(picture.width(), picture.height(), indices, palette),
                                                    "indexed.png");
            for (std::uint32_t y = 0; y < picture.height(); ++y) {
                FuzzCheck(std::equal(indexed.IndexRow(y).begin(), indexed.IndexRow(y).end(),
                                     indices.begin() + std::size_t{y} * picture.width()),
                          "the indices survive");
            }
        }
    } catch (const Failure&) {
        // An undecodable picture is refused with a message: an expected outcome.
    }
}
