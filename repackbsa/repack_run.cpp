#include "repack_run.h"

#include <map>
#include <memory>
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

}  // namespace

void RunRepacker(ConsoleDialogue& dialogue, const WorkTree& tree) {
    dialogue.Banner("Zerin RePacker 0.1e", "May 27, 2013");
    const RunPalettes palettes = ChooseRunPalettes(dialogue, tree, false);
    const ConversionContext context(palettes.main, palettes.mainName, palettes.portraits, palettes.portraitsName);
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
    using Preparations = Lookahead<PreparedLine>;
    Preparations prepared(pool, master.size(), [&](std::size_t k) -> std::optional<Preparations::Job> {
        MasterLinePlace place(master[k]);
        if (!place.converter.Claims(place.listLine)) return std::nullopt;
        std::uint64_t cost = place.converter.PrepareCost(DirectoryFiles(tree, place.typeName), place.listLine);
        return Preparations::Job{[place, &tree, &context] {
                                     return PrepareLine(place.converter, DirectoryFiles(tree, place.typeName),
                                                        place.listLine, context);
                                 },
                                 cost};
    }, kConversionWindow);

    // The state each converter keeps over the run, made when its first line is finished.
    std::map<const Converter*, std::unique_ptr<ImportState>> states;
    for (std::size_t current = 0; current < master.size(); ++current) {
        std::optional<PreparedLine> line = prepared.Take(current);
        MasterLinePlace place(master[current]);
        std::string name = ArchiveNameOf(master[current]);
        if (line) {
            auto [state, added] = states.try_emplace(&place.converter);
            if (added) state->second = place.converter.NewImportState();
            std::vector<std::string> notes;
            Bytes entry = FinishLine(*line, state->second.get(), notes);
            for (const std::string& note : notes) dialogue.WriteLine(note);
            archive.Add(name, entry);
        } else {
            archive.AddFile(name, tree.MasterLineFile(master[current]), place.converter.StreamTransform());
        }
        dialogue.ProgressAfter(current, master.size(), " Files imported");
    }
    archive.Complete();
    bool kept = KeepPreviousArchive(tree.Archive(), tree.KeptArchive());
    archive.Finish();
    if (kept) dialogue.WriteLine("The previous archive is kept as GLOBAL.BSA.ORIG.");
    dialogue.Closing();
}
