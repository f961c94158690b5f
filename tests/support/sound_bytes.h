#pragma once
// The game's sounds (VOC) and music (XMI), and standard MIDI files, spelled out byte by byte for
// tests, so that what the converters make is compared with bytes their own encoders did not write.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sound_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes Le16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
inline Bytes Be32(std::size_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}
inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- VOC: the 26-byte header, then blocks of a type byte and a 24-bit length ----

inline Bytes VocHeader(std::uint16_t version = 0x010A) {
    return Cat({Text("Creative Voice File\x1A"), Le16(26), Le16(version),
                Le16(static_cast<std::uint16_t>(~version + 0x1234))});
}

inline Bytes VocBlock(std::uint8_t type, const Bytes& payload) {
    const std::size_t n = payload.size();
    return Cat({{type, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16)},
                payload});
}

// A sound block of 8-bit samples (packing 0).
inline Bytes VocSoundBlock(std::uint8_t timeConstant, const Bytes& samples) {
    return VocBlock(1, Cat({{timeConstant, 0}, samples}));
}

inline Bytes VocRepeatStart(std::uint16_t count) { return VocBlock(6, Le16(count)); }
inline const Bytes kVocRepeatEnd = {7, 0, 0, 0};
inline const Bytes kVocEnd = {0};

// ---- XMI: IFF chunks with big-endian lengths, padded to even ----

inline Bytes Chunk(const std::string& id, const Bytes& data) {
    Bytes chunk = Cat({Text(id), Be32(data.size()), data});
    if (data.size() % 2 != 0) chunk.push_back(0);
    return chunk;
}

// An entry of the given sequences, each given as the chunks inside its FORM XMID.
inline Bytes XmiEntry(const std::vector<Bytes>& sequences) {
    Bytes catalogue = Text("XMID");
    for (const Bytes& chunks : sequences) catalogue = Cat({catalogue, Chunk("FORM", Cat({Text("XMID"), chunks}))});
    return Cat({Chunk("FORM", Cat({Text("XDIR"), Chunk("INFO", Le16(static_cast<std::uint16_t>(sequences.size())))})),
                Chunk("CAT ", catalogue)});
}

// ---- WAV: RIFF chunks with little-endian lengths, padded to even ----

inline Bytes Le32(std::uint32_t v) { return Cat({Le16(static_cast<std::uint16_t>(v)), Le16(static_cast<std::uint16_t>(v >> 16))}); }

inline Bytes RiffChunk(const std::string& id, const Bytes& data) {
    Bytes chunk = Cat({Text(id), Le32(static_cast<std::uint32_t>(data.size())), data});
    if (data.size() % 2 != 0) chunk.push_back(0);
    return chunk;
}

// A loop as a smpl chunk stores it: its first and last sample.
struct SmplLoop {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t playCount = 0;
    std::uint32_t type = 0;  // 0 forward, 1 alternating, 2 backward
};

// A smpl chunk as the programs write it: no manufacturer or product, the sample period in whole
// nanoseconds, MIDI unity note 60, the loops.
inline Bytes Smpl(std::uint32_t rate, const std::vector<SmplLoop>& loops) {
    Bytes data = Cat({Le32(0), Le32(0), Le32(1000000000u / rate), Le32(60), Le32(0), Le32(0), Le32(0),
                      Le32(static_cast<std::uint32_t>(loops.size())), Le32(0)});
    std::uint32_t id = 0;
    for (const SmplLoop& loop : loops) {
        data = Cat({data, Le32(id++), Le32(loop.type), Le32(loop.first), Le32(loop.last), Le32(0), Le32(loop.playCount)});
    }
    return RiffChunk("smpl", data);
}

// A WAV file of PCM samples (format 1; 3 for float), its chunks fmt, then smpl when loops are
// given, then data.
inline Bytes WavFile(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& data,
                     const std::vector<SmplLoop>& loops = {}, std::uint16_t format = 1) {
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes fmt = RiffChunk("fmt ", Cat({Le16(format), Le16(channels), Le32(rate), Le32(rate * block), Le16(block), Le16(bits)}));
    Bytes body = Cat({Text("WAVE"), fmt, loops.empty() ? Bytes() : Smpl(rate, loops), RiffChunk("data", data)});
    return Cat({Text("RIFF"), Le32(static_cast<std::uint32_t>(body.size())), body});
}

// 16-bit samples as a WAV file holds them.
inline Bytes Samples16(std::initializer_list<int> samples) {
    Bytes bytes;
    for (int sample : samples) bytes = Cat({bytes, Le16(static_cast<std::uint16_t>(sample))});
    return bytes;
}

// ---- standard MIDI files ----

// A file of the given format and division holding tracks, each given as its events' bytes,
// delays and the end-of-track event included.
inline Bytes MidiFileBytes(std::uint16_t format, std::uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes file = Cat({Text("MThd"), Be32(6), {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format)},
                      {0, static_cast<std::uint8_t>(tracks.size())},
                      {static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)}});
    for (const Bytes& events : tracks) file = Cat({file, Text("MTrk"), Be32(events.size()), events});
    return file;
}

}  // namespace sound_bytes
