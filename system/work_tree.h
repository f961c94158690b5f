#pragma once
// The work tree under the game directory: "GLOBAL", one directory per type name, and in each
// a list "Files.txt" naming, one per line, the files that go back into the archive.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WorkTree {
public:
    explicit WorkTree(std::string baseDirectory) : base_(std::move(baseDirectory)) {}

    std::string Archive() const;                                // <base>/GLOBAL.BSA
    std::string KeptArchive() const;                            // <base>/GLOBAL.BSA.ORIG
    std::string GamePaletteFile() const;                        // <base>/PAL.COL
    std::string PortraitPaletteFile() const;                    // <base>/CHARSHT.COL
    std::string Root() const;                                   // <base>/GLOBAL
    std::string RecordFile() const;                             // <base>/GLOBAL/Record.txt
    // <base>/GLOBAL/<type>; an empty type name means the root itself.
    std::string TypeDirectory(std::string_view typeName) const;
    std::string TreeFile(std::string_view typeName, std::string_view fileName) const;
    std::string ListFile(std::string_view typeName) const;
    // The list path the repacker reads. Its root is written "Global"; on a file system that
    // tells case apart that must still reach "GLOBAL".
    std::string RepackListFile(std::string_view typeName) const;
    // The tree file a master line names: the "\" inside it stands for the separator here.
    std::string MasterLineFile(std::string_view masterLine) const;

private:
    std::string base_;
};

inline constexpr std::string_view kListName = "Files.txt";

// A plain file name: not empty, not "." or "..", no "/" or "\". Only such names may become
// paths inside the tree.
bool IsPlainFileName(std::string_view name);

// The lines of a list: ended by CR LF, CR or LF; taken as they stand, empty lines kept, no
// empty line added for a final line end; reading stops at the first zero byte. A byte-order
// mark at the start is no part of the first line.
std::vector<std::string> ParseList(std::span<const std::uint8_t> text);
