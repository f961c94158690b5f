#pragma once
// The game's music (xmi.h) as standard MIDI files (midi.h), both ways: the events and their
// timing. What a MIDI file cannot hold (the TIMB and RBRN chunks) is the music converter's.
//
// Out: a format 0 file (format 2, one track a sequence, for more than one sequence) at 60 ticks
// per quarter note with one tempo event of 500,000 microseconds per quarter at tick 0, so that
// one MIDI tick is one game tick of 1/120 s. Each note-on at its tick, its note-off (8n key 64)
// at tick + duration; every other event in its order. At one tick the note-offs of notes that
// began earlier come first, in the order of their note-ons, so that a key struck again at the
// tick its last note ends is not cut off; a note of no duration ends right after it begins. The
// tempo events the music holds (FF 51), which the game does not follow, become sequencer-
// specific events (FF 7F) of kTempoMarker and the tempo's data, so players do not follow them
// either.
//
// Back: any file of format 0 or 1 is one sequence, its tracks merged in time order (of equal
// ticks, in the order of the tracks, then of the file); a file of format 2 is one sequence a
// track. Ticks become game ticks through the tempo map, rounded to the nearest. A note runs
// from its note-on to the first note-off (8n, or 9n of velocity 0) of its channel and key
// after it: of notes struck again before they end, the first struck ends first. A note still
// sounding at the end runs to the end, which is the last track's end-of-track event. Note-offs,
// tempo events, track and instrument names (FF 03, FF 04) are dropped; FF 7F events made at
// unpack become tempo events again (their length the shortest number), and every other event
// stays as it is.

#include <cstdint>
#include <string>
#include <vector>

#include "midi.h"
#include "xmi.h"

// The longest song taken back, all its sequences together: a day of game ticks. A MIDI file
// of a few bytes can last for ages, and a delay is a byte per 127 ticks in the game's music.
inline constexpr std::uint64_t kMaxSongTicks = std::uint64_t{kGameTicksPerSecond} * 60 * 60 * 24;

// The first bytes of the data of an FF 7F event that holds a tempo event of the music: 0x7D,
// the manufacturer id kept for non-commercial use, and "XMI tempo". The tempo's own data follows.
inline constexpr std::uint8_t kTempoMarker[] = {0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'o'};

// The MIDI file of music with at least one sequence.
MidiFile MidiOfMusic(const XmiMusic& music);

// The sequences of a MIDI file, their events and end ticks; no TIMB or RBRN. name stands for the
// file in the InputError thrown for a file without a track or one whose sequences last over
// kMaxSongTicks together.
std::vector<XmiSequence> SequencesOfMidi(const MidiFile& file, const std::string& name);
