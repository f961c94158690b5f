#pragma once
// One archive entry on its way into the work tree, and the ways of writing it out.

#include <cstdint>
#include <string>

#include "archive.h"
#include "files.h"
#include "work_tree.h"

struct EntryJob {
    const WorkTree& tree;
    InputFile& archive;
    ListFiles& lists;
    const entry& item;
    std::string typeName;
    std::uint64_t start = 0;  // offset of the entry's first byte in the archive

    std::string TreeFile(std::string_view fileName) const { return tree.TreeFile(typeName, fileName); }
    // How many of the entry's bytes the archive holds: fewer than its size when the entry
    // reaches past the end of a short archive.
    std::uint64_t HeldSize() const;
    bool IsCut() const { return HeldSize() < item.size; }
    // Adds a line to the entry's list.
    void List(const std::string& fileName) const;
};

// Writes the entry as stored under its archive name and lists it; with unscramble set the INF
// scrambling is taken off on the way. An entry cut short by the end of the archive is written
// as far as the archive goes.
void ExtractRaw(const EntryJob& job, bool unscramble);
