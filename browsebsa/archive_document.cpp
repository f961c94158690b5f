/*
 * Holds an opened archive as a list of entries and a history of changes, and writes that list back
 * out as an archive. Open fills the list from the directory; Stored and ForConverter fetch bytes
 * later, from the archive file or from what an edit made. The edits do everything that may throw
 * first, then record the entry's earlier form in the history, then change the list, so that Undo
 * can step back in reverse order. Entries are named by their index, which holds until an undone
 * addition or a save takes entries out of the list.
 */
#include "archive_document.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "archive_builder.h"
#include "archive_reading.h"
#include "console.h"
#include "failure.h"
#include "platform.h"
#include "registry.h"
#include "round_trip.h"
#include "run_palette.h"
#include "tree_files.h"
#include "type_names.h"
#include "work_tree.h"

namespace {

// The console lines a dialogue wrote, without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline stops at "\n" only, so the "\r" of a "\r\n" is taken off here; "a\r\n\r\nb"
        // gives "a" and "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A bare name such as "X.BSA" has an empty parent path; it becomes ".", the working folder.
std::string FolderOf(const std::string& path) {
    std::string folder = platform::PathString(platform::FsPath(path).parent_path());
    return folder.empty() ? "." : folder;
}

std::string FileNameOf(const std::string& path) { return platform::PathString(platform::FsPath(path).filename()); }

// A type without a converter of its own falls back to the stored one, so callers need no null
// check.
const Converter& ConverterOfType(std::string_view typeName) {
    const Converter* converter = ConverterFor(typeName);
    return converter ? *converter : StoredConverter();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string_view StateName(EntryState state) {
    switch (state) {
        case EntryState::kReplaced:
            return "replaced";
        case EntryState::kAdded:
            return "added";
        case EntryState::kDeleted:
            return "deleted";
        default:
            return "unchanged";
    }
}

// Worked out from the name at each call and kept nowhere, so the type follows the name. This is
// why Rename puts the type's extension back.
std::string DocumentEntry::TypeName() const { return TypeNameOf(name); }

Result<std::unique_ptr<ArchiveDocument>> ArchiveDocument::Open(const std::string& path) {
    std::unique_ptr<ArchiveDocument> document(new ArchiveDocument());
    document->path_ = path;
    const std::string name = document->FileName();
    // Comes before InputFile is made, so that a missing archive is returned as a Problem and not
    // thrown.
    if (!PathExists(path)) return Problem{"ERROR: " + name + " not found!"};

    // The palettes, chosen as the unpacker chooses them; what it would say goes into the notes.
    std::istringstream noInput;
    // The dialogue reads from an empty stream, so a question asked through it meets the end of its
    // input and cannot wait for a user.
    std::ostringstream said;
    ConsoleDialogue dialogue(noInput, said);
    RunPalettes palettes = ChooseRunPalettes(dialogue, WorkTree(FolderOf(path)), true);
    document->context_ = ConversionContext(palettes.main, palettes.mainName, palettes.portraits, palettes.portraitsName);
    document->openNotes_ = LinesOf(said.str());

    // The file stays open as a member, because Stored and ForConverter read the entries from it
    // long after Open has returned.
    document->archive_ = std::make_unique<InputFile>(path);
    Result<ArchiveDirectory> directory = ReadArchiveDirectory(*document->archive_, name);
    if (!directory) return Problem{directory.problem};
    const ArchiveDirectory& read = *directory.value;
    // An archive cut short still opens; the warning only joins the notes.
    if (std::optional<std::string> warning = ShortArchiveWarning(read, document->archive_->Size(), name)) {
        document->openNotes_.push_back(*warning);
    }
    document->entries_.reserve(read.entries.size());
    // The starts run in step with the entries. A null "made" marks an entry whose bytes are still
    // in the archive file.
    for (std::size_t k = 0; k < read.entries.size(); ++k) {
        document->entries_.push_back({read.entries[k].name, read.entries[k].size, EntryState::kUnchanged,
                                      read.starts[k], nullptr});
    }
    return document;
}

std::string ArchiveDocument::FileName() const { return FileNameOf(path_); }

// Returns a copy, so a caller such as Export may transform the bytes without touching the entry.
// For an entry still in the archive the buffer's length also depends on the archive's real size,
// so callers must go by the size of the result and not by the listed one.
Bytes ArchiveDocument::Stored(std::size_t index) {
    const DocumentEntry& item = entries_[index];
    if (item.made) return *item.made;
    Bytes bytes(static_cast<std::size_t>(HeldSize(item.start, item.size, archive_->Size())));
    archive_->ReadPadded(item.start, bytes.data(), bytes.size());
    return bytes;
}

EntryBytes ArchiveDocument::ForConverter(std::size_t index) {
    const DocumentEntry& item = entries_[index];
    // New bytes have no neighbours in the archive file, so for a replaced or added entry a fresh
    // buffer of the same length stands in for the bytes after it.
    const std::uint64_t after = ConverterOfType(item.TypeName()).BytesAfter(item.name, item.size);
    if (!item.made) return ReadEntryBytes(*archive_, {item.name, item.size}, item.start, after);
    return EntryBytes{item.name, item.size, *item.made, Bytes(static_cast<std::size_t>(after))};
}

Bytes ArchiveDocument::MakeFromFile(const std::string& typeName, const std::string& file,
                                    std::vector<std::string>& notes) {
    const std::string line = FileNameOf(file);
    const Converter& converter = ConverterOfType(typeName);
    // The file's own name decides, not the entry's: a name the converter claims is converted, and
    // any other file goes in as it is, apart from the type's transform.
    if (!converter.Claims(line)) {
        // A file carried as stored: its bytes through the type's transform (INF text scrambled).
        Bytes bytes = ReadWholeFile(file);
        if (PieceTransform transform = converter.StreamTransform()) transform(bytes, 0);
        return bytes;
    }
    PreparedLine prepared = PrepareLine(converter, DirectoryFiles(FolderOf(file)), line, context_);
    // Each call gets its own import state, so nothing carries over from one file to the next.
    std::unique_ptr<ImportState> state = converter.NewImportState();
    return FinishLine(prepared, state.get(), notes);
}

std::vector<std::string> ArchiveDocument::Replace(std::size_t index, const std::string& file) {
    std::vector<std::string> notes;
    // Must stay ahead of the history and the entry: if the conversion throws, neither has been
    // touched.
    Bytes made = MakeFromFile(entries_[index].TypeName(), file, notes);
    DocumentEntry& item = entries_[index];
    // The snapshot is taken before the fields change. It shares the old bytes through the pointer,
    // so a long history does not copy them.
    history_.push_back({"the replacement of " + item.name, index, item});
    item.size = static_cast<std::uint32_t>(made.size());
    item.made = std::make_shared<const Bytes>(std::move(made));
    // An added entry stays "added" however often it is replaced, since the archive on disk does
    // not hold it yet.
    if (item.state != EntryState::kAdded) item.state = EntryState::kReplaced;
    return notes;
}

// The index in "except" is left out of the search for duplicates: Rename passes the entry's own,
// Add passes one past the end to leave out none. Deleted entries do not hold on to their names,
// because SaveAs drops them.
void ArchiveDocument::CheckName(const std::string& name, std::size_t except) const {
    if (!IsPlainFileName(name)) {
        throw InputError("The name " + Quoted(name) +
                         " is not a plain file name; an entry's name must not be empty, \".\" or \"..\", "
                         "and must not hold \"/\" or \"\\\"");
    }
    if (name.size() > kNameFieldSize) {
        throw InputError("The name " + Quoted(name) + " is " + std::to_string(name.size()) +
                         " characters long; an archive holds names of at most 14");
    }
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        if (k != except && entries_[k].state != EntryState::kDeleted && entries_[k].name == name) {
            throw InputError("The archive already holds an entry " + name);
        }
    }
}

std::vector<std::string> ArchiveDocument::Add(const std::string& file, std::string_view typeName) {
    const std::string line = FileNameOf(file);
    // Where a backslash is an ordinary character in file names, the last part of a path can still
    // contain one.
    if (line.find_first_of("/\\") != std::string::npos) {
        throw InputError("The file " + file + " is named \"" + line +
                         "\"; a file for the archive must have a plain file name without \"/\" or \"\\\"");
    }
    const std::string name = ArchiveNameOf(MasterLine(typeName, line));
    // The name is settled before the file is converted, so a refused name costs no work.
    CheckName(name, entries_.size());
    // Entries marked deleted count too, as they stay in the list until a save.
    if (entries_.size() >= kMaxEntries) {
        throw InputError("The archive holds " + std::to_string(entries_.size()) +
                         " entries, the most an archive can hold");
    }
    std::vector<std::string> notes;
    Bytes made = MakeFromFile(std::string(typeName), file, notes);
    // The index is the place push_back is about to fill, and the missing snapshot tells Undo to
    // erase the entry instead of restoring it.
    history_.push_back({"the addition of " + name, entries_.size(), std::nullopt});
    const auto size = static_cast<std::uint32_t>(made.size());
    entries_.push_back({name, size, EntryState::kAdded, 0, std::make_shared<const Bytes>(std::move(made))});
    return notes;
}

void ArchiveDocument::Delete(std::size_t index) {
    DocumentEntry& item = entries_[index];
    // A second deletion records nothing, so one Undo is enough to bring the entry back.
    if (item.state == EntryState::kDeleted) return;
    history_.push_back({"the deletion of " + item.name, index, item});
    item.state = EntryState::kDeleted;
}

std::string ArchiveDocument::Rename(std::size_t index, const std::string& newName) {
    DocumentEntry& item = entries_[index];
    const std::string typeName = item.TypeName();
    // Looks at the name as typed, before MasterLine can reshape it, so that the refusal quotes
    // what the user wrote.
    if (newName.find_first_of("/\\") != std::string::npos || !IsPlainFileName(newName)) CheckName(newName, index);
    // The type stays; the name takes its extension, as the repacker names an entry from its file.
    const std::string name = typeName.empty() ? newName : ArchiveNameOf(MasterLine(typeName, newName));
    // The extension can make a good name too long or equal to another: "LONGDOORNAME" has 12
    // characters, but for a VOC entry it becomes "LONGDOORNAME.VOC" with 16, over the limit of 14.
    CheckName(name, index);
    // An unchanged name leaves no history, so the document does not count as modified.
    if (name == item.name) return name;
    history_.push_back({"the renaming of " + item.name + " to " + name, index, item});
    item.name = name;
    return name;
}

std::optional<std::string> ArchiveDocument::Undo() {
    if (history_.empty()) return std::nullopt;
    Change change = std::move(history_.back());
    history_.pop_back();
    // Changes come back newest first, so each index is valid again when its turn comes. After
    // adding entry 5 and deleting it, the first Undo restores the snapshot of 5 and the second
    // erases 5, by then the last entry again.
    if (change.before) {
        entries_[change.index] = std::move(*change.before);
    } else {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(change.index));
    }
    return change.what;
}

