// Sounds and music through the built programs: VOC entries out as WAV files, XMI and XFM as
// MIDI files, each with its side file; back byte for byte while untouched, and in the game's
// forms from what sound editors and sequencers save.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "archive.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "sound_bytes.h"

namespace {

using namespace sound_bytes;

const Bytes kDoorSamples = {0x80, 0x90, 0xA0, 0x90, 0x80, 0x70, 0x60, 0x70, 0x80};
const Bytes kDoor = Cat({VocHeader(), VocSoundBlock(166, kDoorSamples), kVocEnd});
// A drum loop: two samples, then four repeated (count 3: played five times), then one.
const Bytes kDrumLoop = Cat({VocHeader(), VocSoundBlock(166, {0x80, 0x81}), VocRepeatStart(3),
                             VocSoundBlock(166, {0xF0, 0x10, 0xE0, 0x20}), kVocRepeatEnd, VocSoundBlock(166, {0x80}), kVocEnd});

// A song of program 5 (80 for the FM twin): the loop's start, the song's branch point, at tick
// 0; two notes of 30 ticks; the loop's end at 60.
Bytes Sunnyday(std::uint8_t program) {
    return XmiEntry({Cat({Chunk("TIMB", {0x01, 0x00, program, 0x00}), Chunk("RBRN", {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}),
                          Chunk("EVNT", {0xC0, program, 0xB0, 0x74, 0x00, 0x90, 0x3C, 0x64, 0x1E, 0x1E, 0x90, 0x3E, 0x64,
                                         0x1E, 0x1E, 0xB0, 0x75, 0x7F, 0xFF, 0x2F, 0x00})})});
}

// In the order the repacker sorts them, by list line: BAD.VOC, BAD.XFM and BAD.XMI are carried
// as stored, DOOR.WAV, DRUMLOOP.WAV, and SUNNYDAY.MID twice: the twins, of one list line, by
// their archive names.
std::vector<std::pair<std::string, Bytes>> Entries() {
    return {
        {"BAD.VOC", Cat({VocHeader(), VocBlock(1, {166, 4, 1, 2}), kVocEnd})},
        {"BAD.XFM", XmiEntry({})},
        {"BAD.XMI", Text("FORM but no more")},
        {"DOOR.VOC", kDoor},
        {"DRUMLOOP.VOC", kDrumLoop},
        {"SUNNYDAY.XFM", Sunnyday(80)},
        {"SUNNYDAY.XMI", Sunnyday(5)},
    };
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

TEST(SoundRoundTrip, SoundsAndMusicComeBackByteForByte) {
    GameDirectory game;
    const Bytes original = MakeArchive(Entries());
    game.Write("GLOBAL.BSA", original);
    RunResult unpack = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(unpack.status, 0);
    EXPECT_EQ(unpack.out,
              kUnpackStart +
                  Lines({"WARNING: the sound BAD.VOC cannot become a WAV file (packing 4 is not 8-bit samples); it is "
                         "extracted as stored.",
                         "1/7 Files extracted",
                         "WARNING: the music BAD.XFM cannot become a MIDI file (it holds no sequence); it is extracted as "
                         "stored.",
                         "2/7 Files extracted",
                         "WARNING: the music BAD.XMI cannot become a MIDI file (it does not start with FORM XDIR); it is "
                         "extracted as stored.",
                         "3/7 Files extracted", "4/7 Files extracted", "5/7 Files extracted", "6/7 Files extracted",
                         "7/7 Files extracted"}) +
                  kClosing);
    EXPECT_EQ(game.Files(),
              (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/Record.txt", "GLOBAL/VOC/BAD.VOC", "GLOBAL/VOC/DOOR.VOC.TXT", "GLOBAL/VOC/DOOR.WAV",
                                        "GLOBAL/VOC/DRUMLOOP.VOC.TXT", "GLOBAL/VOC/DRUMLOOP.WAV", "GLOBAL/VOC/Files.txt",
                                        "GLOBAL/XFM/BAD.XFM", "GLOBAL/XFM/Files.txt", "GLOBAL/XFM/SUNNYDAY.MID",
                                        "GLOBAL/XFM/SUNNYDAY.XFM.TXT", "GLOBAL/XMI/BAD.XMI", "GLOBAL/XMI/Files.txt",
                                        "GLOBAL/XMI/SUNNYDAY.MID", "GLOBAL/XMI/SUNNYDAY.XMI.TXT"}));
    EXPECT_EQ(game.ReadText("GLOBAL/VOC/Files.txt"), "BAD.VOC\r\nDOOR.WAV\r\nDRUMLOOP.WAV\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/XMI/Files.txt"), "BAD.XMI\r\nSUNNYDAY.MID\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/XFM/Files.txt"), "BAD.XFM\r\nSUNNYDAY.MID\r\n");
    EXPECT_EQ(game.Read("GLOBAL/VOC/DOOR.WAV"), WavFile(1, 11111, 8, kDoorSamples));
    EXPECT_EQ(game.Read("GLOBAL/VOC/DRUMLOOP.WAV"),
              WavFile(1, 11111, 8, {0x80, 0x81, 0xF0, 0x10, 0xE0, 0x20, 0x80}, {{2, 5, 5}}));
    EXPECT_EQ(game.Read("GLOBAL/XMI/SUNNYDAY.MID"),
              MidiFileBytes(0, 60, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x05, 0x00, 0xB0, 0x74, 0x00,
                                     0x00, 0x90, 0x3C, 0x64, 0x1E, 0x80, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x64, 0x1E, 0x80,
                                     0x3E, 0x40, 0x00, 0xB0, 0x75, 0x7F, 0x00, 0xFF, 0x2F, 0x00}}));
    EXPECT_EQ(game.Read("GLOBAL/VOC/BAD.VOC"), Entries()[0].second);

    std::filesystem::remove(game.path() / "GLOBAL.BSA");  // made again from the tree alone
    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"VOC", "XMI", "XFM"}) +
                              Lines({"1/7 Files imported", "2/7 Files imported", "3/7 Files imported", "4/7 Files imported",
                                     "5/7 Files imported", "6/7 Files imported", "7/7 Files imported"}) +
                              kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), original);
}

