#include "animation_sheet.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

#include "failure.h"
#include "picture_colours.h"
#include "png_file.h"
#include "type_names.h"

namespace {

constexpr std::uint64_t kMostSide = 65535;  // frame sizes are 16-bit words

// A sheet's cells: one column of frames cells, each cellWidth x cellHeight.
struct SheetLayout {
    std::uint32_t cellWidth = 0;
    std::uint32_t cellHeight = 0;
    std::size_t frames = 0;

    std::uint64_t Height() const { return std::uint64_t{cellHeight} * frames; }
    std::uint64_t Pixels() const { return Height() * cellWidth; }
};

SheetLayout LayoutOf(const std::vector<Frame>& frames) {
    SheetLayout layout{0, 0, frames.size()};
    for (const Frame& frame : frames) {
        layout.cellWidth = std::max<std::uint32_t>(layout.cellWidth, frame.width);
        layout.cellHeight = std::max<std::uint32_t>(layout.cellHeight, frame.height);
    }
    return layout;
}

// Why an animation's frames make no sheet, or nothing. A sheet is held whole in memory as a
// PNG and as indices: it may hold no more pixels than an animation may have, however small
// the frames that cells as large as the largest make it from.
std::optional<std::string> TooLarge(const SheetLayout& layout) {
    if (layout.Height() > kMaxPngSide || layout.Pixels() > kMaxAnimationPixels) {
        return "a sheet of " + SizeText(layout.cellWidth, layout.Height()) + " pixels, more than a sheet may have (" +
               std::to_string(kMaxAnimationPixels) + " pixels, " + std::to_string(kMaxPngSide) + " rows)";
    }
    return std::nullopt;
}

std::optional<std::string> CannotShow(const SheetLayout& layout) {
    if (layout.Pixels() == 0) return "has no pixels to show in a sheet";
    if (std::optional<std::string> reason = TooLarge(layout)) return "would need " + *reason;
    return std::nullopt;
}

// The sheet's indices: each frame at its cell's top-left corner, the rest index 0.
Bytes SheetIndices(const std::vector<Frame>& frames, const SheetLayout& layout) {
    Bytes sheet(static_cast<std::size_t>(layout.Pixels()), 0);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const Frame& frame = frames[k];
        // A frame of no width has rows of no pixels, and no pixels to copy them from.
        for (std::size_t y = 0; y < frame.height && frame.width > 0; ++y) {
            std::memcpy(sheet.data() + (k * layout.cellHeight + y) * layout.cellWidth,
                        frame.pixels.data() + y * frame.width, frame.width);
        }
    }
    return sheet;
}

// Fills the pixels of frames (sized, one per cell) from the sheet's indices; says whether a
// pixel of a cell outside its frame is other than index 0.
bool CutFrames(std::span<const std::uint8_t> sheet, const SheetLayout& layout, std::vector<Frame>& frames) {
    bool paintedOutside = false;
    auto painted = [](const std::uint8_t* from, std::size_t count) {
        return std::any_of(from, from + count, [](std::uint8_t v) { return v != 0; });
    };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        Frame& frame = frames[k];
        frame.pixels.resize(frame.PixelCount());
        for (std::size_t y = 0; y < layout.cellHeight; ++y) {
            const std::uint8_t* row = sheet.data() + (k * layout.cellHeight + y) * layout.cellWidth;
            if (y < frame.height) {
                if (frame.width > 0) std::memcpy(frame.pixels.data() + y * frame.width, row, frame.width);
                paintedOutside = paintedOutside || painted(row + frame.width, layout.cellWidth - frame.width);
            } else {
                paintedOutside = paintedOutside || painted(row, layout.cellWidth);
            }
        }
    }
    return paintedOutside;
}

// The indices of a sheet's pixels: as they are where its palette is the recorded one or the
// first entries of it, else each pixel's nearest colour in the recorded palette.
Bytes SheetIndicesOf(const PngPicture& picture, const Palette& palette) {
    std::span<const std::uint32_t> colours = picture.palette();
    bool recorded = picture.colourType() == kPngPalette && colours.size() <= palette.size();
    for (std::size_t i = 0; recorded && i < colours.size(); ++i) recorded = colours[i] == ColourValue(palette[i]);
    if (!recorded) return MapPicture(picture, palette);
    Bytes indices;
    indices.reserve(std::size_t{picture.width()} * picture.height());
    for (std::uint32_t y = 0; y < picture.height(); ++y) {
        std::span<const std::uint8_t> row = picture.IndexRow(y);
        indices.insert(indices.end(), row.begin(), row.end());
    }
    return indices;
}

