/*
 * Runs the repacker on small work trees and compares its printed text, the resulting GLOBAL.BSA,
 * or both with what is expected. The first tests start from an empty directory and spell out the
 * entries in their expected order, covering how the lists select, name and sort files. The later
 * ones start from an OldArchive, make the run fail at different stages, and finish with
 * ExpectIntact. How far the expected output gets before the report shows the stage at which the
 * run stopped.
 */
#include <gtest/gtest.h>

#include "dialogue_text.h"
#include "game_directory.h"
#include "old_archive.h"
#include "scramble.h"

namespace {

// Gives one line per file, so Progress(3) runs from 1/3 to 3/3. This holds for runs of at most 10
// entries.
std::string Progress(int n) {
    std::string lines;
    for (int d = 1; d <= n; ++d) lines += std::to_string(d) + "/" + std::to_string(n) + " Files imported\r\n";
    return lines;
}

}  // namespace

TEST(Repack, OnlyTheVocListSortedByName) {
    GameDirectory game;
    // The list is out of order on purpose, and FOO has no extension: it is packed as FOO.VOC,
    // taking the type of its folder. UNLISTED.VOC lies in the same folder but stays out, since
    // only list lines select files.
    game.WriteText("GLOBAL/VOC/Files.txt", "B.VOC\r\nA.VOC\r\nFOO\r\n");
    game.WriteText("GLOBAL/VOC/A.VOC", "aa");
    game.WriteText("GLOBAL/VOC/B.VOC", "b");
    game.WriteText("GLOBAL/VOC/FOO", "foo");
    game.WriteText("GLOBAL/VOC/UNLISTED.VOC", "ignored");
    RunResult run = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + Progress(3) + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"A.VOC", ToBytes("aa")}, {"B.VOC", ToBytes("b")}, {"FOO.VOC", ToBytes("foo")}}));
}

// No list at all writes nothing; one list, even an empty one, is a tree to pack.
TEST(Repack, NoListsWriteNothingButAnEmptyListGivesAnEmptyArchive) {
    GameDirectory game;
    // The folder has a file but no Files.txt, so it does not count as a list.
    game.WriteText("GLOBAL/VOC/A.VOC", "a");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.out, kRepackStart + kNoLists + kClosing);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA"));

    game.WriteText("GLOBAL/XMI/Files.txt", "");
    run = game.Run("repackbsa");
    EXPECT_EQ(run.out, kRepackStart + ListReport({"XMI"}) + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({}));
}

TEST(Repack, InfFilesAreScrambledAndNamesFollowTheirType) {
    GameDirectory game;
    // The 300 bytes take every value once and then start again, 0 to 43. The work tree gets the
    // clear bytes, while a copy is scrambled in place for the expected archive.
    Bytes clear(300);
    for (std::size_t i = 0; i < clear.size(); ++i) clear[i] = static_cast<std::uint8_t>(i);
    Bytes scrambled = clear;
    Scramble(scrambled);
    game.Write("GLOBAL/INF/A.INF", clear);
    game.WriteText("GLOBAL/INF/X.INFO", "");
    game.WriteText("GLOBAL/INF/Files.txt", "A.INF\r\nX.INFO\r\n");
    game.WriteText("GLOBAL/MIF/Files.txt", "");
    // This last line has no line end and still counts. The archive name is cut to 14 characters,
    // which here drops the whole extension, whereas X.INFO becomes X.INF.
    game.WriteText("GLOBAL/RMD/Files.txt", "LONGER_THAN_14.RMD");
    game.WriteText("GLOBAL/RMD/LONGER_THAN_14.RMD", "r");
    RunResult run = game.Run("repackbsa");
    // Lists are reported in the order they are read, MIF, RMD, INF, but the entries are sorted by
    // name across all of them. The empty MIF list is reported as found and adds no entry.
    EXPECT_EQ(run.out, kRepackStart + ListReport({"MIF", "RMD", "INF"}) + Progress(3) + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"A.INF", scrambled}, {"LONGER_THAN_14", ToBytes("r")}, {"X.INF", {}}}));
}

TEST(Repack, EqualNamesGoInTheOrderOfTheirArchiveNames) {
    // Files of one name in several folders: their archive names decide, whatever the order of
    // the lists (read MIF, VOC, XMI) or of the lines in them.
    GameDirectory game;
    game.WriteText("GLOBAL/XMI/Files.txt", "A.X\r\n");
    game.WriteText("GLOBAL/VOC/Files.txt", "A.X\r\n");
    game.WriteText("GLOBAL/VOC/A.X", "v");
    game.WriteText("GLOBAL/XMI/A.X", "x");
    game.Run("repackbsa");
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.VOC", ToBytes("v")}, {"A.XMI", ToBytes("x")}}));

    // The second run uses the same tree with one more list. Its entry goes first because A.MIF
    // sorts before A.VOC.
    game.WriteText("GLOBAL/MIF/Files.txt", "A.X\r\n");
    game.WriteText("GLOBAL/MIF/A.X", "m");
    game.Run("repackbsa");
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"A.MIF", ToBytes("m")}, {"A.VOC", ToBytes("v")}, {"A.XMI", ToBytes("x")}}));
}

