#pragma once
// PNG pictures of the SET and IMG lists back into entries, in two steps: each picture's entry
// is made on its own (on any thread), then finished at its turn, where the run's working
// palette passes from one headed picture to the next.

#include <optional>
#include <string>

#include "files.h"
#include "palette.h"
#include "picture_colours.h"
#include "png_file.h"
#include "type_names.h"
#include "work_tree.h"

// Whether a master line names a PNG picture: every SET line, and every IMG line whose extension
// is not ".IMG" (such a line names a picture that was extracted as stored).
bool IsPictureLine(const std::string& masterLine, TypeCode code);

// A picture line's entry, as far as it can be made without the pictures before it.
struct PreparedPicture {
    std::string path;     // the PNG, for messages
    Bytes entry;          // complete, unless the picture is deferred
    std::string problem;  // why a compressed picture is stored uncompressed, when it is
    bool headed = false;
    bool custom = false;  // an own palette was in force; workingAfter is the run's palette next
    Palette workingAfter{};
    // A headed picture whose short ".PAL" lies over what the working palette held before: its
    // entry is made at its turn.
    std::optional<PngPicture> deferred;
    ImageHeader header;
    Bytes pal;
};

// Reads the PNG of a picture line and its side files and makes what it can of its entry.
// Pictures without their own palette map to runPalette. Throws when a file cannot be read or
// the picture cannot be stored.
PreparedPicture PreparePicture(const WorkTree& tree, const std::string& masterLine, TypeCode code,
                               const Palette& runPalette);

// Finishes prepared pictures in list order, keeping the working palette of headed pictures for
// the whole run: it is stored back in 6 bits after every headed picture, and a short ".PAL"
// read later overwrites only its own part of it.
class PictureImporter {
public:
    explicit PictureImporter(const Palette& runPalette) : runPalette_(runPalette) {}

    // The entry of the next picture in list order.
    Bytes Finish(PreparedPicture& prepared);

private:
    const Palette& runPalette_;
    Palette working_{};
};