// Portraits (FACES*.CIF) and equipment (0EQUIP.CIF, 1EQUIP.CIF) show in the portraits' palette.
bool IsPortraitOrEquipment(std::string_view name) {
    const std::string upper = UpperCase(name);
    return (upper.starts_with("FACES") && upper.ends_with(".CIF")) || upper == "0EQUIP.CIF" || upper == "1EQUIP.CIF";
}

// The run's palette a side file names; a palette the run does not have is an error saying so.
const Palette& RecordedPalette(const SideFile& side, const ConversionContext& context) {
    const std::string& name = side.Text("palette");
    if (const Palette* palette = PaletteNamed(name, context)) return *palette;
    if (name == "PAL.COL" || name == "CHARSHT.COL") side.Fail("palette", "the sheet " + MissingPalette(name));
    side.Fail("palette", "\"" + name + "\" is none of the palettes PAL.COL, CHARSHT.COL and built-in");
}

// A reason said of the entry: "RAT1.CFA has 9 bits per code", and of one of its parts with
// the entry's name before it: "SWORD.CIF's frame 3 ends early".
std::string OfEntry(std::string_view name, const std::string& reason) {
    bool aboutPart = reason.starts_with("frame") || reason.starts_with("pixel data");
    return std::string(name) + (aboutPart ? "'s " : " ") + reason;
}

CarriedAsStored Stored(std::string_view name, const std::string& reason) {
    return StoredBecause("the animation " + OfEntry(name, reason));
}

// The side file's opening comments and common items, then the type's own.
Bytes SideFileText(const std::string& name, const std::string& sheet, std::string_view typeName,
                   std::string_view paletteName, std::size_t frames, const std::vector<std::string>& notes,
                   const SideFileWriter& items) {
    SideFileWriter side;
    side.Comment("What " + name + " holds besides the pixels of its frames, which are in the sheet " + sheet + ":");
    side.Comment("frame 0 at the top, one cell below the other, each cell as wide as the widest frame and as");
    side.Comment("high as the tallest, each frame at its cell's top-left corner. repackbsa makes the entry again");
    side.Comment("from the sheet and this file.");
    side.Comment("palette: the colours of the sheet (PAL.COL, CHARSHT.COL or built-in); the game folder must have it.");
    side.Comment("frames and the frame sizes must fit the sheet: change them with it to add, drop or resize frames.");
    for (const std::string& note : notes) side.Comment(note);
    side.Put("format", typeName);
    side.Put("palette", paletteName);
    side.Put("frames", frames);
    Bytes text = side.bytes();
    text.insert(text.end(), items.bytes().begin(), items.bytes().end());
    return text;
}

}  // namespace

Frame FrameSizeItem(const SideFile& side, std::string_view key) {
    auto [width, height] = side.NumberPair(key, 'x', kMostSide);
    return {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), {}};
}

// The frames a side file gives, sized, and the cells of their sheet.
struct AnimationConverter::Plan {
    std::vector<Frame> frames;
    SheetLayout layout;
};

Export AnimationConverter::ExportEntry(const EntryBytes& entry, const ConversionContext& context) const {
    // An entry cut short by the end of the archive is carried as far as it goes.
    if (entry.IsCut()) return CarriedAsStored{};
    Result<Unpacked> read = Unpack(entry.name, entry.bytes);
    if (!read) return Stored(entry.name, read.problem);
    const Unpacked& unpacked = *read.value;
    const SheetLayout layout = LayoutOf(unpacked.frames);
    if (std::optional<std::string> reason = CannotShow(layout)) return Stored(entry.name, *reason);

    const bool portrait = IsPortraitOrEquipment(entry.name);
    const Palette& palette = portrait ? context.portraitPalette : context.palette;
    const std::string& paletteName = portrait ? context.portraitPaletteName : context.paletteName;
    ExportedFiles exported;
    exported.listLine = ReplaceExtension(entry.name, kPngExtension);
    // The name the entry goes back as, which also names its side file on the way back.
    std::string name = ArchiveNameOf(MasterLine(typeName_, exported.listLine));
    Bytes side = SideFileText(name, exported.listLine, typeName_, paletteName, unpacked.frames.size(), unpacked.notes,
                              unpacked.items);
    Bytes sheet = SheetIndices(unpacked.frames, layout);
    const auto height = static_cast<std::uint32_t>(layout.Height());
    const std::string sideName = SideFileName(exported.listLine, typeName_);
    exported.files.push_back({sideName, side});
    exported.files.push_back(
        {exported.listLine, EncodeIndexedPng(layout.cellWidth, height, sheet, PaletteColours(palette))});
    // The sheet's palette is the recorded one, so the way back takes its indices as they are:
    // the entry is made from them without the PNG decoded.
    exported.makeBack = [this, name = std::move(name), side = std::move(side), sheet = std::move(sheet),
                         sheetName = exported.listLine, sideName] {
        const SideFile items(side, sideName);
        return Make(name, items, ReadPlan(items), sheet, sheetName).entry;
    };
    return exported;
}

