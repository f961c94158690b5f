/*
 * Flattens a song's tracks into one list of packed messages in time order and plays such a list
 * from a thread. ScheduleOf converts MIDI ticks to game ticks, and SongPlayer turns those into
 * deadlines on a steady clock. The thread and the destructor share stopping_, guarded by mutex_.
 */
#include "song_schedule.h"

#include <algorithm>
#include <chrono>

#include "midi_messages.h"

MidiFile PlayedSong(const MidiFile& file) {
    if (file.format != 2 || file.tracks.size() <= 1) return file;
    MidiFile first = file;
    // With one track left, the song is an ordinary format 0 file for whatever reads it next.
    first.format = 0;
    first.tracks.resize(1);
    return first;
}

SongSchedule ScheduleOf(const MidiFile& file) {
    const MidiFile song = PlayedSong(file);
    const GameTickClock clock(song.division, TempoMap(song, 0));
    SongSchedule schedule;
    for (const MidiTrack& track : song.tracks) {
        for (const MidiEvent& event : track.events) {
            const std::uint8_t status = event.message.empty() ? 0 : event.message[0];
            // Keeps channel messages only; an event without bytes counts as status 0 and is
            // dropped here too.
            if (status < kNoteOff || status >= kSysex) continue;
            std::uint32_t message = status;
            // Note on 90 3C 64 packs to 0x643C90. The second bound keeps a message that is too
            // short from being read past its end; its absent bytes stay 0.
            for (std::size_t i = 1; i <= ChannelDataSize(status) && i < event.message.size(); ++i) {
                message |= std::uint32_t{event.message[i]} << (8 * i);
            }
            schedule.messages.push_back({clock.GameTick(event.tick), message});
        }
        schedule.endTick = std::max(schedule.endTick, clock.GameTick(track.endTick));
    }
    // Tracks were appended one after the other: a stable sort by time keeps, at one tick, the
    // order of the tracks and then of the file.
    std::stable_sort(schedule.messages.begin(), schedule.messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.gameTick < b.gameTick; });
    return schedule;
}

namespace {

constexpr std::uint32_t kAllSoundOff = 0x78B0;  // control change 120, on channel 0
constexpr std::uint32_t kAllNotesOff = 0x7BB0;  // control change 123, on channel 0
constexpr std::uint32_t kChannels = 16;

}  // namespace

std::uint64_t MicrosecondsOf(std::uint64_t gameTick) {
    // Multiplying first keeps the fraction of a second: tick 1 gives 8333, not 0.
    return static_cast<std::uint64_t>(MidiTime{gameTick} * 1000000 / kGameTicksPerSecond);
}

SongPlayer::SongPlayer(SongSchedule schedule, std::function<void(std::uint32_t)> send)
    : schedule_(std::move(schedule)), send_(std::move(send)), thread_([this] { Play(); }) {}

SongPlayer::~SongPlayer() {
    {
        // Set under the lock, so the change cannot fall between the thread's test of stopping_ and
        // its sleep, where the wake-up would be lost.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SongPlayer::Play() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (const TimedMessage& message : schedule_.messages) {
        // Each deadline counts from the one start time, so small delays do not add up over the
        // song.
        const auto due = start + std::chrono::microseconds(MicrosecondsOf(message.gameTick));
        // True means stop, false that the time has come. The lock is released during the wait but
        // held during send_, so a send must not destroy this player.
        if (wake_.wait_until(lock, due, [this] { return stopping_; })) break;
        send_(message.message);
    }
    // Reached after the last message and after a stop alike. The channel fills the low four bits
    // of the status byte: channel 9 gives 0x7BB9.
    for (std::uint32_t channel = 0; channel < kChannels; ++channel) {
        send_(kAllNotesOff | channel);
        send_(kAllSoundOff | channel);
    }
}
