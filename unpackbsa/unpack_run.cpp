#include "unpack_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "archive_reading.h"
#include "files.h"
#include "lookahead.h"
#include "registry.h"
#include "round_trip.h"
#include "run_palette.h"
#include "tree_record.h"
#include "tree_work.h"
#include "type_names.h"

namespace {

bool IsRawMode(std::string_view answer) { return UpperCase(answer) == "RAW"; }

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

void PrepareTree(const WorkTree& tree) {
    for (std::string_view type : kTreeDirectoryOrder) CreateDirectories(tree.TypeDirectory(type));
    // Until the unpack is complete, the tree agrees with no archive.
    RemoveTreeRecord(tree);
    for (std::string_view type : kTypeNames) RemoveFileIfExists(tree.ListFile(type));
}

// One entry of the archive on its way into the tree.
struct EntryPlace {
    const entry& item;
    std::string typeName;
    std::uint64_t start = 0;  // offset of its first byte in the archive
    const Converter& converter;
};

// What the converter of an entry reads: the bytes the archive holds of it, and those after it
// that it asks for.
EntryBytes ReadEntry(InputFile& archive, const EntryPlace& place) {
    return ReadEntryBytes(archive, place.item, place.start, place.converter.BytesAfter(place.item.name, place.item.size));
}

// Writes the files of an entry, and the list line, in the run's one order of things on disk.
class TreeWriter {
public:
    TreeWriter(const WorkTree& tree, InputFile& archive) : tree_(tree), archive_(archive) {}

    // The entry's file under its archive name, as stored, streamed from the archive through
    // its converter's transform. Returns the entry's line as the record keeps it.
    RecordedLine StreamStored(const EntryPlace& place, const PieceTransform& transform) {
        OutputFile out(tree_.TreeFile(place.typeName, place.item.name));
        // Without a transform the file is the entry: one fingerprint serves both.
        Sha256Stream entry, file;
        std::uint64_t size = CopyBytes(archive_, place.start, HeldSize(place.start, place.item.size, archive_.Size()), out,
                                       [&](std::span<std::uint8_t> piece, std::uint64_t position) {
                                           entry.Update(piece);
                                           if (!transform) return;
                                           transform(piece, position);
                                           file.Update(piece);
                                       });
        out.Close();
        List(place, place.item.name);
        const Sha256Digest entryFingerprint = entry.Finish();
        RecordedLine line{place.typeName, place.item.name, entryFingerprint, true,
                          {{place.item.name, true, size, transform ? file.Finish() : entryFingerprint}}};
        // A converter may also claim the line of a file it streams out (INF text goes back through
        // its converter): the record then holds the other files that line would be made from, as
        // the repacker examines them, so that the two agree on an untouched tree.
        std::vector<std::string> others = LineFileNames(place.converter, place.item.name);
        std::erase(others, place.item.name);
        for (RecordedFile& other : ExamineLineFiles(tree_, place.typeName, others)) line.files.push_back(std::move(other));
        return line;
    }

    // A converted entry's files in their order, each listed file listed as soon as it is
    // written. A keep file left by an earlier unpack would stand for bytes this entry no longer
    // has: unless the entry brings one of its own, it goes.
    void WriteExported(const EntryPlace& place, const ExportedFiles& exported, bool kept) {
        if (foldersFilled_.insert(place.typeName).second) WriteFolderFiles(place);
        if (!kept) RemoveFileIfExists(tree_.TreeFile(place.typeName, KeepFileName(exported.listLine)));
        for (const TreeFile& file : exported.files) {
            WriteWholeFile(tree_.TreeFile(place.typeName, file.name), file.bytes);
            if (file.name == exported.listLine) List(place, file.name);
        }
    }

    void Close() { lists_.Close(); }

private:
    // The files a converter shares among its entries, written where the tree lacks them or
    // holds other bytes: an unchanged large file is not written again on every unpack.
    void WriteFolderFiles(const EntryPlace& place) {
        for (const FolderFile& file : place.converter.FolderFiles()) {
            const std::string path = tree_.TreeFile(place.typeName, file.name);
            if (IsRegularFile(path) && Sha256(ReadWholeFile(path)) == file.fingerprint) continue;
            WriteWholeFile(path, file.bytes());
        }
    }

