/*
 * Converts the archive's directory between raw records and a list of entries, and finds its place
 * from the entry count and the file size. Nothing here touches a file: the caller checks
 * DirectoryFits before using DirectoryOffset, whose unsigned subtraction would otherwise wrap.
 */
#include "archive.h"

bool DirectoryFits(std::uint16_t count, std::uint64_t fileSize) {
    // The size is tested first because the subtraction would wrap below 2 bytes. Two entries need
    // at least 2 + 36 = 38 bytes.
    return fileSize >= kCountSize && kRecordSize * count <= fileSize - kCountSize;
}

std::uint64_t DirectoryOffset(std::uint16_t count, std::uint64_t fileSize) {
    return fileSize - kRecordSize * count;
}

std::vector<entry> ParseDirectory(std::span<const std::uint8_t> records) {
    std::vector<entry> entries;
    entries.reserve(records.size() / kRecordSize);
    // An incomplete record at the end is ignored.
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        entry item;
        for (std::size_t i = 0; i < kNameFieldSize; ++i) {
            if (records[at + i] != 0) item.name += static_cast<char>(records[at + i]);
        }
        item.size = ReadU32(&records[at + kNameFieldSize]);
        entries.push_back(std::move(item));
    }
    return entries;
}

std::vector<std::uint8_t> EncodeDirectory(const std::vector<entry>& entries) {
    std::vector<std::uint8_t> out;
    out.reserve(entries.size() * kRecordSize);
    for (const entry& item : entries) {
        for (std::size_t i = 0; i < kNameFieldSize; ++i) {
            out.push_back(i < item.name.size() ? static_cast<std::uint8_t>(item.name[i]) : 0);
        }
        AppendU32(out, item.size);
    }
    return out;
}
