// Scratch folders and font files for the editor's model tests.
#pragma once

#include "font_file.h"

#include <filesystem>
#include <string>

namespace fontedit::test {

// A fresh temporary folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// A complete font file of height h whose every byte after the height is a function of its offset.
std::string CompleteFile(unsigned h);

// A font of height h with recognisable rows (glyph g row k holds a pattern of g and k) and widths
// 1 ... 16.
FontFile PatternFont(unsigned h);

}  // namespace fontedit::test
