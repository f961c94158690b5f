#pragma once
// The new archive as it is written: the count, then each entry's data as it comes, then the
// directory. It is written beside the old archive and takes its place only when complete.

#include <cstdint>
#include <string>
#include <vector>

#include "archive.h"
#include "files.h"

class ArchiveBuilder {
public:
    ArchiveBuilder(const std::string& path, std::uint16_t count);

    // Appends one entry's data under its archive name.
    void Add(const std::string& name, const Bytes& data);
    // Appends a whole file as one entry, through transform when there is one. Returns how many
    // bytes it took.
    std::uint64_t AddFile(const std::string& name, const std::string& path, const PieceTransform& transform);
    // Writes the directory; the archive is then complete, on the disk beside the old one.
    void Complete();
    // Puts the archive, completed first if need be, in the place of the old one.
    void Finish();

private:
    ReplacementFile file_;
    std::vector<entry> entries_;
    bool completed_ = false;
};

// The first archive written over an existing one keeps the one it replaces, so an edit that
// still packs but went wrong (a deleted entry, a spoilt picture) never costs the original. A
// kept archive is never replaced, so it stays the very first one. Call it when the new archive
// is complete, before it takes the old one's place; returns whether it kept one now.
bool KeepPreviousArchive(const std::string& archive, const std::string& keptArchive);
