// Picture conversion speed: decoding a large PNG and mapping its pixels to palette indices by
// nearest colour, for a picture of few colours (as game pictures are) and one of many (a
// photograph-like worst case). Prints pixels per second of each step.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "picture_colours.h"
#include "png_file.h"

namespace {

constexpr std::uint32_t kSide = 1024;

// Seconds per run of work, the best of a few runs.
double BestSeconds(const std::function<void()>& work, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// The RGBA PNG of a kSide x kSide picture with a transparent pixel in every 50.
Bytes MakePicture(bool manyColours) {
    std::uint32_t seed = 7;
    return EncodeRgbaPng(kSide, kSide, [&](std::uint32_t y, std::uint8_t* out) {
        for (std::uint32_t x = 0; x < kSide; ++x, out += 4) {
            seed = seed * 1103515245u + 12345u;
            // Few: 200 colours in blocks, like a drawn picture. Many: almost every pixel its own.
            std::uint32_t colour = manyColours ? seed >> 8 : ((x / 16 + y / 16 * 7) % 200) * 0x050301u;
            out[0] = static_cast<std::uint8_t>(colour);
            out[1] = static_cast<std::uint8_t>(colour >> 8);
            out[2] = static_cast<std::uint8_t>(colour >> 16);
            out[3] = (x + y) % 50 == 0 ? 0 : 255;
        }
    });
}

void Measure(const char* label, bool manyColours) {
    Bytes png = MakePicture(manyColours);
    PngPicture decoded = PngPicture::Decode(png, label);
    double pixels = double{kSide} * kSide;
    double decode = BestSeconds([&] { PngPicture::Decode(png, label); }, 5);
    double map = BestSeconds([&] { MapPicture(decoded, BuiltInPalette); }, manyColours ? 2 : 5);
    double build = BestSeconds([&] { BuildWorkingPalette(decoded); }, 3);
    std::printf("%-28s PNG %8zu bytes  decode %7.1f Mpx/s  map %7.1f Mpx/s  build palette %7.1f Mpx/s\n", label,
                png.size(), pixels / decode / 1e6, pixels / map / 1e6, pixels / build / 1e6);
}

}  // namespace

int main() {
    std::printf("%u x %u RGBA pictures, best of several runs\n", kSide, kSide);
    Measure("few colours (200)", false);
    Measure("many colours (~1M)", true);
    return 0;
}
