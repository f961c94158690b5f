// Writes a work tree of large PNG pictures for the benchmark of the repacker's memory:
//   large_pictures DIR COUNT SIDE   COUNT pictures of SIDE x SIDE pixels in DIR/GLOBAL/IMG, listed
// Each picture is bands of a few colours of the built-in palette, so it maps quickly and its
// PNG stays small; what counts here is the size the repacker decodes it to.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "palette.h"
#include "png_file.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: large_pictures DIR COUNT SIDE\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "GLOBAL" / "IMG";
    const int count = std::atoi(argv[2]);
    const auto side = static_cast<std::uint32_t>(std::atoi(argv[3]));
    std::filesystem::create_directories(folder);
    std::ofstream list(folder / "Files.txt", std::ios::binary);
    for (int k = 0; k < count; ++k) {
        Bytes png = EncodeRgbaPng(side, side, [k, side](std::uint32_t y, std::uint8_t* row) {
            for (std::uint32_t x = 0; x < side; ++x, row += 4) {
                Rgb colour = BuiltInPalette[1 + (x / 64 + y / 64 + static_cast<std::uint32_t>(k)) % 15];
                row[0] = colour.r;
                row[1] = colour.g;
                row[2] = colour.b;
                row[3] = 255;
            }
        });
        std::string name = "P" + std::to_string(100 + k) + ".PNG";
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                            static_cast<std::streamsize>(png.size()));
        list << name << "\r\n";
    }
    return 0;
}
