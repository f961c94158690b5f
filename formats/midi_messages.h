#pragma once
// The bytes of MIDI messages that the game's music and standard MIDI files share: the status
// bytes (the high nibble; the low one is the channel) and the meta event types both read.

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kProgramChange = 0xC0;
inline constexpr std::uint8_t kChannelPressure = 0xD0;
inline constexpr std::uint8_t kSysex = 0xF0;
inline constexpr std::uint8_t kSysexEscape = 0xF7;
inline constexpr std::uint8_t kMeta = 0xFF;

// Meta event types, the byte after kMeta.
inline constexpr std::uint8_t kEndOfTrack = 0x2F;
inline constexpr std::uint8_t kTempo = 0x51;

// The kind of a channel message: its status byte without the channel.
inline std::uint8_t MessageKind(std::uint8_t status) { return status & 0xF0; }

// The data bytes after the status byte of a channel message (0x80 to 0xEF).
inline std::size_t ChannelDataSize(std::uint8_t status) {
    const std::uint8_t kind = MessageKind(status);
    return kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
}
