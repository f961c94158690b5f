/*
 * Runs unpackbsa on small archives built in memory and checks its exit status, its exact output
 * and the tree it leaves under GLOBAL. A typical test writes GLOBAL.BSA into a GameDirectory,
 * calls Run with the text for standard input, and compares the output with kUnpackStart, the
 * expected warnings and progress lines, and kClosing. Run can also take program arguments and a
 * limit on file size, which the tests of oversized and failing writes use. The sample entries are
 * shared constants, while each test makes its own directories, so the tests do not depend on each
 * other's order.
 */
#include <gtest/gtest.h>

#include "dialogue_text.h"
#include "game_directory.h"
#include "scramble.h"

namespace {

// The directories the unpacker creates under GLOBAL even when the archive has no entry of that
// type. A type outside this list is extracted with a warning.
const std::vector<std::string> kTypeDirectories = {"CFA", "CIF", "DFA", "IMG", "INF", "MIF",
                                                   "RMD", "SET", "VOC", "XFM", "XMI"};

// Takes its argument by value, so the caller's clear bytes stay unchanged and can still serve as
// the expected result.
Bytes Scrambled(Bytes bytes) {
    Scramble(bytes);
    return bytes;
}

// Fills a buffer with a predictable pattern that wraps at 256: with seed 5 the bytes run 5, 18,
// 31, and byte 20 is 265 - 256 = 9. Because 13 is odd, no value repeats within the first 256
// bytes, so a shifted or swapped stretch shows up in a comparison.
Bytes Sequence(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

// An archive of carried entries: damaged maps, an INF, and an IMG whose layout is not a picture.
const Bytes kRmd = ToBytes("map data");
// 300 bytes is longer than one full cycle of the pattern and covers every byte value, so the
// scrambling is checked on all of them.
const Bytes kInfClear = Sequence(300, 5);
const Bytes kOddImg = ToBytes("12345");
// The order matters: the progress and warning texts below expect B.RMD first, and the
// failed-creation test needs one good entry before A.INF. The lower-case M.mif checks that the
// type is matched without regard to case while the file keeps its own spelling. The list copies
// the constants above, so it must stay below them, as they are initialised in order of definition.
const std::vector<std::pair<std::string, Bytes>> kEntries = {
    {"B.RMD", kRmd}, {"A.INF", Scrambled(kInfClear)}, {"E.IMG", kOddImg}, {"M.mif", ToBytes("")}};

}  // namespace

// Empty lines as the answer select converted mode, in which the INF is unscrambled. A map or
// picture that cannot be converted brings a warning and is written byte for byte instead of ending
// the run.
TEST(Unpack, ConvertedModeWritesFilesListsAndProgress) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    RunResult run = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(run.status, 0);
    // The count in the map warning is the entry's first two bytes read low byte first: "map data"
    // starts with 0x6D 0x61, and 0x61 * 256 + 0x6D = 24941. A warning comes before the progress
    // line of its own entry.
    EXPECT_EQ(run.out, kUnpackStart + "WARNING: the map B.RMD is damaged: it decodes to 24941 values, not 12,288; it is extracted as stored.\r\n" +
                           "1/4 Files extracted\r\n2/4 Files extracted\r\n"
                           "WARNING: the IMG entry E.IMG of 5 bytes has none of the picture layouts; it is extracted "
                           "as stored.\r\n"
                           "3/4 Files extracted\r\n" + "WARNING: the map M.mif is damaged: it does not begin with an MHDR chunk; it is extracted as stored.\r\n" +
                           "4/4 Files extracted\r\n" + kClosing);
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/IMG/E.IMG", "GLOBAL/IMG/Files.txt",
                                                      "GLOBAL/INF/A.INF", "GLOBAL/INF/Files.txt", "GLOBAL/MIF/Files.txt",
                                                      "GLOBAL/MIF/M.mif", "GLOBAL/RMD/B.RMD", "GLOBAL/RMD/Files.txt",
                                                      "GLOBAL/Record.txt"}));
    EXPECT_EQ(game.Read("GLOBAL/RMD/B.RMD"), kRmd);
    EXPECT_EQ(game.Read("GLOBAL/INF/A.INF"), kInfClear);
    EXPECT_EQ(game.Read("GLOBAL/IMG/E.IMG"), kOddImg);
    EXPECT_EQ(game.Read("GLOBAL/MIF/M.mif"), Bytes{});
    EXPECT_EQ(game.ReadText("GLOBAL/INF/Files.txt"), "A.INF\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/MIF/Files.txt"), "M.mif\r\n");
    // Files() names no empty directories, so the types without entries have to be checked one by
    // one.
    for (const std::string& type : kTypeDirectories) EXPECT_TRUE(game.Exists("GLOBAL/" + type)) << type;
}

