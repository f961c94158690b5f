/*
 * Turns the bytes of a standard MIDI file into a MidiFile and back, and converts its ticks to game
 * ticks. Reading walks the chunks once and keeps every event but the end of track as a complete
 * message with an absolute tick; damage is refused with a Failure that names the file. Writing
 * turns the ticks back into delays and copies the messages as they stand. For timing, TempoMap
 * gathers the tempo changes in tick order, and a GameTickClock built from them and the same file's
 * division answers GameTick.
 */
#include "midi.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "failure.h"
#include "midi_messages.h"
#include "variable_length.h"

namespace {

// Four bytes of id, then the length of the data as four big-endian bytes.
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kHeaderLength = 6;
constexpr std::uint16_t kSmpteDivision = 0x8000;
constexpr std::size_t kTempoLength = 3;
constexpr std::uint64_t kMicrosecondsPerSecond = 1000000;

bool IsChannelStatus(std::uint8_t status) { return status >= 0x80 && status < 0xF0; }

std::string At(std::size_t offset) { return " at offset " + std::to_string(offset); }

// Reads id.size() bytes without a bounds check, so callers first make sure that a whole chunk
// header lies at position.
bool HasId(std::span<const std::uint8_t> bytes, std::size_t position, std::string_view id) {
    return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position));
}

// Holds only references to the bytes and the name, so both must outlive it; ReadMidiFile uses it
// within a single expression.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    MidiFile File() {
        if (bytes_.size() < kChunkHeaderSize || !HasId(bytes_, 0, "MThd")) {
            throw Damaged("it does not start with an MThd chunk");
        }
        std::uint32_t length = ReadU32BigEndian(&bytes_[4]);
        // Compared with what is left rather than added to a position, so a huge length cannot
        // overflow. With the next check it guarantees the 14 bytes that the header fields are read
        // from.
        if (length > bytes_.size() - kChunkHeaderSize) throw Damaged(Overrun(0, length));
        if (length < kHeaderLength) throw Damaged("its MThd chunk holds " + std::to_string(length) + " bytes, not 6");
        MidiFile file;
        file.format = ReadU16BigEndian(&bytes_[8]);
        std::uint16_t trackCount = ReadU16BigEndian(&bytes_[10]);
        file.division = ReadU16BigEndian(&bytes_[12]);
        if (file.format > 2) throw Damaged("its format " + std::to_string(file.format) + " is not 0, 1 or 2");
        if ((file.division & kSmpteDivision) != 0) {
            throw Damaged("its time is counted in SMPTE frames; save it with ticks per quarter note");
        }
        // GameTickClock divides by the division and throws on 0, so such a file is refused here
        // with a message.
        if (file.division == 0) throw Damaged("its division is 0 ticks per quarter note");
        if (file.format == 0 && trackCount != 1) {
            throw Damaged("it is of format 0 but counts " + std::to_string(trackCount) + " tracks");
        }

        // Steps over the declared length, not over 6, so extra bytes in a longer MThd chunk are
        // skipped.
        std::size_t position = kChunkHeaderSize + length;
        while (position < bytes_.size()) {
            if (bytes_.size() - position < kChunkHeaderSize) throw Damaged("the chunk header" + At(position) + " is cut off");
            std::uint32_t chunkLength = ReadU32BigEndian(&bytes_[position + 4]);
            std::size_t start = position + kChunkHeaderSize;
            if (chunkLength > bytes_.size() - start) throw Damaged(Overrun(position, chunkLength));
            // Chunks with another id are stepped over. Track numbers in messages start at 1 and
            // count MTrk chunks only.
            if (HasId(bytes_, position, "MTrk")) file.tracks.push_back(Track(start, start + chunkLength, file.tracks.size() + 1));
            position = start + chunkLength;
        }
        if (file.tracks.size() != trackCount) {
            throw Damaged("its header counts " + std::to_string(trackCount) + " tracks, but it holds " +
                          std::to_string(file.tracks.size()));
        }
        return file;
    }

