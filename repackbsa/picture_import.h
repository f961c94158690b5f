#pragma once

#include <string>

#include "archive_builder.h"
#include "type_names.h"
#include "work_tree.h"

// Turns the PNG pictures of the SET and IMG lists back into entries. It keeps the working
// palette of headed pictures from one picture to the next for the whole run.
class PictureImporter {
public:
    explicit PictureImporter(const WorkTree& tree) : tree_(tree) {}

    // Adds the entry of a master line that names a picture and returns true; returns false,
    // having added nothing, for every other line.
    bool Import(ArchiveBuilder& archive, const std::string& masterLine, const std::string& name,
                TypeCode code);

private:
    const WorkTree& tree_;
};