// A sound as editors save it and a song as sequencers save it, in place of the exported files:
// the sound is made 8-bit mono at the entry's rate and the repacker says so; the song's ticks
// become game ticks through its tempo change, its TIMB gains the new program after the listed
// one, and its branch finds the loop's start again.
TEST(SoundRoundTrip, EditedFilesTakeTheGamesForms) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(Entries()));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);

    // Half a second of a 440 Hz tone at half scale, 44,100 Hz, stereo, 16-bit.
    Bytes samples;
    for (int i = 0; i < 22050; ++i) {
        const int value = static_cast<int>(std::lround(16384 * std::sin(2 * 3.141592653589793 * 440 * i / 44100)));
        samples = Cat({samples, Samples16({value, value})});
    }
    game.Write("GLOBAL/VOC/DOOR.WAV", WavFile(2, 44100, 16, samples));
    // Format 1 at 480 ticks a quarter: 500,000 microseconds a quarter, 250,000 from tick 960.
    game.Write("GLOBAL/XMI/SUNNYDAY.MID",
               MidiFileBytes(1, 480, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x87, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0,
                                       0x90, 0x00, 0xFF, 0x2F, 0x00},
                                      {0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd', 0x00, 0xC0, 0x06, 0x00, 0xB0, 0x74, 0x00,
                                       0x00, 0x90, 0x40, 0x64, 0x83, 0x60, 0x80, 0x40, 0x40, 0x83, 0x60, 0x90, 0x43, 0x64,
                                       0x83, 0x60, 0x80, 0x43, 0x40, 0x00, 0xB0, 0x75, 0x7F, 0x00, 0xFF, 0x2F, 0x00}}));
    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"VOC", "XMI", "XFM"}) +
                              Lines({"1/7 Files imported", "2/7 Files imported", "3/7 Files imported",
                                     "DOOR.WAV: 44100 Hz stereo 16-bit made 11111 Hz mono 8-bit; no samples clipped.",
                                     "4/7 Files imported", "5/7 Files imported", "6/7 Files imported", "7/7 Files imported",
                                     "The previous archive is kept as GLOBAL.BSA.ORIG."}) +
                              kClosing);

    const Bytes archive = game.Read("GLOBAL.BSA");
    const std::uint16_t count = ReadU16(archive.data());
    const std::vector<entry> directory = ParseDirectory(std::span(archive).last(kRecordSize * count));
    std::map<std::string, Bytes> entries;
    std::size_t at = kCountSize;
    for (const entry& item : directory) {
        entries[item.name] = Bytes(archive.begin() + static_cast<std::ptrdiff_t>(at),
                                   archive.begin() + static_cast<std::ptrdiff_t>(at + item.size));
        at += item.size;
    }
    // 22,050 samples at 44,100 Hz are 5,555.5, rounded up, at 11,111 Hz: one sound block, its
    // rate the entry's own (time constant 166).
    const Bytes& door = entries["DOOR.VOC"];
    ASSERT_EQ(door.size(), 26 + 4 + 2 + 5556 + 1u);
    EXPECT_EQ(Bytes(door.begin(), door.begin() + 32), Cat({VocHeader(), {0x01, 0xB6, 0x15, 0x00, 166, 0x00}}));
    EXPECT_EQ(door.back(), 0x00);
    // Game ticks: the notes at 0 (60 long) and at 120 (30 long, twice as fast), the loop's end
    // at 150.
    EXPECT_EQ(entries["SUNNYDAY.XMI"],
              XmiEntry({Cat({Chunk("TIMB", {0x02, 0x00, 0x05, 0x00, 0x06, 0x00}),
                             Chunk("RBRN", {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}),
                             Chunk("EVNT", {0xC0, 0x06, 0xB0, 0x74, 0x00, 0x90, 0x40, 0x64, 0x3C, 0x78, 0x90, 0x43, 0x64,
                                            0x1E, 0x1E, 0xB0, 0x75, 0x7F, 0xFF, 0x2F, 0x00})})}));
    EXPECT_EQ(entries["SUNNYDAY.XFM"], Sunnyday(80));
    EXPECT_EQ(entries["DRUMLOOP.VOC"], kDrumLoop);
}

