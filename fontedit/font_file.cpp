#include "font_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fontedit {

HeightTooLargeError::HeightTooLargeError(const std::string& path, unsigned height)
    : std::runtime_error("The font file " + path + " has glyphs " + std::to_string(height) +
                         " rows high; this editor holds at most " + std::to_string(kMaxRows) +
                         " rows, so the font was not loaded"),
      path_(path),
      height_(height) {}

namespace {

bool IsDirectory(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// fopen() opens a directory for reading on POSIX; the font file is a regular file or nothing.
std::FILE* OpenExisting(const std::string& path, const char* mode) {
    if (path.empty() || IsDirectory(path)) {
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void Load(FontFile& font, const std::string& path) {
    font.Clear();
    std::FILE* raw = OpenExisting(path, "rb");
    if (raw == nullptr) {
        throw FileOpenError(path);
    }
    std::unique_ptr<std::FILE, FileCloser> file(raw);

    int first = std::fgetc(raw);
    if (first == EOF) {
        return;  // an empty file: height 0, everything else 0
    }
    unsigned height = static_cast<unsigned>(first);
    if (height > kMaxRows) {
        throw HeightTooLargeError(path, height);
    }
    // The rest of the layout, zero-filled where the file ends early.
    std::string rest(FileSize(height) - 1, '\0');
    std::size_t got = std::fread(rest.data(), 1, rest.size(), raw);
    (void)got;  // reads are not tested for length: bytes not read stay 0

    font.height = static_cast<std::uint8_t>(height);
    auto byte = [&rest](std::size_t offset) { return static_cast<std::uint8_t>(rest[offset - 1]); };
    for (int g = 0; g < kGlyphCount; ++g) {
        font.widths[g] = byte(1 + g);
    }
    std::size_t offset = kHeaderSize;
    for (int g = 0; g < kGlyphCount; ++g) {
        for (unsigned r = 0; r < height; ++r) {
            font.rows[g][r] = static_cast<std::uint16_t>(byte(offset) | (byte(offset + 1) << 8));
            offset += 2;
        }
    }
}

std::string Encode(const FontFile& font) {
    std::string out;
    out.reserve(FileSize(font.height));
    out.push_back(static_cast<char>(font.height));
    for (std::uint8_t w : font.widths) {
        out.push_back(static_cast<char>(w));
    }
    unsigned height = font.height <= kMaxRows ? font.height : kMaxRows;
    for (int g = 0; g < kGlyphCount; ++g) {
        for (unsigned r = 0; r < height; ++r) {
            out.push_back(static_cast<char>(font.rows[g][r] & 0xFF));
            out.push_back(static_cast<char>(font.rows[g][r] >> 8));
        }
    }
    return out;
}

void Save(const FontFile& font, const std::string& path) {
    std::FILE* raw = OpenExisting(path, "r+b");
    if (raw == nullptr) {
        throw FileOpenError(path);
    }
    std::unique_ptr<std::FILE, FileCloser> file(raw);
    std::string bytes = Encode(font);
    std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), raw);
    (void)written;  // writes are not tested for length
}

}  // namespace fontedit
