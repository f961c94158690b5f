// The directory reader: the count at the start, the records at the end of the file.
#include <algorithm>

#include "archive.h"
#include "fuzz_entries.h"

void FuzzArchiveDirectory(FuzzInput input) {
    if (input.size() < kCountSize) return;
    std::uint16_t count = ReadU16(input.data());
    if (!DirectoryFits(count, input.size())) return;
    std::uint64_t offset = DirectoryOffset(count, input.size());
    FuzzCheck(offset >= kCountSize && offset + kRecordSize * count == input.size(),
              "the directory lies between the count and the end of the file");
    std::vector<entry> entries = ParseDirectory(input.subspan(offset));
    FuzzCheck(entries.size() == count, "one entry per record");
    for (const entry& item : entries) {
        FuzzCheck(item.name.size() <= kNameFieldSize, "a name fits its field");
        FuzzCheck(std::find(item.name.begin(), item.name.end(), '\0') == item.name.end(), "no zero byte in a name");
    }
    // What is written back reads back the same.
    FuzzCheck(ParseDirectory(EncodeDirectory(entries)) == entries, "the directory survives a round trip");
}