std::vector<std::string> ArchiveDocument::Export(const std::vector<std::size_t>& indices, const std::string& folder,
                                                 bool raw, const Progress& progress) {
    const WorkTree tree(folder);
    std::vector<std::string> warnings;
    for (std::size_t done = 0; done < indices.size(); ++done) {
        const std::size_t index = indices[done];
        const DocumentEntry& item = entries_[index];
        const std::string typeName = item.TypeName();
        // Names read from an archive's directory have not been through CheckName, and here the
        // name becomes part of a path. The message counts entries from 1.
        if (!IsPlainFileName(item.name)) {
            warnings.push_back("WARNING: entry " + std::to_string(index + 1) + " has the name " + Quoted(item.name) +
                               ", which is not a plain file name; it is skipped.");
        } else {
            CreateDirectories(tree.TypeDirectory(typeName));
            const Converter& converter = raw ? StoredConverter() : ConverterOfType(typeName);
            // A converter that streams goes straight to the stored branch below. Another one gets
            // there only when its export ends as CarriedAsStored.
            bool stored = converter.Streams();
            if (!stored) {
                ProvedExport proved = ExportAndProve(converter, ForConverter(index), context_, tree, typeName);
                if (auto* exported = std::get_if<ExportedFiles>(&proved.result)) {
                    for (const TreeFile& file : exported->files) {
                        WriteWholeFile(tree.TreeFile(typeName, file.name), file.bytes);
                    }
                } else {
                    const std::string& warning = std::get<CarriedAsStored>(proved.result).warning;
                    if (!warning.empty()) warnings.push_back(warning);
                    stored = true;
                }
            }
            if (stored) {
                Bytes bytes = Stored(index);
                // MakeFromFile applies the same transform on the way in, so it has to be its own
                // inverse for an exported file to go back unchanged.
                if (PieceTransform transform = converter.StreamTransform()) transform(bytes, 0);
                WriteWholeFile(tree.TreeFile(typeName, item.name), bytes);
            }
        }
        // Skipped entries count as done as well. Files written before a cancel stay in the folder.
        if (progress && !progress(done + 1, indices.size())) throw Cancelled{};
    }
    return warnings;
}