TEST(Repack, FailuresLeaveTheOldArchiveIntact) {
    struct Case {
        std::string name;
        std::string vocList;
        std::function<std::string(const GameDirectory&)> report;
    };
    const Case cases[] = {
        {"missing file", "A.VOC\r\nMISSING.VOC\r\n",
         [](const GameDirectory& g) {
             // A.VOC sorts before MISSING.VOC, so one file is imported before the failure.
             return "1/2 Files imported\r\n" +
                    Report("repackbsa", "EFOpenError", "Cannot open file " + g.Printed("GLOBAL/VOC/MISSING.VOC"));
         }},
        {"empty line", "A.VOC\r\n\r\n",
         [](const GameDirectory& g) {
             // The empty name sorts before A.VOC, so it is opened first and no progress line
             // appears. Its path is just the folder.
             return Report("repackbsa", "EFOpenError", "Cannot open file " + g.Printed("GLOBAL/VOC/"));
         }},
        {"slash", "A.VOC\r\n../A.VOC\r\n",
         [](const GameDirectory& g) {
             return Report("repackbsa", "EInputError",
                           "The list " + g.Printed(RepackListPath("VOC")) +
                               " names \"../A.VOC\"; a list line must be a plain file name without \"/\" or \"\\\"");
         }},
        {"backslash", "SUB\\A.VOC\r\n",
         [](const GameDirectory& g) {
             // Refused on Linux too, where a backslash could be part of a file name.
             return Report("repackbsa", "EInputError",
                           "The list " + g.Printed(RepackListPath("VOC")) +
                               " names \"SUB\\A.VOC\"; a list line must be a plain file name without \"/\" or \"\\\"");
         }},
    };
    for (const Case& c : cases) {
        OldArchive fixture;
        fixture.game.WriteText("GLOBAL/VOC/Files.txt", c.vocList);
        fixture.game.WriteText("GLOBAL/VOC/A.VOC", "a");
        RunResult run = fixture.game.Run("repackbsa");
        EXPECT_EQ(run.status, 1) << c.name;
        // A line with a separator is refused while the lists are being read, so the output stops
        // after the VOC list. The other two cases pass that stage and fail when a file is opened.
        std::string listReport = c.name == "slash" || c.name == "backslash"
                                     ? "MIF-List not found!\r\nVOC-List found!\r\n"
                                     : ListReport({"VOC"});
        EXPECT_EQ(run.out, kRepackStart + listReport + c.report(fixture.game)) << c.name;
        fixture.ExpectIntact();
    }
}

TEST(Repack, MoreThan65535FilesAreRefusedBeforeWriting) {
    OldArchive fixture;
    std::string list;
    // F0 to F65535 make 65536 names, one too many. The test creates none of these files, so a
    // report about the count rather than a missing file shows that the count is checked first.
    for (int i = 0; i < 65536; ++i) list += "F" + std::to_string(i) + "\r\n";
    fixture.game.WriteText("GLOBAL/VOC/Files.txt", list);
    RunResult run = fixture.game.Run("repackbsa");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) +
                           Report("repackbsa", "EInputError",
                                  "The lists name 65536 files, but an archive holds at most 65535"));
    fixture.ExpectIntact();
}

TEST(Repack, AFailedWriteLeavesTheOldArchiveIntact) {
    if (TestingWindows()) GTEST_SKIP() << "the failed write comes from a POSIX file-size limit";
    OldArchive fixture;
    fixture.game.WriteText("GLOBAL/VOC/Files.txt", "BIG.VOC\r\n");
    fixture.game.Write("GLOBAL/VOC/BIG.VOC", Bytes(300000, 1));
    // The limit of 200000 bytes is below the 300000 of BIG.VOC, so writing the new archive fails
    // before the file's progress line. The report names GLOBAL.BSA.tmp: the new archive is written
    // under that name, apart from the old one.
    RunResult run = fixture.game.Run("repackbsa", "", {}, 200000);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) +
                           Report("repackbsa", "EWriteError",
                                  "Cannot write file " + fixture.game.Printed("GLOBAL.BSA.tmp") + ": File too large"));
    fixture.ExpectIntact();
}
