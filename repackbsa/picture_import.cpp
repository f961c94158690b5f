#include "picture_import.h"

#include "failure.h"
#include "files.h"
#include "picture.h"

namespace {

// A picture's header stores width and height in 16 bits.
constexpr std::uint32_t kMaxHeaderSide = 65535;

}  // namespace

bool PictureImporter::Import(ArchiveBuilder& archive, const std::string& masterLine, const std::string& name,
                             TypeCode code) {
    // Only SET lines and IMG lines that name a PNG are pictures; an IMG line that still ends in
    // ".IMG" is a picture that was extracted as stored.
    if (code != kSet && code != kImg) return false;
    if (code == kImg && Extension(FileNamePart(masterLine)) == ".IMG") return false;

    std::string path = tree_.MasterLineFile(masterLine);
    PngPicture picture = PngPicture::Load(path);
    // A ".MET" beside an IMG picture says that it stands for a headed entry.
    std::string metPath = tree_.MasterLineFile(ReplaceExtension(masterLine, ".MET"));
    bool headed = code == kImg && PathExists(metPath);
    archive.Add(name, headed ? Headed(picture, masterLine, path, metPath) : Headerless(picture));
    return true;
}

Bytes PictureImporter::Headerless(const PngPicture& picture) const { return MapPicture(picture, runPalette_); }

Bytes PictureImporter::Headed(const PngPicture& picture, const std::string& masterLine, const std::string& path,
                              const std::string& metPath) {
    if (picture.width() > kMaxHeaderSide || picture.height() > kMaxHeaderSide) {
        throw InputError("The picture " + path + " is " + std::to_string(picture.width()) + " x " +
                         std::to_string(picture.height()) +
                         " pixels, but a picture with a header can be at most 65535 pixels wide and high");
    }
    custom_ = false;
    ImageHeader header;
    ParseMetFile(ReadFileStart(metPath, 6), header);
    header.width = static_cast<std::uint16_t>(picture.width());
    header.height = static_cast<std::uint16_t>(picture.height());
    header.length = static_cast<std::uint16_t>(std::uint64_t{picture.width()} * picture.height());

    std::string palPath = tree_.MasterLineFile(ReplaceExtension(masterLine, ".PAL"));
    if (PathExists(palPath)) {
        LoadPalFile(ReadFileStart(palPath, kPalFileSize), working_);
        custom_ = true;
    } else if ((header.flags & kOwnPaletteFlag) != 0) {
        working_ = BuildWorkingPalette(picture);
        custom_ = true;
    }

    Bytes entry = header.Encode();
    Bytes indices = MapPicture(picture, custom_ ? working_ : runPalette_);
    entry.insert(entry.end(), indices.begin(), indices.end());
    Bytes stored = StoreWorkingPalette(working_);
    if (custom_) entry.insert(entry.end(), stored.begin(), stored.end());
    custom_ = false;
    return entry;
}
