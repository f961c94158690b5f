/*
 * Checks reading, writing and timing of MIDI files against bytes and numbers worked out by hand.
 * Literal files go through ReadMidiFile and are compared as whole MidiFile values, or values go
 * through WriteMidiFile, are compared byte for byte and are read back. TempoMap then turns the
 * events of a read or built file into tempo changes, from which GameTickClock converts MIDI ticks
 * to game ticks. The later tests put files together from small chunk builders, so the offsets they
 * expect in error messages depend on the lengths of the pieces.
 */
#include "midi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"

namespace {

// Takes its left side by value, so constants such as kEnd stay unchanged, and a chain of several +
// hands one growing buffer along.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Format 1 at 480 ticks per quarter note. Track 1 sets 500,000 us per quarter at 0 and
// 1,000,000 at tick 960; track 2 holds notes, partly in running status.
const Bytes kFormatOne = {
    'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x13,
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 0: tempo 500,000
    0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 960: tempo 1,000,000
    0x00, 0xFF, 0x2F, 0x00,                          // 960: end
    'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x17,
    0x00, 0x90, 0x3C, 0x64,        // 0: note on
    0x83, 0x60, 0x3C, 0x00,        // 480: running status, note on of velocity 0
    0x00, 0x40, 0x64,              // 480: running status, note on
    0x8F, 0x00, 0x80, 0x40, 0x00,  // 2400: note off
    0x04, 0xC0, 0x05,              // 2404: program change
    0x00, 0xFF, 0x2F, 0x00,        // 2404: end
};

// Delays between events become absolute ticks: 0x83 0x60 is 3 * 128 + 96 = 480, and 0x8F 0x00 is
// 15 * 128 = 1920, which added to 480 gives 2400. The end-of-track event is not kept among the
// events; its time becomes the track's end tick. Meta events keep their type and length bytes.
TEST(Midi, ReadsTracksWithRunningStatusExpanded) {
    MidiFile file = ReadMidiFile(kFormatOne, "SONG.MID");
    MidiFile expected;
    expected.format = 1;
    expected.division = 480;
    expected.tracks = {
        {{{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}}, {960, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}}}, 960},
        {{{0, {0x90, 0x3C, 0x64}},
          {480, {0x90, 0x3C, 0x00}},
          {480, {0x90, 0x40, 0x64}},
          {2400, {0x80, 0x40, 0x00}},
          {2404, {0xC0, 0x05}}},
         2404},
    };
    EXPECT_EQ(file, expected);
}

TEST(Midi, TimesTicksInGameTicksAcrossTempoChanges) {
    MidiFile file = ReadMidiFile(kFormatOne, "SONG.MID");
    // The tempo events lie in the first track, yet the map is asked for the second: in format 1
    // the tempos hold for the whole file.
    std::vector<MidiTempoChange> map = TempoMap(file, 1);
    EXPECT_EQ(map, (std::vector<MidiTempoChange>{{0, 500000}, {960, 1000000}}));
    // There are 120 game ticks in a second. At 500,000 us per quarter, 8 MIDI ticks make one game
    // tick; from tick 960 on, 4 do, so tick 2400 is 120 + 1440 / 4 = 480.
    GameTickClock clock(file.division, map);
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, 0},
        {3, 0},       // 3/480 of half a second: 0.375 game ticks
        {4, 1},       // 0.5 game ticks, rounded up
        {480, 60},    // half a second
        {960, 120},   // a second; a quarter note lasts a second from here on
        {2400, 480},  // 1 s + 3 quarters
        {2401, 480},  // 480.25
        {2402, 481},  // 480.5
        {2404, 481},
    };
    for (auto [tick, gameTick] : cases) EXPECT_EQ(clock.GameTick(tick), gameTick) << tick;
}

