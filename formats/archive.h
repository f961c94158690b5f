#pragma once
// The archive "GLOBAL.BSA" (all numbers little-endian):
//   offset 0: count, unsigned 16 bits;
//   offset 2: the entries' data, back to back in directory order, no headers or gaps;
//   the last 18 x count bytes: the directory, one record per entry, in the same order:
//     14 bytes of name (the bytes after the name are zero), 4 bytes of size.
// No offsets are stored: entry k starts at 2 + the sizes of entries 0 .. k-1, and the
// directory is found from the end of the file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"

struct entry {
    std::string name;
    std::uint32_t size = 0;

    bool operator==(const entry&) const = default;
};

inline constexpr std::size_t kCountSize = 2;
inline constexpr std::size_t kRecordSize = 18;
inline constexpr std::size_t kNameFieldSize = 14;
inline constexpr std::size_t kMaxEntries = 65535;

// Whether a directory of count records fits in a file of fileSize bytes after the count.
bool DirectoryFits(std::uint16_t count, std::uint64_t fileSize);

// Where the directory of count records starts in a file of fileSize bytes (it must fit).
std::uint64_t DirectoryOffset(std::uint16_t count, std::uint64_t fileSize);

// The entries of a directory: every non-zero byte of a name field counts, wherever it stands.
std::vector<entry> ParseDirectory(std::span<const std::uint8_t> records);

// The directory records of entries; names longer than 14 characters are cut to 14.
std::vector<std::uint8_t> EncodeDirectory(const std::vector<entry>& entries);
