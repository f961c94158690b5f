#pragma once
// The master list: every list line of the work tree joined to its type name, in the order the
// entries go into the archive.

#include <string>
#include <vector>

#include "console.h"
#include "work_tree.h"

struct MasterList {
    std::vector<std::string> lines;
    int listsFound = 0;
};

// Reads the eleven lists in type order, reporting each as found or not found, and returns their
// lines as master lines. A list line holding "/" or "\" is refused.
MasterList CollectMasterLines(ConsoleDialogue& dialogue, const WorkTree& tree);

// Orders master lines by their file-name part with the platform's collation. This is the
// classic in-place quicksort with a moving pivot index; it is not stable, and the order in
// which it leaves equal keys decides the order of those entries in the archive, so it must
// stay exactly as it is.
void SortMasterLines(std::vector<std::string>& lines);
