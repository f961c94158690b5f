#include "repack_run.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "archive.h"
#include "archive_builder.h"
#include "failure.h"
#include "files.h"
#include "lookahead.h"
#include "master_list.h"
#include "registry.h"
#include "round_trip.h"
#include "run_palette.h"
#include "tree_files.h"
#include "tree_record.h"
#include "type_names.h"

namespace {

// Claimed lines are read, decoded and made on the pool, ahead of the entry being appended:
// at most this many, holding at most about this many bytes (as each converter reckons the
// line's cost before reading it: a picture's from its PNG header), wait in memory at any time.
// Beyond the bound only the line at hand is prepared, however large it is, so a repack of
// 64 pictures of 4096 x 4096 holds one or two of them at a time (make bench shows it), not 64.
// A screen compressed as type 08 takes several times as long as the small pictures around it;
// while it is made, the other threads go on with the pictures after it only as far as the
// window reaches. On the benchmark's mix a repack took 152 to 150 ms with 64 against 159 to
// 166 ms with 8 (runs taking turns).
constexpr LookaheadWindow kConversionWindow = {64, std::uint64_t{256} << 20};

// A master line's converter and the line of its list. Every master line starts with one of
// the eleven type names, each of which has a converter.
struct MasterLinePlace {
    std::string_view typeName;
    std::string_view listLine;
    const Converter& converter;

    explicit MasterLinePlace(const std::string& masterLine)
        : typeName(MasterLineType(masterLine)),
          listLine(std::string_view(masterLine).substr(typeName.size() + 1)),
          converter(*ConverterFor(typeName)) {}
};

// The archive in place, as far as the repacker copies untouched entries from it.
class OldArchive {
public:
    // The archive at path, or one holding nothing when there is none or its directory is damaged.
    explicit OldArchive(const std::string& path) {
        // An archive that cannot be read is no source of copies; making the entries needs none.
        try {
            if (IsRegularFile(path)) file_.emplace(path);
        } catch (const Failure&) {
        }
        if (!file_) return;
        std::uint8_t countBytes[kCountSize] = {};
        if (file_->ReadAt(0, countBytes, kCountSize) < kCountSize) return;
        const std::uint16_t count = ReadU16(countBytes);
        if (!DirectoryFits(count, file_->Size())) return;
        Bytes records(kRecordSize * count);
        file_->ReadPadded(DirectoryOffset(count, file_->Size()), records.data(), records.size());
        std::uint64_t start = kCountSize;
        for (const entry& item : ParseDirectory(records)) {
            if (start + item.size <= file_->Size()) places_[item.name] = {start, item.size};
            start += item.size;
        }
    }

    // The bytes of the entry of that name, or nothing. On any thread.
    std::optional<Bytes> Entry(const std::string& name) {
        auto found = places_.find(name);
        if (found == places_.end()) return std::nullopt;
        Bytes bytes(found->second.second);
        std::lock_guard<std::mutex> lock(reading_);
        file_->ReadPadded(found->second.first, bytes.data(), bytes.size());
        return bytes;
    }

    // Closes the file, so that the new archive can take its place.
    void Close() {
        file_.reset();
        places_.clear();
    }