TEST(Unpack, RawModeKeepsInfScrambledAndAcceptsAnyCase) {
    // The answer may end with the input, with either kind of line end, or with the byte 0x1A; none
    // of these counts as part of the word.
    for (std::string answer : {"raw", "RaW\r\n", "RAW\n", "raw\x1a"}) {
        GameDirectory game;
        game.Write("GLOBAL.BSA", MakeArchive(kEntries));
        RunResult run = game.Run("unpackbsa", answer);
        EXPECT_EQ(run.status, 0);
        // Raw mode must give back exactly the stored, still scrambled bytes; the list is the same
        // in both modes.
        EXPECT_EQ(game.Read("GLOBAL/INF/A.INF"), Scrambled(kInfClear)) << answer;
        EXPECT_EQ(game.ReadText("GLOBAL/INF/Files.txt"), "A.INF\r\n");
    }
    // Anything else is converted mode.
    for (std::string answer : {" raw", "raw ", "rawx", "r\raw"}) {
        GameDirectory game;
        game.Write("GLOBAL.BSA", MakeArchive(kEntries));
        game.Run("unpackbsa", answer);
        // Spaces are not trimmed, and a carriage return inside the word is not dropped: the last
        // answer is "r", a carriage return and "aw". The clear INF proves that converted mode ran.
        EXPECT_EQ(game.Read("GLOBAL/INF/A.INF"), kInfClear) << answer;
    }
}

// An absent archive is reported in the output only: the status stays 0 and the closing text still
// appears. The check comes before any directory is made.
TEST(Unpack, MissingArchiveCreatesNothing) {
    GameDirectory game;
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kUnpackStart + "ERROR: GLOBAL.BSA not found!\r\n" + kClosing);
    EXPECT_FALSE(game.Exists("GLOBAL"));
}

TEST(Unpack, DamagedArchivesAreNamedAndCreateNothing) {
    struct Case {
        Bytes archive;
        std::string message;
    };
    Bytes tooMany = MakeArchive({{"A.VOC", ToBytes("x")}});
    // The count is stored low byte first at the start of the file. Three records need 3 * 18 = 54
    // bytes, but this file has only 2 + 1 + 18 = 21.
    tooMany[0] = 3;  // three records claimed, one present
    // The one-byte file cannot even hold the two-byte count, so it gets a different message from a
    // directory that does not fit.
    const Case cases[] = {
        {ToBytes("\x01"), "ERROR: GLOBAL.BSA is too short to be an archive!\r\n"},
        {tooMany, "ERROR: GLOBAL.BSA is damaged: its directory of 3 entries does not fit in the file!\r\n"},
    };
    for (const Case& c : cases) {
        GameDirectory game;
        game.Write("GLOBAL.BSA", c.archive);
        RunResult run = game.Run("unpackbsa");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kUnpackStart + c.message + kClosing);
        EXPECT_FALSE(game.Exists("GLOBAL"));
    }
}