TEST(Midi, GameTicksDoNotDriftOverLongSongs) {
    // 10^9 ticks at 96 per quarter of 333,333 us: 3,472,218.75 s, exactly 416,666,250 game ticks.
    EXPECT_EQ(GameTickClock(96, {{0, 333333}}).GameTick(1000000000), 416666250u);
    // 20,000 quarters alternating between 333,333 and 333,334 us: 6,666.67 s, 800,000.4 game ticks.
    std::vector<MidiTempoChange> map;
    // A tempo change on every quarter shows whether fractions are carried across changes. Cutting
    // each quarter to whole game ticks would add 39 and 40 in turn and end at 790,000 instead of
    // 800,000.
    for (std::uint64_t quarter = 0; quarter < 20000; ++quarter) {
        map.push_back({quarter * 480, quarter % 2 == 0 ? 333333u : 333334u});
    }
    GameTickClock clock(480, map);
    EXPECT_EQ(clock.GameTick(480), 40u);  // 39.99996
    EXPECT_EQ(clock.GameTick(20000 * 480), 800000u);
}

// 480 ticks at 250,000 us per quarter last a quarter of a second, or 30 game ticks; had the first
// entry counted, it would be 120.
TEST(Midi, TheLastOfTempoChangesAtOneTickCounts) {
    GameTickClock clock(480, {{0, 1000000}, {0, 250000}});
    EXPECT_EQ(clock.GameTick(480), 30u);
}

TEST(Midi, TempoMapsMergeTracksExceptInFormatTwo) {
    // The three data bytes of a tempo event are a big-endian number of microseconds, so a high
    // byte of 1 gives 0x010000.
    auto tempo = [](std::uint64_t tick, std::uint8_t high) {
        return MidiEvent{tick, {0xFF, 0x51, 0x03, high, 0x00, 0x00}};
    };
    MidiFile file;
    file.division = 96;
    file.tracks = {{{tempo(10, 1), tempo(20, 2)}, 20}, {{MidiEvent{0, {0x90, 1, 1}}, tempo(10, 3), tempo(15, 4)}, 15}};
    file.format = 1;
    // Changes are sorted by tick, and those at the same tick keep the order of their tracks. As
    // GameTickClock lets the last one count, the second track's 0x030000 rules from tick 10. The
    // note event is left out.
    EXPECT_EQ(TempoMap(file, 0),
              (std::vector<MidiTempoChange>{{10, 0x010000}, {10, 0x030000}, {15, 0x040000}, {20, 0x020000}}));
    // In format 2 each track is a sequence of its own, so only the tempos of the track asked for
    // may appear.
    file.format = 2;
    EXPECT_EQ(TempoMap(file, 1), (std::vector<MidiTempoChange>{{10, 0x030000}, {15, 0x040000}}));
}

// ---- Writing ------------------------------------------------------------------------------------

TEST(Midi, WritesFormatZeroWithoutRunningStatus) {
    MidiFile file;
    file.format = 0;
    file.division = 60;
    // The note off has the same tick as the track's end, so the end-of-track event follows with a
    // delay of 0.
    file.tracks = {{{{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}}, {0, {0x90, 0x3C, 0x64}}, {200, {0x80, 0x3C, 0x40}}}, 200}};
    const Bytes expected = {
        'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x3C,
        'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x14,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0x90, 0x3C, 0x64,
        0x81, 0x48, 0x80, 0x3C, 0x40,  // 200 ticks later
        0x00, 0xFF, 0x2F, 0x00,
    };
    Bytes written = WriteMidiFile(file);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(ReadMidiFile(written, "OUT.MID"), file);
}

TEST(Midi, WritesFormatTwoEndingEachTrackAtItsEndOrLastEvent) {
    MidiFile file;
    file.format = 2;
    file.division = 60;
    // The empty track ends at its end tick, 0x80, written as the delay 0x81 0x00. The second has
    // an end tick of 3 but an event at 5, so its end moves to 5, because a delay cannot be
    // negative.
    file.tracks = {{{}, 0x80}, {{{5, {0xC0, 0x01}}, {5, {0xF0, 0x02, 0x7E, 0xF7}}}, 3}};
    const Bytes expected = {
        'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x02, 0x00, 0x02, 0x00, 0x3C,
        'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x05, 0x81, 0x00, 0xFF, 0x2F, 0x00,
        'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x0C,
        0x05, 0xC0, 0x01, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xFF, 0x2F, 0x00,
    };
    Bytes written = WriteMidiFile(file);
    EXPECT_EQ(written, expected);
    // Reading gives the end that was written, 5 rather than 3, so the original value is adjusted
    // before the comparison.
    file.tracks[1].endTick = 5;
    EXPECT_EQ(ReadMidiFile(written, "OUT.MID"), file);
}

