/*
 * Supplies the answers a converter gives when it does not override them, and finds palettes by
 * recorded name. PicturePalette asks PaletteNamed and turns a null result into an InputError
 * worded by MissingPalette.
 */
#include "converter.h"

#include <stdexcept>

#include "failure.h"

CarriedAsStored StoredBecause(const std::string& what) {
    return {"WARNING: " + what + "; it is extracted as stored."};
}

const std::vector<FolderFile>& Converter::FolderFiles() const {
    // Static because a reference to it is returned.
    static const std::vector<FolderFile> none;
    return none;
}

PreparedEntry Converter::Prepare(const TreeFiles&, std::string_view, const ConversionContext&) const {
    // A logic_error, since this is a caller's mistake and not a bad input file.
    throw std::logic_error("Prepare called for a line its converter does not claim");
}

std::uint64_t Converter::PrepareCost(const TreeFiles& files, std::string_view listLine) const {
    // The file read, what it is decoded to, and the entry made of it.
    return 4 * files.SizeOf(listLine);
}

const Palette* PaletteNamed(std::string_view name, const ConversionContext& context) {
    // The order matters when both names are equal: the run's main palette wins.
    if (name == context.paletteName) return &context.palette;
    if (name == context.portraitPaletteName) return &context.portraitPalette;
    if (name == kBuiltInPaletteName) return &BuiltInPalette;
    return nullptr;
}

std::string MissingPalette(std::string_view name) {
    // Starts with a verb because the caller puts the file's name in front.
    return "has the colours of " + std::string(name) + ", but the game folder holds no valid " + std::string(name) +
           "; put the one it was unpacked with beside GLOBAL.BSA";
}

const Palette& ConversionContext::PicturePalette(const std::string& picturePath) const {
    if (const Palette* named = PaletteNamed(picturePaletteName, *this)) return *named;
    throw InputError("The picture " + picturePath + " " + MissingPalette(picturePaletteName));
}
