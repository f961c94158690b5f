// The music converters: XMI and XFM entries out as MIDI files with their side files, and
// standard MIDI files back in as the game's music.

#include <gtest/gtest.h>


#include "converters.h"
#include "failure.h"
#include "failure_text.h"
#include "registry.h"
#include "sound_bytes.h"
#include "tree_files.h"

namespace {

using namespace sound_bytes;

const WorkTree kTree("/game");
const ConversionContext kContext(BuiltInPalette);

// The entry the repacker makes of the files for the line SONG.MID of the XMI list.
Bytes Repack(std::vector<TreeFile> files) {
    ExportedFiles exported{std::move(files), "SONG.MID", {}};
    PreparedEntry prepared = XmiConverter().Prepare(ExportedFileSet(exported, kTree, "XMI"), "SONG.MID", kContext);
    EXPECT_FALSE(prepared.finish);
    EXPECT_TRUE(prepared.notes.empty());
    return prepared.entry;
}

Bytes RepackMidi(const Bytes& midi) { return Repack({{"SONG.MID", midi}}); }

TreeFile SideFile(const std::string& lines) {
    return {"SONG.XMI.TXT", Text("sequences: 1\r\nsequence 1 chunks: " + lines)};
}

// One sequence of EVNT alone, and of a TIMB before it.
Bytes Song(const Bytes& events) { return XmiEntry({Chunk("EVNT", events)}); }
Bytes Song(const Bytes& timbres, const Bytes& events) {
    return XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("EVNT", events)})});
}

// A format 0 file at 60 ticks a quarter, the tempo the unpacker writes: a tick is a game tick.
Bytes GameTimed(const Bytes& events) { return MidiFileBytes(0, 60, {events}); }

const Bytes kSong = XmiEntry({Cat({
    Chunk("TIMB", {0x02, 0x00, 0x05, 0x00, 0x24, 0x7F}),
    Chunk("RBRN", {0x01, 0x00, 0x07, 0x00, 0x11, 0x00, 0x00, 0x00}),
    Chunk("EVNT", {0xC0, 0x05, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x90, 0x3C, 0x64, 0x10, 0x99, 0x24, 0x7F, 0x00, 0x0A,
                   0xB0, 0x74, 0x00, 0x90, 0x3C, 0x50, 0x14, 0x7F, 0x01, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x3E, 0xFF, 0x2F,
                   0x00}),
})});

}  // namespace

