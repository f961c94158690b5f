/*
 * Converts a TreeRecord to checksummed text and back, and describes the files and palettes it is
 * compared with. EncodeTreeRecord and ParseTreeRecord are a pair: a change to the layout in one
 * needs the same change in the other and a new version line. Reading checks the checksum first and
 * then the layout, and any failure gives no record rather than part of one. ExamineLineFiles and
 * FileRecord describe files in the same form that parsing gives, so that recorded and present
 * states can be compared with ==.
 */
#include "tree_record.h"

#include <charconv>

#include "failure.h"
#include "files.h"
#include "platform.h"
#include "round_trip.h"
#include "type_names.h"

namespace {

// These are two lines, which makes the version line the third; ParseTreeRecord looks for it by
// that number.
constexpr std::string_view kComment =
    "; unpackbsa and repackbsa write this file: what each file of GLOBAL held when GLOBAL and GLOBAL.BSA\r\n"
    "; last agreed. Leave it as it is: a changed record counts as none, and every file as edited.\r\n";
constexpr std::string_view kVersion = "record: 1";
constexpr std::string_view kChecksumKey = "checksum: ";

std::string Hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::optional<Sha256Digest> ParseHex(std::string_view text) {
    Sha256Digest digest{};
    if (text.size() != 2 * digest.size()) return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, digest[i], 16);
        // The end must be checked as well as the error: for "7g" from_chars reads the 7, stops at
        // the "g" and reports success.
        if (error != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    }
    return digest;
}

// Splits off the first word of rest (up to a space), or nothing when there is no space.
std::optional<std::string_view> Word(std::string_view& rest) {
    std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view word = rest.substr(0, space);
    // Takes the space along with the word. When there is no space, rest stays as it was, so
    // further calls fail too and callers need to test only the last word they took.
    rest.remove_prefix(space + 1);
    return word;
}

// The value of a "key: value" line, or nothing when the line is not of that key.
std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
    // Asks for ": " right after the key, so a key that merely begins like another does not match.
    // An empty value is still a value, not a missing line.
    if (!line.starts_with(key) || line.substr(key.size()).substr(0, 2) != ": ") return std::nullopt;
    return line.substr(key.size() + 2);
}

void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

std::optional<RecordedLine> ParseLine(std::string_view rest) {
    RecordedLine line;
    // The order of these calls is the order of the fields. What is left in rest is the list line,
    // which comes last so that it may hold spaces.
    std::optional<std::string_view> type = Word(rest), entry = Word(rest), copy = Word(rest);
    if (!copy || rest.empty()) return std::nullopt;
    std::optional<Sha256Digest> hash = ParseHex(*entry);
    if (!hash || (*copy != "copy" && *copy != "make")) return std::nullopt;
    line.typeName = *type;
    line.entry = *hash;
    line.copyable = *copy == "copy";
    line.listLine = rest;
    return line;
}

std::optional<RecordedFile> ParseFile(std::string_view rest) {
    std::optional<std::string_view> size = Word(rest), hash = Word(rest);
    if (!hash || rest.empty()) return std::nullopt;
    RecordedFile file{std::string(rest), true, 0, {}};
    auto [end, error] = std::from_chars(size->data(), size->data() + size->size(), file.size);
    std::optional<Sha256Digest> digest = ParseHex(*hash);
    // The whole word must be a number that fits 64 bits: "12a" stops before its end, and a larger
    // number gives an error.
    if (error != std::errc() || end != size->data() + size->size() || !digest) return std::nullopt;
    file.hash = *digest;
    return file;
}

}  // namespace

const RecordedLine* TreeRecord::Find(std::string_view typeName, std::string_view listLine) const {
    auto found = lines.find(MasterLine(typeName, listLine));
    return found == lines.end() ? nullptr : &found->second;
}

void TreeRecord::Add(RecordedLine line) {
    // The key is made before the line is moved, as it is built from the line's own strings. A line
    // already held under the same key is replaced, its files included.
    std::string key = MasterLine(line.typeName, line.listLine);
    lines.insert_or_assign(std::move(key), std::move(line));
}

