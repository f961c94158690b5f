#pragma once
// The master list: every list line of the work tree joined to its type name, in the order the
// entries go into the archive.

#include <string>
#include <string_view>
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

// The order of master lines in the archive: by their file-name part with the platform's
// collation; lines of the same file name in different folders (IMG\CITY.PNG and SET\CITY.PNG,
// XMI\SUNNYDAY.MID and XFM\SUNNYDAY.MID) by their archive names with the same collation
// (CITY.IMG before CITY.SET); and lines that still compare equal (a collation may call
// different strings equal) by their bytes. Only equal lines are equal, so the archive's order
// depends on the names alone, never on the order in which the lists gave them. Negative, zero
// or positive like strcmp.
int CompareMasterLines(std::string_view a, std::string_view b);

// Sorts master lines into that order, in O(n log n) steps and a stack depth that grows with
// log n only: the lists may name 65,535 files, in any order.
void SortMasterLines(std::vector<std::string>& lines);
