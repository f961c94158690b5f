// PNG decoding, and the encoding of what was decoded.
#include <algorithm>

#include "failure.h"
#include "fuzz_entries.h"
#include "png_file.h"

void FuzzPngLoad(FuzzInput input) {
    try {
        PngPicture picture = PngPicture::Decode(input, "fuzz.png");
        FuzzCheck(std::uint64_t{picture.width()} * picture.height() <= kMaxPngPixels, "the pixel limit holds");
        // What the programs write reads back as the same pixels.
        PngPicture again = PngPicture::Decode(picture.Encode(), "again.png");
        FuzzCheck(again.width() == picture.width() && again.height() == picture.height(), "the size survives");
        for (std::uint32_t y = 0; y < picture.height(); ++y) {
            std::span<const std::uint32_t> row = picture.ColourRow(y);
            FuzzCheck(std::equal(row.begin(), row.end(), again.ColourRow(y).begin()), "the colours survive");
        }
    } catch (const Failure&) {
        // An undecodable picture is refused with a message: an expected outcome.
    }
}
