/*
 * Builds the tree's paths as plain strings, without touching the disk, and splits list files into
 * lines. Paths grow from the base directory through Join, the type, file and list methods each
 * building on the one before. Names are not checked on the way; IsPlainFileName is a separate test
 * for callers.
 */
#include "work_tree.h"

#include "bytes.h"
#include "platform.h"

namespace {

constexpr char kSep = platform::kPathSeparator;

// The names joined to the game directory are archive names, or spelled like them: on disk they
// take the platform's file name for such a name.
std::string Join(std::string path, std::string_view name) {
    // Added unconditionally, so path must not already end in a separator.
    path += kSep;
    path += platform::FileNameOf(name);
    return path;
}

}  // namespace

std::string WorkTree::Archive() const { return Join(base_, "GLOBAL.BSA"); }

std::string WorkTree::KeptArchive() const { return Join(base_, "GLOBAL.BSA.ORIG"); }

std::string WorkTree::GamePaletteFile() const { return Join(base_, "PAL.COL"); }

std::string WorkTree::PortraitPaletteFile() const { return Join(base_, "CHARSHT.COL"); }

std::string WorkTree::Root() const { return Join(base_, "GLOBAL"); }

std::string WorkTree::RecordFile() const { return Join(Root(), "Record.txt"); }

std::string WorkTree::TypeDirectory(std::string_view typeName) const {
    // Joining an empty name would leave a trailing separator, which TreeFile would then double.
    return typeName.empty() ? Root() : Join(Root(), typeName);
}

std::string WorkTree::TreeFile(std::string_view typeName, std::string_view fileName) const {
    return Join(TypeDirectory(typeName), fileName);
}

std::string WorkTree::ListFile(std::string_view typeName) const {
    return TreeFile(typeName, kListName);
}

std::string WorkTree::RepackListFile(std::string_view typeName) const {
#ifdef _WIN32
    return Join(Join(Join(base_, "Global"), typeName), kListName);
#else
    return ListFile(typeName);
#endif
}

std::string WorkTree::MasterLineFile(std::string_view masterLine) const {
    std::string relative(masterLine);
    // Join leaves separators inside a name alone, so they are changed first: with "/", "IMG\A.IMG"
    // becomes "IMG/A.IMG" under the root.
    for (char& c : relative) {
        if (c == '\\') c = kSep;
    }
    return Join(Root(), relative);
}

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

std::vector<std::string> ParseList(std::span<const std::uint8_t> text) {
    text = WithoutByteOrderMark(text);
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has begun and not yet ended
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        std::uint8_t c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified contents, so it is emptied before reuse.
            line.clear();
            open = false;
            // CR LF counts as one ending: "A", CR LF, LF, "B" gives "A", "" and "B".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += static_cast<char>(c);
            open = true;
        }
    }
    // Keeps a last line that has no line end; after a final line end, open is false and nothing is
    // added.
    if (open) lines.push_back(std::move(line));
    return lines;
}
