// The tileset of the game's maps: one tile for each 16-bit cell value, drawn from the value
// alone, so that the same value always looks the same and a modder reads it off the tile.
//
// A tile shows its value's high byte above its low byte, in hexadecimal, in a 5 x 7 font of
// its own. Its background colour follows the high byte without its top bit: one of 16 colours
// far apart by the low nibble, in one of 8 shades by the three bits above. A value with the top bit set (0x8000, a wall of a kind the top nibble names) has a
// frame in the colour of its digits, a different one for each top nibble from 8 to F.

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.h"
#include "tmx.h"

namespace {

constexpr std::uint32_t kTile = kVoxelTileSize;
constexpr std::uint32_t kColumns = 256;
constexpr std::uint32_t kSide = kTile * kColumns;  // pixels, the image's width and height

// The palette: 0 transparent (unused), then black and white for digits and frames, then the
// background of each high byte without its top bit.
constexpr std::uint8_t kBlack = 1;
constexpr std::uint8_t kWhite = 2;
constexpr std::uint8_t kFirstBackground = 3;

// The hexadecimal digits, 7 rows of 5 pixels each, the leftmost pixel in bit 4.
constexpr std::array<std::array<std::uint8_t, 7>, 16> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
}};
constexpr std::uint32_t kDigitWidth = 5;
constexpr std::uint32_t kDigitHeight = 7;
// Two lines of two digits, a pixel apart, in the middle of the tile.
constexpr std::uint32_t kTextLeft = (kTile - (2 * kDigitWidth + 1)) / 2;
constexpr std::uint32_t kTextTop = (kTile - (2 * kDigitHeight + 1)) / 2;

// Sixteen colours far apart from each other, for the low nibble of a high byte, as colour
// values R + 256 G + 65536 B. Nibble 0 is a quiet grey: high byte 0 is the commonest.
constexpr std::array<std::uint32_t, 16> kHues = {
    0xC8C8C8, 0x19E1FF, 0xD86343, 0x4BB43C, 0x4B19E6, 0x3182F5, 0xB41E91, 0xF4D442,
    0xE632F0, 0x45EFBF, 0xD4BEFA, 0x909946, 0xFFBEDC, 0x24639A, 0xC8FAFF, 0x000080,
};

// The eight shades of the three bits above it: the colour itself, then mixed with black, white
// or grey, so that high bytes 16 apart differ in brightness where they share a hue.
struct Shade {
    std::uint32_t towards;  // a colour value
    std::uint32_t amount;   // of 256
};
constexpr std::array<Shade, 8> kShades = {{
    {0x000000, 0},
    {0x000000, 115},
    {0xFFFFFF, 140},
    {0x808080, 150},
    {0x000000, 170},
    {0xFFFFFF, 80},
    {0x404040, 120},
    {0xFFFFFF, 195},
}};

std::uint32_t Mixed(std::uint32_t colour, Shade shade) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t a = colour >> shift & 0xFF, b = shade.towards >> shift & 0xFF;
        mixed |= (a * (256 - shade.amount) + b * shade.amount) / 256 << shift;
    }
    return mixed;
}

// Whether digits on a background of this colour are drawn white rather than black.
bool IsDark(std::uint32_t colour) {
    const std::uint32_t r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
    return 299 * r + 587 * g + 114 * b < 150 * 1000;
}

struct Palette {
    std::array<std::uint32_t, 256> colours{};
    std::array<std::uint8_t, 128> ink{};  // kBlack or kWhite, for each background
};

const Palette& ThePalette() {
    static const Palette palette = [] {
        Palette made;
        made.colours[kBlack] = 0x000000;
        made.colours[kWhite] = 0xFFFFFF;
        for (std::uint32_t k = 0; k < 128; ++k) {
            const std::uint32_t colour = Mixed(kHues[k & 15], kShades[k >> 4]);
            made.colours[kFirstBackground + k] = colour;
            made.ink[k] = IsDark(colour) ? kWhite : kBlack;
        }
        return made;
    }();
    return palette;
}

// The frame of each top nibble from 8 to F: which pixels of a tile it covers.
using Mask = std::array<bool, kTile * kTile>;

