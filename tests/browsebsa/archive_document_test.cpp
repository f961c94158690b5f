// The archive document without a display: it opens the sample archive, changes it as a modder
// would in the window, and saves; the saved archive must be byte for byte what the real
// repackbsa makes from a work tree changed the same way.

#include "archive_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "failure.h"
#include "game_directory.h"
#include "png_maker.h"
#include "tmx.h"

namespace fs = std::filesystem;

namespace {

// Drives ArchiveDocument from opening through editing, undoing, saving and exporting, and checks
// both its own view of the entries and the files left on disk. The SampleArchive fixture gives
// each test a fresh GLOBAL.BSA beside its unpacked tree under GLOBAL, which serves as the source
// of replacement files and as the reference for exported ones. Tests look entries up by name with
// IndexOf and pass the index to the document's calls. Refusals arrive as thrown Failure objects,
// while problems on opening come back in a Result.
std::string Path(const GameDirectory& game, const std::string& relative) { return (game.path() / relative).string(); }

// The sample archive of make demo, unpacked by the real unpackbsa.
class SampleArchive : public ::testing::Test {
protected:
    // The archive's bytes are read before any tool or test can rewrite GLOBAL.BSA, so they can
    // later prove that a file is untouched. A failed ASSERT here makes GoogleTest skip the test
    // body. The two line ends are the input handed to unpackbsa.
    void SetUp() override {
        std::string command = std::string(BSAGEN) + " sample '" + game.path().string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        original = game.Read("GLOBAL.BSA");
        ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros need a function that returns void. The
    // pointer is moved out of the Result, so the calling test owns the document.
    std::unique_ptr<ArchiveDocument> OpenSample() {
        Result<std::unique_ptr<ArchiveDocument>> opened = ArchiveDocument::Open(Path(game, "GLOBAL.BSA"));
        EXPECT_TRUE(opened) << opened.problem;
        return std::move(*opened.value);
    }

    // Compares whole names, type included. An entry marked as deleted is still found until the
    // archive is saved, which lets tests look at its state. A missing name fails the test but
    // still returns 0, a valid index, so later failures may be about the wrong entry.
    static std::size_t IndexOf(const ArchiveDocument& document, const std::string& name) {
        for (std::size_t k = 0; k < document.Count(); ++k) {
            if (document.Entry(k).name == name) return k;
        }
        ADD_FAILURE() << name << " is not in the archive";
        return 0;
    }

    // Writes the list of a type directory.
    void WriteList(const std::string& type, const std::vector<std::string>& lines) {
        // Each name ends with CR LF, the last one too. The text replaces the whole list, so names
        // that should stay must be given again.
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        game.WriteText("GLOBAL/" + type + "/Files.txt", text);
    }

    GameDirectory game;
    Bytes original;
};

// An RGBA picture of every colour a painter might pick: nothing of it is in any palette.
Bytes PaintedPng(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    RgbaPixels pixels{width, height, {}, {}};
    for (std::uint32_t k = 0; k < width * height; ++k) {
        // The product wraps at 32 bits and the mask keeps the low 24. With seed 7, pixel 0 gets
        // 0x000007 and pixel 1 gets 0x3779B8. The multiplier is odd, so no colour repeats within
        // 2^24 pixels.
        pixels.colours.push_back((k * 2654435761u + seed) & 0xFFFFFF);
        // Pixels 0, 7, 14 and so on are fully transparent, so the conversion has to deal with
        // transparency as well as strange colours.
        pixels.alpha.push_back(k % 7 == 0 ? 0 : 255);
    }
    return MakeRgbaPng(pixels);
}

// The width and height in a PNG's header.
std::pair<std::uint32_t, std::uint32_t> PngSize(const Bytes& png) {
    // PNG numbers are big-endian: bytes 0, 0, 1, 64 give 320. The first byte is made unsigned
    // before the shift by 24, which would otherwise reach the sign bit of an int.
    auto word = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    // The 8-byte signature, the chunk length and the chunk type IHDR take 16 bytes; the width and
    // then the height follow. The picture must therefore hold at least 24 bytes.
    return {word(16), word(20)};
}

// The line repackbsa printed that starts with prefix.
std::string LineStartingWith(const std::string& out, const std::string& prefix) {
    // Takes the first place where the prefix occurs, without checking that a line begins there. If
    // no CR LF follows, the length becomes huge and substr stops at the end of the text.
    std::size_t at = out.find(prefix);
    if (at == std::string::npos) return {};
    return out.substr(at, out.find("\r\n", at) - at);
}

// The same edits are made twice, first in the tree for repackbsa and then through the document.
// Editing the tree first does not disturb the document, which reads GLOBAL.BSA and takes the
// changed files as its replacements.
TEST_F(SampleArchive, SavedArchiveIsWhatRepackbsaMakesFromTheSameFiles) {
    // The work tree changed as a modder would: CITY.PNG painted anew, DOOR.WAV saved by an
    // editor at 44.1 kHz stereo, a cell of CRYPT's map painted anew, SAMPLE.MIF left out,
    // TOWNS.INF renamed, a tile strip added.
    auto [width, height] = PngSize(game.Read("GLOBAL/IMG/CITY.PNG"));
    TmxMap crypt = ReadTmx(game.Read("GLOBAL/MIF/CRYPT.TMX"), "CRYPT.TMX");
    // The cell is reached through a level group and its first inner layer, so a map without a
    // group at the top must stop the test here.
    ASSERT_EQ(crypt.layers.at(0).kind, TmxLayerKind::kGroup);
    std::uint32_t& cell = crypt.layers[0].layers.at(0).gids.at(0);
    // A tile number is the map's first number plus the cell's value. Choosing between 0x0202 and
    // 0x0303 guarantees a change: a cell already holding 0x0202 gets 0x0303, any other gets
    // 0x0202. As cell is a reference, the map written next contains it.
    cell = cell == crypt.firstGid + 0x0202 ? crypt.firstGid + 0x0303 : crypt.firstGid + 0x0202;
    game.Write("GLOBAL/MIF/CRYPT.TMX", WriteTmx(crypt));
    // The new picture keeps the old width and height; only its pixels differ.
    game.Write("GLOBAL/IMG/CITY.PNG", PaintedPng(width, height, 7));
    std::string wav = std::string(BSAGEN) + " wav '" + Path(game, "GLOBAL/VOC/DOOR.WAV") + "' > /dev/null";
    ASSERT_EQ(std::system(wav.c_str()), 0);
    // SAMPLE.MIF's file stays in the directory. Its absence from this list is what keeps it out of
    // the repacked archive.
    WriteList("MIF", {"CRYPT.TMX", "SHORT.TMX"});
    fs::rename(game.path() / "GLOBAL/INF/TOWNS.INF", game.path() / "GLOBAL/INF/TOWNS2.INF");
    WriteList("INF", {"TOWNS2.INF"});
    game.Write("GLOBAL/SET/ZZADD.PNG", PaintedPng(64, 3, 99));
    WriteList("SET", {"TILES.PNG", "ZZADD.PNG"});

    std::unique_ptr<ArchiveDocument> document = OpenSample();
    EXPECT_TRUE(document->Replace(IndexOf(*document, "CITY.IMG"), Path(game, "GLOBAL/IMG/CITY.PNG")).empty());
    // Replace returns the notes to show the user. The sound is resampled and so has one, kept here
    // until repackbsa has printed its own line for comparison; the picture and the map have none.
    std::vector<std::string> soundNotes =
        document->Replace(IndexOf(*document, "DOOR.VOC"), Path(game, "GLOBAL/VOC/DOOR.WAV"));
    EXPECT_TRUE(document->Replace(IndexOf(*document, "CRYPT.MIF"), Path(game, "GLOBAL/MIF/CRYPT.TMX")).empty());
    document->Delete(IndexOf(*document, "SAMPLE.MIF"));
    EXPECT_EQ(document->Rename(IndexOf(*document, "TOWNS.INF"), "TOWNS2"), "TOWNS2.INF");
    EXPECT_TRUE(document->Add(Path(game, "GLOBAL/SET/ZZADD.PNG"), "SET").empty());
    EXPECT_TRUE(document->Modified());
    EXPECT_EQ(document->Entry(IndexOf(*document, "CITY.IMG")).state, EntryState::kReplaced);
    EXPECT_EQ(document->Entry(IndexOf(*document, "SAMPLE.MIF")).state, EntryState::kDeleted);
    EXPECT_EQ(document->Entry(IndexOf(*document, "ZZADD.SET")).state, EntryState::kAdded);

    EXPECT_EQ(document->Save({}), std::vector<std::string>{"The previous archive is kept as GLOBAL.BSA.ORIG."});
    EXPECT_FALSE(document->Modified());
    // Must be read before repackbsa runs, because that writes its own result over GLOBAL.BSA.
    const Bytes saved = game.Read("GLOBAL.BSA");
    EXPECT_EQ(game.Read("GLOBAL.BSA.ORIG"), original);

    RunResult repacked = game.Run("repackbsa", "\r\n\r\n");
    ASSERT_EQ(repacked.status, 0) << repacked.out;
    EXPECT_EQ(saved, game.Read("GLOBAL.BSA"));
    // The sound's line is the one repackbsa prints.
    std::string line = LineStartingWith(repacked.out, "DOOR.WAV: ");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also stops the test if the line was not found, since an empty string would not match.
    ASSERT_EQ(line.rfind("DOOR.WAV: 44100 Hz stereo 16-bit made 11111 Hz mono 8-bit", 0), 0u) << repacked.out;
    EXPECT_EQ(soundNotes, std::vector<std::string>{line});

    // The saved archive is the document's archive now: every entry unchanged, deleted ones gone.
    EXPECT_EQ(document->Count(), 30u);
    // The count is still 30 because one entry left and one came. The added entry stands last.
    EXPECT_EQ(document->Entry(document->Count() - 1).name, "ZZADD.SET");
    EXPECT_EQ(document->Entry(document->Count() - 1).state, EntryState::kUnchanged);
}

// The changes build on each other: renaming CITY.IMG frees its name for the picture added
// afterwards. Undoing from the newest back removes that addition before the old name returns.
TEST_F(SampleArchive, EveryChangeIsUndoneUntilTheArchiveIsAsItWas) {
    std::unique_ptr<ArchiveDocument> document = OpenSample();
    std::vector<std::pair<std::string, std::uint32_t>> before;
    for (std::size_t k = 0; k < document->Count(); ++k) before.emplace_back(document->Entry(k).name, document->Entry(k).size);

    auto [width, height] = PngSize(game.Read("GLOBAL/IMG/CITY.PNG"));
    game.Write("GLOBAL/IMG/CITY.PNG", PaintedPng(width, height, 3));
    document->Replace(IndexOf(*document, "CITY.IMG"), Path(game, "GLOBAL/IMG/CITY.PNG"));
    document->Rename(IndexOf(*document, "CITY.IMG"), "TOWN.PNG");
    document->Delete(IndexOf(*document, "RAT1.CFA"));
    document->Add(Path(game, "GLOBAL/IMG/CITY.PNG"), "IMG");

    std::vector<std::string> undone;
    while (std::optional<std::string> what = document->Undo()) undone.push_back(*what);
    // Each text names the entry as it was called when the change was made, which is why the
    // replacement speaks of CITY.IMG although the entry was renamed later.
    EXPECT_EQ(undone, (std::vector<std::string>{"the addition of CITY.IMG", "the deletion of RAT1.CFA",
                                                "the renaming of CITY.IMG to TOWN.IMG",
                                                "the replacement of CITY.IMG"}));
    EXPECT_FALSE(document->Modified());
    std::vector<std::pair<std::string, std::uint32_t>> after;
    for (std::size_t k = 0; k < document->Count(); ++k) {
        after.emplace_back(document->Entry(k).name, document->Entry(k).size);
        EXPECT_EQ(document->Entry(k).state, EntryState::kUnchanged) << document->Entry(k).name;
    }
    EXPECT_EQ(after, before);

    // Saving after all the undoing shows that the contents are back too, beyond the names and
    // sizes compared above. COPY.BSA did not exist, so there is no previous file to keep as .ORIG.
    document->SaveAs(Path(game, "COPY.BSA"), {});
    EXPECT_EQ(game.Read("COPY.BSA"), original);
    EXPECT_FALSE(game.Exists("COPY.BSA.ORIG"));
}

// One index serves for the whole test, since renaming does not move the entry. Each accepted name
// replaces the one before it.
TEST_F(SampleArchive, RenameKeepsTheTypeAndRefusesNamesTheArchiveCannotHold) {
    std::unique_ptr<ArchiveDocument> document = OpenSample();
    const std::size_t door = IndexOf(*document, "DOOR.VOC");
    EXPECT_EQ(document->Rename(door, "CREAK"), "CREAK.VOC");
    // The type typed by the user is dropped in favour of the entry's own: WAV becomes VOC.
    EXPECT_EQ(document->Rename(door, "CREAK2.WAV"), "CREAK2.VOC");
    EXPECT_EQ(document->Rename(door, "ABCDEFGHIJ"), "ABCDEFGHIJ.VOC");  // 14 characters
    struct Refused {
        std::string name;
        std::string message;
    };
    // The length is judged after the type is added: the 11 letters of ABCDEFGHIJK and the 4
    // characters of .VOC make 15. DRUMLOOP likewise clashes only once it has become DRUMLOOP.VOC.
    const Refused refused[] = {
        {"A/B", "The name \"A/B\" is not a plain file name; an entry's name must not be empty, \".\" or \"..\", and "
                "must not hold \"/\" or \"\\\""},
        {"A\\B", "The name \"A\\B\" is not a plain file name; an entry's name must not be empty, \".\" or \"..\", "
                 "and must not hold \"/\" or \"\\\""},
        {"", "The name \"\" is not a plain file name; an entry's name must not be empty, \".\" or \"..\", and "
             "must not hold \"/\" or \"\\\""},
        {"ABCDEFGHIJK", "The name \"ABCDEFGHIJK.VOC\" is 15 characters long; an archive holds names of at most 14"},
        {"DRUMLOOP", "The archive already holds an entry DRUMLOOP.VOC"},
    };
    for (const Refused& test : refused) {
        try {
            document->Rename(door, test.name);
            ADD_FAILURE() << test.name << " was taken";
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), test.message);
            EXPECT_EQ(failure.kind(), "EInputError");
        }
    }
    // The last accepted name is still there, so none of the refusals changed the entry.
    EXPECT_EQ(document->Entry(door).name, "ABCDEFGHIJ.VOC");
}