std::vector<std::string> ArchiveDocument::SaveAs(const std::string& path, const Progress& progress) {
    // Indexes of the entries to keep: with the middle one of three deleted this is 0 and 2, and
    // old entry 2 becomes entry 1.
    std::vector<std::size_t> saved;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        if (entries_[k].state != EntryState::kDeleted) saved.push_back(k);
    }
    std::vector<DocumentEntry> after;
    after.reserve(saved.size());
    std::vector<std::string> said;
    {
        // The builder lives in this block only, so it is gone before the new archive is opened
        // below.
        ArchiveBuilder builder(path, static_cast<std::uint16_t>(saved.size()));
        std::uint64_t start = kCountSize;
        for (std::size_t done = 0; done < saved.size(); ++done) {
            // Reads from the old archive, which therefore has to stay open until the loop is over.
            const Bytes bytes = Stored(saved[done]);
            builder.Add(entries_[saved[done]].name, bytes);
            // The new list is built on the side, so a cancel or a failure leaves entries_ as it
            // was. Starts add up from kCountSize: after a first entry of 100 bytes the second
            // starts at kCountSize + 100.
            after.push_back({entries_[saved[done]].name, static_cast<std::uint32_t>(bytes.size()),
                             EntryState::kUnchanged, start, nullptr});
            start += bytes.size();
            if (progress && !progress(done + 1, saved.size())) throw Cancelled{};
        }
        builder.Complete();
        const std::string kept = path + ".ORIG";
        // Reached only when the new archive is complete; a cancel in the loop above keeps no copy.
        if (KeepPreviousArchive(path, kept)) said.push_back("The previous archive is kept as " + FileNameOf(kept) + ".");
        // The old archive is closed before the new one takes its place (a system may refuse to
        // replace an open file), and opened again if that fails.
        archive_.reset();
        try {
            builder.Finish();
        } catch (...) {
            // Reopens path_, still the old archive at this point, and not the path being saved to.
            archive_ = std::make_unique<InputFile>(path_);
            throw;
        }
    }
    archive_ = std::make_unique<InputFile>(path);
    path_ = path;
    entries_ = std::move(after);
    // The snapshots hold starts within the old file, which mean nothing in the new one. The empty
    // history also makes Modified false.
    history_.clear();
    return said;
}