private:
    Failure Damaged(const std::string& reason) const {
        return Failure("EMIDIError", "Cannot read the MIDI file " + name_ + ": " + reason);
    }

    // What is wrong with the chunk at position when its length runs past the end of the file.
    std::string Overrun(std::size_t position, std::uint32_t length) const {
        std::string id = "'";
        // The id may be arbitrary bytes, so those outside printable ASCII are shown as question
        // marks. The eight header bytes must be present, or the subtraction below would wrap.
        for (std::uint8_t c : bytes_.subspan(position, 4)) id += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        return "the chunk " + id + "'" + At(position) + " declares " + std::to_string(length) + " bytes, but " +
               std::to_string(bytes_.size() - position - kChunkHeaderSize) + " follow";
    }

    // The events of the track in bytes start to end, the number-th of the file.
    MidiTrack Track(std::size_t start, std::size_t end, std::size_t number) {
        std::string track = "track " + std::to_string(number);
        MidiTrack result;
        std::size_t position = start;
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        // Both lambdas capture by reference, so a message gives the position reached when the
        // error is found, not the start of the track.
        auto cutOff = [&] { return Damaged(track + " is cut off" + At(position)); };
        auto readNumber = [&] {
            VariableLength read = ReadVariableLength(bytes_.subspan(position, end - position));
            if (read.status == VariableLength::Status::kCutOff) throw cutOff();
            if (read.status == VariableLength::Status::kTooLong) {
                throw Damaged(track + " holds a variable-length number longer than 4 bytes" + At(position));
            }
            position += read.size;
            return read.value;
        };
        // The loop is left only by the end-of-track event or by an exception; running out of bytes
        // is an error.
        while (true) {
            if (position == end) throw Damaged(track + " ends without an end-of-track event");
            tick += readNumber();
            if (position == end) throw cutOff();
            std::size_t eventStart = position;
            std::uint8_t status = bytes_[position];
            MidiEvent event;
            event.tick = tick;
            if (status < 0x80) {
                if (running == 0) {
                    throw Damaged(track + " holds a data byte" + At(position) + " with no status byte before it");
                }
                status = running;
                // Running status: the byte just read is already data, so position stays and the
                // remembered status is put in front. After 90 3C 64, the bytes 00 3E 64 are a
                // delay of 0 and the message 90 3E 64.
                event.message.push_back(status);
            } else {
                ++position;
            }
            if (IsChannelStatus(status)) {
                running = status;
                // Moves position over the data bytes while checking them; they are copied together
                // with the rest of the event below.
                for (std::size_t i = 0; i < ChannelDataSize(status); ++i, ++position) {
                    if (position == end) throw cutOff();
                    if (bytes_[position] > 0x7F) {
                        throw Damaged(track + " holds the status byte " + HexByte(bytes_[position]) + At(position) +
                                      " where the data of " + HexByte(status) + " should be");
                    }
                }
            } else if (status == kSysex || status == kSysexEscape || status == kMeta) {
                std::uint8_t type = 0;
                if (status == kMeta) {
                    if (position == end) throw cutOff();
                    type = bytes_[position++];
                    if (type > 0x7F) throw Damaged(track + " holds a meta event of type " + HexByte(type) + At(eventStart));
                }
                std::uint32_t length = readNumber();
                // Subtracting keeps the comparison free of overflow, and the bound is the track's
                // end, so an event cannot reach into the next chunk.
                if (length > end - position) throw cutOff();
                position += length;
                if (status == kMeta && type == kTempo && length != kTempoLength) {
                    throw Damaged(track + " holds a tempo event of " + std::to_string(length) + " bytes" + At(eventStart));
                }
                // The end of track is not stored as an event; only its tick is kept, and
                // EncodeTrack writes the event anew.
                if (status == kMeta && type == kEndOfTrack) {
                    if (length != 0) throw Damaged(track + " holds an end-of-track event with data" + At(eventStart));
                    if (position != end) throw Damaged(track + " goes on after its end-of-track event");
                    result.endTick = tick;
                    return result;
                }
            } else {
                throw Damaged(track + " holds the byte " + HexByte(status) + At(eventStart) +
                              ", which starts no event of a MIDI file");
            }
            // Copies from eventStart, so the message also holds the status byte if one was
            // present, the meta type and the length bytes: a tempo event is kept as FF 51 03 and
            // its three data bytes.
            event.message.insert(event.message.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(eventStart),
                                 bytes_.begin() + static_cast<std::ptrdiff_t>(position));
            result.events.push_back(std::move(event));
        }
    }

    std::span<const std::uint8_t> bytes_;
    const std::string& name_;
};

// For models that break a rule the caller must keep, hence std::invalid_argument; values too large
// for the file format throw Failure instead.
void Require(bool holds, const char* what) {
    if (!holds) throw std::invalid_argument(std::string("Cannot write a MIDI file: ") + what);
}

// Four bytes of seven bits each give the limit of 268435455. A delay of 200 is 1 x 128 + 72 and
// becomes 81 48.
void AppendDelay(Bytes& out, std::uint64_t delay) {
    if (delay > kMaxVariableLength) {
        throw Failure("EMIDIError", "Cannot write a MIDI file: an event comes " + std::to_string(delay) +
                                        " ticks after the one before it, more than the 268435455 a MIDI file can hold");
    }
    AppendVariableLength(out, static_cast<std::uint32_t>(delay));
}

