#include "font_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

FileWriteError::FileWriteError(const std::string& path, int error)
    : std::runtime_error("Cannot write file " + path + ": " + std::strerror(error != 0 ? error : EIO) +
                         ". The font file may be incomplete.") {}

namespace {

// The path for the file system: on Windows the UTF-8 text becomes the wide-character name.
std::filesystem::path FileSystemPath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

// fopen() opens a directory for reading on POSIX; the font file is a regular file or nothing.
// mode is "rb" or "r+b".
std::FILE* OpenExisting(const std::string& path, const char* mode) {
    if (path.empty()) {
        return nullptr;
    }
    const std::filesystem::path name = FileSystemPath(path);
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) {
        return nullptr;
    }
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(name.c_str(), wideMode.c_str());
#else
    return std::fopen(name.c_str(), mode);
#endif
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
    // Every step is checked: the bytes reach the file only at the flush or the close, so a full
    // disk may show at either. The first failure's error number is the one reported.
    const std::string bytes = Encode(font);
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size() && std::fflush(raw) == 0;
    int error = errno;
    if (std::fclose(raw) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        throw FileWriteError(path, error);
    }
}

}  // namespace fontedit
