// Game directories are often named in the user's language, and on Windows such a name need not
// fit the ANSI code page. The programs take their arguments, reach their files and print their
// paths by the name as the system holds it (UTF-8 in the programs' output).

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue_text.h"
#include "game_directory.h"
#include "scramble.h"

namespace {

const std::string kFolderName = "Zo\xC3\xAB \xD0\xA1\xD0\xBF\xD0\xB8\xD0\xBB\xD0\xB5";  // "Zoë Спиле" in UTF-8

std::vector<std::pair<std::string, Bytes>> SortedEntries() {
    Bytes text = ToBytes("[CITY] NAME=Zerin\r\n");
    Scramble(text);
    Bytes strip(64 * 3);
    for (std::size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<std::uint8_t>(1 + i % 100);
    return {{"A.VOC", ToBytes("voice")}, {"B.INF", text}, {"C.SET", strip}};
}

}  // namespace

TEST(UnicodePaths, RoundTripInAFolderOutsideTheAnsiCodePage) {
    GameDirectory game(kFolderName);
    Bytes archive = MakeArchive(SortedEntries());
    game.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(game.Run("unpackbsa").status, 0);
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/INF/B.INF", "GLOBAL/INF/Files.txt",
                                                      "GLOBAL/Record.txt", "GLOBAL/SET/C.PNG", "GLOBAL/SET/Files.txt",
                                                      "GLOBAL/VOC/A.VOC", "GLOBAL/VOC/Files.txt"}));
    EXPECT_EQ(game.ReadText("GLOBAL/INF/B.INF"), "[CITY] NAME=Zerin\r\n");

    std::filesystem::remove(game.path() / "GLOBAL.BSA");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC", "INF", "SET"}) +
                           "1/3 Files imported\r\n2/3 Files imported\r\n3/3 Files imported\r\n" + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

TEST(UnicodePaths, TheFolderNamedAsTheArgument) {
    GameDirectory game(kFolderName);
    GameDirectory elsewhere;
    game.Write("GLOBAL.BSA", MakeArchive({{"A.VOC", ToBytes("a")}}));
    EXPECT_EQ(elsewhere.Run("unpackbsa", "", {game.path().string()}).status, 0);
    EXPECT_EQ(game.ReadText("GLOBAL/VOC/A.VOC"), "a");
    EXPECT_FALSE(elsewhere.Exists("GLOBAL"));
}

TEST(UnicodePaths, TheErrorReportNamesThePathInUtf8) {
    GameDirectory game(kFolderName);
    game.WriteText("GLOBAL/VOC/Files.txt", "MISSING.VOC\r\n");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) +
                           Report("repackbsa", "EFOpenError", "Cannot open file " + game.Printed("GLOBAL/VOC/MISSING.VOC")));
}

// An archive name's bytes above 127 are characters of the game's code page. On Linux the file
// takes the bytes as they are; on Windows it takes the name those bytes spell in the ANSI code
// page (1252 under the tests' wine: byte 0xC9 is "É"), the name the narrow-character calls gave
// it. The list keeps the archive's bytes either way, and the entry comes back unchanged.
TEST(UnicodePaths, EntryNamesOfTheGamesCodePage) {
    GameDirectory game;
    Bytes archive = MakeArchive({{"CAF\xC9.VOC", ToBytes("a")}});
    game.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(game.Run("unpackbsa").status, 0);
    std::string file = TestingWindows() ? "GLOBAL/VOC/CAF\xC3\x89.VOC" : "GLOBAL/VOC/CAF\xC9.VOC";
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/Record.txt", file, "GLOBAL/VOC/Files.txt"}));
    EXPECT_EQ(game.ReadText("GLOBAL/VOC/Files.txt"), "CAF\xC9.VOC\r\n");

    std::filesystem::remove(game.path() / "GLOBAL.BSA");
    ASSERT_EQ(game.Run("repackbsa").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}
