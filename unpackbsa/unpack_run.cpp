#include "unpack_run.h"

#include <algorithm>
#include <cstdint>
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
    // its converter's transform.
    void StreamStored(const EntryPlace& place, const PieceTransform& transform) {
        OutputFile out(tree_.TreeFile(place.typeName, place.item.name));
        CopyBytes(archive_, place.start, HeldSize(place.start, place.item.size, archive_.Size()), out, transform);
        out.Close();
        List(place, place.item.name);
    }

    // A converted entry's files in their order, each listed file listed as soon as it is
    // written. A keep file left by an earlier unpack would stand for bytes this entry no longer
    // has: unless the entry brings one of its own, it goes.
    void WriteExported(const EntryPlace& place, const ExportedFiles& exported, bool kept) {
        if (!kept) RemoveFileIfExists(tree_.TreeFile(place.typeName, KeepFileName(exported.listLine)));
        for (const TreeFile& file : exported.files) {
            WriteWholeFile(tree_.TreeFile(place.typeName, file.name), file.bytes);
            if (file.name == exported.listLine) List(place, file.name);
        }
    }

    void Close() { lists_.Close(); }

private:
    void List(const EntryPlace& place, const std::string& line) { lists_.Append(tree_.ListFile(place.typeName), line); }

    const WorkTree& tree_;
    InputFile& archive_;
    ListFiles lists_;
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
        Result<ArchiveDirectory> directory = ReadArchiveDirectory(archive, "GLOBAL.BSA");
        if (!directory) {
            dialogue.WriteLine(directory.problem);
        } else {
            PrepareTree(tree);
            const ArchiveDirectory& read = *directory.value;
            if (std::optional<std::string> warning = ShortArchiveWarning(read, archive.Size(), "GLOBAL.BSA")) {
                dialogue.WriteLine(*warning);
            }
            std::size_t kept = UnpackEntries(dialogue, tree, archive, read.entries, read.starts, raw, context, options.prove);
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
