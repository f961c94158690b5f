// Faults from outside the input: a file system that refuses a file, a file-size limit, a work
// tree that is missing or read-only, and a run killed half-way. Each run either does its job
// or ends with the error report; the repacker's old archive survives every failure.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "dialogue_text.h"
#include "game_directory.h"
#include "scramble.h"

namespace fs = std::filesystem;

namespace {

Bytes Scrambled(Bytes bytes) {
    Scramble(bytes);
    return bytes;
}

std::string Progress(int n) {
    std::string lines;
    for (int d = 1; d <= n; ++d) lines += std::to_string(d) + "/" + std::to_string(n) + " Files imported\r\n";
    return lines;
}

// An entry streamed into its file, as INF text is.
const Bytes kArchive = MakeArchive({{"A.INF", ToBytes("a")}});

// A game directory with an old archive and a VOC list naming one file of 1000 bytes.
struct RepackFixture {
    GameDirectory game;
    Bytes old = MakeArchive({{"OLD.VOC", ToBytes("old")}});
    RepackFixture() {
        game.Write("GLOBAL.BSA", old);
        game.WriteText("GLOBAL/VOC/Files.txt", "A.VOC\r\n");
        game.Write("GLOBAL/VOC/A.VOC", Bytes(1000, 'a'));
    }
};

}  // namespace

TEST(Fault, UnpackStopsWhereTheTreeCannotTakeAFile) {
    struct Case {
        std::string name;
        std::function<void(const GameDirectory&)> setUp;
        std::string kind;
        std::string message;  // before the path
        std::string path;
        std::string after;  // after the path
    };
    const Case cases[] = {
        {"the root is a file", [](const GameDirectory& g) { g.WriteText("GLOBAL", ""); }, "EFCreateError",
         "Cannot create file ", "GLOBAL/SET", ""},
        {"a type directory is a file", [](const GameDirectory& g) { g.WriteText("GLOBAL/VOC", ""); },
         "EFCreateError", "Cannot create file ", "GLOBAL/VOC", ""},
        {"an entry's file is a directory", [](const GameDirectory& g) { fs::create_directories(g.path() / "GLOBAL/INF/A.INF"); },
         "EFCreateError", "Cannot create file ", "GLOBAL/INF/A.INF", ""},
        {"the list is a directory", [](const GameDirectory& g) { fs::create_directories(g.path() / "GLOBAL/INF/Files.txt"); },
         "EInOutError", "Cannot append to file ", "GLOBAL/INF/Files.txt",
         // The system's text: Windows refuses to open a directory as a file with "access denied".
         TestingWindows() ? ": Permission denied" : ": Is a directory"},
    };
    for (const Case& c : cases) {
        GameDirectory game;
        game.Write("GLOBAL.BSA", kArchive);
        c.setUp(game);
        RunResult run = game.Run("unpackbsa");
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, kUnpackStart + Report("unpackbsa", c.kind, c.message + game.Printed(c.path) + c.after))
            << c.name;
        EXPECT_EQ(game.Read("GLOBAL.BSA"), kArchive) << c.name;
    }
}

TEST(Fault, UnpackIntoAReadOnlyTreeStopsWithTheReport) {
    GameDirectory game;
    if (std::string why = game.AsUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
    game.Write("GLOBAL.BSA", kArchive);
    fs::create_directories(game.path() / "GLOBAL/INF");
    fs::permissions(game.path() / "GLOBAL/INF", fs::perms::owner_read | fs::perms::owner_exec);
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kUnpackStart + Report("unpackbsa", "EFCreateError",
                                             "Cannot create file " + game.Printed("GLOBAL/INF/A.INF")));
}

TEST(Fault, UnpackStopsWhenAListReachesTheFileSizeLimit) {
    if (TestingWindows()) GTEST_SKIP() << "the failed write comes from a POSIX file-size limit";
    // Four hundred one-byte entries: every file fits in 4096 bytes (standard output too, which
    // the limit also holds), but not the list, 11 bytes a line: its 373rd line fails.
    std::vector<std::pair<std::string, Bytes>> entries;
    for (int i = 1000; i < 1400; ++i) entries.push_back({"F" + std::to_string(i) + ".INF", Scrambled(ToBytes("v"))});
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    RunResult run = game.Run("unpackbsa", "", {}, 4096);
    std::string progress;
    for (int d = 40; d <= 360; d += 40) {
        std::string count = std::to_string(d) + "/400";
        progress += std::string(7 - count.size(), ' ') + count + " Files extracted\r\n";
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kUnpackStart + progress +
                           Report("unpackbsa", "EInOutError",
                                  "Cannot append to file " + game.Printed("GLOBAL/INF/Files.txt") + ": File too large"));
    EXPECT_EQ(game.ReadText("GLOBAL/INF/F1372.INF"), "v");
}