    // Whether it holds an entry of that name with this fingerprint. On any thread.
    bool Holds(const std::string& name, const Sha256Digest& fingerprint) {
        std::optional<Bytes> bytes = Entry(name);
        return bytes && Sha256(*bytes) == fingerprint;
    }

private:
    std::optional<InputFile> file_;
    std::map<std::string, std::pair<std::uint64_t, std::uint32_t>, std::less<>> places_;  // the last of a name
    std::mutex reading_;
};

// What a master line's files hold now, and whether the line is untouched: its files as the
// record has them, making its entry said nothing the last time, and the archive in place holds
// that very entry (by its fingerprint). An untouched line's entry is copied from the archive
// rather than made again.
struct LineFacts {
    std::vector<RecordedFile> files;  // none when they could not be read
    bool untouched = false;
};

// The facts of every claimed line, read and fingerprinted on the pool. A converter that keeps
// state over the run (the headed pictures' working palette) has its lines copied only all
// together: one line made anew needs the state the lines before it leave.
std::vector<LineFacts> ExamineLines(WorkerPool& pool, const WorkTree& tree, const std::vector<std::string>& master,
                                    const TreeRecord* record, OldArchive& archive) {
    using Examinations = Lookahead<LineFacts>;
    Examinations examined(pool, master.size(), [&](std::size_t k) -> std::optional<Examinations::Job> {
        MasterLinePlace place(master[k]);
        if (!place.converter.Claims(place.listLine)) return std::nullopt;
        return Examinations::Job{[&tree, &archive, record, place, &masterLine = master[k]] {
                                     LineFacts facts;
                                     // A file that cannot be read is for the line's turn to report.
                                     try {
                                         facts.files = ExamineLineFiles(
                                             tree, place.typeName, LineFileNames(place.converter, place.listLine));
                                     } catch (const Failure&) {
                                         return facts;
                                     }
                                     const RecordedLine* recorded =
                                         record ? record->Find(place.typeName, place.listLine) : nullptr;
                                     facts.untouched = recorded != nullptr && recorded->copyable &&
                                                       recorded->files == facts.files &&
                                                       archive.Holds(ArchiveNameOf(masterLine), recorded->entry);
                                     return facts;
                                 },
                                 0};
    }, LookaheadWindow{64, std::uint64_t{1} << 30});
    std::vector<LineFacts> facts(master.size());
    std::map<const Converter*, bool> stateful;
    std::set<const Converter*> remade;
    for (std::size_t k = 0; k < master.size(); ++k) {
        std::optional<LineFacts> line = examined.Take(k);
        if (!line) continue;
        facts[k] = std::move(*line);
        const Converter& converter = MasterLinePlace(master[k]).converter;
        auto [known, added] = stateful.try_emplace(&converter, false);
        if (added) known->second = converter.NewImportState() != nullptr;
        if (known->second && !facts[k].untouched) remade.insert(&converter);
    }
    for (std::size_t k = 0; k < master.size(); ++k) {
        if (remade.contains(&MasterLinePlace(master[k]).converter)) facts[k].untouched = false;
    }
    return facts;
}

// A claimed line at its turn: its entry copied from the archive, or prepared from its files.
struct LineAtHand {
    std::optional<Bytes> copied;
    std::optional<PreparedLine> prepared;
};

}  // namespace

