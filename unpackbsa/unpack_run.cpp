#include "unpack_run.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "files.h"
#include "lookahead.h"
#include "registry.h"
#include "round_trip.h"
#include "run_palette.h"
#include "type_names.h"

namespace {

bool IsRawMode(std::string_view answer) { return UpperCase(answer) == "RAW"; }

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// Reads the archive's directory, or says why it cannot be read and returns false.
bool ReadDirectory(ConsoleDialogue& dialogue, InputFile& archive, std::vector<entry>& entries) {
    std::uint8_t countBytes[kCountSize] = {};
    if (archive.ReadAt(0, countBytes, kCountSize) < kCountSize) {
        dialogue.WriteLine("ERROR: GLOBAL.BSA is too short to be an archive!");
        return false;
    }
    std::uint16_t count = ReadU16(countBytes);
    if (!DirectoryFits(count, archive.Size())) {
        dialogue.WriteLine("ERROR: GLOBAL.BSA is damaged: its directory of " + std::to_string(count) +
                           " entries does not fit in the file!");
        return false;
    }
    std::vector<std::uint8_t> records(kRecordSize * count);
    archive.ReadPadded(DirectoryOffset(count, archive.Size()), records.data(), records.size());
    entries = ParseDirectory(records);
    return true;
}

void PrepareTree(const WorkTree& tree) {
    for (std::string_view type : kTreeDirectoryOrder) CreateDirectories(tree.TypeDirectory(type));
    for (std::string_view type : kTypeNames) RemoveFileIfExists(tree.ListFile(type));
}

// Where each entry starts: after the count and the entries before it.
std::vector<std::uint64_t> EntryStarts(const std::vector<entry>& entries) {
    std::vector<std::uint64_t> starts;
    starts.reserve(entries.size());
    std::uint64_t start = kCountSize;
    for (const entry& item : entries) {
        starts.push_back(start);
        start += item.size;
    }
    return starts;
}

void WarnIfShort(ConsoleDialogue& dialogue, const std::vector<entry>& entries, const std::vector<std::uint64_t>& starts,
                 std::uint64_t fileSize) {
    std::uint64_t expected = kCountSize + kRecordSize * entries.size();
    std::size_t cut = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        expected += entries[k].size;
        if (starts[k] + entries[k].size > fileSize) ++cut;
    }
    if (expected > fileSize) {
        dialogue.WriteLine("WARNING: GLOBAL.BSA is " + std::to_string(expected - fileSize) +
                           " bytes shorter than its directory says; " +
                           (cut == 1 ? "1 entry is" : std::to_string(cut) + " entries are") + " cut short.");
    }
}

// One entry of the archive on its way into the tree.
struct EntryPlace {
    const entry& item;
    std::string typeName;
    std::uint64_t start = 0;  // offset of its first byte in the archive
    const Converter& converter;

    // How many of the entry's bytes the archive holds: fewer than its size when the entry
    // reaches past the end of a short archive. Only what the archive holds is ever written: a
    // damaged directory can claim gigabytes for an entry of a small file.
    std::uint64_t HeldSize(std::uint64_t archiveSize) const {
        return start >= archiveSize ? 0 : std::min<std::uint64_t>(item.size, archiveSize - start);
    }
};

// What the converter of an entry reads: the bytes the archive holds of it, and those after it
// that it asks for (zeros past the end of the archive).
EntryBytes ReadEntry(InputFile& archive, const EntryPlace& place) {
    EntryBytes read{place.item.name, place.item.size, {}, {}};
    read.bytes.resize(static_cast<std::size_t>(place.HeldSize(archive.Size())));
    archive.ReadPadded(place.start, read.bytes.data(), read.bytes.size());
    read.after.resize(static_cast<std::size_t>(place.converter.BytesAfter(place.item.name, place.item.size)));
    archive.ReadPadded(place.start + place.item.size, read.after.data(), read.after.size());
    return read;
}

// Writes the files of an entry, and the list line, in the run's one order of things on disk.
class TreeWriter {
public:
    TreeWriter(const WorkTree& tree, InputFile& archive) : tree_(tree), archive_(archive) {}

