/*
 * Turns music sequences into MIDI tracks and MIDI tracks into sequences. On the way out, TrackOf
 * walks a sequence's events once in their stored order, while a queue holds the note-offs still to
 * come and releases them between the events. On the way back, SequenceOf merges a range of tracks
 * by tick, converts each tick with a clock built from the tempo map, and folds note-offs into the
 * durations of notes it has already added. Tempo events of the music travel wrapped behind
 * kTempoMarker, so TrackOf and TempoEventOf must agree on that layout.
 */
#include "music_midi.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <queue>
#include <span>
#include <tuple>

#include "failure.h"
#include "midi_messages.h"
#include "variable_length.h"

namespace {

constexpr std::uint16_t kDivision = 60;
constexpr std::uint8_t kNoteOffVelocity = 0x40;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kInstrumentName = 0x04;
constexpr std::uint8_t kSequencerSpecific = 0x7F;

// The message must hold at least one byte.
std::uint8_t Kind(const Bytes& message) { return MessageKind(message[0]); }

bool IsMeta(const Bytes& message, std::uint8_t type) {
    return message.size() >= 2 && message[0] == kMeta && message[1] == type;
}

// The data of a meta event: what follows its type and length.
std::span<const std::uint8_t> MetaData(const Bytes& message) {
    // This skips the status and type bytes unchecked, so callers test with IsMeta first.
    // length.size is the number of bytes the length field takes up, not the length of the data.
    std::span<const std::uint8_t> rest = std::span(message).subspan(2);
    VariableLength length = ReadVariableLength(rest);
    return rest.subspan(length.size);
}

// The length written covers prefix and data together: the 10 marker bytes and a 3-byte tempo give
// 13, so the event begins FF 7F 0D.
Bytes MetaEvent(std::uint8_t type, std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> data) {
    Bytes event = {kMeta, type};
    AppendVariableLength(event, static_cast<std::uint32_t>(prefix.size() + data.size()));
    event.insert(event.end(), prefix.begin(), prefix.end());
    event.insert(event.end(), data.begin(), data.end());
    return event;
}

// ---- out ----

MidiTrack TrackOf(const XmiSequence& sequence) {
    MidiTrack track;
    track.events.push_back({0, {kMeta, kTempo, 0x03, 0x07, 0xA1, 0x20}});  // 500,000 microseconds per quarter
    struct NoteOff {
        std::uint64_t tick;
        std::size_t order;  // of its note-on
        Bytes message;
    };
    // A priority_queue keeps its greatest element on top, so the comparison is reversed to bring
    // up the earliest tick and, among equal ticks, the earliest note-on.
    auto later = [](const NoteOff& a, const NoteOff& b) { return std::tie(a.tick, a.order) > std::tie(b.tick, b.order); };
    std::priority_queue<NoteOff, std::vector<NoteOff>, decltype(later)> noteOffs(later);
    auto noteOffsUpTo = [&](std::uint64_t tick) {
        for (; !noteOffs.empty() && noteOffs.top().tick <= tick; noteOffs.pop()) {
            track.events.push_back({noteOffs.top().tick, noteOffs.top().message});
        }
    };
    for (std::size_t i = 0; i < sequence.events.size(); ++i) {
        const XmiEvent& event = sequence.events[i];
        // Pending note-offs go out before the event to keep the track in tick order, which relies
        // on the sequence's own events being in tick order.
        noteOffsUpTo(event.tick);
        if (IsMeta(event.message, kTempo)) {
            track.events.push_back({event.tick, MetaEvent(kSequencerSpecific, kTempoMarker, MetaData(event.message))});
            continue;
        }
        track.events.push_back({event.tick, event.message});
        if (Kind(event.message) == kNoteOn) {
            // The low four bits carry the channel over: a note-on 93 3C gets the note-off 83 3C
            // 40.
            Bytes noteOff = {static_cast<std::uint8_t>(kNoteOff | (event.message[0] & 0x0F)), event.message[1],
                             kNoteOffVelocity};
            if (event.duration == 0) {
                track.events.push_back({event.tick, std::move(noteOff)});
            } else {
                noteOffs.push({event.tick + event.duration, i, std::move(noteOff)});
            }
        }
    }
    // Notes can end after the last event, so the largest possible tick empties the queue.
    noteOffsUpTo(UINT64_MAX);
    track.endTick = sequence.endTick;  // the writer moves it to the last note-off when that is later
    return track;
}

// ---- back ----

// The tempo event an FF 7F event of kTempoMarker holds, or nothing for any other event.
std::optional<Bytes> TempoEventOf(const Bytes& message) {
    if (!IsMeta(message, kSequencerSpecific)) return std::nullopt;
    std::span<const std::uint8_t> data = MetaData(message);
    // The size is tested first because std::equal reads as many bytes as the marker has without
    // checking where data ends.
    if (data.size() < std::size(kTempoMarker) || !std::equal(std::begin(kTempoMarker), std::end(kTempoMarker), data.begin())) {
        return std::nullopt;
    }
    // The length is written anew for the shorter data: FF 7F 0D, the marker and 07 A1 20 become FF
    // 51 03 07 A1 20.
    return MetaEvent(kTempo, {}, data.subspan(std::size(kTempoMarker)));
}

// The file's own tempo events can go because the clock has already worked them into the game
// ticks. SequenceOf asks TempoEventOf first, so tempo events of the music are restored and never
// reach this test.
bool Dropped(const Bytes& message) {
    return IsMeta(message, kTempo) || IsMeta(message, kTrackName) || IsMeta(message, kInstrumentName);
}

// The sequence of tracks first to last of the file, lasting at most ticksLeft.
XmiSequence SequenceOf(const MidiFile& file, std::size_t first, std::size_t last, std::uint64_t ticksLeft,
                       const std::string& name) {
    const GameTickClock clock(file.division, TempoMap(file, first));
    XmiSequence sequence;
    struct Placed {
        std::uint64_t tick;
        // Points into the file's tracks, which must stay unchanged while the merge is in use.
        const Bytes* message;
    };
    std::vector<Placed> merged;
    for (std::size_t t = first; t < last; ++t) {
        const MidiTrack& track = file.tracks[t];
        for (const MidiEvent& event : track.events) merged.push_back({event.tick, &event.message});
        sequence.endTick = std::max(sequence.endTick, clock.GameTick(track.endTick));
    }
    // Checked before any event is converted. The limit is 120 * 86,400 = 10,368,000 game ticks, so
    // a duration within the song fits in 32 bits.
    if (sequence.endTick > ticksLeft) {
        throw InputError("The MIDI file " + name + " lasts longer than a day, the longest a song may last" +
                         (ticksLeft < kMaxSongTicks ? " (its sequences together)" : ""));
    }
    // Tracks were added in order, each in its file order: a stable sort by tick merges them.
    std::stable_sort(merged.begin(), merged.end(), [](const Placed& a, const Placed& b) { return a.tick < b.tick; });

    // The key is the channel times 128 plus the note's key, so key 60 on channel 2 is 316. The
    // values are indices because pointers into sequence.events would break as it grows.
    std::map<unsigned, std::deque<std::size_t>> sounding;  // channel and key: the notes struck, first first
    for (const Placed& placed : merged) {
        const Bytes& message = *placed.message;
        const std::uint64_t tick = clock.GameTick(placed.tick);
        const bool noteOn = Kind(message) == kNoteOn && message[2] != 0;
        if (Kind(message) == kNoteOff || (Kind(message) == kNoteOn && !noteOn)) {
            std::deque<std::size_t>& notes = sounding[(message[0] & 0x0Fu) << 7 | message[1]];
            // A note-off with no sounding note to end is skipped.
            if (!notes.empty()) {
                XmiEvent& note = sequence.events[notes.front()];
                // Both ends are rounded before subtracting, so the note ends exactly on the
                // rounded tick: 10.4 to 20.6 becomes 10 to 21, a duration of 11, where rounding
                // the difference would give 10.
                note.duration = static_cast<std::uint32_t>(tick - note.tick);
                notes.pop_front();
            }
            continue;
        }
        // Must come before the push below, while size() is still the index this note will get. A
        // note-on is no meta event, so it is sure to be added there.
        if (noteOn) sounding[(message[0] & 0x0Fu) << 7 | message[1]].push_back(sequence.events.size());
        if (std::optional<Bytes> tempo = TempoEventOf(message)) {
            sequence.events.push_back({tick, std::move(*tempo), 0});
        } else if (!Dropped(message)) {
            sequence.events.push_back({tick, message, 0});
        }
    }
    for (const auto& [key, notes] : sounding) {
        for (std::size_t index : notes) {
            XmiEvent& note = sequence.events[index];
            note.duration = static_cast<std::uint32_t>(sequence.endTick - note.tick);
        }
    }
    return sequence;
}

}  // namespace

MidiFile MidiOfMusic(const XmiMusic& music) {
    MidiFile file;
    file.format = music.sequences.size() == 1 ? 0 : 2;
    file.division = kDivision;
    for (const XmiSequence& sequence : music.sequences) file.tracks.push_back(TrackOf(sequence));
    return file;
}

std::vector<XmiSequence> SequencesOfMidi(const MidiFile& file, const std::string& name) {
    if (file.tracks.empty()) throw InputError("The MIDI file " + name + " holds no track");
    std::vector<XmiSequence> sequences;
    if (file.format != 2) {
        sequences.push_back(SequenceOf(file, 0, file.tracks.size(), kMaxSongTicks, name));
        return sequences;
    }
    // The bound is the song's, not each sequence's: delays cost a byte per 127 ticks in every
    // sequence, so thousands of tracks of a day each would make an entry of gigabytes.
    std::uint64_t ticksLeft = kMaxSongTicks;
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        sequences.push_back(SequenceOf(file, t, t + 1, ticksLeft, name));
        // Cannot wrap below zero, since SequenceOf throws when a sequence is longer than
        // ticksLeft.
        ticksLeft -= sequences.back().endTick;
    }
    return sequences;
}