// Notepad saves text with a byte-order mark (EF BB BF) at its start. Lists, side files of
// sounds and songs, and INF text saved that way go back as they were: the mark belongs to none
// of their lines, and is no part of an INF's text.
TEST(SoundRoundTrip, TextSavedWithAByteOrderMarkGoesBackAsItWas) {
    GameDirectory game;
    std::vector<std::pair<std::string, Bytes>> entries = Entries();
    entries.emplace_back("TOWN.INF", Bytes{0xB9, 0x37, 0x1C, 0xE9, 0x4C, 0x20, 0x97, 0x7A, 0xF2});
    const Bytes original = MakeArchive(entries);
    game.Write("GLOBAL.BSA", original);
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);
    const Bytes mark = {0xEF, 0xBB, 0xBF};
    for (const std::string file : {"VOC/Files.txt", "VOC/DOOR.VOC.TXT", "VOC/DRUMLOOP.VOC.TXT", "XMI/Files.txt",
                                   "XMI/SUNNYDAY.XMI.TXT", "INF/Files.txt", "INF/TOWN.INF"}) {
        game.Write("GLOBAL/" + file, Cat({mark, game.Read("GLOBAL/" + file)}));
    }

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"VOC", "XMI", "XFM", "INF"}) +
                              Lines({"1/8 Files imported", "2/8 Files imported", "3/8 Files imported", "4/8 Files imported",
                                     "5/8 Files imported", "6/8 Files imported", "7/8 Files imported", "8/8 Files imported",
                                     "The previous archive is kept as GLOBAL.BSA.ORIG."}) +
                              kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), original);
}

// An exported WAV cut short (a copy broken off: 5 of its 9 samples, and no pad byte) goes back with the samples it still holds,
// and a warning names it and both counts; "repeat: no" drops the drum loop's repeat although
// its WAV still holds the loop.
TEST(SoundRoundTrip, ACutWavAndADroppedRepeatAreSaid) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(Entries()));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);
    const Bytes door = game.Read("GLOBAL/VOC/DOOR.WAV");
    game.Write("GLOBAL/VOC/DOOR.WAV", Bytes(door.begin(), door.end() - 5));
    std::string side = game.ReadText("GLOBAL/VOC/DRUMLOOP.VOC.TXT");
    ASSERT_TRUE(side.ends_with("repeat: yes\r\n"));
    game.WriteText("GLOBAL/VOC/DRUMLOOP.VOC.TXT", side.substr(0, side.size() - 5) + "no\r\n");

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out,
              kRepackStart + ListReport({"VOC", "XMI", "XFM"}) +
                  Lines({"1/7 Files imported", "2/7 Files imported", "3/7 Files imported",
                         "WARNING: DOOR.WAV is cut short: its data chunk claims 9 bytes, but the file holds 5 of them; the "
                         "samples in those go in.",
                         "4/7 Files imported",
                         "DRUMLOOP.WAV: its loop is left out, as \"repeat: no\" in DRUMLOOP.VOC.TXT says; set \"repeat: "
                         "yes\" to keep it.",
                         "5/7 Files imported", "6/7 Files imported", "7/7 Files imported",
                         "The previous archive is kept as GLOBAL.BSA.ORIG."}) +
                  kClosing);
    const Bytes archive = game.Read("GLOBAL.BSA");
    const std::vector<entry> directory = ParseDirectory(std::span(archive).last(kRecordSize * ReadU16(archive.data())));
    std::map<std::string, Bytes> entries;
    std::size_t at = kCountSize;
    for (const entry& item : directory) {
        entries[item.name] = Bytes(archive.begin() + static_cast<std::ptrdiff_t>(at),
                                   archive.begin() + static_cast<std::ptrdiff_t>(at + item.size));
        at += item.size;
    }
    EXPECT_EQ(entries["DOOR.VOC"], Cat({VocHeader(), VocSoundBlock(166, {0x80, 0x90, 0xA0, 0x90, 0x80}), kVocEnd}));
    EXPECT_EQ(entries["DRUMLOOP.VOC"],
              Cat({VocHeader(), VocSoundBlock(166, {0x80, 0x81, 0xF0, 0x10, 0xE0, 0x20, 0x80}), kVocEnd}));
}
