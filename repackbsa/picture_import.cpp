#include "picture_import.h"

#include "failure.h"

namespace {

// A picture's header stores width and height in 16 bits.
constexpr std::uint32_t kMaxHeaderSide = 65535;

struct HeadedEntry {
    Bytes entry;
    bool custom = false;
    Palette workingAfter{};
    std::string problem;
};

// The entry of a headed picture. Its own palette comes from its ".PAL" (laid over working and
// multiplied by 4) or, when its flags ask for one, is built from the picture; without either
// it maps to runPalette. Afterwards the working palette is stored back in 6 bits, whichever
// was in force.
HeadedEntry MakeHeadedEntry(const PngPicture& picture, const ImageHeader& header, const std::optional<Bytes>& pal,
                            const Palette& runPalette, Palette working) {
    HeadedEntry made;
    if (pal) {
        LoadPalFile(*pal, working);
        made.custom = true;
    } else if ((header.flags & kOwnPaletteFlag) != 0) {
        working = BuildWorkingPalette(picture);
        made.custom = true;
    }
    Bytes indices = MapPicture(picture, made.custom ? working : runPalette);
    Bytes stored = StoreWorkingPalette(working);
    made.entry = EncodeHeadedEntry(header, indices, made.custom ? stored : Bytes(), made.problem);
    made.workingAfter = working;
    return made;
}

}  // namespace

bool IsPictureLine(const std::string& masterLine, TypeCode code) {
    if (code == kSet) return true;
    return code == kImg && Extension(FileNamePart(masterLine)) != ".IMG";
}

PreparedPicture PreparePicture(const WorkTree& tree, const std::string& masterLine, TypeCode code,
                               const Palette& runPalette) {
    PreparedPicture prepared;
    prepared.path = tree.MasterLineFile(masterLine);
    PngPicture picture = PngPicture::Load(prepared.path);
    // A ".MET" beside an IMG picture says that it stands for a headed entry.
    std::string metPath = tree.MasterLineFile(ReplaceExtension(masterLine, ".MET"));
    if (code != kImg || !PathExists(metPath)) {
        prepared.entry = MapPicture(picture, runPalette);
        return prepared;
    }

    if (picture.width() > kMaxHeaderSide || picture.height() > kMaxHeaderSide) {
        throw InputError("The picture " + prepared.path + " is " + std::to_string(picture.width()) + " x " +
                         std::to_string(picture.height()) +
                         " pixels, but a picture with a header can be at most 65535 pixels wide and high");
    }
    prepared.headed = true;
    ParseMetFile(ReadFileStart(metPath, 6), prepared.header);
    prepared.header.width = static_cast<std::uint16_t>(picture.width());
    prepared.header.height = static_cast<std::uint16_t>(picture.height());

    std::optional<Bytes> pal;
    std::string palPath = tree.MasterLineFile(ReplaceExtension(masterLine, ".PAL"));
    if (PathExists(palPath)) pal = ReadFileStart(palPath, kPalFileSize);
    if (pal && pal->size() < kPalFileSize) {
        prepared.pal = std::move(*pal);
        prepared.deferred = std::move(picture);
        return prepared;
    }
    // A whole ".PAL", a palette built from the picture, or none: the entry does not depend on
    // the working palette the pictures before left behind.
    HeadedEntry made = MakeHeadedEntry(picture, prepared.header, pal, runPalette, Palette{});
    prepared.entry = std::move(made.entry);
    prepared.problem = std::move(made.problem);
    prepared.custom = made.custom;
    prepared.workingAfter = made.workingAfter;
    return prepared;
}

Bytes PictureImporter::Finish(PreparedPicture& prepared) {
    if (!prepared.headed) return std::move(prepared.entry);
    if (prepared.deferred) {
        HeadedEntry made = MakeHeadedEntry(*prepared.deferred, prepared.header, prepared.pal, runPalette_, working_);
        working_ = made.workingAfter;
        prepared.problem = std::move(made.problem);
        return std::move(made.entry);
    }
    if (prepared.custom) {
        working_ = prepared.workingAfter;
    } else {
        StoreWorkingPalette(working_);
    }
    return std::move(prepared.entry);
}
