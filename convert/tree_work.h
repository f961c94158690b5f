#pragma once
// Work in the tree: what changed since the tree and an archive last agreed (tree_record.h), and
// which the archive in place does not hold. An unpack over such work would lose it.
//
// A line is work when its files differ from the record (a file edited, added or gone), when the
// record lacks it (a line added), or when the record has it but its list no longer does (a line
// removed, a list gone). A changed line that the archive in place holds is no longer work: its
// files make the very entry the archive holds under its name, or, for a removed line, the
// archive holds no entry of that name. Without a record nothing is assumed: every line is work
// unless its files make the archive's entry.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter.h"
#include "tree_record.h"
#include "work_tree.h"

// The bytes the archive in place holds under an archive name, or nothing when it holds no such
// entry. Called from any thread.
using HeldEntry = std::function<std::optional<Bytes>(const std::string& archiveName)>;

struct TreeWork {
    std::vector<std::string> first;  // the first few, each a path and what became of it
    std::size_t count = 0;
};

// The work in the tree, with the first few items named.
TreeWork FindTreeWork(const WorkTree& tree, const std::optional<TreeRecord>& record, const HeldEntry& held,
                      const ConversionContext& context);

// Stops the run when there is work: an error naming the first few and saying what to do.
void RefuseToOverwrite(const WorkTree& tree, const TreeWork& work);