// The extension wins over the folder. A file "IMG/A.BMP" falls through to its folder when BMP is
// no type, and the folder's name is put in upper case first, so "img" works too.
std::optional<std::string> TypeOfAddedFile(const std::string& path) {
    const std::string byExtension = TypeNameOf(FileNameOf(path));
    if (TypeCodeOf(byExtension) != kUnknownType) return byExtension;
    const std::string folder = UpperCase(FileNameOf(FolderOf(path)));
    if (TypeCodeOf(folder) != kUnknownType) return folder;
    return std::nullopt;
}

// Returns indexes into the document, not copies, so a row leads back to its entry.
std::vector<std::size_t> ListedEntries(const ArchiveDocument& document, std::string_view filter, SortColumn column,
                                       bool descending) {
    const std::string wanted = UpperCase(filter);
    std::vector<std::size_t> listed;
    listed.reserve(document.Count());
    for (std::size_t k = 0; k < document.Count(); ++k) {
        if (wanted.empty() || UpperCase(document.Entry(k).name).find(wanted) != std::string::npos) listed.push_back(k);
    }
    auto key = [&](std::size_t a, std::size_t b) {
        const DocumentEntry& x = document.Entry(a);
        const DocumentEntry& y = document.Entry(b);
        switch (column) {
            case SortColumn::kName:
                return x.name < y.name;
            case SortColumn::kType:
                return x.TypeName() < y.TypeName();
            case SortColumn::kSize:
                return x.size < y.size;
            case SortColumn::kState:
                return x.state < y.state;
            // For the archive's order no entry comes before another, so the stable sort leaves the
            // list as it was filled.
            default:
                return false;
        }
    };
    std::stable_sort(listed.begin(), listed.end(), key);
    // Reversing also turns ties round: sizes 5, 5, 3 list as entries 2, 0, 1 going up and 1, 0, 2
    // going down.
    if (descending) std::reverse(listed.begin(), listed.end());
    return listed;
}