    void List(const EntryPlace& place, const std::string& line) { lists_.Append(tree_.ListFile(place.typeName), line); }

    const WorkTree& tree_;
    InputFile& archive_;
    ListFiles lists_;
    std::set<std::string> foldersFilled_;  // the type directories whose folder files are written
};

// A converted entry on its way into the tree: its files and their proof, and what the record
// keeps of it.
struct Converted {
    ProvedExport proved;
    Sha256Digest entry{};
    std::vector<RecordedFile> files;  // of exported files, those the entry is made from
};

Converted ConvertEntry(const Converter& converter, const EntryBytes& read, const ConversionContext& context,
                       const WorkTree& tree, const std::string& typeName, bool prove) {
    Converted converted{prove ? ExportAndProve(converter, read, context, tree, typeName)
                              : ProvedExport{converter.ExportEntry(read, context), false},
                        Sha256(read.bytes), {}};
    if (const auto* exported = std::get_if<ExportedFiles>(&converted.proved.result)) {
        for (const std::string& name : LineFileNames(converter, exported->listLine)) {
            auto file = std::find_if(exported->files.begin(), exported->files.end(),
                                     [&name](const TreeFile& made) { return made.name == name; });
            converted.files.push_back(file == exported->files.end() ? RecordedFile{name, false, 0, {}}
                                                                    : FileRecord(name, file->bytes));
        }
    }
    return converted;
}

// Entries are converted on the pool, ahead of the entry being written: at most this many, and
// about this many bytes of entries, wait in memory at any time.
constexpr LookaheadWindow kConversionWindow = {16, 32 << 20};

// The entry loop: every file, list line and console line is written here, in entry order.
// Returns how many entries keep their own bytes because their files do not make them again;
// adds each entry's line to the record.
std::size_t UnpackEntries(ConsoleDialogue& dialogue, const WorkTree& tree, InputFile& archive,
                          const std::vector<entry>& entries, const std::vector<std::uint64_t>& starts, bool raw,
                          const ConversionContext& context, const UnpackOptions& options, TreeRecord& record) {
    const bool prove = options.prove;
    auto placeOf = [&](std::size_t k) {
        std::string typeName = TypeNameOf(entries[k].name);
        const bool stored = raw || std::find(options.storedTypes.begin(), options.storedTypes.end(), typeName) !=
                                       options.storedTypes.end();
        const Converter* converter = stored ? nullptr : ConverterFor(typeName);
        return EntryPlace{entries[k], std::move(typeName), starts[k], converter ? *converter : StoredConverter()};
    };

    // Raw mode converts nothing: no workers, and nothing is planned ahead of the entry at hand.
    WorkerPool pool(raw ? 0 : WorkerPool::DefaultWorkers());
    using Conversions = Lookahead<Converted>;
    Conversions conversions(pool, entries.size(), [&](std::size_t k) -> std::optional<Conversions::Job> {
        EntryPlace place = placeOf(k);
        if (place.converter.Streams() || !IsPlainFileName(place.item.name)) return std::nullopt;
        EntryBytes read = ReadEntry(archive, place);
        std::uint64_t bytes = read.bytes.size() + read.after.size();
        return Conversions::Job{[read = std::move(read), &converter = place.converter, &context, &tree,
                                 typeName = place.typeName, prove] {
                                    return ConvertEntry(converter, read, context, tree, typeName, prove);
                                },
                                bytes};
    }, kConversionWindow);

    TreeWriter writer(tree, archive);
    std::set<std::string> warnedTypes;
    std::size_t kept = 0;
    for (std::size_t current = 0; current < entries.size(); ++current) {
        std::optional<Converted> converted = conversions.Take(current);
        EntryPlace place = placeOf(current);
        if (!IsPlainFileName(place.item.name)) {
            dialogue.WriteLine("WARNING: entry " + std::to_string(current + 1) + " has the name " +
                               Quoted(place.item.name) + ", which is not a plain file name; it is skipped.");
        } else {
            if (TypeCodeOf(place.typeName) == kUnknownType && warnedTypes.insert(place.typeName).second) {
                CreateDirectories(tree.TypeDirectory(place.typeName));
                dialogue.WriteLine("WARNING: entries of type " + Quoted(place.typeName) + " are extracted raw into " +
                                   tree.TypeDirectory(place.typeName) + "; repackbsa does not take them back.");
            }
            RecordedLine line;
            if (!converted) {
                line = writer.StreamStored(place, place.converter.StreamTransform());
            } else if (auto* exported = std::get_if<ExportedFiles>(&converted->proved.result)) {
                const ProvedExport& proved = converted->proved;
                writer.WriteExported(place, *exported, proved.kept);
                if (proved.kept) ++kept;
                line = {place.typeName, exported->listLine, converted->entry, !proved.kept && !proved.noted,
                        std::move(converted->files)};
            } else {
                const auto& stored = std::get<CarriedAsStored>(converted->proved.result);
                if (!stored.warning.empty()) dialogue.WriteLine(stored.warning);
                line = writer.StreamStored(place, place.converter.StreamTransform());
            }
            // Entries of other types do not go back, and have no place in the record.
            if (TypeCodeOf(place.typeName) != kUnknownType) record.Add(std::move(line));
        }
        dialogue.ProgressAfter(current, entries.size(), " Files extracted");
    }
    writer.Close();
    return kept;
}

// Stops the run, before anything is written, when the tree holds work the archive does not.
void RefuseToOverwriteWork(const WorkTree& tree, InputFile& archive, const std::vector<entry>& entries,
                           const std::vector<std::uint64_t>& starts, const ConversionContext& context) {
    std::map<std::string, std::size_t, std::less<>> byName;  // the last of a name is the one in the tree
    for (std::size_t k = 0; k < entries.size(); ++k) byName[entries[k].name] = k;
    std::mutex reading;
    HeldEntry held = [&](const std::string& name) -> std::optional<Bytes> {
        auto found = byName.find(name);
        if (found == byName.end()) return std::nullopt;
        const std::size_t k = found->second;
        std::lock_guard<std::mutex> lock(reading);
        Bytes bytes(static_cast<std::size_t>(HeldSize(starts[k], entries[k].size, archive.Size())));
        archive.ReadPadded(starts[k], bytes.data(), bytes.size());
        return bytes;
    };
    RefuseToOverwrite(tree, FindTreeWork(tree, ReadTreeRecord(tree), held, context));
}

}  // namespace