    // The entry's file under its archive name, as stored, streamed from the archive through
    // its converter's transform.
    void StreamStored(const EntryPlace& place, const PieceTransform& transform) {
        OutputFile out(tree_.TreeFile(place.typeName, place.item.name));
        CopyBytes(archive_, place.start, place.HeldSize(archive_.Size()), out, transform);
        out.Close();
        List(place, place.item.name);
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
        for (const TreeFile& file : place.converter.FolderFiles()) {
            const std::string path = tree_.TreeFile(place.typeName, file.name);
            if (IsRegularFile(path) && ReadWholeFile(path) == file.bytes) continue;
            WriteWholeFile(path, file.bytes);
        }
    }

    void List(const EntryPlace& place, const std::string& line) { lists_.Append(tree_.ListFile(place.typeName), line); }

    const WorkTree& tree_;
    InputFile& archive_;
    ListFiles lists_;
    std::set<std::string> foldersFilled_;  // the type directories whose folder files are written
};

// Entries are converted on the pool, ahead of the entry being written: at most this many, and
// about this many bytes of entries, wait in memory at any time.
constexpr LookaheadWindow kConversionWindow = {16, 32 << 20};

// The entry loop: every file, list line and console line is written here, in entry order.
// Returns how many entries keep their own bytes because their files do not make them again.
std::size_t UnpackEntries(ConsoleDialogue& dialogue, const WorkTree& tree, InputFile& archive,
                          const std::vector<entry>& entries, const std::vector<std::uint64_t>& starts, bool raw,
                          const ConversionContext& context, bool prove) {
    auto placeOf = [&](std::size_t k) {
        std::string typeName = TypeNameOf(entries[k].name);
        const Converter* converter = raw ? nullptr : ConverterFor(typeName);
        return EntryPlace{entries[k], std::move(typeName), starts[k], converter ? *converter : StoredConverter()};
    };

    // Raw mode converts nothing: no workers, and nothing is planned ahead of the entry at hand.
    WorkerPool pool(raw ? 0 : WorkerPool::DefaultWorkers());
    using Conversions = Lookahead<ProvedExport>;
    Conversions conversions(pool, entries.size(), [&](std::size_t k) -> std::optional<Conversions::Job> {
        EntryPlace place = placeOf(k);
        if (place.converter.Streams() || !IsPlainFileName(place.item.name)) return std::nullopt;
        EntryBytes read = ReadEntry(archive, place);
        std::uint64_t bytes = read.bytes.size() + read.after.size();
        return Conversions::Job{[read = std::move(read), &converter = place.converter, &context, &tree,
                                 typeName = place.typeName, prove] {
                                    if (!prove) return ProvedExport{converter.ExportEntry(read, context), false};
                                    return ExportAndProve(converter, read, context, tree, typeName);
                                },
                                bytes};
    }, kConversionWindow);

    TreeWriter writer(tree, archive);
    std::set<std::string> warnedTypes;
    std::size_t kept = 0;
    for (std::size_t current = 0; current < entries.size(); ++current) {
        std::optional<ProvedExport> converted = conversions.Take(current);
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
            if (!converted) {
                writer.StreamStored(place, place.converter.StreamTransform());
            } else if (auto* exported = std::get_if<ExportedFiles>(&converted->result)) {
                writer.WriteExported(place, *exported, converted->kept);
                if (converted->kept) ++kept;
            } else {
                const auto& stored = std::get<CarriedAsStored>(converted->result);
                if (!stored.warning.empty()) dialogue.WriteLine(stored.warning);
                writer.StreamStored(place, place.converter.StreamTransform());
            }
        }
        dialogue.ProgressAfter(current, entries.size(), " Files extracted");
    }
    writer.Close();
    return kept;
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
        std::vector<entry> entries;
        if (ReadDirectory(dialogue, archive, entries)) {
            PrepareTree(tree);
            const std::vector<std::uint64_t> starts = EntryStarts(entries);
            WarnIfShort(dialogue, entries, starts, archive.Size());
            std::size_t kept = UnpackEntries(dialogue, tree, archive, entries, starts, raw, context, options.prove);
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
