#pragma once
// Bytes and the words the game's files are made of: little-endian in the game's own layouts,
// big-endian in the IFF chunks of its music and in standard MIDI files.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

std::uint16_t ReadU16(const std::uint8_t* bytes);
std::uint32_t ReadU32(const std::uint8_t* bytes);
void AppendU16(Bytes& out, std::uint16_t value);
void AppendU32(Bytes& out, std::uint32_t value);

std::uint16_t ReadU16BigEndian(const std::uint8_t* bytes);
std::uint32_t ReadU32BigEndian(const std::uint8_t* bytes);
void AppendU16BigEndian(Bytes& out, std::uint16_t value);
void AppendU32BigEndian(Bytes& out, std::uint32_t value);

// A text file without the UTF-8 byte-order mark (EF BB BF) that Windows Notepad and other
// editors put at its start; every text the programs read (lists, side files, INF text) is
// taken through here, so the mark never becomes part of a first line or of an entry.
std::span<const std::uint8_t> WithoutByteOrderMark(std::span<const std::uint8_t> text);

// A byte as messages show it: "0xF4".
std::string HexByte(std::uint8_t value);
