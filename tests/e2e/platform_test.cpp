// Where the two builds differ by design, each test states both platforms' expectations.

#include <gtest/gtest.h>

#include "dialogue_text.h"
#include "game_directory.h"

// Windows's file system compares names without regard to case, so a work tree whose root a
// user's tool spelled "global" is the work tree; on Linux only "GLOBAL" is.
TEST(Platform, TheWorkTreeRootInAnotherCase) {
    GameDirectory game;
    game.WriteText("global/VOC/Files.txt", "A.VOC\r\n");
    game.WriteText("global/VOC/A.VOC", "a");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 0);
    if (TestingWindows()) {
        EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + "1/1 Files imported\r\n" + kClosing);
        EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.VOC", ToBytes("a")}}));
    } else {
        EXPECT_EQ(run.out, kRepackStart + kNoLists + kClosing);
        EXPECT_FALSE(game.Exists("GLOBAL.BSA"));
    }
}

// Windows orders the list with the user locale's collation, where a lower-case name comes
// before the upper-case names of later letters; the Linux build orders bytes, where every
// upper-case letter comes before every lower-case one.
TEST(Platform, ListOrderFollowsThePlatformsCollation) {
    GameDirectory game;
    game.WriteText("GLOBAL/VOC/Files.txt", "B.VOC\r\na.voc\r\n");
    game.WriteText("GLOBAL/VOC/B.VOC", "b");
    game.WriteText("GLOBAL/VOC/a.voc", "a");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 0);
    Bytes a = ToBytes("a");
    Bytes b = ToBytes("b");
    EXPECT_EQ(game.Read("GLOBAL.BSA"), TestingWindows() ? MakeArchive({{"a.VOC", a}, {"B.VOC", b}})
                                                        : MakeArchive({{"B.VOC", b}, {"a.VOC", a}}));
}
