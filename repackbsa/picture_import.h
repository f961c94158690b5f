#pragma once

#include <string>

#include "archive_builder.h"
#include "palette.h"
#include "png_file.h"
#include "type_names.h"
#include "work_tree.h"

// Turns the PNG pictures of the SET and IMG lists back into entries. It keeps the working
// palette of headed pictures from one picture to the next for the whole run.
class PictureImporter {
public:
    // runPalette is the palette of pictures without their own.
    PictureImporter(const WorkTree& tree, const Palette& runPalette) : tree_(tree), runPalette_(runPalette) {}

    // Adds the entry of a master line that names a picture and returns true; returns false,
    // having added nothing, for every other line.
    bool Import(ArchiveBuilder& archive, const std::string& masterLine, const std::string& name,
                TypeCode code);

private:
    Bytes Headerless(const PngPicture& picture) const;
    Bytes Headed(const PngPicture& picture, const std::string& masterLine, const std::string& path,
                 const std::string& metPath);

    const WorkTree& tree_;
    const Palette& runPalette_;
    // The palette of headed pictures that bring their own. It lives for the run: it is stored
    // back in 6 bits after every headed picture, and a short ".PAL" file read later overwrites
    // only its own part of it.
    Palette working_{};
    // Whether the working palette, rather than the run's palette, is in force. It is off
    // outside a headed import.
    bool custom_ = false;
};
