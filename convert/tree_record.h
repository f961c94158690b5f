#pragma once
// The tree record, GLOBAL/Record.txt: what each file of the work tree held when the tree and the
// archive last agreed. unpackbsa writes it after a complete unpack, repackbsa after a complete
// repack (the new archive then holds what the files make). With it, unpackbsa can tell work in
// the tree from files it may overwrite, and repackbsa can tell untouched lines, whose entries it
// copies from the archive in place rather than making them again.
//
// The record is text, each line ended by CR LF:
//   two comment lines, starting with ";";
//   "record: 1", the version of this layout;
//   "mode: converted" or "mode: raw" (the unpack wrote every entry as stored);
//   "palette: <name>" and "portrait palette: <name>", the palettes the pictures and the
//     portraits were made in ("PAL.COL", "CHARSHT.COL" or "built-in");
//   "colours: <SHA-256>", of those two palettes' colours (256 times red, green, blue each);
//   for each list line:
//     "line: <type> <entry> <copy|make> <list line>": the type's folder, the SHA-256 of the entry
//       the line's files make (64 hex digits), and whether making it said nothing (copy), so the
//       repacker may take it from the archive, or had a note to print (make);
//     then a line for each file the entry is made from, present or not:
//       "file: <size> <SHA-256> <name>" or "no file: <name>";
//   "checksum: <SHA-256>", of every byte before that line.
// A record whose checksum does not match, or that does not follow this layout, counts as none.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "converter.h"
#include "sha256.h"
#include "work_tree.h"

// One file a line's entry is made from, as it stood.
struct RecordedFile {
    std::string name;
    bool present = false;
    std::uint64_t size = 0;
    Sha256Digest hash{};

    bool operator==(const RecordedFile&) const = default;
};

struct RecordedLine {
    std::string typeName;
    std::string listLine;
    Sha256Digest entry{};    // the entry the files make, as the archive holds it
    bool copyable = false;   // making the entry from these files says nothing
    std::vector<RecordedFile> files;
};

struct TreeRecord {
    bool raw = false;
    std::string palette;
    std::string portraitPalette;
    Sha256Digest colours{};
    std::map<std::string, RecordedLine> lines;  // by master line

    // The line of this type and list line, or nothing.
    const RecordedLine* Find(std::string_view typeName, std::string_view listLine) const;
    void Add(RecordedLine line);
};

Bytes EncodeTreeRecord(const TreeRecord& record);
// The record in text, or nothing when it is damaged or not of this layout.
std::optional<TreeRecord> ParseTreeRecord(std::span<const std::uint8_t> text);

// The tree's record, or nothing when it has none or a damaged one.
std::optional<TreeRecord> ReadTreeRecord(const WorkTree& tree);
// Writes the record in place of the old one (beside it first, then renamed).
void WriteTreeRecord(const WorkTree& tree, const TreeRecord& record);
// Removes the record: the tree no longer agrees with any archive.
void RemoveTreeRecord(const WorkTree& tree);

// What the record keeps of a run's palettes.
void RecordPalettes(TreeRecord& record, const ConversionContext& context);
// Whether the record's palettes are the run's, so that entries it names come out alike.
bool SamePalettes(const TreeRecord& record, const ConversionContext& context);

// The names of the files a list line's entry is made from: its converter's, and for a claimed
// line its keep file.
std::vector<std::string> LineFileNames(const Converter& converter, std::string_view listLine);
// A file as the record keeps it.
RecordedFile FileRecord(const std::string& name, std::span<const std::uint8_t> bytes);
// What the named files of a type folder hold now.
std::vector<RecordedFile> ExamineLineFiles(const WorkTree& tree, std::string_view typeName,
                                           const std::vector<std::string>& names);
