// SET entries: tile strips 64 pixels wide, headerless, shown in the run's palette. A strip
// becomes one PNG picture of floor((size + 1) / 64) rows, so a remainder of 63 bytes makes one
// more row, completed by the byte after the entry. Lines of the SET list are PNG pictures,
// except those that keep the ".SET" extension: strips carried as stored.

#include <algorithm>

#include "converters.h"
#include "picture_colours.h"
#include "type_names.h"

namespace {

std::uint64_t PixelCount(std::uint32_t size) { return std::uint64_t{kSetWidth} * SetHeight(size); }

// The strip of an entry as one picture, or why it is carried as stored.
std::variant<Frame, CarriedAsStored> ReadStrip(const EntryBytes& entry) {
    // A strip cut short by the end of the archive is carried as far as it goes.
    if (entry.IsCut()) return CarriedAsStored{};
    PictureSize size{kSetWidth, SetHeight(entry.size)};
    if (size.height == 0) {
        return StoredBecause("the tile strip " + entry.name + " of " + std::to_string(entry.size) +
                             " bytes is shorter than one row of 64 pixels");
    }
    if (std::optional<std::string> reason = PngCannotHold(size)) {
        return StoredBecause("the tile strip " + entry.name + " " + *reason);
    }
    Bytes pixels(entry.bytes.begin(), entry.bytes.begin() + std::min<std::size_t>(entry.bytes.size(), PixelCount(entry.size)));
    pixels.insert(pixels.end(), entry.after.begin(), entry.after.end());
    return Frame{static_cast<std::uint16_t>(size.width), static_cast<std::uint16_t>(size.height), std::move(pixels)};
}

class Set : public Converter {
public:
    std::uint64_t BytesAfter(const std::string&, std::uint32_t size) const override {
        return PixelCount(size) > size ? PixelCount(size) - size : 0;
    }

    Export ExportEntry(const EntryBytes& entry, const ConversionContext& context) const override {
        std::variant<Frame, CarriedAsStored> read = ReadStrip(entry);
        if (auto* stored = std::get_if<CarriedAsStored>(&read)) return *stored;
        Bytes& pixels = std::get<Frame>(read).pixels;
        PictureSize size{kSetWidth, SetHeight(entry.size)};
        std::string name = ReplaceExtension(entry.name, kPngExtension);
        ExportedFiles exported{{{name, EncodePicture(pixels, size, context.colours)}}, name, {}};
        if (IndicesComeBack(pixels, context.colours, context.palette)) {
            exported.makeBack = [pixels = std::move(pixels)] { return pixels; };
        }
        return exported;
    }

    std::optional<Shown> Pictures(const EntryBytes& entry, const ConversionContext& context) const override {
        std::variant<Frame, CarriedAsStored> read = ReadStrip(entry);
        if (auto* stored = std::get_if<CarriedAsStored>(&read)) return *stored;
        return EntryPictures{{{std::move(std::get<Frame>(read)), 0, 0}}, context.colours, false};
    }

    std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const override {
        return PicturePrepareCost(files, listLine);
    }

    bool Claims(std::string_view listLine) const override { return Extension(listLine) != ".SET"; }

    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine,
                          const ConversionContext& context) const override {
        const std::string path = files.PathOf(listLine);
        const Palette& palette = context.PicturePalette(path);
        PngPicture picture = PngPicture::Decode(files.Read(listLine), path);
        return {MapPicture(picture, palette), {}, {}};
    }
};

}  // namespace

const Converter& SetConverter() {
    static const Set converter;
    return converter;
}