TEST(Midi, RefusesToWriteWhatAFileCannotHold) {
    MidiFile file;
    file.division = 60;
    // A variable-length number holds four groups of 7 bits, at most 0x0FFFFFFF; this delay is one
    // more.
    file.tracks = {{{{0x10000000, {0xC0, 0x01}}}, 0x10000000}};
    try {
        WriteMidiFile(file);
        FAIL() << "a delay over 0x0FFFFFFF was written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), "EMIDIError");
        EXPECT_STREQ(failure.what(), "Cannot write a MIDI file: an event comes 268435456 ticks after the one before it, "
                                     "more than the 268435455 a MIDI file can hold");
    }
    file.tracks = {{}, {}};
    EXPECT_THROW(WriteMidiFile(file), std::invalid_argument);  // format 0 of two tracks
    // With format 1 the track count is in order, which leaves the events running backwards from
    // tick 5 to 4 as the reason to throw.
    file.format = 1;
    file.tracks = {{{{5, {0xC0, 0x01}}, {4, {0xC0, 0x02}}}, 5}};
    EXPECT_THROW(WriteMidiFile(file), std::invalid_argument);
}

// ---- Reading damaged and unusual files ---------------------------------------------------------

Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
    // The numbers are big-endian. The result is 14 bytes long, so the first chunk after it starts
    // at offset 14 and that chunk's data at 22.
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
            static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
            static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)};
}

// The declared length is separate from the data, so that a chunk can claim more bytes than it has.
// The id must have at least four characters.
Bytes Chunk(const char* id, const Bytes& data, std::uint32_t declared) {
    Bytes chunk(id, id + 4);
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(declared >> shift));
    return chunk + data;
}

Bytes Track(const Bytes& events) { return Chunk("MTrk", events, static_cast<std::uint32_t>(events.size())); }

// A format 0 file at 96 ticks per quarter of the one track; its events start at offset 22.
Bytes OneTrack(const Bytes& events) { return Header(0, 1, 96) + Track(events); }

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

