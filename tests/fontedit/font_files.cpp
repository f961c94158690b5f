/*
 * Makes and reads the files that the tests work on. ScratchFolder owns a new directory for its
 * lifetime, ReadAll and WriteAll move whole files as raw bytes, and CompleteFile and PatternFont
 * compute predictable contents, the one as file bytes and the other as a model.
 */
#include "font_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fontedit::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "fontedit-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in the buffer, so path_ is set only
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string CompleteFile(unsigned h) {
    std::string bytes(FileSize(h), '\0');
    bytes[0] = static_cast<char>(h);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes;
}

FontFile PatternFont(unsigned h) {
    FontFile font;
    font.height = static_cast<std::uint8_t>(h);
    for (int g = 0; g < kGlyphCount; ++g) {
        font.widths[g] = static_cast<std::uint8_t>(1 + g % 16);
        for (unsigned k = 0; k < h; ++k) {
            // Unsigned arithmetic wraps, so the pattern is the same on each run; h must stay
            // within kMaxRows.
            font.rows[g][k] = static_cast<std::uint16_t>((g * 2654435761u + k * 40503u) >> 7);
        }
    }
    return font;
}

}  // namespace fontedit::test
