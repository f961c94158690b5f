#pragma once
// The bytes of MIDI messages that the game's music and standard MIDI files share: the status
// bytes (the high nibble; the low one is the channel) and the meta event types both read.

#include <cstdint>

inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kSysex = 0xF0;
inline constexpr std::uint8_t kSysexEscape = 0xF7;
inline constexpr std::uint8_t kMeta = 0xFF;

// Meta event types, the byte after kMeta.
inline constexpr std::uint8_t kEndOfTrack = 0x2F;
inline constexpr std::uint8_t kTempo = 0x51;
