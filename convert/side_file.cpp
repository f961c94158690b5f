/*
 * Reads and writes the "key: value" text kept beside a converted file. SideFileWriter appends
 * finished lines to one byte buffer in the order of the calls, and does not look for repeated keys
 * or line breaks in what it is given. SideFile parses the whole text in its constructor, so a
 * malformed line fails before a value can be asked for. Values stay text until a getter converts
 * them: Number, HexBytes and NumberPair start from Text and report a bad value through Fail, which
 * adds the path and the line.
 */
#include "side_file.h"

#include <algorithm>
#include <cstdio>

#include "converter.h"
#include "failure.h"
#include "type_names.h"

namespace {

void Append(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// Drops spaces and tabs at both ends and keeps those inside. The result is a view into the
// caller's text, so it must not outlive that text; blank text gives an empty view.
std::string_view Trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// digits is a minimum: 31 with 4 digits gives "0x001F", while a larger number is written in full
// and not cut.
std::string Hex(std::uint64_t number, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits, static_cast<unsigned long long>(number));
    return buffer;
}

// A whole number in decimal or after "0x" in hexadecimal, no sign, no other characters; or
// nothing when the text is not one or it is beyond max.
std::optional<std::uint64_t> ParseNumber(std::string_view text, std::uint64_t max) {
    int base = 10;
    // A bare "0x" is too short to count as a prefix, so it is read as decimal and refused at its
    // "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0) return std::nullopt;
        // Tests before multiplying, so that value cannot wrap around on a long text. With max 255,
        // "255" passes at its last digit, since 25 is not above (255 - 5) / 10 = 25; "256" stops
        // there, since 25 is above (255 - 6) / 10 = 24.
        if (value > (max - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// The words of a text separated by any number of spaces.
std::vector<std::string_view> SpaceSeparated(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        // Stands on the space after the word or at the end of the text; the next search starts
        // from there, so a run of spaces makes no empty words.
        at = end;
    }
    return words;
}

// A byte as HexText writes it: two hexadecimal digits.
std::optional<std::uint8_t> ParseHexByte(std::string_view word) {
    if (word.size() != 2) return std::nullopt;
    // ParseNumber reads hexadecimal only after "0x", so the prefix is put on here. A word that
    // brings its own, such as "0x", fails at the "x".
    std::optional<std::uint64_t> value = ParseNumber("0x" + std::string(word), 255);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

}  // namespace

std::string SideFileName(std::string_view listLine, std::string_view typeName) {
    return ReplaceExtension(listLine, "." + std::string(typeName)) + ".TXT";
}

std::optional<SideFile> SideFileIfPresent(const TreeFiles& files, std::string_view listLine, std::string_view typeName) {
    const std::string name = SideFileName(listLine, typeName);
    std::optional<Bytes> bytes = files.ReadIfPresent(name);
    if (!bytes) return std::nullopt;
    // Only a missing file gives nothing. One that is there but malformed throws from the
    // constructor, so a typing mistake is not taken for an absent side file.
    return SideFile(*bytes, files.PathOf(name));
}

void SideFileWriter::Comment(std::string_view text) {
    Append(bytes_, "; ");
    Append(bytes_, text);
    Append(bytes_, "\r\n");
}

void SideFileWriter::Put(std::string_view key, std::string_view value) {
    Append(bytes_, key);
    Append(bytes_, ": ");
    Append(bytes_, value);
    Append(bytes_, "\r\n");
}

void SideFileWriter::PutHex(std::string_view key, std::uint64_t number, int digits) { Put(key, Hex(number, digits)); }

std::string HexText(std::span<const std::uint8_t> bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        // The high half of the byte comes first: 0xB0 gives "B" from 11 and "0" from 0.
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::optional<Bytes> ParseHexText(std::string_view text) {
    Bytes bytes;
    for (std::string_view word : SpaceSeparated(text)) {
        std::optional<std::uint8_t> byte = ParseHexByte(word);
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

void SideFileWriter::PutBytes(std::string_view key, std::span<const std::uint8_t> bytes) {
    // The word "none" keeps the value from being blank; HexBytes turns it back into no bytes, but
    // ParseHexText does not know it.
    Put(key, bytes.empty() ? "none" : HexText(bytes));
}

SideFile::SideFile(std::span<const std::uint8_t> bytes, std::string path) : path_(std::move(path)) {
    bytes = WithoutByteOrderMark(bytes);
    std::string text(bytes.begin(), bytes.end());
    std::size_t lineNumber = 0;
    // The condition lets at equal the size, so text after the last line end is read too, and a
    // file that ends with a line end gives one more, empty line, which is skipped. Passing over
    // the final end puts at beyond the size and stops the loop.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string_view line = Trimmed(std::string_view(text).substr(at, end - at));
        ++lineNumber;
        // CR LF must be passed over as one line end. Taken as two, it would add an empty line
        // after each real one, and the line numbers in messages would be double.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty() || line.front() == ';') continue;
        // The first colon splits the line, so a value may hold colons but a key may not. A line
        // without a colon gets an empty key and fails the same test as a line that starts with
        // one.
        std::size_t colon = line.find(':');
        std::string key(Trimmed(line.substr(0, colon == std::string_view::npos ? 0 : colon)));
        if (colon == std::string_view::npos || key.empty()) {
            throw InputError("The side file " + path_ + ", line " + std::to_string(lineNumber) +
                             ": a line must be \"key: value\" or a comment starting with \";\"");
        }
        if (!items_.emplace(key, Item{std::string(Trimmed(line.substr(colon + 1))), lineNumber}).second) {
            throw InputError("The side file " + path_ + ", line " + std::to_string(lineNumber) + " (" + key +
                             "): the key is given twice");
        }
        // items_ is sorted by key, so "frame 10" comes before "frame 2" there; this list keeps the
        // order of the file for Keys.
        order_.push_back(key);
    }
}

const std::string& SideFile::Text(std::string_view key) const {
    auto found = items_.find(key);
    if (found == items_.end()) Fail("it has no line \"" + std::string(key) + ": ...\"");
    return found->second.value;
}

std::uint64_t SideFile::Number(std::string_view key, std::uint64_t max) const {
    std::optional<std::uint64_t> number = ParseNumber(Text(key), max);
    if (!number) Fail(key, "\"" + Text(key) + "\" is not a whole number from 0 to " + std::to_string(max));
    return *number;
}

Bytes SideFile::HexBytes(std::string_view key) const {
    const std::string& text = Text(key);
    Bytes bytes;
    if (text == "none") return bytes;
    for (std::string_view word : SpaceSeparated(text)) {
        std::optional<std::uint8_t> byte = ParseHexByte(word);
        // Reads the words here and not through ParseHexText, so that the message can name the word
        // that is wrong.
        if (!byte) Fail(key, "\"" + std::string(word) + "\" is not a byte of two hexadecimal digits");
        bytes.push_back(*byte);
    }
    return bytes;
}

std::array<std::uint64_t, 2> SideFile::NumberPair(std::string_view key, char separator, std::uint64_t max) const {
    const std::string& text = Text(key);
    std::size_t split = text.find(separator);
    std::optional<std::uint64_t> first, second;
    // "64 x 80" splits into "64 " and " 80", and trimming leaves two numbers. Without a separator
    // both stay empty, so one test below covers a missing separator and a bad number on either
    // side.
    if (split != std::string::npos) {
        first = ParseNumber(Trimmed(std::string_view(text).substr(0, split)), max);
        second = ParseNumber(Trimmed(std::string_view(text).substr(split + 1)), max);
    }
    if (!first || !second) {
        Fail(key, "\"" + text + "\" is not two whole numbers from 0 to " + std::to_string(max) + " separated by \"" +
                      std::string(1, separator) + "\"");
    }
    return {*first, *second};
}

std::vector<std::string> SideFile::Keys() const { return order_; }

void SideFile::Fail(std::string_view key, const std::string& reason) const {
    // A key the file does not have can be reported too; the message then leaves out the line
    // number.
    auto found = items_.find(key);
    std::string where = found == items_.end() ? "" : ", line " + std::to_string(found->second.line);
    throw InputError("The side file " + path_ + where + " (" + std::string(key) + "): " + reason);
}

void SideFile::Fail(const std::string& reason) const { throw InputError("The side file " + path_ + ": " + reason); }