void RunUnpacker(ConsoleDialogue& dialogue, const WorkTree& tree, UnpackOptions options) {
    dialogue.Banner("Zerin Unpacker 0.1c", "May 25, 2013");
    const RunPalettes palettes = ChooseRunPalettes(dialogue, tree, true);
    const ConversionContext context(palettes.main, palettes.mainName, palettes.portraits, palettes.portraitsName);
    bool raw = IsRawMode(dialogue.Prompt(
        {"Press [Enter] to start extraction.",
         "Entering \"raw\" will extract only raw files instead of converted files."}));

    if (!PathExists(tree.Archive())) {
        dialogue.WriteLine("ERROR: GLOBAL.BSA not found!");
    } else {
        InputFile archive(tree.Archive());
        Result<ArchiveDirectory> directory = ReadArchiveDirectory(archive, "GLOBAL.BSA");
        if (!directory) {
            dialogue.WriteLine(directory.problem);
        } else {
            const ArchiveDirectory& read = *directory.value;
            if (IsDirectory(tree.Root())) RefuseToOverwriteWork(tree, archive, read.entries, read.starts, context);
            PrepareTree(tree);
            if (std::optional<std::string> warning = ShortArchiveWarning(read, archive.Size(), "GLOBAL.BSA")) {
                dialogue.WriteLine(*warning);
            }
            TreeRecord record;
            record.raw = raw;
            RecordPalettes(record, context);
            std::size_t kept =
                UnpackEntries(dialogue, tree, archive, read.entries, read.starts, raw, context, options, record);
            WriteTreeRecord(tree, record);
            if (kept == 1) {
                dialogue.WriteLine("1 entry cannot be made again exactly from its files; its own bytes are kept "
                                   "until its file is edited.");
            } else if (kept > 1) {
                dialogue.WriteLine(std::to_string(kept) + " entries cannot be made again exactly from their files; "
                                   "their own bytes are kept until their files are edited.");
            }
        }
    }
    dialogue.Closing();
}
