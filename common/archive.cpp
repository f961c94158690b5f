/*
 * Reads and writes the little-endian numbers and the fixed-size directory records of an archive,
 * whose directory fills the end of the file. DirectoryFits must hold before DirectoryOffset is
 * used; the records found there go to ParseDirectory, and EncodeDirectory builds them again.
 */
#include "archive.h"

std::uint16_t ReadU16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t ReadU32(const std::uint8_t* bytes) {
    // Each byte is widened to unsigned first; shifting a byte of 0x80 or more by 24 as an int
    // would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool DirectoryFits(std::uint16_t count, std::uint64_t fileSize) {
    // The first test keeps the subtraction from wrapping on a file shorter than the count.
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
            // Zero bytes are skipped wherever they stand and do not end the name: A, 0, B reads as
            // "AB".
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
            // A short name is padded with zeros and a long one cut at kNameFieldSize, so the
            // records keep their fixed size.
            out.push_back(i < item.name.size() ? static_cast<std::uint8_t>(item.name[i]) : 0);
        }
        AppendU32(out, item.size);
    }
    return out;
}
