#include "repack_run.h"

#include <string>
#include <vector>

#include "archive.h"
#include "archive_builder.h"
#include "failure.h"
#include "files.h"
#include "lookahead.h"
#include "master_list.h"
#include "picture_import.h"
#include "run_palette.h"
#include "type_names.h"

namespace {

// Pictures are read, decoded and mapped on the pool, ahead of the entry being appended: at
// most this many wait in memory at any time. A screen compressed as type 08 takes several
// times as long as the small pictures around it; while it is made, the other threads go on
// with the pictures after it only as far as the window reaches. On the benchmark's mix a
// repack took 152 to 150 ms with 64 against 159 to 166 ms with 8 (runs taking turns).
constexpr LookaheadWindow kPictureWindow = {64, ~std::uint64_t{0}};

// The first repack keeps the archive it replaces, so an edit that still packs but went wrong (a
// deleted list line, a spoilt picture) never costs the original. A kept archive is never
// replaced, so it stays the very first one. Returns whether it kept one now.
bool KeepPreviousArchive(const WorkTree& tree) {
    if (!IsRegularFile(tree.Archive()) || PathExists(tree.KeptArchive())) return false;
    KeepFileAs(tree.Archive(), tree.KeptArchive());
    return true;
}

}  // namespace

void RunRepacker(ConsoleDialogue& dialogue, const WorkTree& tree) {
    dialogue.Banner("Zerin RePacker 0.1e", "May 27, 2013");
    const Palette runPalette = ChooseRunPalette(dialogue, tree, false);
    dialogue.Prompt({"Press [Enter] to start repacking."});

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

    ArchiveBuilder archive(tree.Archive(), static_cast<std::uint16_t>(master.size()));
    WorkerPool pool;
    using Preparation = Lookahead<PreparedPicture>;
    Preparation pictures(pool, master.size(), [&](std::size_t k) -> std::optional<Preparation::Job> {
        const std::string& line = master[k];
        TypeCode code = TypeCodeOf(MasterLineType(line));
        if (!IsPictureLine(line, code)) return std::nullopt;
        return Preparation::Job{[&tree, &line, code, &runPalette] { return PreparePicture(tree, line, code, runPalette); },
                                0};
    }, kPictureWindow);

    PictureImporter importer(runPalette);
    for (std::size_t current = 0; current < master.size(); ++current) {
        std::optional<PreparedPicture> picture = pictures.Take(current);
        const std::string& line = master[current];
        std::string name = ArchiveNameOf(line);
        if (picture) {
            Bytes entry = importer.Finish(*picture);
            if (!picture->problem.empty()) {
                dialogue.WriteLine("WARNING: the picture " + picture->path + " cannot be stored compressed (" +
                                   picture->problem + "); it is stored uncompressed.");
            }
            archive.Add(name, entry);
        } else {
            archive.AddFile(name, tree.MasterLineFile(line), TypeCodeOf(MasterLineType(line)) == kInf);
        }
        dialogue.ProgressAfter(current, master.size(), " Files imported");
    }
    archive.Complete();
    bool kept = KeepPreviousArchive(tree);
    archive.Finish();
    if (kept) dialogue.WriteLine("The previous archive is kept as GLOBAL.BSA.ORIG.");
    dialogue.Closing();
}
