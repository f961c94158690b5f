#pragma once
// What the three animation converters (CIF, CFA, DFA) share: an entry's frames become one PNG
// sheet, and what its pixels do not hold goes into a side file beside it.
//
// The sheet is one column of cells, frame 0 at the top. Every cell is as wide as the widest
// frame and as high as the tallest; each frame stands at its cell's top-left corner, and the
// pixels of a cell outside its frame are index 0. The sheet is an indexed PNG whose palette is
// the one the entry is shown in (the run's palette; for portraits and equipment, FACES*.CIF,
// 0EQUIP.CIF and 1EQUIP.CIF, the portraits' palette), index 0 transparent: paint programs keep
// the indices of such a file, so a light level or a colour the palette repeats survives an edit.
//
// The side file is named as every converter's side file is (SideFileName): RAT1.CFA.TXT. It
// starts with comments on what may be edited, then holds the format, the palette by name, the
// frame count and the type's own items (the frame sizes among them), as "key: value" lines.
//
// On the way back the side file gives the cells, and the sheet must have their size. What the
// side file alone decides (the sizes, the format's limits on them, its other items) and the size
// the sheet's PNG header declares are checked before the sheet is decoded, so that a few bytes
// cannot ask for gigabytes. An indexed sheet whose palette is the recorded one, or its first
// entries (as PNG optimisers leave it), gives its indices as they are; any other is mapped to
// the recorded palette by nearest colour.
// Pixels painted in a cell outside its frame are left out, with a warning.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter.h"
#include "frame.h"
#include "result.h"
#include "side_file.h"

// A frame of the size a side file's item gives as "width x height", without pixels.
Frame FrameSizeItem(const SideFile& side, std::string_view key);

class AnimationConverter : public Converter {
public:
    Export ExportEntry(const EntryBytes& entry, const ConversionContext& context) const final;
    // The frames, each at its position (CIF) or at 0, 0, in the palette the sheet has.
    std::optional<Shown> Pictures(const EntryBytes& entry, const ConversionContext& context) const final;
    // Lines whose extension is ".PNG", in any case; any other line names an entry carried as stored.
    bool Claims(std::string_view listLine) const final;
    std::vector<std::string> LineFiles(std::string_view listLine) const final;
    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine,
                          const ConversionContext& context) const final;
    // A sheet costs what a picture of its size does.
    std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const final;

protected:
    // typeName names the format in side files; a side file may give at most mostFrames frames.
    AnimationConverter(std::string_view typeName, std::size_t mostFrames)
        : typeName_(typeName), mostFrames_(mostFrames) {}

    // An entry as its sheet and side file show it.
    struct Unpacked {
        std::vector<Frame> frames;
        std::vector<std::string> notes;  // comment lines: what the items are, which may be edited
        SideFileWriter items;            // the type's own items, frame sizes among them
        // Where the game draws each frame, for a type whose frames have positions (CIF).
        std::vector<std::pair<int, int>> positions;
    };

    // The frames and items of the entry of this name, or why it cannot be read.
    virtual Result<Unpacked> Unpack(std::string_view name, std::span<const std::uint8_t> entry) const = 0;
    // The count frames of a side file as its items size them, without pixels.
    virtual std::vector<Frame> FrameSizes(const SideFile& side, std::size_t count) const = 0;
    // Why the format refuses frames of these sizes (without pixels) with the side file's items,
    // whatever the pixels, or nothing: what the side file alone decides, checked before the
    // sheet is decoded. An item that cannot be read is an error naming the side file.
    virtual std::optional<std::string> LayoutProblem(std::string_view name, const SideFile& side,
                                                     std::vector<Frame> frames) const = 0;
    // The entry of the frames and the side file's items, or the reason the format refuses them.
    // An item that cannot be read is an error naming the side file.
    virtual Result<Bytes> Pack(std::string_view name, const SideFile& side, std::vector<Frame> frames) const = 0;

private:
    struct Plan;
    Plan ReadPlan(const SideFile& side) const;
    PreparedEntry Make(const std::string& name, const SideFile& side, Plan plan, std::span<const std::uint8_t> sheet,
                       const std::string& sheetPath) const;

    std::string typeName_;
    std::size_t mostFrames_;
};