Bytes EncodeTreeRecord(const TreeRecord& record) {
    std::string text(kComment);
    AppendLine(text, kVersion);
    AppendLine(text, std::string("mode: ") + (record.raw ? "raw" : "converted"));
    AppendLine(text, "palette: " + record.palette);
    AppendLine(text, "portrait palette: " + record.portraitPalette);
    AppendLine(text, "colours: " + Hex(record.colours));
    // The map gives the lines in key order, so the text does not depend on the order in which they
    // were added. The file lines must follow their own line, since the parser attaches them to the
    // line read last.
    for (const auto& [key, line] : record.lines) {
        AppendLine(text, "line: " + line.typeName + " " + Hex(line.entry) + (line.copyable ? " copy " : " make ") +
                             line.listLine);
        for (const RecordedFile& file : line.files) {
            if (file.present) {
                AppendLine(text, "file: " + std::to_string(file.size) + " " + Hex(file.hash) + " " + file.name);
            } else {
                AppendLine(text, "no file: " + file.name);
            }
        }
    }
    // Taken before the checksum line is appended, so it covers everything above that line,
    // comments included.
    const Sha256Digest checksum = Sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    AppendLine(text, std::string(kChecksumKey) + Hex(checksum));
    return Bytes(text.begin(), text.end());
}

std::optional<TreeRecord> ParseTreeRecord(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The checksum line is the last: "checksum: " and 64 hex digits, then CR LF.
    const std::size_t checksumLine = kChecksumKey.size() + 64 + 2;
    if (text.size() < checksumLine || !text.ends_with("\r\n")) return std::nullopt;
    // The checksum line has a fixed length, 10 + 64 + 2 = 76 bytes, so its start is found by
    // counting back from the end: in a record of 1000 bytes the body is the first 924.
    const std::size_t body = text.size() - checksumLine;
    if (text.substr(body, kChecksumKey.size()) != kChecksumKey) return std::nullopt;
    std::optional<Sha256Digest> checksum = ParseHex(text.substr(body + kChecksumKey.size(), 64));
    // Compares the bytes as they stand, so even a changed comment or line end makes the record
    // count as none.
    if (!checksum || *checksum != Sha256(bytes.first(body))) return std::nullopt;

    TreeRecord record;
    // The line that file entries are added to, null until the first one is read; a file entry
    // before that is refused. The pointer stays valid as lines are added, because a std::map does
    // not move its elements.
    RecordedLine* current = nullptr;
    std::size_t number = 0;
    for (const std::string& line : ParseList(bytes.first(body))) {
        // Counted before comments are skipped, so that the two comment lines take numbers 1 and 2.
        ++number;
        if (line.starts_with(";")) continue;
        if (number == 3 && line != kVersion) return std::nullopt;
        if (number == 3) continue;
        if (std::optional<std::string_view> mode = Value(line, "mode")) {
            // Any value other than "raw" reads as converted.
            record.raw = *mode == "raw";
        } else if (std::optional<std::string_view> palette = Value(line, "palette")) {
            record.palette = *palette;
        } else if (std::optional<std::string_view> portraits = Value(line, "portrait palette")) {
            record.portraitPalette = *portraits;
        } else if (std::optional<std::string_view> colours = Value(line, "colours")) {
            std::optional<Sha256Digest> digest = ParseHex(*colours);
            if (!digest) return std::nullopt;
            record.colours = *digest;
        } else if (std::optional<std::string_view> rest = Value(line, "line")) {
            std::optional<RecordedLine> parsed = ParseLine(*rest);
            if (!parsed) return std::nullopt;
            std::string key = MasterLine(parsed->typeName, parsed->listLine);
            // The key is made before parsed is moved from. A repeated line replaces the earlier
            // one and starts with no files.
            current = &record.lines.insert_or_assign(std::move(key), std::move(*parsed)).first->second;
        } else if (std::optional<std::string_view> file = Value(line, "file")) {
            std::optional<RecordedFile> parsed = ParseFile(*file);
            if (!parsed || current == nullptr) return std::nullopt;
            current->files.push_back(std::move(*parsed));
        } else if (std::optional<std::string_view> absent = Value(line, "no file")) {
            if (current == nullptr || absent->empty()) return std::nullopt;
            // Kept as an entry of its own with size 0 and a zero hash, the same form
            // ExamineLineFiles gives for a missing file, so the two compare equal.
            current->files.push_back({std::string(*absent), false, 0, {}});
        } else {
            // An unknown key makes the whole record count as none, so a new kind of line cannot be
            // added without a new version.
            return std::nullopt;
        }
    }
    // A body this short ended before the version line, so nothing in it was checked for the
    // layout.
    if (number < 3) return std::nullopt;
    return record;
}

