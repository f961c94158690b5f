#include "unpack_run.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "archive.h"
#include "entry_job.h"
#include "files.h"
#include "lookahead.h"
#include "picture_colours.h"
#include "picture_export.h"
#include "run_palette.h"
#include "type_names.h"

namespace {

// The type directories the unpacker makes before it reads any entry, in the order it makes them.
constexpr std::string_view kTreeDirectories[] = {"SET", "IMG", "RMD", "DFA", "CFA", "CIF",
                                                  "VOC", "XMI", "XFM", "INF", "MIF"};

bool IsRawMode(std::string answer) {
    for (char& c : answer) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return answer == "RAW";
}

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
    for (std::string_view type : kTreeDirectories) CreateDirectories(tree.TypeDirectory(type));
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

// Pictures are converted on the pool, ahead of the entry being written: at most this many, and
// about this many bytes of entries, wait in memory at any time.
constexpr LookaheadWindow kPictureWindow = {16, 32 << 20};

// The entry loop: every file, list line and console line is written here, in entry order.
void UnpackEntries(ConsoleDialogue& dialogue, const WorkTree& tree, InputFile& archive,
                   const std::vector<entry>& entries, const std::vector<std::uint64_t>& starts, bool raw,
                   const ColourTable& colours) {
    ListFiles lists;
    auto jobOf = [&](std::size_t k) {
        return EntryJob{tree, archive, lists, entries[k], TypeNameOf(entries[k].name), starts[k]};
    };

    // Raw mode converts nothing: no workers, and nothing is planned ahead of the entry at hand.
    WorkerPool pool(raw ? 0 : WorkerPool::DefaultWorkers());
    using Conversion = Lookahead<ConvertedPicture>;
    Conversion pictures(pool, entries.size(), [&](std::size_t k) -> std::optional<Conversion::Job> {
        EntryJob job = jobOf(k);
        if (raw || !IsPlainFileName(job.item.name)) return std::nullopt;
        std::optional<PictureSource> source = ReadPicture(job, TypeCodeOf(job.typeName));
        if (!source) return std::nullopt;
        std::uint64_t bytes = source->pixels.size();
        return Conversion::Job{[source = std::move(*source), &colours] { return ConvertPicture(source, colours); },
                               bytes};
    }, kPictureWindow);

    std::set<std::string> warnedTypes;
    for (std::size_t current = 0; current < entries.size(); ++current) {
        std::optional<ConvertedPicture> picture = pictures.Take(current);
        EntryJob job = jobOf(current);
        TypeCode code = TypeCodeOf(job.typeName);
        if (!IsPlainFileName(job.item.name)) {
            dialogue.WriteLine("WARNING: entry " + std::to_string(current + 1) + " has the name " +
                               Quoted(job.item.name) + ", which is not a plain file name; it is skipped.");
        } else {
            if (code == kUnknownType && warnedTypes.insert(job.typeName).second) {
                CreateDirectories(tree.TypeDirectory(job.typeName));
                dialogue.WriteLine("WARNING: entries of type " + Quoted(job.typeName) + " are extracted raw into " +
                                   tree.TypeDirectory(job.typeName) + "; repackbsa does not take them back.");
            }
            if (picture && picture->problem.empty()) {
                WritePicture(job, *picture);
            } else {
                if (picture) {
                    dialogue.WriteLine("WARNING: the compressed picture " + job.item.name + " " + picture->problem +
                                       "; it is extracted as stored.");
                }
                ExtractRaw(job, !raw && code == kInf);
            }
        }
        dialogue.ProgressAfter(current, entries.size(), " Files extracted");
    }
    lists.Close();
}

}  // namespace

void RunUnpacker(ConsoleDialogue& dialogue, const WorkTree& tree) {
    dialogue.Banner("Zerin Unpacker 0.1c", "May 25, 2013");
    const ColourTable colours = PaletteColours(ChooseRunPalette(dialogue, tree, true));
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
            UnpackEntries(dialogue, tree, archive, entries, starts, raw, colours);
        }
    }
    dialogue.Closing();
}
