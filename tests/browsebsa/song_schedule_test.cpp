// The timing table the Windows MIDI output plays: which messages, in which order, at which game
// tick, for songs whose tempo changes and whose tracks meet at one tick.
#include "song_schedule.h"

#include <gtest/gtest.h>

namespace {

MidiEvent Event(std::uint64_t tick, Bytes message) { return {tick, std::move(message)}; }

TEST(SongSchedule, MergesTracksInTimeOrderThroughTheTempoMap) {
    MidiFile file;
    file.format = 1;
    file.division = 96;
    // Track 1: a quarter note lasts 250,000 us (30 game ticks) until tick 192, then 1,000,000 us
    // (120 game ticks); a control change at tick 96.
    file.tracks.push_back({{Event(0, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}),
                            Event(96, {0xB0, 0x07, 0x64}),
                            Event(192, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40})},
                           192});
    // Track 2: a program change, a sysex and a meta event (neither sent), notes.
    file.tracks.push_back({{Event(0, {0xC3, 0x15}),
                            Event(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}),
                            Event(48, {0xFF, 0x03, 0x01, 'A'}),
                            Event(96, {0x93, 0x3C, 0x40}),
                            Event(192, {0x83, 0x3C, 0x40}),
                            Event(200, {0xE3, 0x00, 0x48}),
                            Event(288, {0x93, 0x3C, 0x00})},
                           300});
    SongSchedule expected{{{0, 0x15C3},
                           {30, 0x6407B0},  // track 1 first at one tick
                           {30, 0x403C93},
                           {60, 0x403C83},
                           {70, 0x4800E3},  // 8 ticks after 192 at 1,000,000 us: 1/12 s
                           {180, 0x003C93}},
                          195};
    EXPECT_EQ(ScheduleOf(file), expected);
}

TEST(SongSchedule, OfFormatTwoPlaysTheFirstSongOnly) {
    MidiFile file;
    file.format = 2;
    file.division = 60;  // 60 ticks a quarter at 500,000 us: one tick is one game tick
    file.tracks.push_back({{Event(0, {0x90, 0x40, 0x50}), Event(120, {0x80, 0x40, 0x00})}, 120});
    file.tracks.push_back({{Event(0, {0x91, 0x30, 0x50}), Event(600, {0x81, 0x30, 0x00})}, 600});
    SongSchedule expected{{{0, 0x504090}, {120, 0x004080}}, 120};
    EXPECT_EQ(ScheduleOf(file), expected);
    EXPECT_EQ(PlayedSong(file).tracks, std::vector<MidiTrack>{file.tracks[0]});
}

TEST(SongSchedule, GameTicksAreOneHundredTwentiethsOfASecond) {
    EXPECT_EQ(MicrosecondsOf(0), 0u);
    EXPECT_EQ(MicrosecondsOf(1), 8333u);
    EXPECT_EQ(MicrosecondsOf(120), 1000000u);
    EXPECT_EQ(MicrosecondsOf(120 * 60 * 60), 3600000000u);
}

}  // namespace