TEST_F(SampleArchive, AReplacementThatCannotBeUsedLeavesTheEntry) {
    std::unique_ptr<ArchiveDocument> document = OpenSample();
    const std::size_t city = IndexOf(*document, "CITY.IMG");
    const Bytes before = document->Stored(city);
    // Four bytes are only half of the PNG signature, so decoding fails at once.
    game.Write("GLOBAL/IMG/CITY.PNG", Bytes{0x89, 'P', 'N', 'G'});
    try {
        document->Replace(city, Path(game, "GLOBAL/IMG/CITY.PNG"));
        ADD_FAILURE() << "a broken PNG was taken";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), "EPNGError");
        // Only the beginning of the message, up to the file's path, is fixed here; the reason that
        // follows may vary.
        EXPECT_EQ(std::string(failure.what()).rfind("Cannot decode the PNG picture " + Path(game, "GLOBAL/IMG/CITY.PNG"), 0),
                  0u)
            << failure.what();
    }
    EXPECT_EQ(document->Stored(city), before);
    EXPECT_EQ(document->Entry(city).state, EntryState::kUnchanged);
    EXPECT_FALSE(document->Modified());
}

// A new archive is first written beside its target under the name with .tmp added, as the messages
// show. Blocking that name makes the save fail before the old archive is touched.
TEST_F(SampleArchive, SaveFailuresKeepTheOldArchiveAndTheChanges) {
    std::unique_ptr<ArchiveDocument> document = OpenSample();
    document->Delete(IndexOf(*document, "RAT1.CFA"));
    // A folder in the way of the new archive, and a folder that is not there.
    fs::create_directory(game.path() / "GLOBAL.BSA.tmp");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {Path(game, "GLOBAL.BSA"), "Cannot create file " + Path(game, "GLOBAL.BSA.tmp")},
        {Path(game, "NOWHERE/GLOBAL.BSA"), "Cannot create file " + Path(game, "NOWHERE/GLOBAL.BSA.tmp")},
    };
    for (const Case& test : cases) {
        try {
            document->SaveAs(test.path, {});
            ADD_FAILURE() << "saved to " << test.path;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), "EFCreateError");
            EXPECT_EQ(std::string(failure.what()), test.message);
        }
        EXPECT_EQ(game.Read("GLOBAL.BSA"), original);
        EXPECT_FALSE(game.Exists("GLOBAL.BSA.ORIG"));
        EXPECT_TRUE(document->Modified());
        // A failed SaveAs must not move the document to the new path, or a later Save would go to
        // the wrong place.
        EXPECT_EQ(document->path(), Path(game, "GLOBAL.BSA"));
        EXPECT_EQ(document->Entry(IndexOf(*document, "RAT1.CFA")).state, EntryState::kDeleted);
    }
    // A save stopped half-way leaves everything as it was too.
    fs::remove(game.path() / "GLOBAL.BSA.tmp");
    // The callback is asked with the number of entries done and stops the save by returning false,
    // here when 5 is reached. The blocking folder had to be removed first, or the save would fail
    // on creating the file instead of being cancelled.
    EXPECT_THROW(document->Save([](std::size_t done, std::size_t) { return done < 5; }), Cancelled);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), original);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));
    EXPECT_TRUE(document->Modified());
    // The entries are still read from the old archive.
    EXPECT_EQ(document->Stored(IndexOf(*document, "TOWNS.INF")).size(), 900u);
}