std::optional<TreeRecord> ReadTreeRecord(const WorkTree& tree) {
    const std::string path = tree.RecordFile();
    if (!IsRegularFile(path)) return std::nullopt;
    return ParseTreeRecord(ReadWholeFile(path));
}

void WriteTreeRecord(const WorkTree& tree, const TreeRecord& record) {
    // Not synced: a record lost with the system's cache counts as none, which is safe.
    const std::string path = tree.RecordFile();
    const std::string temporary = ReplacementFile::TemporaryPath(path);
    WriteWholeFile(temporary, EncodeTreeRecord(record));
    // The new text is complete in the temporary file before it takes the record's name, so a
    // failed write does not leave half a record under that name.
    if (platform::ReplaceFile(temporary, path) != 0) throw CreateError(path);
}

void RemoveTreeRecord(const WorkTree& tree) { RemoveFileIfExists(tree.RecordFile()); }

namespace {

// The names alone would not show that a palette file's colours had changed. The picture palette
// goes first; with 256 colours each, the digest covers 2 * 256 * 3 = 1536 bytes.
Sha256Digest ColoursOf(const ConversionContext& context) {
    Bytes colours;
    for (const Palette* palette : {&context.palette, &context.portraitPalette}) {
        for (const Rgb& c : *palette) colours.insert(colours.end(), {c.r, c.g, c.b});
    }
    return Sha256(colours);
}

}  // namespace

void RecordPalettes(TreeRecord& record, const ConversionContext& context) {
    record.palette = context.picturePaletteName;
    record.portraitPalette = context.portraitPaletteName;
    record.colours = ColoursOf(context);
}

bool SamePalettes(const TreeRecord& record, const ConversionContext& context) {
    return record.palette == context.paletteName && record.portraitPalette == context.portraitPaletteName &&
           record.colours == ColoursOf(context);
}

std::vector<std::string> LineFileNames(const Converter& converter, std::string_view listLine) {
    // A line the converter does not claim is carried as stored: its one file is the entry itself,
    // and there is no keep file.
    if (!converter.Claims(listLine)) return {std::string(listLine)};
    std::vector<std::string> names = converter.LineFiles(listLine);
    names.push_back(KeepFileName(listLine));
    return names;
}

RecordedFile FileRecord(const std::string& name, std::span<const std::uint8_t> bytes) {
    return {name, true, bytes.size(), Sha256(bytes)};
}

std::vector<RecordedFile> ExamineLineFiles(const WorkTree& tree, std::string_view typeName,
                                           const std::vector<std::string>& names) {
    std::vector<RecordedFile> examined;
    examined.reserve(names.size());
    for (const std::string& name : names) {
        std::optional<Bytes> bytes = ReadFileIfPresent(tree.TreeFile(typeName, name));
        // Each name gives one result in the same place, present or not, so a file that has
        // appeared or gone shows up as a difference and not as a shorter list.
        examined.push_back(bytes ? FileRecord(name, *bytes) : RecordedFile{name, false, 0, {}});
    }
    return examined;
}