void RunRepacker(ConsoleDialogue& dialogue, const WorkTree& tree) {
    dialogue.Banner("Zerin RePacker 0.1e", "May 27, 2013");
    const RunPalettes palettes = ChooseRunPalettes(dialogue, tree, false);
    ConversionContext context(palettes.main, palettes.mainName, palettes.portraits, palettes.portraitsName);
    dialogue.Prompt({"Press [Enter] to start repacking."});

    const std::optional<TreeRecord> record = ReadTreeRecord(tree);
    if (record && record->raw) {
        throw InputError("The work tree " + tree.Root() +
                         " was unpacked raw: its files are the entries as stored, and its INF files would be "
                         "scrambled a second time. Move " + tree.Root() +
                         " away and unpack again without \"raw\" to repack");
    }
    // Pictures without a palette of their own go back in the palette they were unpacked with.
    if (record) context.picturePaletteName = record->palette;

    MasterList collected = CollectMasterLines(dialogue, tree);
    // Without a single list this is the wrong folder, or the tree was never unpacked: an empty
    // archive in place of the game's would destroy its data.
    if (collected.listsFound == 0) {
        dialogue.WriteLine("ERROR: no lists found under GLOBAL; GLOBAL.BSA is left as it is.");
        dialogue.Closing();
        return;
    }
    dialogue.WriteLine();
    std::vector<std::string>& master = collected.lines;
    if (master.size() > kMaxEntries) {
        throw InputError("The lists name " + std::to_string(master.size()) +
                         " files, but an archive holds at most " + std::to_string(kMaxEntries));
    }
    SortMasterLines(master);

    WorkerPool pool;
    OldArchive old(tree.Archive());
    const std::vector<LineFacts> facts =
        ExamineLines(pool, tree, master, record && SamePalettes(*record, context) ? &*record : nullptr, old);
    TreeRecord made;
    RecordPalettes(made, context);

    ArchiveBuilder archive(tree.Archive(), static_cast<std::uint16_t>(master.size()));
    using Preparations = Lookahead<LineAtHand>;
    Preparations prepared(pool, master.size(), [&](std::size_t k) -> std::optional<Preparations::Job> {
        MasterLinePlace place(master[k]);
        if (!place.converter.Claims(place.listLine)) return std::nullopt;
        const bool untouched = facts[k].untouched;
        std::uint64_t cost =
            untouched ? 0 : place.converter.PrepareCost(DirectoryFiles(tree, place.typeName), place.listLine);
        return Preparations::Job{[place, untouched, &old, &tree, &context, name = ArchiveNameOf(master[k])] {
                                     LineAtHand line;
                                     if (untouched) line.copied = old.Entry(name);
                                     if (!line.copied) {
                                         line.prepared = PrepareLine(place.converter,
                                                                     DirectoryFiles(tree, place.typeName),
                                                                     place.listLine, context);
                                     }
                                     return line;
                                 },
                                 cost};
    }, kConversionWindow);

    // The state each converter keeps over the run, made when its first line is finished.
    std::map<const Converter*, std::unique_ptr<ImportState>> states;
    for (std::size_t current = 0; current < master.size(); ++current) {
        std::optional<LineAtHand> line = prepared.Take(current);
        MasterLinePlace place(master[current]);
        std::string name = ArchiveNameOf(master[current]);
        RecordedLine recorded{std::string(place.typeName), std::string(place.listLine), {}, true, {}};
        if (line && line->copied) {
            recorded.entry = Sha256(*line->copied);
            archive.Add(name, *line->copied);
        } else if (line) {
            auto [state, added] = states.try_emplace(&place.converter);
            if (added) state->second = place.converter.NewImportState();
            std::vector<std::string> notes;
            Bytes entry = FinishLine(*line->prepared, state->second.get(), notes);
            for (const std::string& note : notes) dialogue.WriteLine(note);
            recorded.entry = Sha256(entry);
            recorded.copyable = notes.empty();
            archive.Add(name, entry);
        } else {
            // Without a transform the entry is the file: one fingerprint serves both.
            Sha256Stream file, entry;
            const PieceTransform& transform = place.converter.StreamTransform();
            std::uint64_t size = archive.AddFile(name, tree.MasterLineFile(master[current]),
                                                 [&](std::span<std::uint8_t> piece, std::uint64_t position) {
                                                     file.Update(piece);
                                                     if (!transform) return;
                                                     transform(piece, position);
                                                     entry.Update(piece);
                                                 });
            const Sha256Digest fileFingerprint = file.Finish();
            recorded.entry = transform ? entry.Finish() : fileFingerprint;
            recorded.files = {{recorded.listLine, true, size, fileFingerprint}};
        }
        if (line) recorded.files = facts[current].files;
        if (!recorded.files.empty()) made.Add(std::move(recorded));
        dialogue.ProgressAfter(current, master.size(), " Files imported");
    }
    old.Close();
    archive.Complete();
    bool kept = KeepPreviousArchive(tree.Archive(), tree.KeptArchive());
    archive.Finish();
    // The new archive now holds what the files make.
    WriteTreeRecord(tree, made);
    if (kept) dialogue.WriteLine("The previous archive is kept as GLOBAL.BSA.ORIG.");
    dialogue.Closing();
}
