#pragma once
// The archive as the window edits it: its entries, the changes not yet saved, their undo, and
// saving. It knows no widget; the views draw from it and the window sends it commands.
//
// Opening reads the directory only; an entry's bytes are read from the archive when they are
// asked for. A replaced or added entry holds its new bytes, made from a file by its type's
// converter exactly as repackbsa makes them; a deleted one stays in the list, marked, until
// the archive is saved. Saving writes the archive as repackbsa writes one: in full beside the
// old one, the old one kept as <archive>.ORIG the first time, then put in its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "converter.h"
#include "files.h"
#include "result.h"

enum class EntryState { kUnchanged, kReplaced, kAdded, kDeleted };

// "unchanged", "replaced", "added", "deleted".
std::string_view StateName(EntryState state);

struct DocumentEntry {
    std::string name;
    std::uint32_t size = 0;
    EntryState state = EntryState::kUnchanged;
    std::uint64_t start = 0;              // where it starts in the archive, for an entry read from there
    std::shared_ptr<const Bytes> made;    // the new bytes of a replaced or added entry

    std::string TypeName() const;
};

// Called after each entry of long work with how many are done of how many; returns false to
// stop the work.
using Progress = std::function<bool(std::size_t done, std::size_t total)>;

// Thrown when long work was stopped through its Progress.
struct Cancelled {};

class ArchiveDocument {
public:
    // Opens the archive at path, reading its directory and choosing the palettes from its
    // folder as the unpacker does. A missing, too short or damaged archive gives the line the
    // unpacker prints for it; a file that cannot be read throws a Failure.
    static Result<std::unique_ptr<ArchiveDocument>> Open(const std::string& path);

    const std::string& path() const { return path_; }
    // The file name of the archive, as messages name it.
    std::string FileName() const;
    // What opening had to say: the palette lines, and the warning of an archive cut short.
    const std::vector<std::string>& openNotes() const { return openNotes_; }
    const ConversionContext& context() const { return context_; }

    std::size_t Count() const { return entries_.size(); }
    const DocumentEntry& Entry(std::size_t index) const { return entries_[index]; }
    // Whether there are changes not saved.
    bool Modified() const { return !history_.empty(); }

    // The entry's bytes: those the archive holds of it, or its new ones.
    Bytes Stored(std::size_t index);
    // The entry as its converter reads it, with the bytes after it that the converter asks for.
    EntryBytes ForConverter(std::size_t index);

    // The entry made anew from a file, as repackbsa makes it from that file as a list line
    // (with the files beside it that its converter reads); returns the conversion's notes. A
    // file that cannot be used throws repackbsa's Failure, and the entry stays as it was.
    std::vector<std::string> Replace(std::size_t index, const std::string& file);
    // A new entry of typeName made from a file, named as repackbsa names it; returns the
    // conversion's notes. A name that the archive cannot hold, or a file that cannot be used,
    // throws a Failure saying why, and nothing is added.
    std::vector<std::string> Add(const std::string& file, std::string_view typeName);
    // Marks the entry deleted; it goes when the archive is saved.
    void Delete(std::size_t index);
    // Gives the entry a new name, with its type's extension as repackbsa gives it ("DOOR2" or
    // "DOOR2.WAV" for a VOC entry become "DOOR2.VOC"); returns the name. A name that is not a
    // plain file name, longer than 14 characters, or another entry's throws an InputError
    // saying why.
    std::string Rename(std::size_t index, const std::string& newName);
    // Takes back the last change not yet undone; returns what it was, or nothing when there is
    // none.
    std::optional<std::string> Undo();

    // Writes the entries into <folder>/GLOBAL/<TYPE>/ as the unpacker does (converted, with
    // side and keep files; or raw, as stored), without lists; returns the warnings.
    std::vector<std::string> Export(const std::vector<std::size_t>& indices, const std::string& folder, bool raw,
                                    const Progress& progress);
    // Saves over the archive; returns what was said ("The previous archive is kept as ...").
    // A failure throws, leaving the old archive and the changes as they were.
    std::vector<std::string> Save(const Progress& progress) { return SaveAs(path_, progress); }
    // Saves to path, which becomes the document's archive.
    std::vector<std::string> SaveAs(const std::string& path, const Progress& progress);

private:
    ArchiveDocument() = default;
    // What one change did, so that it can be taken back: the entry before it, or nothing for
    // an entry the change added at the end.
    struct Change {
        std::string what;
        std::size_t index = 0;
        std::optional<DocumentEntry> before;
    };
    Bytes MakeFromFile(const std::string& typeName, const std::string& file, std::vector<std::string>& notes);
    void CheckName(const std::string& name, std::size_t except) const;

    std::string path_;
    std::unique_ptr<InputFile> archive_;
    std::vector<DocumentEntry> entries_;
    std::vector<Change> history_;
    std::vector<std::string> openNotes_;
    ConversionContext context_{BuiltInPalette};
};

// The type a file added to the archive is for: its extension when that is a type name (a raw
// entry), else the name of its folder when that is one (a file of a work tree), else nothing.
std::optional<std::string> TypeOfAddedFile(const std::string& path);

enum class SortColumn { kArchiveOrder, kName, kType, kSize, kState };

// The entries the list shows: those whose name holds filter (a-z and A-Z alike; a type name
// such as "CFA" finds that type's entries), in the order of column.
std::vector<std::size_t> ListedEntries(const ArchiveDocument& document, std::string_view filter, SortColumn column,
                                       bool descending);
