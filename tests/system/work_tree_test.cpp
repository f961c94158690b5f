/*
 * Checks how the bytes of a list become lines, how paths in the work tree are built, and which
 * names count as plain file names. The list tests go through one helper that passes the text on as
 * bytes with its length, so zeros and mark bytes reach the parser.
 */
#include "work_tree.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Parse(const std::string& text) {
    return ParseList(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(WorkTree, ListLinesAsTheyStand) {
    EXPECT_EQ(Parse("A.VOC\r\nB.VOC\r\n"), (Lines{"A.VOC", "B.VOC"}));
    EXPECT_EQ(Parse("A\rB\nC"), (Lines{"A", "B", "C"}));
    EXPECT_EQ(Parse("A\r\n\r\nB\r\n"), (Lines{"A", "", "B"}));
    EXPECT_EQ(Parse(" A \r\n"), (Lines{" A "}));
    // The explicit length carries the text past the embedded zero; the list ends there, with B
    // kept and C and D dropped.
    EXPECT_EQ(Parse(std::string("A\r\nB\0C\r\nD", 10)), (Lines{"A", "B"}));
    EXPECT_EQ(Parse(""), Lines{});
    // A lone line end is one empty line, while empty text has no lines.
    EXPECT_EQ(Parse("\r\n"), (Lines{""}));
}

// Notepad saves a list with a byte-order mark (EF BB BF) before its first line: the mark is no
// part of the line. Anywhere else the bytes are the line's own.
TEST(WorkTree, ListSavedWithAByteOrderMark) {
    // The literal is split because A is a hex digit and would be read as part of \xBF.
    EXPECT_EQ(Parse("\xEF\xBB\xBF" "A.VOC\r\nB.VOC\r\n"), (Lines{"A.VOC", "B.VOC"}));
    EXPECT_EQ(Parse("\xEF\xBB\xBF"), Lines{});
    EXPECT_EQ(Parse("\xEF\xBB\xBF\r\nA\r\n"), (Lines{"", "A"}));
    EXPECT_EQ(Parse("A\r\n\xEF\xBB\xBF" "B\r\n"), (Lines{"A", "\xEF\xBB\xBF" "B"}));
    EXPECT_EQ(Parse("\xEF\xBB" "A\r\n"), (Lines{"\xEF\xBB" "A"}));
    // Only one mark is taken off; a second belongs to the line.
    EXPECT_EQ(Parse("\xEF\xBB\xBF\xEF\xBB\xBF" "A"), (Lines{"\xEF\xBB\xBF" "A"}));
}

TEST(WorkTree, Paths) {
    WorkTree tree("/game");
    EXPECT_EQ(tree.Archive(), "/game/GLOBAL.BSA");
    EXPECT_EQ(tree.TreeFile("IMG", "CITY.PNG"), "/game/GLOBAL/IMG/CITY.PNG");
    EXPECT_EQ(tree.TreeFile("", "NODOT"), "/game/GLOBAL/NODOT");
    EXPECT_EQ(tree.ListFile("VOC"), "/game/GLOBAL/VOC/Files.txt");
    EXPECT_EQ(tree.RepackListFile("VOC"), "/game/GLOBAL/VOC/Files.txt");
    // The backslash in a master line becomes a folder separator.
    EXPECT_EQ(tree.MasterLineFile("IMG\\CITY.PNG"), "/game/GLOBAL/IMG/CITY.PNG");
}

TEST(WorkTree, PlainFileNames) {
    for (const char* name : {"CITY.IMG", "A", "..A", "A..", "A:B", "A B"}) EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "A/B", "A\\B", "/", "\\"}) EXPECT_FALSE(IsPlainFileName(name)) << name;
}