// Note-offs at tick + duration, those of notes begun earlier before the other events of their
// tick, one of no duration right after its note-on; the leftover tempo event as FF 7F.
TEST(MusicConverter, ExportsTheMidiFileAndItsSideFile) {
    const Bytes midi = MidiFileBytes(0, 60, {{
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                    //   0: 500,000 microseconds a quarter
        0x00, 0xC0, 0x05,                                            //   0: program 5
        0x00, 0xFF, 0x7F, 0x0D, 0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'o', 0x07, 0xA1, 0x20,
        0x00, 0x90, 0x3C, 0x64,                                      //   0: key 60
        0x00, 0x99, 0x24, 0x7F,                                      //   0: drum 36
        0x00, 0x89, 0x24, 0x40,                                      //   0: and its end
        0x0A, 0xB0, 0x74, 0x00,                                      //  10: loop start
        0x00, 0x90, 0x3C, 0x50,                                      //  10: key 60 again
        0x06, 0x80, 0x3C, 0x40,                                      //  16: the first key 60 ends
        0x0E, 0x80, 0x3C, 0x40,                                      //  30: the second
        0x6C, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,                          // 138: sysex
        0x3E, 0xFF, 0x2F, 0x00,                                      // 200: end
    }});
    auto sideText = [](const std::string& entryName) {
        return "; unpackbsa wrote this beside SONG.MID: what the MIDI file cannot hold of the music " + entryName + ".\r\n"
               "; repackbsa reads it to make " + entryName + " from SONG.MID again.\r\n"
               "; Per sequence (a MIDI file of format 2 holds one a track, any other one in all): its chunks, a\r\n"
               "; TIMB and an RBRN before the EVNT when it has them; the TIMB's instruments as patch/bank, to which\r\n"
               "; the instruments the events use are added; the RBRN's branches, each an id and the event it points\r\n"
               "; at: the first at its tick (1/120 s, the ticks of the MIDI file as unpacked) of its bytes (without\r\n"
               "; a note's duration), or \"end\" for the end. All may be edited; for another song, delete the file.\r\n"
               "; loop controllers: how many controller 116 and 117 events (loop start and end) the song held, so that\r\n"
               "; repackbsa can warn when a sequencer has dropped them.\r\n"
               "sequences: 1\r\n"
               "loop controllers: 1\r\n"
               "sequence 1 chunks: TIMB RBRN EVNT\r\n"
               "sequence 1 timbres: 5/0 36/127\r\n"
               "sequence 1 branch 1: id 7, tick 10, event B0 74 00\r\n";
    };
    for (const char* type : {"XMI", "XFM"}) {
        const Converter& converter = *ConverterFor(type);
        const std::string entryName = std::string("SONG.") + type;
        Export result = converter.ExportEntry({entryName, static_cast<std::uint32_t>(kSong.size()), kSong, {}}, kContext);
        ASSERT_TRUE(std::holds_alternative<ExportedFiles>(result));
        const ExportedFiles& files = std::get<ExportedFiles>(result);
        EXPECT_EQ(files.listLine, "SONG.MID");
        ASSERT_EQ(files.files.size(), 2u);
        EXPECT_EQ(files.files[0].name, entryName + ".TXT");
        EXPECT_EQ(std::string(files.files[0].bytes.begin(), files.files[0].bytes.end()), sideText(entryName));
        EXPECT_EQ(files.files[1].name, "SONG.MID");
        EXPECT_EQ(files.files[1].bytes, midi);
        EXPECT_TRUE(converter.Claims("SONG.MID"));
        EXPECT_TRUE(converter.Claims("song.mid"));
        EXPECT_FALSE(converter.Claims(entryName));
    }
    EXPECT_EQ(Repack({{"SONG.MID", midi}, SideFile("TIMB RBRN EVNT\r\nsequence 1 timbres: 5/0 36/127\r\n"
                                                    "sequence 1 branch 1: id 7, tick 10, event B0 74 00\r\n")}),
              kSong);
}

TEST(MusicConverter, DamagedMusicIsCarriedAsStored) {
    struct Case {
        Bytes entry;
        std::string warning;
    };
    const Case cases[] = {
        {Text("FORM, but nothing more"),
         "WARNING: the music SONG.XMI cannot become a MIDI file (it does not start with FORM XDIR); it is extracted as "
         "stored."},
        {XmiEntry({}), "WARNING: the music SONG.XMI cannot become a MIDI file (it holds no sequence); it is extracted as stored."},
        {Bytes(kSong.begin(), kSong.end() - 4),
         "WARNING: the music SONG.XMI cannot become a MIDI file (the chunk 'CAT ' at offset 22 declares 90 bytes, but 86 "
         "follow); it is extracted as stored."},
    };
    for (const Case& c : cases) {
        Export result = XmiConverter().ExportEntry({"SONG.XMI", static_cast<std::uint32_t>(c.entry.size()), c.entry, {}}, kContext);
        ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(result)) << c.warning;
        EXPECT_EQ(std::get<CarriedAsStored>(result).warning, c.warning);
    }
    // Cut short by the end of the archive: carried as far as it goes, silently.
    Export cut = XmiConverter().ExportEntry({"SONG.XMI", 1000, kSong, {}}, kContext);
    EXPECT_EQ(std::get<CarriedAsStored>(cut).warning, "");
}

