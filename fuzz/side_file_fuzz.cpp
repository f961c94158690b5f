// The side-file reader, which every converted type's side file goes through: what it reads, a
// writer puts down again and it reads back the same; its typed readers refuse with a message or
// give a value.
#include <optional>

#include "failure.h"
#include "fuzz_entries.h"
#include "side_file.h"

void FuzzSideFile(FuzzInput input) {
    std::optional<SideFile> side;
    try {
        side.emplace(input, "fuzz.TXT");
    } catch (const Failure&) {
        return;  // a line that is no item, or a key given twice: refused with a message
    }
    SideFileWriter writer;
    writer.Comment("written again");  // as every side file starts: a first line that is a comment
    for (const std::string& key : side->Keys()) {
        const std::string& value = side->Text(key);
        FuzzCheck(!key.empty() && key.find_first_of(":\r\n") == std::string::npos, "a key is one line, without a colon");
        FuzzCheck(key.front() != ';', "a comment is no key");
        FuzzCheck(value.find_first_of("\r\n") == std::string::npos, "a value is one line");
        FuzzCheck(value.empty() || (value.front() != ' ' && value.back() != ' '), "a value has no spaces around it");
        writer.Put(key, value);

        const std::optional<Bytes> hex = ParseHexText(value);
        try {
            const Bytes bytes = side->HexBytes(key);
            FuzzCheck(value == "none" ? bytes.empty() : hex == bytes, "bytes are read as ParseHexText reads them");
            FuzzCheck(ParseHexText(HexText(bytes)) == bytes, "written bytes read back");
        } catch (const Failure&) {
            FuzzCheck(!hex && value != "none", "only a value that is not bytes is refused as bytes");
        }
        try {
            const std::uint64_t number = side->Number(key, 65535);
            FuzzCheck(number <= 65535, "a number is at most its maximum");
        } catch (const Failure&) {
        }
        try {
            const std::array<std::uint64_t, 2> pair = side->NumberPair(key, 'x', 255);
            FuzzCheck(pair[0] <= 255 && pair[1] <= 255, "a pair's numbers are at most their maximum");
        } catch (const Failure&) {
        }
    }
    const SideFile again(writer.bytes(), "again.TXT");
    FuzzCheck(again.Keys() == side->Keys(), "written again, the keys read back in their order");
    for (const std::string& key : side->Keys()) {
        FuzzCheck(again.Text(key) == side->Text(key), "written again, every value reads back");
    }
}
