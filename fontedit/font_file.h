// The font file and the editor's in-memory model of it. Paths are UTF-8 on Windows, where files are
// opened through the wide-character API so that any name works; elsewhere they are the file
// system's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fontedit {

inline constexpr int kGlyphCount = 94;   // glyphs 0 ... 93
inline constexpr int kMaxRows = 32;      // rows per glyph the model holds
inline constexpr int kMaxColumns = 16;   // columns of a row mask
inline constexpr std::size_t kHeaderSize = 1 + kGlyphCount;  // height byte and widths

// One glyph's row masks, top row first; bit 15 is column 0, bit 0 column 15.
using GlyphRows = std::array<std::uint16_t, kMaxRows>;

// The column mask of column c (0 ... 15): 0x8000 shifted right by c.
constexpr std::uint16_t ColumnMask(int c) { return static_cast<std::uint16_t>(0x8000u >> c); }

// The in-memory model. Rows at or beyond `height` are 0 and are not saved.
struct FontFile {
    std::uint8_t height = 0;
    std::array<std::uint8_t, kGlyphCount> widths{};
    std::array<GlyphRows, kGlyphCount> rows{};

    void Clear() { *this = FontFile{}; }
    bool operator==(const FontFile&) const = default;
};

// The file's size for height h: 95 + 188 * h bytes.
constexpr std::size_t FileSize(unsigned h) { return kHeaderSize + std::size_t{2} * kGlyphCount * h; }

// The file cannot be opened (missing, a directory, no access). what() is "Cannot open file " + path.
class FileOpenError : public std::runtime_error {
public:
    explicit FileOpenError(const std::string& path) : std::runtime_error("Cannot open file " + path), path_(path) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The file's height byte exceeds kMaxRows: the model cannot hold it.
class HeightTooLargeError : public std::runtime_error {
public:
    HeightTooLargeError(const std::string& path, unsigned height);
    const std::string& path() const { return path_; }
    unsigned height() const { return height_; }

private:
    std::string path_;
    unsigned height_;
};

// Writing the font failed part-way (a full disk, a file-size limit, a vanished drive). what() is
// "Cannot write file " + path + ": " + the system's text for the error + ". The font file may be
// incomplete.": the bytes before the failure may already be in the file.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const std::string& path, int error);
};

// Load(path): clears `font`, then reads the height byte, the 94 widths and every glyph's H rows.
// A file that ends early leaves the fields not read at 0. Throws FileOpenError when the file cannot
// be opened for reading, HeightTooLargeError (with `font` left cleared) when H > 32.
void Load(FontFile& font, const std::string& path);

// Save(path): opens the existing file for reading and writing (never created, never truncated) and
// writes the first 95 + 188 * H bytes at its start; a longer file keeps its tail, a shorter one
// grows. Throws FileOpenError when the file cannot be opened so (nothing is written then), and
// FileWriteError when the write, the flush or the close fails.
void Save(const FontFile& font, const std::string& path);

// The bytes Save writes: exactly FileSize(font.height) of them.
std::string Encode(const FontFile& font);

}  // namespace fontedit