// At 480 ticks a quarter a game tick is 4 ticks at 500,000 microseconds a quarter, 2 at
// 1,000,000 and 8 at 250,000; two tempo changes fall within the first game tick.
TEST(MusicConverter, TicksBecomeGameTicksThroughTheTempoMap) {
    const Bytes midi = MidiFileBytes(0, 480, {{
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  //   0: 500,000
        0x01, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  //   1: 1,000,000 (0.125 game ticks)
        0x01, 0x90, 0x3C, 0x64,                    //   2: 0.375, game tick 0
        0x01, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  //   3: 250,000 (0.625)
        0x00, 0xC0, 0x01,                          //   3: game tick 1
        0x0C, 0xB0, 0x07, 0x64,                    //  15: 1.375, game tick 1
        0x02, 0x80, 0x3C, 0x40,                    //  17: 1.5, game tick 2
        0x87, 0x32, 0xFF, 0x2F, 0x00,              // 963: 60.625, game tick 61
    }});
    EXPECT_EQ(RepackMidi(midi), Song({0x01, 0x00, 0x01, 0x00},
                                     {0x90, 0x3C, 0x64, 0x02, 0x01, 0xC0, 0x01, 0xB0, 0x07, 0x64, 0x3C, 0xFF, 0x2F, 0x00}));
}

// Tracks merge in time order; events at one tick in the order of the tracks, then of the file.
// Track 2's event at tick 479 falls in the same game tick as those at 480, and comes first.
// Tempo events, track and instrument names go; other meta events stay.
TEST(MusicConverter, FormatOneTracksAreMergedInTimeOrder) {
    const Bytes midi = MidiFileBytes(1, 480, {
        {0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00},
        {0x00, 0xFF, 0x04, 0x01, 'P', 0x00, 0xC0, 0x01, 0x83, 0x60, 0xB0, 0x07, 0x10, 0x00, 0xB0, 0x0A, 0x40, 0x00, 0xFF,
         0x2F, 0x00},
        {0x00, 0xC1, 0x02, 0x00, 0xFF, 0x01, 0x01, 'T', 0x83, 0x5F, 0xC1, 0x03, 0x01, 0xB1, 0x07, 0x20, 0x00, 0xFF, 0x2F,
         0x00},
    });
    EXPECT_EQ(RepackMidi(midi),
              Song({0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00},
                   {0xC0, 0x01, 0xC1, 0x02, 0xFF, 0x01, 0x01, 'T', 0x3C, 0xC1, 0x03, 0xB0, 0x07, 0x10, 0xB0, 0x0A, 0x40,
                    0xB1, 0x07, 0x20, 0xFF, 0x2F, 0x00}));
}

// A note runs to the first note-off of its channel and key after it (or a note-on of velocity
// 0): of notes struck again while they sound, the first struck ends first. A note-off with no
// note sounding goes; a note still sounding at the end runs to the end.
TEST(MusicConverter, NotesRunToTheirNoteOffsFirstInFirstOut) {
    const Bytes midi = GameTimed({
        0x00, 0x90, 0x3C, 0x64,  //  0: A
        0x0A, 0x90, 0x3C, 0x50,  // 10: B, the same key
        0x00, 0x91, 0x3C, 0x50,  // 10: C, another channel
        0x0A, 0x80, 0x3C, 0x00,  // 20: ends A
        0x05, 0x81, 0x3C, 0x00,  // 25: ends C
        0x0F, 0x90, 0x3C, 0x00,  // 40: ends B
        0x00, 0x80, 0x3C, 0x00,  // 40: ends nothing
        0x00, 0x90, 0x40, 0x64,  // 40: D, to the end
        0x14, 0xFF, 0x2F, 0x00,  // 60
    });
    EXPECT_EQ(RepackMidi(midi), Song({0x90, 0x3C, 0x64, 0x14, 0x0A, 0x90, 0x3C, 0x50, 0x1E, 0x91, 0x3C, 0x50, 0x0F,
                                      0x1E, 0x90, 0x40, 0x64, 0x14, 0x14, 0xFF, 0x2F, 0x00}));
}

