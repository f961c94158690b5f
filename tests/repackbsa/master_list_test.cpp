#include "master_list.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform.h"
#include "type_names.h"

namespace {

using Lines = std::vector<std::string>;
using Compare = int (*)(std::string_view, std::string_view);

// The repacker's order before ties were broken: the file-name part alone.
int CompareFileNames(std::string_view a, std::string_view b) {
    return platform::CompareNames(FileNamePart(a), FileNamePart(b));
}

// The reference: the classic in-place quicksort with a moving pivot index that ordered the
// archive before, partition for partition. The only change is that it recurses into the
// smaller part and loops on the larger, so it cannot run out of stack; each part is sorted
// on its own, so which comes first makes no difference to the result. originalDepth follows
// how deep the old one, which always recursed into the left part, would have nested.
void QuickSort(Lines& lines, std::ptrdiff_t left, std::ptrdiff_t right, Compare compare, std::size_t originalDepth,
               std::size_t& deepest) {
    while (left < right) {
        deepest = std::max(deepest, originalDepth);
        std::ptrdiff_t i = left;
        std::ptrdiff_t j = right;
        std::ptrdiff_t pivot = (left + right) / 2;
        do {
            while (compare(lines[i], lines[pivot]) < 0) ++i;
            while (compare(lines[j], lines[pivot]) > 0) --j;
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
        // Now [left, j] and [i, right] are left to sort.
        if (j - left < right - i) {
            QuickSort(lines, left, j, compare, originalDepth + 1, deepest);
            left = i;
        } else {
            QuickSort(lines, i, right, compare, originalDepth, deepest);
            right = j;
            ++originalDepth;
        }
    }
}

struct Reference {
    Lines sorted;
    std::size_t originalDepth = 0;  // the old quicksort's deepest nesting of calls
};

Reference QuickSorted(Lines lines, Compare compare) {
    Reference reference;
    QuickSort(lines, 0, static_cast<std::ptrdiff_t>(lines.size()) - 1, compare, 1, reference.originalDepth);
    reference.sorted = std::move(lines);
    return reference;
}

Lines Sorted(Lines lines) {
    SortMasterLines(lines);
    return lines;
}

// "VOC\F00042" for rank 42: names whose order is their rank.
std::string RankedLine(std::size_t rank) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05zu", rank);
    return "VOC\\" + std::string(name);
}

// The order that drives the old quicksort to its worst case, n lines of distinct names. The
// sort takes the middle line of its range as the pivot. When that line is the largest of the
// range, the partition swaps it with the last line and leaves the rest untouched, and the sort
// recurses into the left part, one line shorter: n - 1 calls deep. The order is built
// backwards by playing the sort on positions: at each step, the position in the middle of the
// range gets the largest rank not yet given, then it trades places with the last one, as the
// partition will do with the lines.
Lines WorstCaseOrder(std::size_t n) {
    std::vector<std::size_t> at(n);  // at[p]: the input position that stands at p at this step
    std::iota(at.begin(), at.end(), std::size_t{0});
    Lines lines(n);
    for (std::size_t size = n; size > 0; --size) {
        std::size_t middle = (size - 1) / 2;
        lines[at[middle]] = RankedLine(size - 1);
        std::swap(at[middle], at[size - 1]);
    }
    return lines;
}

Lines Ascending(std::size_t n) {
    Lines lines;
    for (std::size_t rank = 0; rank < n; ++rank) lines.push_back(RankedLine(rank));
    return lines;
}

// Random master lines. Without ties every file name is different; with ties the names come
// from a pool of three, in every type, and a line may come twice.
Lines RandomLines(std::mt19937& random, std::size_t n, bool ties) {
    Lines lines;
    std::vector<std::string> used;
    while (lines.size() < n) {
        std::string_view type = kTypeNames[random() % kTypeNames.size()];
        std::string name;
        if (ties) {
            name = std::string(1, "ABC"[random() % 3]) + ".PNG";
        } else {
            for (std::size_t length = 1 + random() % 6; name.size() < length;) name += "AB.0z"[random() % 5];
            if (std::find(used.begin(), used.end(), name) != used.end()) continue;
            used.push_back(name);
        }
        lines.push_back(MasterLine(type, name));
    }
    return lines;
}

TEST(MasterListOrder, TiesGoByArchiveNameThenByBytes) {
    // Lines of one file name in different folders go by their archive names; two lines that
    // differ only before a ":" (which the file-name part leaves out) by their bytes.
    const Lines expected = {"VOC\\BOOM",          "IMG\\CITY.PNG", "SET\\CITY.PNG", "XFM\\SUNNYDAY.MID",
                            "XMI\\SUNNYDAY.MID", "VOC\\X:Z",      "VOC\\Y:Z"};
    Lines lines = expected;
    std::reverse(lines.begin(), lines.end());
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::shuffle(lines.begin(), lines.end(), random);
        EXPECT_EQ(Sorted(lines), expected);
    }
    EXPECT_EQ(Sorted({}), Lines{});
    EXPECT_EQ(Sorted({"VOC\\A", "VOC\\A"}), (Lines{"VOC\\A", "VOC\\A"}));
}

// With no two lines of one file name the order is the one the quicksort always gave; with
// ties it is the quicksort's on the full order, whatever order the lists came in.
TEST(MasterListOrder, AgreesWithTheQuicksort) {
    std::mt19937 random(2024);
    for (std::size_t n : {1, 2, 3, 5, 10, 100, 1000, 3000}) {
        for (int round = 0; round < 4; ++round) {
            Lines unique = RandomLines(random, n, false);
            EXPECT_EQ(Sorted(unique), QuickSorted(unique, CompareFileNames).sorted) << n;

            Lines tied = RandomLines(random, n, true);
            Lines sorted = Sorted(tied);
            EXPECT_EQ(sorted, QuickSorted(tied, CompareMasterLines).sorted) << n;
            std::shuffle(tied.begin(), tied.end(), random);
            EXPECT_EQ(Sorted(tied), sorted) << n;
        }
    }

    // The worst case really is one: the old quicksort would nest a call for every line but one.
    const Lines worst = WorstCaseOrder(3000);
    Reference reference = QuickSorted(worst, CompareFileNames);
    EXPECT_EQ(reference.originalDepth, 2999u);
    EXPECT_EQ(reference.sorted, Ascending(3000));
    EXPECT_EQ(Sorted(worst), Ascending(3000));
}

// The most lines an archive holds, in the worst order, sorted on a thread with a stack of
// 256 KiB (the old quicksort needed megabytes for this and crashed).
TEST(MasterListOrder, TheWorstOrderOfTheMostLinesSortsOnASmallStack) {
    struct Work {
        Lines lines = WorstCaseOrder(65535);
    } work;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto sort = [](void* data) -> void* {
        SortMasterLines(static_cast<Work*>(data)->lines);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, sort, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(work.lines, Ascending(65535));
}

}  // namespace
