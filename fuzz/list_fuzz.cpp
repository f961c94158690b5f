// The list reader, the master-line naming and the sort of the master list.
#include <algorithm>

#include "fuzz_entries.h"
#include "master_list.h"
#include "platform.h"
#include "type_names.h"
#include "work_tree.h"

void FuzzList(FuzzInput input) {
    if (input.empty()) return;
    std::string_view type = kTypeNames[input[0] % kTypeNames.size()];
    std::vector<std::string> master;
    for (const std::string& line : ParseList(input.subspan(1))) {
        // The length 3 is needed: without it the string_view would end before the zero byte and
        // the search would miss it.
        FuzzCheck(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                  "a list line holds no line end and no zero byte");
        // The type must survive each step, from list line to master line to archive name and back
        // to a type.
        std::string masterLine = MasterLine(type, line);
        FuzzCheck(MasterLineType(masterLine) == type, "a master line starts with its type");
        std::string name = ArchiveNameOf(masterLine);
        FuzzCheck(name.ends_with("." + std::string(type)), "an archive name ends in its type");
        FuzzCheck(TypeNameOf(name) == type, "an archive name has its list's type");
        master.push_back(std::move(masterLine));
    }

    // master keeps the unsorted order, so the permutation check finds lines that the sort lost,
    // doubled or altered.
    std::vector<std::string> sorted = master;
    SortMasterLines(sorted);
    FuzzCheck(std::is_permutation(sorted.begin(), sorted.end(), master.begin(), master.end()),
              "the sort keeps every line");
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        FuzzCheck(platform::CompareNames(FileNamePart(sorted[i - 1]), FileNamePart(sorted[i])) <= 0,
                  "the sort orders the lines by file name");
        // Different lines may share a file name, so CompareMasterLines has to order those too;
        // otherwise the sorted order would depend on the input's.
        FuzzCheck(CompareMasterLines(sorted[i - 1], sorted[i]) < 0 || sorted[i - 1] == sorted[i],
                  "only equal lines tie");
    }
}