// The FF 7F events the unpacker makes of tempo events become tempo events again; other FF 7F
// events stay as they are, even one of the same manufacturer id.
TEST(MusicConverter, OnlyItsOwnSequencerEventsBecomeTempoEvents) {
    const Bytes midi = GameTimed({
        0x00, 0xFF, 0x7F, 0x0D, 0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'o', 0x07, 0xA1, 0x20,
        0x00, 0xFF, 0x7F, 0x0A, 0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'O',
        0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41,
        0x00, 0xFF, 0x7F, 0x0A, 0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'o',  // a tempo event of no data
        0x00, 0xFF, 0x2F, 0x00,
    });
    EXPECT_EQ(RepackMidi(midi),
              Song({0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x7F, 0x0A, 0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'O',
                    0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41, 0xFF, 0x51, 0x00, 0xFF, 0x2F, 0x00}));
}

// Without a side file a TIMB lists, in order of first appearance, (program, bank) at each
// program change, the bank the channel's last controller 114, and (key, 127) at each drum; it
// is there only when that list is not. With a side file, its list comes first and the chunk
// stays even when empty.
TEST(MusicConverter, TimbresFollowTheRuleAndTheSideFile) {
    const Bytes events = {0x00, 0xB0, 0x72, 0x05, 0x00, 0xC0, 0x10, 0x00, 0x99, 0x24, 0x7F, 0x00, 0x89, 0x24, 0x00,
                          0x00, 0xC1, 0x10, 0x00, 0xC0, 0x10, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes xmiEvents = {0xB0, 0x72, 0x05, 0xC0, 0x10, 0x99, 0x24, 0x7F, 0x00, 0xC1, 0x10, 0xC0, 0x10, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(RepackMidi(GameTimed(events)),
              Song({0x03, 0x00, 0x10, 0x05, 0x24, 0x7F, 0x10, 0x00}, xmiEvents));
    EXPECT_EQ(Repack({{"SONG.MID", GameTimed(events)}, SideFile("TIMB EVNT\r\nsequence 1 timbres: 7/0 16/0\r\n")}),
              Song({0x04, 0x00, 0x07, 0x00, 0x10, 0x00, 0x10, 0x05, 0x24, 0x7F}, xmiEvents));

    const Bytes plain = GameTimed({0x00, 0x90, 0x3C, 0x64, 0x05, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(RepackMidi(plain), Song({0x90, 0x3C, 0x64, 0x05, 0x05, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(Repack({{"SONG.MID", plain}, SideFile("TIMB EVNT\r\nsequence 1 timbres: none\r\n")}),
              Song({0x00, 0x00}, {0x90, 0x3C, 0x64, 0x05, 0x05, 0xFF, 0x2F, 0x00}));
}

// A branch finds its event by tick and bytes wherever the events of its tick now stand; the
// end of the song is "end". Sequencers may save events of one tick in another order.
TEST(MusicConverter, BranchesFindTheirEventsByTickAndBytes) {
    const Bytes midi = GameTimed({0x00, 0xB0, 0x07, 0x64, 0x00, 0xB0, 0x74, 0x00, 0x00, 0xC0, 0x01, 0x05, 0xFF, 0x2F, 0x00});
    const TreeFile side = SideFile("RBRN EVNT\r\nsequence 1 branch 2: id 9, end\r\n"
                                   "sequence 1 branch 1: id 7, tick 0, event B0 74 00\r\n");
    EXPECT_EQ(Repack({{"SONG.MID", midi}, side}),
              XmiEntry({Cat({Chunk("TIMB", {0x01, 0x00, 0x01, 0x00}),
                             Chunk("RBRN", {0x02, 0x00, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x09, 0x00, 0x09, 0x00, 0x00, 0x00}),
                             Chunk("EVNT", {0xB0, 0x07, 0x64, 0xB0, 0x74, 0x00, 0xC0, 0x01, 0x05, 0xFF, 0x2F, 0x00})})}));
}

TEST(MusicConverter, FilesThatCannotBeUsedAreErrorsNamingThem) {
    // A program change and a loop start.
    const Bytes midi = GameTimed({0x00, 0xC0, 0x01, 0x00, 0xB0, 0x74, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    // A delay of 10 hours, 4,320,000 game ticks, and the end.
    const Bytes tenHours = {0x82, 0x87, 0xD6, 0x00, 0xFF, 0x2F, 0x00};
    const std::string side = "EInputError: The side file /game/GLOBAL/XMI/SONG.XMI.TXT";
    struct Case {
        std::vector<TreeFile> files;
        std::string error;
    };
    const Case cases[] = {
        {{{"SONG.MID", Text("MIDI")}},
         "EMIDIError: Cannot read the MIDI file /game/GLOBAL/XMI/SONG.MID: it does not start with an MThd chunk"},
        {{{"SONG.MID", MidiFileBytes(1, 60, {})}}, "EInputError: The MIDI file /game/GLOBAL/XMI/SONG.MID holds no track"},
        // 268,435,455 quarter notes of 16.8 seconds.
        {{{"SONG.MID", MidiFileBytes(0, 1, {{0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}})}},
         "EInputError: The MIDI file /game/GLOBAL/XMI/SONG.MID lasts longer than a day, the longest a song may last"},
        // Each sequence of a format 2 file lasts less than a day, all three together more.
        {{{"SONG.MID", MidiFileBytes(2, 60, {tenHours, tenHours, tenHours})}},
         "EInputError: The MIDI file /game/GLOBAL/XMI/SONG.MID lasts longer than a day, the longest a song may last "
         "(its sequences together)"},
        {{{"SONG.MID", midi}, {"SONG.XMI.TXT", Text("sequences: 2\r\n")}},
         side + ", line 1 (sequences): it describes 2 sequences, but /game/GLOBAL/XMI/SONG.MID holds 1 (a MIDI file of "
                "format 2 holds one a track, any other one)"},
        {{{"SONG.MID", midi}, SideFile("EVNT TIMB\r\n")},
         side + ", line 2 (sequence 1 chunks): the chunks of a sequence are an optional TIMB, an optional RBRN, and EVNT, "
                "in this order"},
        {{{"SONG.MID", midi}, {"SONG.XMI.TXT", Text("sequences: 1\r\n")}},
         side + ": it has no line \"sequence 1 chunks: ...\""},
        {{{"SONG.MID", midi}, SideFile("EVNT\r\nsequence 1 timbres: 1/0\r\n")},
         side + ", line 3 (sequence 1 timbres): the sequence's chunks hold no TIMB"},
        {{{"SONG.MID", midi}, SideFile("TIMB EVNT\r\nsequence 1 timbres: 1/256\r\n")},
         side + ", line 3 (sequence 1 timbres): \"1/256\" is not an instrument: patch/bank, each 0 to 255"},
        {{{"SONG.MID", midi}, SideFile("EVNT\r\nsequence 1 branch 1: id 1, end\r\n")},
         side + ", line 3 (sequence 1 branch 1): the sequence's chunks hold no RBRN"},
        {{{"SONG.MID", midi}, SideFile("RBRN EVNT\r\nsequence 1 branch 1: id 1, tick 0\r\n")},
         side + ", line 3 (sequence 1 branch 1): a branch is \"id N, tick T, event XX XX ...\" or \"id N, end\""},
        {{{"SONG.MID", midi}, SideFile("RBRN EVNT\r\nsequence 1 branch 1: id 1, tick 0, event C0 02\r\n")},
         side + ", line 3 (sequence 1 branch 1): the song has no event C0 02 at tick 0 for the branch to point at; give "
                "the tick (1/120 s) and bytes of one of its events, or delete the line"},
        // Every branch whose event is gone, in one message, while the song still holds a loop controller.
        {{{"SONG.MID", midi}, SideFile("RBRN EVNT\r\nsequence 1 branch 1: id 1, tick 0, event B0 74 00\r\n"
                                       "sequence 1 branch 2: id 2, tick 5, event B0 75 00\r\n"
                                       "sequence 1 branch 3: id 3, tick 9, event C0 03\r\n")},
         side + ": the song holds no event for 2 branches to point at (sequence 1 branch 2: B0 75 00 at tick 5; "
                "sequence 1 branch 3: C0 03 at tick 9); give each the tick (1/120 s) and bytes of one of the song's "
                "events, or delete its line"},
        {{{"SONG.MID", midi}, SideFile("RBRN EVNT\r\nsequence 1 branch 1: id 1, tick 2, event B0 74 00\r\n"
                                       "sequence 1 branch 2: id 2, tick 5, event B0 75 00\r\n")},
         side + ": the song holds no event for 2 branches to point at (sequence 1 branch 1: B0 74 00 at tick 2; "
                "sequence 1 branch 2: B0 75 00 at tick 5); give each the tick (1/120 s) and bytes of one of the song's "
                "events, or delete its line"},
        // Without loop controllers, but with one of the branches' events: not what a sequencer
        // that drops the controllers leaves.
        {{{"SONG.MID", GameTimed({0x00, 0xC0, 0x01, 0x00, 0xFF, 0x2F, 0x00})},
          SideFile("RBRN EVNT\r\nsequence 1 branch 1: id 1, tick 0, event C0 01\r\n"
                   "sequence 1 branch 2: id 2, tick 0, event B0 74 00\r\n")},
         side + ", line 4 (sequence 1 branch 2): the song has no event B0 74 00 at tick 0 for the branch to point at; "
                "give the tick (1/120 s) and bytes of one of its events, or delete the line"},
        {{{"SONG.MID", midi}, {"SONG.XMI.TXT", Text("sequences: 1\r\nloop controllers: some\r\nsequence 1 chunks: EVNT\r\n")}},
         side + ", line 2 (loop controllers): \"some\" is not a whole number from 0 to 18446744073709551615"},
        {{{"SONG.MID", midi}, SideFile("EVNT\r\nsequence 2 chunks: EVNT\r\n")},
         side + ", line 3 (sequence 2 chunks): the keys of a music side file are \"sequences\", \"loop controllers\" "
                "and, for each sequence N from 1 to 1, \"sequence N chunks\", \"sequence N timbres\" and "
                "\"sequence N branch M\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Repack(c.files); }), c.error);
}

// A sequencer that saves the song again may drop every loop controller (116, 117), and the
// events the branch points name with them. With none of either left the song goes back without
// its branch points, and with a warning that it no longer loops, as does a song that had loop
// controllers (the side file counts them) and has none now.
TEST(MusicConverter, ASongThatLostItsLoopControllersGoesBackWithAWarning) {
    const Bytes plain = GameTimed({0x00, 0xC0, 0x01, 0x05, 0xFF, 0x2F, 0x00});
    const Bytes looped =
        GameTimed({0x00, 0xB0, 0x74, 0x00, 0x00, 0xC0, 0x01, 0x05, 0xB0, 0x75, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    const Bytes timbres = {0x01, 0x00, 0x01, 0x00};
    const Bytes plainEvents = {0xC0, 0x01, 0x05, 0xFF, 0x2F, 0x00};
    const std::string branches = "sequence 1 branch 1: id 7, tick 0, event B0 74 00\r\n"
                                 "sequence 1 branch 2: id 8, tick 5, event B0 75 00\r\n";
    auto side = [](const std::string& loopControllers, const std::string& rest) {
        return TreeFile{"SONG.XMI.TXT", Text("sequences: 1\r\n" + loopControllers + "sequence 1 chunks: " + rest)};
    };
    const std::string noLoops = "WARNING: SONG.MID holds none of the loop controllers SONG.XMI had, so SONG.XMI no "
                                "longer loops in the game; to make it loop, put controllers 116 (loop start) and 117 "
                                "(loop end) back.";
    struct Case {
        std::string what;
        std::vector<TreeFile> files;
        Bytes entry;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"branches and controllers gone",
         {{"SONG.MID", plain}, side("loop controllers: 2\r\n", "RBRN EVNT\r\n" + branches)},
         XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("RBRN", {0x00, 0x00}), Chunk("EVNT", plainEvents)})}),
         {"WARNING: SONG.MID holds no loop controllers and none of the events the 2 branch points of SONG.XMI.TXT "
          "name, so SONG.XMI no longer loops in the game and its branch points are dropped; to make it loop, put "
          "controllers 116 (loop start) and 117 (loop end) back, at the ticks SONG.XMI.TXT gives."}},
        {"branches and controllers gone, of a side file that does not count them; the one at the end goes too",
         {{"SONG.MID", plain}, side("", "RBRN EVNT\r\n" + branches + "sequence 1 branch 3: id 9, end\r\n")},
         XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("RBRN", {0x00, 0x00}), Chunk("EVNT", plainEvents)})}),
         {"WARNING: SONG.MID holds no loop controllers and none of the events the 2 branch points of SONG.XMI.TXT "
          "name, so SONG.XMI no longer loops in the game and its branch points are dropped; to make it loop, put "
          "controllers 116 (loop start) and 117 (loop end) back, at the ticks SONG.XMI.TXT gives."}},
        {"the one branch and the controllers gone",
         {{"SONG.MID", plain},
          side("loop controllers: 2\r\n", "RBRN EVNT\r\nsequence 1 branch 1: id 7, tick 0, event B0 74 00\r\n")},
         XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("RBRN", {0x00, 0x00}), Chunk("EVNT", plainEvents)})}),
         {"WARNING: SONG.MID holds no loop controllers and not the event the branch point of SONG.XMI.TXT names, "
          "so SONG.XMI no longer loops in the game and its branch points are dropped; to make it loop, put controllers "
          "116 (loop start) and 117 (loop end) back, at the ticks SONG.XMI.TXT gives."}},
        {"controllers gone, no branches",
         {{"SONG.MID", plain}, side("loop controllers: 2\r\n", "EVNT\r\n")},
         XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("EVNT", plainEvents)})}),
         {noLoops}},
        {"controllers gone, a branch at the end",
         {{"SONG.MID", plain}, side("loop controllers: 1\r\n", "RBRN EVNT\r\nsequence 1 branch 1: id 3, end\r\n")},
         XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("RBRN", {0x01, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00}),
                        Chunk("EVNT", plainEvents)})}),
         {noLoops}},
        {"controllers kept",
         {{"SONG.MID", looped}, side("loop controllers: 2\r\n", "RBRN EVNT\r\n" + branches)},
         XmiEntry({Cat({Chunk("TIMB", timbres),
                        Chunk("RBRN", {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x00}),
                        Chunk("EVNT", {0xB0, 0x74, 0x00, 0xC0, 0x01, 0x05, 0xB0, 0x75, 0x00, 0xFF, 0x2F, 0x00})})}),
         {}},
        {"a song that had none",
         {{"SONG.MID", plain}, side("loop controllers: 0\r\n", "EVNT\r\n")},
         XmiEntry({Cat({Chunk("TIMB", timbres), Chunk("EVNT", plainEvents)})}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportedFiles exported{c.files, "SONG.MID", {}};
        PreparedEntry prepared = XmiConverter().Prepare(ExportedFileSet(exported, kTree, "XMI"), "SONG.MID", kContext);
        EXPECT_EQ(prepared.entry, c.entry);
        EXPECT_EQ(prepared.notes, c.notes);
    }
}