TEST(Fault, RepackStoppedByTheFileSizeLimitKeepsTheOldArchive) {
    if (TestingWindows()) GTEST_SKIP() << "the failed write comes from a POSIX file-size limit";
    // The new archive is 2 + 200000 + 18 bytes, more than the writer buffers: the limit falls in
    // the data or in the directory. (It holds standard output as well, so it stays above what
    // the run prints.)
    struct Case {
        std::uint64_t limit;
        std::string progress;
    };
    const Case cases[] = {{1000, ""}, {200019, Progress(1)}};
    for (const Case& c : cases) {
        RepackFixture fixture;
        fixture.game.Write("GLOBAL/VOC/A.VOC", Bytes(200000, 'a'));
        RunResult run = fixture.game.Run("repackbsa", "", {}, c.limit);
        EXPECT_EQ(run.status, 1) << c.limit;
        EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + c.progress +
                               Report("repackbsa", "EWriteError",
                                      "Cannot write file " + fixture.game.Printed("GLOBAL.BSA.tmp") +
                                          ": File too large"))
            << c.limit;
        EXPECT_EQ(fixture.game.Read("GLOBAL.BSA"), fixture.old) << c.limit;
        EXPECT_FALSE(fixture.game.Exists("GLOBAL.BSA.tmp")) << c.limit;
    }
}

TEST(Fault, RepackStopsWhereItCannotCreateOrReadAFile) {
    struct Case {
        std::string name;
        std::string directory;  // made where a file must be
        std::string printed;    // its path as the report names it
        std::string listReport;
        std::string kind;
        std::string message;
    };
    const Case cases[] = {
        {"the list is a directory", "GLOBAL/VOC/Files.txt", RepackListPath("VOC"),
         "MIF-List not found!\r\nVOC-List found!\r\n",
         "EFOpenError", "Cannot open file "},
        {"the new archive's file is a directory", "GLOBAL.BSA.tmp", "GLOBAL.BSA.tmp", ListReport({"VOC"}),
         "EFCreateError", "Cannot create file "},
    };
    for (const Case& c : cases) {
        RepackFixture fixture;
        fs::remove_all(fixture.game.path() / c.directory);
        fs::create_directories(fixture.game.path() / c.directory);
        RunResult run = fixture.game.Run("repackbsa");
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, kRepackStart + c.listReport +
                               Report("repackbsa", c.kind, c.message + fixture.game.Printed(c.printed)))
            << c.name;
        EXPECT_EQ(fixture.game.Read("GLOBAL.BSA"), fixture.old) << c.name;
    }
}

TEST(Fault, RepackOverAnArchiveThatIsADirectoryLeavesNoTemporaryFile) {
    GameDirectory game;
    fs::create_directories(game.path() / "GLOBAL.BSA");
    game.WriteText("GLOBAL/VOC/Files.txt", "A.VOC\r\n");
    game.WriteText("GLOBAL/VOC/A.VOC", "a");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) + Progress(1) +
                           Report("repackbsa", "EFCreateError", "Cannot create file " + game.Printed("GLOBAL.BSA")));
    EXPECT_TRUE(fs::is_directory(game.path() / "GLOBAL.BSA"));
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));
}

TEST(Fault, RepackIntoAReadOnlyGameDirectoryKeepsTheOldArchive) {
    RepackFixture fixture;
    if (std::string why = fixture.game.AsUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
    fixture.game.Run("repackbsa", "", {"--version"});  // copies the program in while it still can
    fs::permissions(fixture.game.path(), fs::perms::owner_read | fs::perms::owner_exec);
    RunResult run = fixture.game.Run("repackbsa");
    fs::permissions(fixture.game.path(), fs::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC"}) +
                           Report("repackbsa", "EFCreateError",
                                  "Cannot create file " + fixture.game.Printed("GLOBAL.BSA.tmp")));
    EXPECT_EQ(fixture.game.Read("GLOBAL.BSA"), fixture.old);
}

// A folder the user may not open is not a missing one. Taken for one, the repacker would leave
// its type (here every sound) out of the new archive and end as if all were well.
TEST(Fault, RepackStopsWhereATreeFolderCannotBeExamined) {
    GameDirectory game;
    if (std::string why = game.AsUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
    const Bytes archive = MakeArchive({{"A.VOC", ToBytes("a")}, {"B.INF", ToBytes("b")}});
    game.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(game.Run("unpackbsa").status, 0);
    fs::permissions(game.path() / "GLOBAL/VOC", fs::perms::none);
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + "MIF-List not found!\r\n" +
                           Report("repackbsa", "EInOutError",
                                  "Cannot examine " + game.Printed("GLOBAL/VOC/Files.txt") + ": Permission denied"));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));
}