TEST(Midi, ReadsRunningStatusOverMetaEventsSkipsUnknownChunksAndLongHeaders) {
    // Format 0, one track, 96 ticks per quarter, then two extra bytes that the reader must skip by
    // the declared length.
    Bytes longHeader = Chunk("MThd", {0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0xAA, 0xBB}, 8);
    Bytes bytes = longHeader + Chunk("XFIH", {1, 2, 3}, 3) +
                  Track({0x00, 0x90, 0x3C, 0x64, 0x05, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    MidiFile file = ReadMidiFile(bytes, "SONG.MID");
    MidiFile expected;
    expected.division = 96;
    expected.tracks = {{{{0, {0x90, 0x3C, 0x64}}, {5, {0xFF, 0x01, 0x02, 'h', 'i'}}, {5, {0x90, 0x3C, 0x00}}}, 5}};
    EXPECT_EQ(file, expected);
}

// The reason is the part of the message that follows the file's name.
struct DamagedCase {
    Bytes bytes;
    std::string reason;
};

TEST(Midi, RefusesDamagedFilesNamingThemWithTheReason) {
    const Bytes oneNote = {0x00, 0x90, 0x3C, 0x64};
    // Each file is meant to have one fault, at an offset counted from the start of the file. In
    // the case of two tracks, the first takes 8 + 8 bytes from offset 14, so the second's events
    // start at 38 and its stray data byte is at 39; the first track's 0x90 must not carry over. A
    // declared length of 0xFFFFFFF0 added to offset 22 in 32 bits would wrap round to 6 and seem
    // to fit.
    const DamagedCase cases[] = {
        {{}, "it does not start with an MThd chunk"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "it does not start with an MThd chunk"},
        {Chunk("MThd", {0, 0, 0, 1}, 4), "its MThd chunk holds 4 bytes, not 6"},
        {Chunk("MThd", {0, 0, 0, 1, 0, 96}, 0xFFFFFFFF), "the chunk 'MThd' at offset 0 declares 4294967295 bytes, but 6 follow"},
        {Header(3, 1, 96) + Track(kEnd), "its format 3 is not 0, 1 or 2"},
        {Header(1, 1, 0xE728) + Track(kEnd), "its time is counted in SMPTE frames; save it with ticks per quarter note"},
        {Header(1, 1, 0) + Track(kEnd), "its division is 0 ticks per quarter note"},
        {Header(0, 2, 96) + Track(kEnd) + Track(kEnd), "it is of format 0 but counts 2 tracks"},
        {Header(1, 2, 96) + Track(kEnd), "its header counts 2 tracks, but it holds 1"},
        {OneTrack(kEnd) + Bytes{'M', 'T', 'r'}, "the chunk header at offset 26 is cut off"},
        {Header(0, 1, 96) + Chunk("MTrk", kEnd, 16), "the chunk 'MTrk' at offset 14 declares 16 bytes, but 4 follow"},
        {Header(0, 1, 96) + Chunk("MTrk", kEnd, 0xFFFFFFF0),
         "the chunk 'MTrk' at offset 14 declares 4294967280 bytes, but 4 follow"},
        {OneTrack(oneNote), "track 1 ends without an end-of-track event"},
        {OneTrack(Bytes{0x00, 0x3C, 0x64} + kEnd), "track 1 holds a data byte at offset 23 with no status byte before it"},
        {Header(1, 2, 96) + Track(oneNote + kEnd) + Track(Bytes{0x00, 0x3C, 0x00} + kEnd),
         "track 2 holds a data byte at offset 39 with no status byte before it"},
        {OneTrack(Bytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x64} + kEnd),
         "track 1 holds a variable-length number longer than 4 bytes at offset 22"},
        {OneTrack({0x00, 0x90, 0x3C, 0x64, 0x81}), "track 1 is cut off at offset 26"},
        {OneTrack({0x00, 0x90, 0x3C}), "track 1 is cut off at offset 25"},
        {OneTrack({0x00, 0xF0, 0x7F, 0x01, 0x02}), "track 1 is cut off at offset 25"},
        {OneTrack({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 0x00}), "track 1 is cut off at offset 29"},
        {OneTrack({0x00, 0xFF}), "track 1 is cut off at offset 24"},
        {OneTrack(Bytes{0x00, 0xF8} + kEnd), "track 1 holds the byte 0xF8 at offset 23, which starts no event of a MIDI file"},
        {OneTrack(Bytes{0x00, 0x90, 0x3C, 0x90, 0x00} + kEnd),
         "track 1 holds the status byte 0x90 at offset 25 where the data of 0x90 should be"},
        {OneTrack(Bytes{0x00, 0xFF, 0x80, 0x00} + kEnd), "track 1 holds a meta event of type 0x80 at offset 23"},
        {OneTrack(Bytes{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1} + kEnd), "track 1 holds a tempo event of 2 bytes at offset 23"},
        {OneTrack({0x00, 0xFF, 0x2F, 0x01, 0x00}), "track 1 holds an end-of-track event with data at offset 23"},
        {OneTrack(kEnd + Bytes{0x00}), "track 1 goes on after its end-of-track event"},
    };
    for (const DamagedCase& c : cases) {
        try {
            ReadMidiFile(c.bytes, "SONG.MID");
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "read: " << c.reason;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), "EMIDIError");
            EXPECT_EQ(std::string(failure.what()), "Cannot read the MIDI file SONG.MID: " + c.reason);
        }
    }
}

}  // namespace
