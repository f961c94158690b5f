/*
 * The 16-bit count at the archive's front sizes the directory, and the sizes in the directory give
 * each entry's start as a running sum. ReadArchiveDirectory therefore runs first: its starts feed
 * ShortArchiveWarning and are what ReadEntryBytes expects as start. Nothing is kept between calls.
 */
#include "archive_reading.h"

#include <algorithm>

Result<ArchiveDirectory> ReadArchiveDirectory(InputFile& archive, std::string_view archiveName) {
    const std::string name(archiveName);
    std::uint8_t countBytes[kCountSize] = {};
    if (archive.ReadAt(0, countBytes, kCountSize) < kCountSize) {
        return Problem{"ERROR: " + name + " is too short to be an archive!"};
    }
    std::uint16_t count = ReadU16(countBytes);
    // A count that fails here never reaches the allocation or DirectoryOffset below.
    if (!DirectoryFits(count, archive.Size())) {
        return Problem{"ERROR: " + name + " is damaged: its directory of " + std::to_string(count) +
                       " entries does not fit in the file!"};
    }
    std::vector<std::uint8_t> records(kRecordSize * count);
    archive.ReadPadded(DirectoryOffset(count, archive.Size()), records.data(), records.size());
    ArchiveDirectory directory;
    directory.entries = ParseDirectory(records);
    directory.starts.reserve(directory.entries.size());
    // Entries lie back to back: sizes 10 and 5 start at kCountSize and kCountSize + 10. The 64-bit
    // sum cannot wrap on 32-bit sizes.
    std::uint64_t start = kCountSize;
    for (const entry& item : directory.entries) {
        directory.starts.push_back(start);
        start += item.size;
    }
    return directory;
}

std::optional<std::string> ShortArchiveWarning(const ArchiveDirectory& directory, std::uint64_t archiveSize,
                                               std::string_view archiveName) {
    std::uint64_t expected = kCountSize + kRecordSize * directory.entries.size();
    std::size_t cut = 0;
    for (std::size_t k = 0; k < directory.entries.size(); ++k) {
        expected += directory.entries[k].size;
        // The records count towards expected but not towards an entry's end, so cut stays 0 while
        // the shortage is no larger than the records.
        if (directory.starts[k] + directory.entries[k].size > archiveSize) ++cut;
    }
    if (expected <= archiveSize) return std::nullopt;
    return "WARNING: " + std::string(archiveName) + " is " + std::to_string(expected - archiveSize) +
           " bytes shorter than its directory says; " +
           (cut == 1 ? "1 entry is" : std::to_string(cut) + " entries are") + " cut short.";
}

std::uint64_t HeldSize(std::uint64_t start, std::uint32_t size, std::uint64_t archiveSize) {
    // Testing start first keeps the unsigned subtraction from wrapping. In an archive of 100
    // bytes, start 90 and size 30 give 10.
    return start >= archiveSize ? 0 : std::min<std::uint64_t>(size, archiveSize - start);
}

EntryBytes ReadEntryBytes(InputFile& archive, const entry& item, std::uint64_t start, std::uint64_t bytesAfter) {
    EntryBytes read{item.name, item.size, {}, {}};
    read.bytes.resize(static_cast<std::size_t>(HeldSize(start, item.size, archive.Size())));
    archive.ReadPadded(start, read.bytes.data(), read.bytes.size());
    read.after.resize(static_cast<std::size_t>(bytesAfter));
    // Counted from the full size, not the held one, so after a cut entry these are all zeros.
    archive.ReadPadded(start + item.size, read.after.data(), read.after.size());
    return read;
}