TEST(Unpack, ShortArchiveWarnsAndCutsTheEntriesAtItsEnd) {
    // The directory says 10 + 60 + 5 bytes of data; the file holds 6 before its directory.
    Bytes archive = {3, 0};
    for (char c : std::string("ABCDEF")) archive.push_back(static_cast<std::uint8_t>(c));
    Bytes records = MakeArchive({{"A.RMD", Bytes(10)}, {"B.RMD", Bytes(60)}, {"C.RMD", Bytes(5)}});
    // Only the last 54 bytes are taken, the three 18-byte records, so the directory is well formed
    // while the data before it is too short.
    archive.insert(archive.end(), records.end() - 54, records.end());
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    RunResult run = game.Run("unpackbsa");
    // The file has 2 + 6 + 54 = 62 bytes where its directory calls for 2 + 75 + 54 = 131, hence 69
    // missing. A.RMD still gets its full 10 bytes, so only B.RMD and C.RMD count as cut, and
    // neither brings a map warning. A.RMD starts with "AB", which reads as 0x42 * 256 + 0x41 =
    // 16961.
    EXPECT_EQ(run.out, kUnpackStart +
                           "WARNING: GLOBAL.BSA is 69 bytes shorter than its directory says; "
                           "2 entries are cut short.\r\n" +
                           "WARNING: the map A.RMD is damaged: it decodes to 16961 values, not 12,288; it is extracted as stored.\r\n" +
                           "1/3 Files extracted\r\n2/3 Files extracted\r\n3/3 Files extracted\r\n" + kClosing);
    // Each entry takes the bytes its offset gives (here the directory's), as far as the file
    // goes; one that starts past the end is an empty file, still listed.
    EXPECT_EQ(game.Read("GLOBAL/RMD/A.RMD"), Bytes(archive.begin() + 2, archive.begin() + 12));
    // B.RMD starts at 12 and should run to 72, but the file ends at 62, so 50 of its 60 bytes are
    // written. C.RMD would start at 72, past the end.
    EXPECT_EQ(game.Read("GLOBAL/RMD/B.RMD"), Bytes(archive.begin() + 12, archive.end()));
    EXPECT_EQ(game.Read("GLOBAL/RMD/C.RMD"), Bytes{});
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/Files.txt"), "A.RMD\r\nB.RMD\r\nC.RMD\r\n");
}

TEST(Unpack, ADirectoryClaimingGigabytesWritesNoMoreThanTheFileHolds) {
    // A few kilobytes whose directory claims three entries of nearly 4 GiB each. The run is
    // capped at 1 MB of file size, so writing what the directory claims would end in the error
    // report rather than fill the disk.
    Bytes archive = MakeArchive({{"A.VOC", Bytes(3000, 1)}, {"B.IMG", Bytes(100, 2)}, {"C.SET", Bytes(64, 3)}});
    for (std::size_t record = 0; record < 3; ++record) {
        // The size field is the last four bytes of an 18-byte record, at offset 14. The file is 2
        // + 3164 + 54 = 3220 bytes long, so for record 0 this gives 3220 - 54 + 14 = 3180.
        std::size_t size = archive.size() - 18 * (3 - record) + 14;
        // Low byte first, the four bytes make 0xFFFFFFF0 = 4294967280. Three such sizes less the
        // 3164 bytes of data present give the 12884898676 in the warning, a total that does not
        // fit in 32 bits.
        archive[size] = 0xF0;
        archive[size + 1] = archive[size + 2] = archive[size + 3] = 0xFF;
    }
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    RunResult run = game.Run("unpackbsa", "", {}, 1000000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kUnpackStart + "WARNING: GLOBAL.BSA is 12884898676 bytes shorter than its directory says; "
                                      "3 entries are cut short.\r\n"
                                      "1/3 Files extracted\r\n2/3 Files extracted\r\n3/3 Files extracted\r\n" +
                           kClosing);
    // The first entry takes everything after the count, directory included. The second would start
    // nearly 4 GiB in, so it and the third are empty.
    EXPECT_EQ(game.Read("GLOBAL/VOC/A.VOC"), Bytes(archive.begin() + 2, archive.end()));
    EXPECT_EQ(game.Read("GLOBAL/IMG/B.IMG"), Bytes{});
    EXPECT_EQ(game.Read("GLOBAL/SET/C.SET"), Bytes{});
    EXPECT_EQ(game.ReadText("GLOBAL/SET/Files.txt"), "C.SET\r\n");
}

TEST(Unpack, EmptyArchiveMakesTheDirectoriesOnly) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({}));
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.out, kUnpackStart + kClosing);
    EXPECT_EQ(game.Files(), (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/Record.txt"}));
    for (const std::string& type : kTypeDirectories) EXPECT_TRUE(game.Exists("GLOBAL/" + type)) << type;
}

TEST(Unpack, TenProgressLinesFor250Entries) {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (int i = 0; i < 250; ++i) entries.push_back({"F" + std::to_string(i) + ".INF", ToBytes("v")});
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    RunResult run = game.Run("unpackbsa");
    std::string progress;
    // Progress is printed at each tenth of the entries, here every 25; the archives of a few
    // entries above get a line for each one.
    for (int d = 25; d <= 250; d += 25) {
        std::string count = std::to_string(d) + "/250";
        // The count is padded on the left to the width of the last one, "250/250", which is 7
        // characters: " 25/250" gets one space.
        progress += std::string(7 - count.size(), ' ') + count + " Files extracted\r\n";
    }
    EXPECT_EQ(run.out, kUnpackStart + progress + kClosing);
}

// The lists are written afresh on each run; appending would leave B.RMD in its list twice. A file
// the archive does not name is left alone.
TEST(Unpack, RunningTwiceGivesTheSameListsAndKeepsOtherFiles) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    game.WriteText("GLOBAL/RMD/MINE.TXT", "kept");
    game.Run("unpackbsa");
    game.Run("unpackbsa");
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/Files.txt"), "B.RMD\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/MINE.TXT"), "kept");
}

