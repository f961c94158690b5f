// The first repack keeps the archive it replaces as GLOBAL.BSA.ORIG, and never touches it again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dialogue_text.h"
#include "game_directory.h"

namespace {

// Its entry differs in name and bytes from the A.VOC that the tests repack, so the kept archive
// and the new one cannot be confused in a comparison.
const Bytes kOriginal = MakeArchive({{"OLD.VOC", ToBytes("the game's own")}});
const std::string kKeptLine = "The previous archive is kept as GLOBAL.BSA.ORIG.\r\n";

// Returns the inode number. Two names with the same inode are one file, which is how the tests
// tell a hard link from a copy with equal bytes. If stat fails, the expectation is recorded and
// the zeroed status gives 0.
ino_t FileId(const GameDirectory& game, const std::string& relative) {
    struct stat status {};
    EXPECT_EQ(stat((game.path() / relative).c_str(), &status), 0) << relative;
    return status.st_ino;
}

struct Game {
    GameDirectory game;
    Game() {
        game.Write("GLOBAL.BSA", kOriginal);
        game.WriteText("GLOBAL/VOC/Files.txt", "A.VOC\r\n");
        game.WriteText("GLOBAL/VOC/A.VOC", "first edit");
    }
};

}  // namespace

TEST(KeepOriginal, TheFirstRepackKeepsTheOldArchiveAndLaterOnesNeverTouchIt) {
    Game fixture;
    GameDirectory& game = fixture.game;
    // Read before the run, because afterwards the name GLOBAL.BSA belongs to the new archive.
    ino_t original = FileId(game, "GLOBAL.BSA");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + "1/1 Files imported\r\n" + kKeptLine + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA.ORIG"), kOriginal);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.VOC", ToBytes("first edit")}}));
    // With the kept name on the old inode, the new archive has to be a separate file: writing into
    // the old one would change GLOBAL.BSA.ORIG through the link as well.
    if (!TestingWindows()) {
        EXPECT_EQ(FileId(game, "GLOBAL.BSA.ORIG"), original) << "kept as a hard link";
    }

    game.WriteText("GLOBAL/VOC/A.VOC", "second edit");
    run = game.Run("repackbsa");
    // No kept line this time: the archive replaced here is the one holding "first edit", and it is
    // not kept.
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + "1/1 Files imported\r\n" + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA.ORIG"), kOriginal);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.VOC", ToBytes("second edit")}}));
    // The full listing also shows that no temporary file stays behind.
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL.BSA.ORIG", "GLOBAL/Record.txt",
                                                      "GLOBAL/VOC/A.VOC", "GLOBAL/VOC/Files.txt"}));
}

TEST(KeepOriginal, NothingIsKeptWhenThereWasNoArchive) {
    Game fixture;
    GameDirectory& game = fixture.game;
    std::filesystem::remove(game.path() / "GLOBAL.BSA");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + "1/1 Files imported\r\n" + kClosing);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.ORIG"));
}

TEST(KeepOriginal, WithoutHardLinksTheOldArchiveIsCopied) {
    if (TestingWindows()) GTEST_SKIP() << "the file system without hard links is a POSIX preload";
    Game fixture;
    GameDirectory& game = fixture.game;
    game.WithoutHardLinks();
    ino_t original = FileId(game, "GLOBAL.BSA");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + "1/1 Files imported\r\n" + kKeptLine + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA.ORIG"), kOriginal);
    // The bytes are equal but the inode is not, so this is a copy. It is made under the .tmp name,
    // which must be gone at the end.
    EXPECT_NE(FileId(game, "GLOBAL.BSA.ORIG"), original);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.ORIG.tmp"));
}

// When the copy cannot be made (here the file-size limit stops it, as a full disk would), the
// run ends with the report before anything is replaced.
TEST(KeepOriginal, AFailureToKeepItLeavesTheOldArchive) {
    if (TestingWindows()) GTEST_SKIP() << "the file system without hard links is a POSIX preload";
    Game fixture;
    GameDirectory& game = fixture.game;
    // The old archive exceeds the 100000-byte limit given to Run below, while the new one, holding
    // only "first edit", is far under it. The copy is therefore what fails.
    const Bytes big = MakeArchive({{"OLD.VOC", Bytes(300000, 7)}});
    game.Write("GLOBAL.BSA", big);
    game.WithoutHardLinks();
    RunResult run = game.Run("repackbsa", "", {}, 100000);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + "1/1 Files imported\r\n" +
                           Report("repackbsa", "EWriteError",
                                  "Cannot write file " + game.Printed("GLOBAL.BSA.ORIG.tmp") + ": File too large"));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), big);
    // Neither the partial .tmp copy nor GLOBAL/Record.txt is there after the failed run.
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/VOC/A.VOC", "GLOBAL/VOC/Files.txt"}));
}
