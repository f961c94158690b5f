/*
 * Gathers the list lines type by type as master lines and defines the order they are sorted into.
 * Collecting leaves them in list order, so the caller sorts afterwards.
 */
#include "master_list.h"

#include <algorithm>

#include "failure.h"
#include "files.h"
#include "platform.h"
#include "type_names.h"

MasterList CollectMasterLines(ConsoleDialogue& dialogue, const WorkTree& tree) {
    MasterList master;
    for (std::string_view type : kTypeNames) {
        std::string path = tree.RepackListFile(type);
        if (!PathExists(path)) {
            dialogue.WriteLine(std::string(type) + "-List not found!");
            continue;
        }
        dialogue.WriteLine(std::string(type) + "-List found!");
        // Counts an empty list too: zero means that no list file was found, and RunRepacker then
        // leaves the archive alone.
        ++master.listsFound;
        for (const std::string& line : ParseList(ReadWholeFile(path))) {
            if (line.find_first_of("/\\") != std::string::npos) {
                throw InputError("The list " + path + " names \"" + line +
                                 "\"; a list line must be a plain file name without \"/\" or \"\\\"");
            }
            master.lines.push_back(MasterLine(type, line));
        }
    }
    return master;
}

int CompareMasterLines(std::string_view a, std::string_view b) {
    if (int byName = platform::CompareNames(FileNamePart(a), FileNamePart(b))) return byName;
    if (int byArchiveName = platform::CompareNames(ArchiveNameOf(a), ArchiveNameOf(b))) return byArchiveName;
    // std::sort may reorder lines that compare equal; with bytes as the last key those are
    // identical, so the result is the same for any input order.
    return a.compare(b);
}

void SortMasterLines(std::vector<std::string>& lines) {
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return CompareMasterLines(a, b) < 0; });
}