TEST_F(SampleArchive, ExportWritesWhatUnpackbsaWrites) {
    std::unique_ptr<ArchiveDocument> document = OpenSample();
    const std::vector<std::size_t> some = {IndexOf(*document, "RAT1.CFA"), IndexOf(*document, "DOOR.VOC"),
                                           IndexOf(*document, "SAMPLE.XMI"), IndexOf(*document, "TOWNS.INF"),
                                           IndexOf(*document, "PORTRAIT.IMG")};
    GameDirectory out;
    // The false asks for converted files, as unpackbsa makes them; the true further down asks for
    // the entries as stored.
    std::vector<std::string> warnings = document->Export(some, out.path().string(), false, {});
    EXPECT_EQ(warnings, std::vector<std::string>{"WARNING: the music SAMPLE.XMI cannot become a MIDI file (it does not "
                                                 "start with FORM XDIR); it is extracted as stored."});
    std::vector<std::string> files = out.Files();
    for (const std::string& file : files) EXPECT_EQ(out.Read(file), game.Read(file)) << file;
    // The comparison above covers only files that were written and would pass on an empty folder.
    // This list catches missing and surplus files, including the side files beside pictures and
    // sounds.
    EXPECT_EQ(files, (std::vector<std::string>{"GLOBAL/CFA/RAT1.CFA.TXT", "GLOBAL/CFA/RAT1.PNG",
                                               "GLOBAL/IMG/PORTRAIT.MET", "GLOBAL/IMG/PORTRAIT.PAL", "GLOBAL/IMG/PORTRAIT.PNG",
                                               "GLOBAL/INF/TOWNS.INF", "GLOBAL/VOC/DOOR.VOC.TXT", "GLOBAL/VOC/DOOR.WAV",
                                               "GLOBAL/XMI/SAMPLE.XMI"}))
        << ::testing::PrintToString(files);

    GameDirectory raw;
    document->Export(some, raw.path().string(), true, {});
    EXPECT_EQ(raw.Read("GLOBAL/INF/TOWNS.INF"), document->Stored(IndexOf(*document, "TOWNS.INF")));
    EXPECT_EQ(raw.Read("GLOBAL/CFA/RAT1.CFA"), document->Stored(IndexOf(*document, "RAT1.CFA")));
}

