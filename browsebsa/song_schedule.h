#pragma once
// A standard MIDI file as a MIDI output plays it: the song's channel messages in time order, each
// at its game tick of 1/120 s (the pace the game's own music player keeps), and the song's end.
// The Windows sound output sends these messages to the system's MIDI synthesiser on a timer;
// the Linux one hands the song to a software synthesiser, which times it the same way.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "midi.h"

// A channel message as a MIDI output takes it in one word: the status byte in the low byte,
// then the data bytes (0 where the message has fewer).
struct TimedMessage {
    std::uint64_t gameTick = 0;
    std::uint32_t message = 0;
    bool operator==(const TimedMessage&) const = default;
};

struct SongSchedule {
    std::vector<TimedMessage> messages;
    std::uint64_t endTick = 0;  // the game tick of the last track's end
    bool operator==(const SongSchedule&) const = default;
};

// The one song a player plays of a file: of format 0 or 1, all its tracks at once; of format 2,
// where each track is a song of its own (the game's music of several sequences), the first.
MidiFile PlayedSong(const MidiFile& file);

// The channel messages of PlayedSong(file), in time order: of equal ticks, in the order of the
// tracks, then of the file. Sysex and meta events are not sent; tempo events time the rest.
SongSchedule ScheduleOf(const MidiFile& file);

// Microseconds from the song's start to a game tick.
std::uint64_t MicrosecondsOf(std::uint64_t gameTick);

// Plays a schedule on a thread of its own: sends each message through send at its time from the
// start, then, at the song's end or when stopped, silences every channel (all notes off and all
// sound off, control changes 123 and 120, on channels 0 to 15) so that no note hangs on.
class SongPlayer {
public:
    SongPlayer(SongSchedule schedule, std::function<void(std::uint32_t message)> send);
    // Stops the song and waits for the thread.
    ~SongPlayer();
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

private:
    void Play();

    SongSchedule schedule_;
    std::function<void(std::uint32_t)> send_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything it uses is there
};