std::array<Mask, 8> MakeFrames() {
    std::array<Mask, 8> frames{};
    const std::uint32_t last = kTile - 1;
    for (std::uint32_t y = 0; y < kTile; ++y) {
        for (std::uint32_t x = 0; x < kTile; ++x) {
            const std::uint32_t edge = std::min(std::min(x, y), std::min(last - x, last - y));  // 0 on the border
            const bool corner = (x < 7 || x > last - 7) && (y < 7 || y > last - 7);
            const bool diagonalCorner = x + y < 8 || (last - x) + y < 8 || x + (last - y) < 8 || (last - x) + (last - y) < 8;
            frames[0][y * kTile + x] = edge < 2;                                // 8: a solid frame
            frames[1][y * kTile + x] = edge < 2 && (x + y) / 3 % 2 == 0;        // 9: dashed
            frames[2][y * kTile + x] = edge == 0 || edge == 2;                  // A: a double line
            frames[3][y * kTile + x] = edge < 2 && (x + y) % 2 == 0;            // B: dotted
            frames[4][y * kTile + x] = edge < 2 && corner;                      // C: corners
            frames[5][y * kTile + x] = diagonalCorner;                          // D: cut corners
            frames[6][y * kTile + x] = y < 3 || y > last - 3;                   // E: bars above and below
            frames[7][y * kTile + x] = x < 3 || x > last - 3;                   // F: bars left and right
        }
    }
    return frames;
}

// Draws a digit into a picture of the given width (in pixels, one byte each) at left, top.
void DrawDigit(std::uint8_t* picture, std::size_t width, std::uint32_t left, std::uint32_t top, std::uint32_t digit,
               std::uint8_t ink) {
    for (std::uint32_t y = 0; y < kDigitHeight; ++y) {
        std::uint8_t* row = picture + (top + y) * width + left;
        const std::uint8_t bits = kDigits[digit][y];
        for (std::uint32_t x = 0; x < kDigitWidth; ++x) {
            if (bits >> (kDigitWidth - 1 - x) & 1) row[x] = ink;
        }
    }
}

}  // namespace

const std::array<std::uint32_t, 256>& VoxelColours() { return ThePalette().colours; }

VoxelLook VoxelLookOf(std::uint16_t value) {
    const std::uint32_t high = value >> 8;
    return {static_cast<std::uint8_t>(kFirstBackground + (high & 0x7F)), ThePalette().ink[high & 0x7F], (high & 0x80) != 0};
}

Bytes VoxelTileset() {
    const std::string tile = std::to_string(kTile);
    const std::string side = std::to_string(kSide);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"VOXELS\" tilewidth=\"" + tile + "\" tileheight=\"" +
        tile + "\" tilecount=\"65536\" columns=\"256\">\n"
        " <image source=\"" + std::string(kVoxelImageName) + "\" width=\"" + side + "\" height=\"" + side + "\"/>\n"
        "</tileset>\n";
    return Bytes(xml.begin(), xml.end());
}

const Sha256Digest kVoxelImageFingerprint = {
    0x6b, 0x9b, 0x59, 0x4a, 0x4c, 0x99, 0x01, 0x73, 0x20, 0x86, 0x83, 0xd6, 0x61, 0x1a, 0x3c, 0x4b,
    0x8c, 0x79, 0x3b, 0xbc, 0x7c, 0xf0, 0xfe, 0x70, 0x8a, 0x42, 0x06, 0xa7, 0x75, 0x41, 0x8d, 0x6c};

Bytes VoxelTilesetImage() {
    const std::array<Mask, 8> frames = MakeFrames();
    // Every byte is written below: each band of 24 rows is filled whole.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> indices(std::size_t{kSide} * kSide);
    // A band holds the 256 tiles of one high byte. They differ only in the low byte's digits, so
    // the band is one tile (background, frame, high digits) repeated, with those digits drawn
    // on each.
    for (std::uint32_t high = 0; high < 256; ++high) {
        const VoxelLook look = VoxelLookOf(static_cast<std::uint16_t>(high << 8));
        const std::uint8_t ink = look.ink;
        std::array<std::uint8_t, kTile * kTile> tile;
        tile.fill(look.background);
        if (look.framed) {
            const Mask& frame = frames[high >> 4 & 7];
            for (std::size_t i = 0; i < tile.size(); ++i) {
                if (frame[i]) tile[i] = ink;
            }
        }
        DrawDigit(tile.data(), kTile, kTextLeft, kTextTop, high >> 4, ink);
        DrawDigit(tile.data(), kTile, kTextLeft + kDigitWidth + 1, kTextTop, high & 0xF, ink);

        std::uint8_t* band = indices.data() + std::size_t{high} * kTile * kSide;
        for (std::uint32_t y = 0; y < kTile; ++y) {
            std::uint8_t* row = band + std::size_t{y} * kSide;
            std::memcpy(row, tile.data() + y * kTile, kTile);
            for (std::uint32_t filled = kTile; filled < kSide; filled *= 2) std::memcpy(row + filled, row, filled);
        }
        for (std::uint32_t low = 0; low < 256; ++low) {
            const std::uint32_t left = low * kTile + kTextLeft;
            DrawDigit(band, kSide, left, kTextTop + kDigitHeight + 1, low >> 4, ink);
            DrawDigit(band, kSide, left + kDigitWidth + 1, kTextTop + kDigitHeight + 1, low & 0xF, ink);
        }
    }
    return EncodeIndexedPng(kSide, kSide, indices, VoxelColours());
}
