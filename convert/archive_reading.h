#pragma once
// Reading an archive as the unpacker and the browser both read it: the directory, where each
// entry starts, what the archive holds of each entry, and the lines that say what is wrong
// with a damaged or short archive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "converter.h"
#include "files.h"
#include "result.h"

struct ArchiveDirectory {
    std::vector<entry> entries;
    std::vector<std::uint64_t> starts;  // where each entry starts: after the count and the entries before it
};

// The directory of an archive, or the "ERROR: ..." line that says why it cannot be read;
// archiveName stands for the file in that line ("GLOBAL.BSA").
Result<ArchiveDirectory> ReadArchiveDirectory(InputFile& archive, std::string_view archiveName);

// The "WARNING: ..." line for an archive shorter than its directory says, or nothing.
std::optional<std::string> ShortArchiveWarning(const ArchiveDirectory& directory, std::uint64_t archiveSize,
                                               std::string_view archiveName);

// How many of an entry's bytes the archive holds: fewer than its size when the entry reaches
// past the end of a short archive. Only what the archive holds is ever read: a damaged
// directory can claim gigabytes for an entry of a small file.
std::uint64_t HeldSize(std::uint64_t start, std::uint32_t size, std::uint64_t archiveSize);

// What an entry's converter reads: the bytes the archive holds of it, and bytesAfter bytes
// after it (zeros past the end of the archive).
EntryBytes ReadEntryBytes(InputFile& archive, const entry& item, std::uint64_t start, std::uint64_t bytesAfter);
