#pragma once
// Standard MIDI files in memory: reading any file of format 0, 1 or 2 with a division in ticks
// per quarter note, writing one, and timing its ticks in the game's ticks of 1/120 s.
//
// A file is an MThd chunk (format, track count, division; big-endian) and one MTrk chunk per
// track. A track is events, each after a variable-length delay in ticks: MIDI messages (running
// status allowed), sysex (F0 or F7, a variable-length length, the data) and meta events (FF,
// type, a variable-length length, the data), ending with the meta event FF 2F 00.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"

// Sums of ticks times microseconds outgrow 64 bits on long, slow songs.
__extension__ typedef unsigned __int128 MidiTime;

inline constexpr std::uint32_t kDefaultMidiTempo = 500000;  // microseconds per quarter note
inline constexpr std::uint32_t kGameTicksPerSecond = 120;

struct MidiEvent {
    std::uint64_t tick = 0;  // from the track's start
    // The whole event as a file holds it without running status: the status byte and the data;
    // for sysex and meta events with their variable-length length as stored.
    Bytes message;
    bool operator==(const MidiEvent&) const = default;
};

struct MidiTrack {
    std::vector<MidiEvent> events;  // in file order, without the end-of-track event
    std::uint64_t endTick = 0;      // the tick of the end-of-track event
    bool operator==(const MidiTrack&) const = default;
};

struct MidiFile {
    std::uint16_t format = 0;
    std::uint16_t division = 0;  // ticks per quarter note
    std::vector<MidiTrack> tracks;
    bool operator==(const MidiFile&) const = default;
};

// The file in bytes; name stands for it in the Failure ("EMIDIError", "Cannot read the MIDI file
// <name>: <reason>") thrown for a file that is damaged or holds what cannot be read here (an
// SMPTE division, a realtime byte in a track, a track without its end-of-track event...).
// Unknown chunks are skipped. Running status also carries over meta and sysex events, as many
// files expect; it never carries from one track into the next.
MidiFile ReadMidiFile(std::span<const std::uint8_t> bytes, const std::string& name);

// The bytes of a file: MThd of 6 bytes with the format and division as given, then each track's
// events in order, each message as given (no running status), delays as shortest variable-length
// numbers, and FF 2F 00 at the track's end tick (or its last event's, if that is later). A delay
// over 0x0FFFFFFF ticks, which no MIDI file can hold, throws Failure "EMIDIError"; a format 0
// file of other than one track, events going back in time or an empty message throw
// std::invalid_argument.
Bytes WriteMidiFile(const MidiFile& file);

struct MidiTempoChange {
    std::uint64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = kDefaultMidiTempo;
    bool operator==(const MidiTempoChange&) const = default;
};

// The tempo events (FF 51 03) that time a track, in time order. In formats 0 and 1 every track's
// count, at equal ticks in track order and then in file order; in format 2, where each track is
// a song of its own, the track's own.
std::vector<MidiTempoChange> TempoMap(const MidiFile& file, std::size_t track);

// Turns ticks of a file into game ticks through its tempo map: 500,000 microseconds per quarter
// note until the first tempo change, each change holding until the next. Exact integer
// arithmetic over the whole song, rounded to the nearest game tick (halves up); a song longer
// than 2^64 game ticks ends at the largest tick.
class GameTickClock {
public:
    // division: ticks per quarter note, not 0. tempoMap in time order, as TempoMap gives it.
    GameTickClock(std::uint16_t division, std::vector<MidiTempoChange> tempoMap);
    std::uint64_t GameTick(std::uint64_t tick) const;

private:
    struct Segment {
        std::uint64_t tick;                 // where this tempo starts
        std::uint32_t microsecondsPerQuarter;
        MidiTime timeBefore;                // ticks x microseconds per quarter before tick
    };
    std::uint16_t division_;
    std::vector<Segment> segments_;
};
