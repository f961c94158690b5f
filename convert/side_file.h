#pragma once
// Side files: plain text beside a converted entry's file, holding what that file cannot (an
// animation's frame positions, a sound's rate, a song's chunks), for a modder to read and, where
// it makes sense, to edit. Never listed.
//
// One item per line, "key: value"; a key may hold spaces ("frame 3"), the value is the rest of
// the line with the spaces around it dropped. Lines starting with ";" are comments; empty lines
// count for nothing. Written with CR LF line ends, read with CR LF, CR or LF, and without a
// byte-order mark at the start (Notepad saves one).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"

// The side file of a list line: the line with its type's extension, and ".TXT" appended
// ("DOOR.WAV" of type "VOC" has "DOOR.VOC.TXT"; for the lines unpackbsa writes, the entry's
// archive name and ".TXT"). Never the list line's stem and ".TXT": on a file system that ignores
// case, an entry named FILES.VOC would then write over the list, Files.txt.
std::string SideFileName(std::string_view listLine, std::string_view typeName);

// Bytes as two upper-case hexadecimal digits each, separated by spaces ("B0 74 00").
std::string HexText(std::span<const std::uint8_t> bytes);
// The bytes of a text HexText wrote (any number of spaces between them), or nothing when a
// word is not two hexadecimal digits.
std::optional<Bytes> ParseHexText(std::string_view text);

class SideFileWriter {
public:
    void Comment(std::string_view text);
    void Put(std::string_view key, std::string_view value);
    void Put(std::string_view key, std::uint64_t number) { Put(key, std::to_string(number)); }
    // "0x" and upper-case hexadecimal digits, at least digits of them.
    void PutHex(std::string_view key, std::uint64_t number, int digits);
    // Bytes as HexText writes them; "none" for no bytes.
    void PutBytes(std::string_view key, std::span<const std::uint8_t> bytes);
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

class SideFile {
public:
    // Reads a side file; path names it in messages. A line that is neither a comment nor
    // "key: value", or a key given twice, is an error naming the file and the line.
    SideFile(std::span<const std::uint8_t> bytes, std::string path);

    bool Has(std::string_view key) const { return items_.count(key) != 0; }
    // The value of key; a missing key is an error naming the file.
    const std::string& Text(std::string_view key) const;
    // A number given in decimal or, after "0x", in hexadecimal, at most max.
    std::uint64_t Number(std::string_view key, std::uint64_t max) const;
    // Bytes given as PutBytes writes them.
    Bytes HexBytes(std::string_view key) const;
    // Two numbers as Number takes them, separated by separator and any spaces ("64 x 80" with
    // 'x', "12, 7" with ','), each at most max. The first separator splits them.
    std::array<std::uint64_t, 2> NumberPair(std::string_view key, char separator, std::uint64_t max) const;
    // The keys, in the order of the file.
    std::vector<std::string> Keys() const;

    // An error about the item of key: "The side file <path>, line <n> (<key>): <reason>".
    [[noreturn]] void Fail(std::string_view key, const std::string& reason) const;
    // An error about the file as a whole.
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    struct Item {
        std::string value;
        std::size_t line = 0;
    };
    std::string path_;
    std::map<std::string, Item, std::less<>> items_;
    std::vector<std::string> order_;
};

class TreeFiles;

// The side file of a list line (SideFileName), read, when the line's directory holds one.
std::optional<SideFile> SideFileIfPresent(const TreeFiles& files, std::string_view listLine, std::string_view typeName);