TEST_F(SampleArchive, TheListFiltersByPartOfANameOrTypeAndSortsByAnyColumn) {
    std::unique_ptr<ArchiveDocument> document = OpenSample();
    auto names = [&](const std::vector<std::size_t>& listed) {
        std::vector<std::string> result;
        for (std::size_t k : listed) result.push_back(document->Entry(k).name);
        return result;
    };
    EXPECT_EQ(names(ListedEntries(*document, "cfa", SortColumn::kArchiveOrder, false)),
              (std::vector<std::string>{"GLOW.CFA", "RAT1.CFA", "SAMPLE.CFA"}));
    // The last argument asks for descending order, so XMI comes before XFM.
    EXPECT_EQ(names(ListedEntries(*document, "SUNNY", SortColumn::kName, true)),
              (std::vector<std::string>{"SUNNYDAY.XMI", "SUNNYDAY.XFM"}));
    EXPECT_EQ(names(ListedEntries(*document, "IMG", SortColumn::kSize, false)),
              (std::vector<std::string>{"ODDSIZE.IMG", "CITY.IMG", "TITLE.IMG", "BUTTON.IMG", "SCROLL.IMG",
                                        "PORTRAIT.IMG", "SPLASH.IMG"}));
    document->Delete(IndexOf(*document, "TITLE.IMG"));
    // In descending order of state the deleted entry comes ahead of the unchanged ones.
    EXPECT_EQ(names(ListedEntries(*document, ".IMG", SortColumn::kState, true)).front(), "TITLE.IMG");
    // An empty filter lists everything, and TITLE.IMG still counts although it is marked as
    // deleted.
    EXPECT_EQ(ListedEntries(*document, "", SortColumn::kArchiveOrder, false).size(), 30u);
}