// A game folder that may be named but not searched: whether PAL.COL is there cannot be told,
// and neither program goes on as if it were not (the unpacker would then also say that
// GLOBAL.BSA is missing).
TEST(Fault, APalColThatCannotBeExaminedStopsBothPrograms) {
    GameDirectory game;
    if (std::string why = game.AsUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
    const Bytes archive = MakeArchive({{"A.VOC", ToBytes("a")}});
    game.Write("ZERIN/GLOBAL.BSA", archive);
    game.WriteText("ZERIN/GLOBAL/VOC/Files.txt", "A.VOC\r\n");
    game.WriteText("ZERIN/GLOBAL/VOC/A.VOC", "new");
    fs::permissions(game.path() / "ZERIN", fs::perms::owner_read | fs::perms::owner_write);
    const std::string folder = (game.path() / "ZERIN").string();
    const struct {
        std::string program, banner;
    } programs[] = {{"unpackbsa", kUnpackBanner}, {"repackbsa", kRepackBanner}};
    for (const auto& p : programs) {
        RunResult run = game.Run(p.program, "", {folder});
        EXPECT_EQ(run.status, 1) << p.program;
        EXPECT_EQ(run.out, p.banner + Report(p.program, "EInOutError",
                                             "Cannot examine " + game.Printed("ZERIN/PAL.COL") + ": Permission denied"))
            << p.program;
    }
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"ZERIN/GLOBAL.BSA", "ZERIN/GLOBAL/VOC/A.VOC",
                                                      "ZERIN/GLOBAL/VOC/Files.txt"}));
    EXPECT_EQ(game.Read("ZERIN/GLOBAL.BSA"), archive);
}

// A thread the system will not start (a limit on processes) costs speed, never the run: the
// programs go on with the workers that did start, or with none, as on one core.
TEST(Fault, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
    if (TestingWindows()) GTEST_SKIP() << "the thread limit is a preloaded POSIX library";
    // Strips of the built-in palette's indices but 113 and 114 (its second and third white),
    // which come back as themselves, and an entry carried as it is.
    std::vector<std::pair<std::string, Bytes>> entries;
    for (int k = 10; k < 30; ++k) {
        Bytes pixels(64 * 8);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 5 + k) % 113);
        entries.push_back({"S" + std::to_string(k) + ".SET", pixels});
    }
    entries.push_back({"V.VOC", ToBytes("v")});
    const Bytes archive = MakeArchive(entries);

    GameDirectory unlimited;
    unlimited.Write("GLOBAL.BSA", archive);
    const RunResult unpacked = unlimited.Run("unpackbsa");
    const std::vector<std::string> tree = unlimited.Files();
    const RunResult repacked = unlimited.Run("repackbsa");
    ASSERT_EQ(unpacked.status, 0);
    ASSERT_EQ(repacked.status, 0);
    ASSERT_EQ(unlimited.Read("GLOBAL.BSA"), archive);

    for (unsigned threads : {0u, 1u, 2u}) {
        GameDirectory game;
        game.WithThreadLimit(4, threads);  // three workers wanted
        game.Write("GLOBAL.BSA", archive);
        RunResult run = game.Run("unpackbsa");
        EXPECT_EQ(run.status, 0) << threads;
        EXPECT_EQ(run.out, unpacked.out) << threads;
        const std::vector<std::string> files = game.Files();
        EXPECT_EQ(files, tree) << threads;
        for (const std::string& file : files) {
            if (file.starts_with("GLOBAL/")) {
                EXPECT_EQ(game.Read(file), unlimited.Read(file)) << threads << " " << file;
            }
        }
        run = game.Run("repackbsa");
        EXPECT_EQ(run.status, 0) << threads;
        EXPECT_EQ(run.out, repacked.out) << threads;
        EXPECT_EQ(game.Read("GLOBAL.BSA"), archive) << threads;
    }
}

// Run in the wrong folder, or before unpacking: the game's archive must not become empty.
TEST(Fault, RepackWithoutAWorkTreeLeavesTheArchiveAsItIs) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", kArchive);
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRepackStart + kNoLists + kClosing);
    EXPECT_EQ(game.Files(), std::vector<std::string>{"GLOBAL.BSA"});
    EXPECT_EQ(game.Read("GLOBAL.BSA"), kArchive);
}

TEST(Fault, AKilledRepackLeavesTheOldArchive) {
    if (TestingWindows()) GTEST_SKIP() << "a named pipe holds the run";
    // Sixteen files of a mebibyte, then a named pipe no one writes to: the repacker writes the
    // files into the new archive and then waits on the pipe until it is killed.
    RepackFixture fixture;
    GameDirectory& game = fixture.game;
    std::string list;
    for (int i = 0; i < 16; ++i) {
        std::string name = "BIG" + std::to_string(i + 10) + ".VOC";
        game.Write("GLOBAL/VOC/" + name, Bytes(1 << 20, static_cast<std::uint8_t>(i)));
        list += name + "\r\n";
    }
    game.WriteText("GLOBAL/VOC/Files.txt", list + "PIPE.VOC\r\n");
    ASSERT_EQ(mkfifo((game.path() / "GLOBAL/VOC/PIPE.VOC").c_str(), 0600), 0);

    int pid = game.Start("repackbsa");
    int status = 0;
    while (!game.Exists("GLOBAL.BSA.tmp")) {
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the repacker ended before it was killed";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGKILL);
    EXPECT_EQ(game.Finish(pid).status, 128 + SIGKILL);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), fixture.old);

    // The next run writes over what the killed one left.
    game.WriteText("GLOBAL/VOC/Files.txt", "A.VOC\r\n");
    EXPECT_EQ(game.Run("repackbsa").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.VOC", Bytes(1000, 'a')}}));
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));
}
