#pragma once
// The music entries (XMI, and XFM for the FM arrangement, of the same format): one or more
// sequences of MIDI messages timed in game ticks of 1/120 s. Bytes in, bytes out: no file is
// touched here.
//
// The entry is IFF chunks (a 4-character id, a big-endian u32 length, the data, a pad byte
// after data of odd length):
//   FORM (14) "XDIR" holding INFO (2) with a little-endian u16 count of sequences;
//   CAT (length) "XMID", holding per sequence a FORM (length) "XMID" of, in this order:
//     an optional TIMB: a u16 LE count, then count pairs (patch, bank);
//     an optional RBRN: a u16 LE count, then count times (u16 id, u32 offset into the events);
//     EVNT: the events.
// The events: a byte below 0x80 is a delay in ticks, and consecutive delay bytes add up; every
// other event is a MIDI message without running status. A note-on (9n key velocity) is followed
// by its duration in ticks as a variable-length number; there are no note-offs. Meta events
// (FF type length data) and sysex (F0 or F7, length, data) have variable-length lengths. The
// sequence ends with FF 2F 00.
//
// What a sequence holds besides these chunks, a branch offset that does not point at the start
// of an event, bytes after the end of the events or of the file, a sequence count that does not
// match, and events that are not MIDI messages make the entry no music of this model; it is then
// kept as stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"
#include "result.h"

// An instrument a sequence uses, as TIMB lists it.
struct XmiTimbre {
    std::uint8_t patch = 0;
    std::uint8_t bank = 0;
    bool operator==(const XmiTimbre&) const = default;
};

// An RBRN entry. The entry stores a byte offset into the events; the model holds the index of
// the event that offset points at, so that a writer finds the new offset after the events have
// been edited. The index equal to the number of events stands for the end event FF 2F 00.
struct XmiBranch {
    std::uint16_t id = 0;
    std::size_t event = 0;
    bool operator==(const XmiBranch&) const = default;
};

struct XmiEvent {
    std::uint64_t tick = 0;    // game ticks from the sequence's start
    Bytes message;             // status byte and data: the event's bytes without the duration
    std::uint32_t duration = 0;  // in ticks, for note-ons; 0 for every other event
    bool operator==(const XmiEvent&) const = default;
};

struct XmiSequence {
    std::optional<std::vector<XmiTimbre>> timbres;  // the TIMB chunk, when the sequence has one
    std::optional<std::vector<XmiBranch>> branches;  // the RBRN chunk, when the sequence has one
    std::vector<XmiEvent> events;                    // in order, ticks never going back
    std::uint64_t endTick = 0;                       // the tick of the end event FF 2F 00
    bool operator==(const XmiSequence&) const = default;
};

struct XmiMusic {
    std::vector<XmiSequence> sequences;
    bool operator==(const XmiMusic&) const = default;
};

// The music of an entry, or the reason it cannot be read ("the chunk 'EVNT' at offset 60
// declares 900 bytes, but 40 follow").
Result<XmiMusic> ParseXmi(std::span<const std::uint8_t> entry);

// The entry of music: FORM XDIR with the count, CAT XMID, and per sequence a FORM XMID with TIMB
// and RBRN when the model has them (even empty) and EVNT. Delays are written as bytes of 127,
// then the remainder; durations as shortest variable-length numbers; an end tick before the
// last event's counts as that event's. A model the format cannot hold (events going back in
// time, a message that does not start with a status byte, a duration over 0x0FFFFFFF, a
// branch past the end event, a chunk over 4 GiB) throws std::invalid_argument.
Bytes EncodeXmi(const XmiMusic& music);

// The TIMB chunk a sequence of these events gets: in order of first appearance, each pair once,
// (program, bank) at each program change, the bank being the last controller 114 value of the
// channel before it (0 before any), and (key, 127) at each note-on on channel 10 (status 0x99).
// Nothing when the list is empty, as the chunk is then left out.
std::optional<std::vector<XmiTimbre>> TimbreChunkFor(std::span<const XmiEvent> events);