// Archives that are damaged or cut short open as unpackbsa reads them, with its lines.
TEST(DamagedArchive, OpensWithTheLinesUnpackbsaPrints) {
    GameDirectory game;
    auto open = [&](const Bytes& bytes) {
        game.Write("GLOBAL.BSA", bytes);
        return ArchiveDocument::Open((game.path() / "GLOBAL.BSA").string());
    };
    EXPECT_EQ(open(Bytes{1}).problem, "ERROR: GLOBAL.BSA is too short to be an archive!");
    // The first two bytes are the entry count, low byte first. Five records of 18 bytes need 90
    // bytes, and only 3 follow the count.
    EXPECT_EQ(open(Bytes{5, 0, 1, 2, 3}).problem,
              "ERROR: GLOBAL.BSA is damaged: its directory of 5 entries does not fit in the file!");
    EXPECT_EQ(ArchiveDocument::Open((game.path() / "NONE.BSA").string()).problem, "ERROR: NONE.BSA not found!");

    // Two entries, A.MIF of 4 bytes and B.MIF of 100, of which the file holds 39: its 3 bytes and
    // the directory after them.
    Bytes cut = {2, 0, 'a', 'a', 'a', 'a', 'b', 'b', 'b'};
    // Each 18-byte record holds the name, padded with zeros, and the size from byte 14. The file
    // is 2 + 7 + 36 = 45 bytes long, while its directory implies 2 + 104 + 36 = 142, hence the 97
    // missing bytes in the warning.
    for (const char* name : {"A.MIF", "B.MIF"}) {
        Bytes record(18, 0);
        std::copy_n(name, 5, record.begin());
        record[14] = name[0] == 'A' ? 4 : 100;
        cut.insert(cut.end(), record.begin(), record.end());
    }
    Result<std::unique_ptr<ArchiveDocument>> opened = open(cut);
    ASSERT_TRUE(opened) << opened.problem;
    ArchiveDocument& document = **opened.value;
    EXPECT_EQ(document.openNotes(),
              std::vector<std::string>{"WARNING: GLOBAL.BSA is 97 bytes shorter than its directory says; 1 entry is cut short."});
    ASSERT_EQ(document.Count(), 2u);
    EXPECT_EQ(document.Stored(0), (Bytes{'a', 'a', 'a', 'a'}));
    // B.MIF starts at offset 6, after the count and the 4 bytes of A.MIF, so 45 - 6 = 39 bytes
    // remain for it.
    EXPECT_EQ(document.Stored(1).size(), 39u);
}

}  // namespace
