// A sample font for trying the editor: the printable ASCII characters "!" ... "~" as glyphs 0 ... 93,
// rendered without antialiasing from the system's sans-serif face. Needs a QGuiApplication.
#pragma once

#include "font_file.h"

#include <string>

namespace fontedit {

inline constexpr int kSampleHeight = 13;

// Glyph g shows the character 33 + g; each width is the character's advance, 1 ... 16 columns.
FontFile MakeSampleFont();

// Creates (or replaces) `path` with MakeSampleFont()'s file. Returns false when it cannot be written.
bool WriteSampleFont(const std::string& path);

}  // namespace fontedit