Bytes EncodeTrack(const MidiTrack& track) {
    Bytes out;
    std::uint64_t tick = 0;
    for (const MidiEvent& event : track.events) {
        Require(event.tick >= tick, "its events go back in time");
        Require(!event.message.empty(), "an event is empty");
        AppendDelay(out, event.tick - tick);
        tick = event.tick;
        out.insert(out.end(), event.message.begin(), event.message.end());
    }
    // An endTick before the last event is raised to that event's tick, so the delay becomes 0
    // instead of wrapping around.
    AppendDelay(out, std::max(track.endTick, tick) - tick);
    out.insert(out.end(), {kMeta, kEndOfTrack, 0x00});
    // The chunk's length field has 32 bits; WriteMidiFile relies on this check when it narrows the
    // size.
    if (out.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw Failure("EMIDIError", "Cannot write a MIDI file: a track would be over 4 GiB");
    }
    return out;
}

}  // namespace

MidiFile ReadMidiFile(std::span<const std::uint8_t> bytes, const std::string& name) {
    return Reader(bytes, name).File();
}

Bytes WriteMidiFile(const MidiFile& file) {
    Require(file.format != 0 || file.tracks.size() == 1, "a format 0 file holds one track");
    Require(file.tracks.size() <= 0xFFFF, "more than 65535 tracks");
    Bytes out = {'M', 'T', 'h', 'd'};
    AppendU32BigEndian(out, kHeaderLength);
    AppendU16BigEndian(out, file.format);
    AppendU16BigEndian(out, static_cast<std::uint16_t>(file.tracks.size()));
    AppendU16BigEndian(out, file.division);
    for (const MidiTrack& track : file.tracks) {
        // Encoded before its header is written, because the length stands in front of the data.
        Bytes data = EncodeTrack(track);
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        AppendU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::vector<MidiTempoChange> TempoMap(const MidiFile& file, std::size_t track) {
    std::vector<MidiTempoChange> map;
    // The tracks of a format 2 file are independent, so only the given track's tempos count. In
    // the other formats all tracks share one timeline, and the track argument has no effect.
    std::size_t first = file.format == 2 ? track : 0;
    std::size_t last = file.format == 2 ? track + 1 : file.tracks.size();
    for (std::size_t t = first; t < last && t < file.tracks.size(); ++t) {
        for (const MidiEvent& event : file.tracks[t].events) {
            const Bytes& message = event.message;
            // FF 51 03 and three bytes of microseconds per quarter note, as the reader requires.
            if (message.size() == 6 && message[0] == kMeta && message[1] == kTempo && message[2] == kTempoLength) {
                // The bytes are big-endian: 07 A1 20 gives 458752 + 41216 + 32 = 500000
                // microseconds per quarter note.
                map.push_back({event.tick, static_cast<std::uint32_t>(message[3] << 16 | message[4] << 8 | message[5])});
            }
        }
    }
    // Tracks were gathered one after another, so their ticks interleave. A stable sort keeps
    // changes at one tick in track and event order, which decides the one that counts.
    std::stable_sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    return map;
}

GameTickClock::GameTickClock(std::uint16_t division, std::vector<MidiTempoChange> tempoMap) : division_(division) {
    if (division == 0) throw std::invalid_argument("a MIDI division of 0 ticks per quarter note");
    // A segment at tick 0 always exists, so GameTick finds one for every tick, even with an empty
    // tempo map. A change at tick 0 follows it and takes over.
    segments_.push_back({0, kDefaultMidiTempo, 0});
    for (const MidiTempoChange& change : tempoMap) {
        const Segment& before = segments_.back();
        if (change.tick < before.tick) throw std::invalid_argument("a tempo map out of time order");
        // Time is kept as microseconds times the division, so nothing is rounded from segment to
        // segment: 960 ticks at 500000 add 480000000, which at division 480 is one second. The
        // push_back below may invalidate before, so it must not be used after that.
        MidiTime time = before.timeBefore + MidiTime{change.tick - before.tick} * before.microsecondsPerQuarter;
        segments_.push_back({change.tick, change.microsecondsPerQuarter, time});
    }
}

std::uint64_t GameTickClock::GameTick(std::uint64_t tick) const {
    // The last segment starting at or before tick; of several at one tick, the last change counts.
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](std::uint64_t t, const Segment& segment) { return t < segment.tick; });
    const Segment& segment = *(after - 1);
    MidiTime time = segment.timeBefore + MidiTime{tick - segment.tick} * segment.microsecondsPerQuarter;
    // game ticks = time / division / 1,000,000 x 120, rounded: (2 x numerator + denominator) / (2 x denominator).
    MidiTime numerator = time * kGameTicksPerSecond;
    MidiTime denominator = MidiTime{division_} * kMicrosecondsPerSecond;
    // An exact half rounds up. At division 480 and tempo 500000, tick 4 has a numerator of
    // 240000000 over 480000000, or 0.5, and gives 1, while tick 3 gives 0.
    MidiTime gameTick = (2 * numerator + denominator) / (2 * denominator);
    // Results too large for 64 bits stay at the maximum, since a wrapped value would make later
    // events come before earlier ones.
    return gameTick > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                                 : static_cast<std::uint64_t>(gameTick);
}