std::optional<Shown> AnimationConverter::Pictures(const EntryBytes& entry, const ConversionContext& context) const {
    Export exported = ExportEntry(entry, context);
    if (auto* stored = std::get_if<CarriedAsStored>(&exported)) return *stored;
    Result<Unpacked> read = Unpack(entry.name, entry.bytes);
    Unpacked& unpacked = *read.value;
    const Palette& palette = IsPortraitOrEquipment(entry.name) ? context.portraitPalette : context.palette;
    EntryPictures shown{{}, PaletteColours(palette), false};
    for (std::size_t k = 0; k < unpacked.frames.size(); ++k) {
        ShownPicture picture{std::move(unpacked.frames[k]), 0, 0};
        if (k < unpacked.positions.size()) std::tie(picture.x, picture.y) = unpacked.positions[k];
        shown.pictures.push_back(std::move(picture));
    }
    return shown;
}

bool AnimationConverter::Claims(std::string_view listLine) const {
    return HasExtension(listLine, kPngExtension);
}

std::vector<std::string> AnimationConverter::LineFiles(std::string_view listLine) const {
    return {std::string(listLine), SideFileName(listLine, typeName_)};
}

PreparedEntry AnimationConverter::Prepare(const TreeFiles& files, std::string_view listLine,
                                          const ConversionContext& context) const {
    const std::string name = ArchiveNameOf(MasterLine(typeName_, listLine));
    const std::string sideName = SideFileName(listLine, typeName_);
    const SideFile side(files.Read(sideName), files.PathOf(sideName));
    Plan plan = ReadPlan(side);
    const Palette& palette = RecordedPalette(side, context);
    const std::string sheetPath = files.PathOf(listLine);
    const std::string cells = "its side file " + files.PathOf(sideName) + " gives " + std::to_string(plan.layout.frames) +
                              " frames in cells of " + SizeText(plan.layout.cellWidth, plan.layout.cellHeight);

    // What the side file alone decides, and the size the sheet's header declares, before the
    // sheet is decoded.
    if (std::optional<std::string> problem = LayoutProblem(name, side, plan.frames)) {
        throw InputError("The sheet " + sheetPath + " cannot be stored: " + OfEntry(name, *problem));
    }
    if (std::optional<std::string> reason = TooLarge(plan.layout)) {
        throw InputError("The sheet " + sheetPath + " cannot be stored: " + cells + ", " + *reason);
    }
    auto checkSize = [&](std::uint32_t width, std::uint32_t height) {
        if (width != plan.layout.cellWidth || height != plan.layout.Height()) {
            throw InputError("The sheet " + sheetPath + " is " + SizeText(width, height) + " pixels, but " + cells +
                             ", a sheet of " + SizeText(plan.layout.cellWidth, plan.layout.Height()) + " pixels");
        }
    };
    if (std::optional<Bytes> head = files.ReadIfPresent(listLine, kPngHeadBytes)) {
        if (std::optional<PngSize> size = PngHeaderSize(*head)) checkSize(size->width, size->height);
    }
    const PngPicture picture = PngPicture::Decode(files.Read(listLine), sheetPath);
    checkSize(picture.width(), picture.height());
    return Make(name, side, std::move(plan), SheetIndicesOf(picture, palette), sheetPath);
}

std::uint64_t AnimationConverter::PrepareCost(const TreeFiles& files, std::string_view listLine) const {
    return PicturePrepareCost(files, listLine);
}

AnimationConverter::Plan AnimationConverter::ReadPlan(const SideFile& side) const {
    if (side.Text("format") != typeName_) side.Fail("format", "\"" + side.Text("format") + "\" is not " + typeName_);
    Plan plan;
    plan.frames = FrameSizes(side, static_cast<std::size_t>(side.Number("frames", mostFrames_)));
    plan.layout = LayoutOf(plan.frames);
    return plan;
}

PreparedEntry AnimationConverter::Make(const std::string& name, const SideFile& side, Plan plan,
                                       std::span<const std::uint8_t> sheet, const std::string& sheetPath) const {
    PreparedEntry prepared;
    if (CutFrames(sheet, plan.layout, plan.frames)) {
        prepared.notes.push_back("WARNING: the sheet " + sheetPath +
                                 " has pixels painted outside its frames; they are left out.");
    }
    Result<Bytes> entry = Pack(name, side, std::move(plan.frames));
    if (!entry) throw InputError("The sheet " + sheetPath + " cannot be stored: " + OfEntry(name, entry.problem));
    prepared.entry = std::move(*entry.value);
    return prepared;
}