TEST(Unpack, UnpackingAgainReplacesEveryFileAndNeverWritesThroughALink) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    game.Run("unpackbsa");
    // A modder's copy made as a hard link must keep its bytes when the tree is written again.
    std::filesystem::create_hard_link(game.path() / "GLOBAL/RMD/B.RMD", game.path() / "MYCOPY.RMD");
    // Different bytes from kRmd, so a write through the shared hard link would show in MYCOPY.RMD.
    // To pass, the unpacker must put a new file under the name and not overwrite the old one in
    // place.
    const Bytes newRmd = ToBytes("new map");
    game.Write("GLOBAL.BSA", MakeArchive({{"B.RMD", newRmd}, {"A.INF", Scrambled(kInfClear)}}));
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.out, kUnpackStart + "WARNING: the map B.RMD is damaged: it decodes to 25966 values, not 12,288; it is extracted as stored.\r\n" +
                           "1/2 Files extracted\r\n2/2 Files extracted\r\n" + kClosing);
    EXPECT_EQ(game.Read("GLOBAL/RMD/B.RMD"), newRmd);
    EXPECT_EQ(game.Read("MYCOPY.RMD"), kRmd);
    EXPECT_EQ(game.Read("GLOBAL/INF/A.INF"), kInfClear);
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/Files.txt"), "B.RMD\r\n");
    // Files of entries no longer in the archive stay; only the lists say what goes back.
    EXPECT_EQ(game.Read("GLOBAL/IMG/E.IMG"), kOddImg);
    // The second archive has no IMG entry, so the list of the first run has to go; otherwise it
    // would still name E.IMG as an entry to pack.
    EXPECT_FALSE(game.Exists("GLOBAL/IMG/Files.txt"));
}

// The type is the part after the dot in upper case, so B.xyz joins A.XYZ in one directory and
// brings no second warning. A name without a dot has the empty type, and its file and list land in
// GLOBAL itself.
TEST(Unpack, UnknownTypesAreExtractedRawWithAWarning) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"A.XYZ", ToBytes("a")}, {"NODOT", ToBytes("n")}, {"B.xyz", ToBytes("b")}}));
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.out, kUnpackStart + "WARNING: entries of type \"XYZ\" are extracted raw into " +
                           game.Printed("GLOBAL/XYZ") + "; repackbsa does not take them back.\r\n" +
                           "1/3 Files extracted\r\n" + "WARNING: entries of type \"\" are extracted raw into " +
                           game.Printed("GLOBAL") + "; repackbsa does not take them back.\r\n" +
                           "2/3 Files extracted\r\n3/3 Files extracted\r\n" + kClosing);
    EXPECT_EQ(game.ReadText("GLOBAL/XYZ/Files.txt"), "A.XYZ\r\nB.xyz\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/Files.txt"), "NODOT\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/NODOT"), "n");
}

// Forty types, more than the unpacker keeps lists open for, in turn three times over: every list
// still gets its three lines, in entry order.
TEST(Unpack, ListsOfManyTypesTakenInTurnKeepEveryLine) {
    std::vector<std::pair<std::string, Bytes>> entries;
    // The round is the outer loop, so neighbouring entries never share a type and each list is
    // returned to after 39 others.
    for (char round = 'A'; round <= 'C'; ++round) {
        for (int type = 10; type < 50; ++type) entries.push_back({std::string(1, round) + ".T" + std::to_string(type), ToBytes("x")});
    }
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    EXPECT_EQ(game.Run("unpackbsa").status, 0);
    for (int type = 10; type < 50; ++type) {
        std::string suffix = ".T" + std::to_string(type);
        EXPECT_EQ(game.ReadText("GLOBAL/T" + std::to_string(type) + "/Files.txt"),
                  "A" + suffix + "\r\nB" + suffix + "\r\nC" + suffix + "\r\n");
    }
}

