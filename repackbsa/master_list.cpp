#include "master_list.h"

#include <utility>

#include "failure.h"
#include "files.h"
#include "platform.h"
#include "type_names.h"

namespace {

int CompareLines(const std::string& a, const std::string& b) {
    return platform::CompareNames(FileNamePart(a), FileNamePart(b));
}

void QuickSort(std::vector<std::string>& lines, std::ptrdiff_t left, std::ptrdiff_t right) {
    std::ptrdiff_t i;
    do {
        i = left;
        std::ptrdiff_t j = right;
        std::ptrdiff_t pivot = (left + right) / 2;
        do {
            while (CompareLines(lines[i], lines[pivot]) < 0) ++i;
            while (CompareLines(lines[j], lines[pivot]) > 0) --j;
            if (i <= j) {
                std::swap(lines[i], lines[j]);
                if (pivot == i) {
                    pivot = j;
                } else if (pivot == j) {
                    pivot = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) QuickSort(lines, left, j);
        left = i;
    } while (i < right);
}

}  // namespace

MasterList CollectMasterLines(ConsoleDialogue& dialogue, const WorkTree& tree) {
    MasterList master;
    for (std::string_view type : kTypeNames) {
        std::string path = tree.RepackListFile(type);
        if (!PathExists(path)) {
            dialogue.WriteLine(std::string(type) + "-List not found!");
            continue;
        }
        dialogue.WriteLine(std::string(type) + "-List found!");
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

void SortMasterLines(std::vector<std::string>& lines) {
    if (lines.size() > 1) QuickSort(lines, 0, static_cast<std::ptrdiff_t>(lines.size()) - 1);
}
