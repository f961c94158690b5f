#include "picture_colours.h"

#include <cstring>
#include <unordered_set>

Bytes EncodePicture(std::span<const std::uint8_t> indices, PictureSize size, const ColourTable& colours) {
    // Each index's four bytes, looked up once and copied as one word: index 0 is transparent black.
    std::array<std::array<std::uint8_t, 4>, 256> rgba{};
    for (int i = 1; i < 256; ++i) {
        Rgb colour = RgbOf(colours[i]);
        rgba[i] = {colour.r, colour.g, colour.b, 255};
    }
    return EncodeRgbaPng(size.width, size.height, [&](std::uint32_t y, std::uint8_t* out) {
        const std::uint8_t* row = indices.data() + std::size_t{y} * size.width;
        for (std::uint32_t x = 0; x < size.width; ++x, out += 4) std::memcpy(out, rgba[row[x]].data(), 4);
    });
}

Bytes MapPicture(const PngPicture& picture, const Palette& palette) {
    bool withAlpha = picture.hasAlpha();
    NearestColourMemo memo(palette, withAlpha ? 1 : 0);
    Bytes indices(std::size_t{picture.width()} * picture.height());
    std::uint8_t* out = indices.data();
    for (std::uint32_t y = 0; y < picture.height(); ++y) {
        std::span<const std::uint32_t> colours = picture.ColourRow(y);
        if (withAlpha) {
            std::span<const std::uint8_t> alpha = picture.AlphaRow(y);
            for (std::uint32_t x = 0; x < picture.width(); ++x) *out++ = alpha[x] == 0 ? 0 : memo.Find(colours[x]);
        } else {
            for (std::uint32_t x = 0; x < picture.width(); ++x) *out++ = memo.Find(colours[x]);
        }
    }
    return indices;
}

Palette BuildWorkingPalette(const PngPicture& picture) {
    Palette palette{};
    palette[0] = {255, 0, 255};
    // A pixel takes an entry when the nearest entry's colour is not exactly its own, which is
    // so exactly when no entry holds its colour (an exact match has distance 0 and comes
    // first). So a set of the colours present answers the same as the nearest-colour search.
    std::unordered_set<std::uint32_t> present = {ColourValue(palette[0]), ColourValue(Rgb{})};
    bool withAlpha = picture.hasAlpha();
    int next = 1;
    for (std::uint32_t y = 0; y < picture.height() && next < 256; ++y) {
        std::span<const std::uint32_t> colours = picture.ColourRow(y);
        for (std::uint32_t x = 0; x < picture.width() && next < 256; ++x) {
            if (withAlpha && picture.AlphaRow(y)[x] == 0) continue;
            if (present.insert(colours[x]).second) palette[next++] = RgbOf(colours[x]);
        }
    }
    return palette;
}


std::optional<std::string> PngCannotHold(PictureSize size) {
    std::uint64_t pixels = std::uint64_t{size.width} * size.height;
    if (pixels == 0) return "has no pixels that a PNG picture can hold";
    if (pixels > kMaxPngPixels) {
        return "has " + std::to_string(pixels) + " pixels, more than a PNG picture here can hold (" +
               std::to_string(kMaxPngPixels) + ")";
    }
    return std::nullopt;
}

bool IndicesComeBack(std::span<const std::uint8_t> indices, const ColourTable& colours, const Palette& palette) {
    std::array<bool, 256> comesBack{};
    comesBack[0] = true;
    for (int v = 1; v < 256; ++v) {
        if (RgbOf(colours[v]) != palette[v]) continue;
        int first = 1;
        while (palette[first] != palette[v]) ++first;
        comesBack[v] = first == v;
    }
    for (std::uint8_t v : indices) {
        if (!comesBack[v]) return false;
    }
    return true;
}

std::uint64_t PicturePrepareCost(const TreeFiles& files, std::string_view name) {
    std::optional<Bytes> head = files.ReadIfPresent(name, kPngHeadBytes);
    std::optional<std::uint64_t> decoded = head ? PngDecodeCost(*head) : std::nullopt;
    // Not a PNG file: reading it will say so, having held only the file.
    if (!decoded) return files.SizeOf(name);
    // The file, the decoded picture, and its indices: a byte a pixel, at most a sixth of what
    // the decoded picture keeps of one.
    return files.SizeOf(name) + *decoded + *decoded / 6;
}