// A skipped entry still counts in the progress and keeps its number, counted from 1, but gets
// neither a file nor a line in a list. Both kinds of slash are refused on every platform.
TEST(Unpack, NamesThatAreNotPlainFileNamesAreSkipped) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"../EVIL.VOC", ToBytes("e")},
                                          {"A/B.VOC", ToBytes("e")},
                                          {"..\\C.VOC", ToBytes("e")},
                                          {"..", ToBytes("e")},
                                          {"", ToBytes("e")},
                                          {"OK.RMD", ToBytes("ok")}}));
    RunResult run = game.Run("unpackbsa");
    std::string expected = kUnpackStart;
    const char* names[] = {"../EVIL.VOC", "A/B.VOC", "..\\C.VOC", "..", ""};
    for (int i = 0; i < 5; ++i) {
        expected += "WARNING: entry " + std::to_string(i + 1) + " has the name \"" + names[i] +
                    "\", which is not a plain file name; it is skipped.\r\n";
        expected += std::to_string(i + 1) + "/6 Files extracted\r\n";
    }
    expected += "WARNING: the map OK.RMD is damaged: it decodes to 27503 values, not 12,288; it is extracted as stored.\r\n" "6/6 Files extracted\r\n" + kClosing;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/Files.txt"), "OK.RMD\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/OK.RMD"), "ok");
    // Joined to GLOBAL/VOC the name would lead to GLOBAL/EVIL.VOC, and joined to GLOBAL to
    // EVIL.VOC beside the archive, so both places are checked.
    EXPECT_FALSE(game.Exists("EVIL.VOC"));
    EXPECT_FALSE(game.Exists("GLOBAL/EVIL.VOC"));
}

TEST(Unpack, AFileThatCannotBeCreatedEndsTheRunWithTheReport) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    // A directory standing where A.INF should go makes creating the file fail.
    std::filesystem::create_directories(game.path() / "GLOBAL/INF/A.INF");
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.status, 1);
    // The run stops at the second entry: no progress line for it, no later entries, and the report
    // in place of the closing text. What was finished before, B.RMD and its list, stays on disk.
    EXPECT_EQ(run.out, kUnpackStart + "WARNING: the map B.RMD is damaged: it decodes to 24941 values, not 12,288; it is extracted as stored.\r\n" + "1/4 Files extracted\r\n" +
                           Report("unpackbsa", "EFCreateError", "Cannot create file " + game.Printed("GLOBAL/INF/A.INF")));
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/Files.txt"), "B.RMD\r\n");
}

TEST(Unpack, AFailedWriteEndsTheRunWithTheReport) {
    if (TestingWindows()) GTEST_SKIP() << "the failed write comes from a POSIX file-size limit";
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"BIG.RMD", Bytes(200000, 7)}}));
    // The limit of 100000 bytes lies below the 200000 of the entry, so the file can be created but
    // not written in full. The progress line is missing because it follows a completed entry.
    RunResult run = game.Run("unpackbsa", "", {}, 100000);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kUnpackStart + "WARNING: the map BIG.RMD is damaged: it decodes to 1799 values, not 12,288; it is extracted as stored.\r\n" +
                           Report("unpackbsa", "EWriteError",
                                             "Cannot write file " + game.Printed("GLOBAL/RMD/BIG.RMD") +
                                                 ": File too large"));
}

TEST(Unpack, GameDirectoryArgumentAndHelp) {
    GameDirectory game;
    GameDirectory elsewhere;
    game.Write("GLOBAL.BSA", MakeArchive({{"A.VOC", ToBytes("a")}}));
    // Started in another directory, the program must work only in the one named by its argument
    // and leave its working directory untouched.
    RunResult run = elsewhere.Run("unpackbsa", "", {game.path().string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(game.ReadText("GLOBAL/VOC/A.VOC"), "a");
    EXPECT_FALSE(elsewhere.Exists("GLOBAL"));

    RunResult version = elsewhere.Run("unpackbsa", "", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "unpackbsa " ZERIN_VERSION "\n");
    // A directory argument that does not exist gives status 2, distinct from the 1 of a failed run
    // and the 0 of a missing archive.
    EXPECT_EQ(elsewhere.Run("unpackbsa", "", {(game.path() / "missing").string()}).status, 2);
}
