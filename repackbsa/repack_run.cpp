#include "repack_run.h"

#include <string>
#include <vector>

#include "archive.h"
#include "archive_builder.h"
#include "failure.h"
#include "master_list.h"
#include "picture_import.h"
#include "type_names.h"

void RunRepacker(ConsoleDialogue& dialogue, const WorkTree& tree) {
    dialogue.Banner("Zerin RePacker 0.1e", "May 27, 2013");
    dialogue.Prompt({"Press [Enter] to start repacking."});

    std::vector<std::string> master = CollectMasterLines(dialogue, tree);
    dialogue.WriteLine();
    if (master.size() > kMaxEntries) {
        throw InputError("The lists name " + std::to_string(master.size()) +
                         " files, but an archive holds at most " + std::to_string(kMaxEntries));
    }
    SortMasterLines(master);

    ArchiveBuilder archive(tree.Archive(), static_cast<std::uint16_t>(master.size()));
    PictureImporter pictures(tree);
    for (std::size_t current = 0; current < master.size(); ++current) {
        const std::string& line = master[current];
        std::string name = ArchiveNameOf(line);
        TypeCode code = TypeCodeOf(MasterLineType(line));
        if (!pictures.Import(archive, line, name, code)) {
            archive.AddFile(name, tree.MasterLineFile(line), code == kInf);
        }
        dialogue.ProgressAfter(current, master.size(), " Files imported");
    }
    archive.Finish();
    dialogue.Closing();
}
