/*
 * Converts music entries between their nested chunks and a model of sequences holding timed
 * events, and derives a timbre list from events. Reading goes down from the outer forms to each
 * sequence and its events; any mismatch throws a Refusal, which ParseXmi turns into a Problem.
 * Events carry absolute ticks in the model but delays in the entry, and branches carry event
 * indexes in the model but byte offsets in the entry, so both directions record where each event
 * starts. Writing builds the innermost data first, because a chunk's length precedes its data, and
 * throws std::invalid_argument for music the format can't hold.
 */
#include "xmi.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "midi_messages.h"
#include "variable_length.h"

namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kFormTypeSize = 4;
constexpr std::size_t kTimbreSize = 2;
constexpr std::size_t kBranchSize = 6;
// Both the largest delay one byte can hold and the dividing line between delays and status bytes,
// which start at 0x80.
constexpr std::uint8_t kMaxDelayByte = 127;
constexpr std::uint8_t kBankController = 114;
constexpr std::uint8_t kDrumNoteOn = 0x99;
constexpr std::uint8_t kDrumBank = 127;
constexpr std::uint64_t kMaxChunkLength = std::numeric_limits<std::uint32_t>::max();

// Reader and writer share this test, so a duration is read after exactly those messages that get
// one when written.
bool IsNoteOn(std::uint8_t status) { return MessageKind(status) == kNoteOn; }

// ---- Reading --------------------------------------------------------------------------------

// Thrown inside the reader and caught by ParseXmi: the reason the entry is no music.
struct Refusal {
    std::string problem;
};

std::string At(std::size_t offset) { return " at offset " + std::to_string(offset); }

// A chunk id as messages show it; bytes that are no printable characters become '?'.
std::string Printable(std::span<const std::uint8_t> id) {
    std::string text = "'";
    for (std::uint8_t c : id) text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return text + "'";
}

// A chunk's position as offsets from the start of the entry, not from its parent. The id is a view
// into the entry's bytes, and end leaves out the pad byte.
struct Chunk {
    std::string_view id;
    std::size_t offset = 0;  // of its header
    std::size_t start = 0;   // of its data
    std::size_t end = 0;
    std::size_t size() const { return end - start; }
};

// Walks one entry from front to back. Methods take a position and a limit from their caller, so a
// nested chunk can't reach beyond the chunk that holds it.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> entry) : entry_(entry) {}

    XmiMusic Music() {
        constexpr std::string_view kStart = "FORM";
        constexpr std::string_view kDirectory = "XDIR";
        // Looks at the raw bytes before any chunk is read, so that an entry of another kind gets
        // this message and not a complaint about a chunk's length.
        if (entry_.size() < kChunkHeaderSize + kFormTypeSize || !std::equal(kStart.begin(), kStart.end(), entry_.begin()) ||
            !std::equal(kDirectory.begin(), kDirectory.end(), entry_.begin() + kChunkHeaderSize)) {
            throw Refusal{"it does not start with FORM XDIR"};
        }
        std::size_t position = 0;
        Chunk directory = NextChunk(position, entry_.size());
        // Still needed after the raw check: the form may declare fewer than 4 bytes of data, and
        // then the type would lie outside it and the next position would pass its end.
        if (!IsForm(directory, "FORM", "XDIR")) throw Refusal{"it does not start with FORM XDIR"};
        std::size_t inside = directory.start + kFormTypeSize;
        Chunk info = NextChunk(inside, directory.end);
        if (info.id != "INFO" || info.size() != 2) throw Refusal{"its XDIR form holds no INFO chunk of 2 bytes"};
        if (inside != directory.end) throw Refusal{"its XDIR form holds more than INFO"};
        std::uint16_t count = ReadU16(&entry_[info.start]);

        // Asked separately because NextChunk would otherwise report a cut-off header at the end of
        // the entry.
        if (position == entry_.size()) throw Refusal{"it holds no CAT XMID after its XDIR form"};
        Chunk catalogue = NextChunk(position, entry_.size());
        if (!IsForm(catalogue, "CAT ", "XMID")) throw Refusal{"it holds no CAT XMID after its XDIR form"};
        if (position != entry_.size()) {
            throw Refusal{"it holds " + std::to_string(entry_.size() - position) + " bytes after its music"};
        }
        XmiMusic music;
        inside = catalogue.start + kFormTypeSize;
        while (inside < catalogue.end) {
            Chunk form = NextChunk(inside, catalogue.end);
            if (!IsForm(form, "FORM", "XMID")) {
                throw Refusal{"its CAT holds a chunk " + Printable(Id(form)) + At(form.offset) +
                              " where a FORM XMID should be"};
            }
            music.sequences.push_back(Sequence(form));
        }
        // The sequences are read until the CAT is used up, and INFO's count is only compared
        // afterwards; a wrong count therefore never decides how far the reader goes.
        if (music.sequences.size() != count) {
            throw Refusal{"its INFO counts " + std::to_string(count) + " sequences, but it holds " +
                          std::to_string(music.sequences.size())};
        }
        return music;
    }

private:
    std::span<const std::uint8_t> Id(const Chunk& chunk) const { return entry_.subspan(chunk.offset, 4); }

    // The chunk at position, which must lie within end; position moves past it and its pad byte.
    Chunk NextChunk(std::size_t& position, std::size_t end) {
        // Callers must pass a position no greater than end, or this unsigned difference wraps
        // round to a huge number.
        if (end - position < kChunkHeaderSize) throw Refusal{"the chunk header" + At(position) + " is cut off"};
        Chunk chunk;
        chunk.id = std::string_view(reinterpret_cast<const char*>(&entry_[position]), 4);
        chunk.offset = position;
        std::uint32_t length = ReadU32BigEndian(&entry_[position + 4]);
        chunk.start = position + kChunkHeaderSize;
        // Compared with the room left instead of adding to start, so a length near 4 GiB can't
        // overflow the sum where std::size_t has 32 bits.
        if (length > end - chunk.start) {
            throw Refusal{"the chunk " + Printable(Id(chunk)) + At(position) + " declares " + std::to_string(length) +
                          " bytes, but " + std::to_string(end - chunk.start) + " follow"};
        }
        chunk.end = chunk.start + length;
        position = chunk.end;
        // An odd chunk is followed by a pad byte its length leaves out: 5 data bytes move position
        // by 8 + 6. A parent that ends right after the data, without the pad, is accepted too.
        if (length % 2 != 0 && position < end) ++position;
        return chunk;
    }

    bool IsForm(const Chunk& chunk, std::string_view id, std::string_view type) const {
        // The size test guards the comparison after it, which reads 4 bytes of the chunk's data.
        return chunk.id == id && chunk.size() >= kFormTypeSize &&
               std::equal(type.begin(), type.end(), entry_.begin() + static_cast<std::ptrdiff_t>(chunk.start));
    }

    XmiSequence Sequence(const Chunk& form) {
        XmiSequence sequence;
        std::size_t position = form.start + kFormTypeSize;
        // Fetches the next chunk of the form. Running out here means that EVNT has not come yet,
        // since nothing more is fetched once it has.
        auto next = [&]() -> Chunk {
            if (position == form.end) throw Refusal{"the sequence" + At(form.offset) + " holds no EVNT chunk"};
            return NextChunk(position, form.end);
        };
        Chunk chunk = next();
        if (chunk.id == "TIMB") {
            // Set before the items are read, so a TIMB chunk that counts zero timbres stays
            // different from no chunk at all and is written back as an empty list.
            sequence.timbres.emplace();
            for (std::span<const std::uint8_t> item : CountedItems(chunk, kTimbreSize)) {
                sequence.timbres->push_back({item[0], item[1]});
            }
            chunk = next();
        }
        // RBRN comes before EVNT, so its byte offsets wait here until the events have been read
        // and can be matched to indexes.
        std::vector<std::uint32_t> branchOffsets;
        if (chunk.id == "RBRN") {
            sequence.branches.emplace();
            for (std::span<const std::uint8_t> item : CountedItems(chunk, kBranchSize)) {
                sequence.branches->push_back({ReadU16(item.data()), 0});
                branchOffsets.push_back(ReadU32(item.data() + 2));
            }
            chunk = next();
        }
        if (chunk.id != "EVNT") {
            throw Refusal{"the sequence" + At(form.offset) + " holds a chunk " + Printable(Id(chunk)) + At(chunk.offset) +
                          " where its EVNT should be"};
        }
        if (position != form.end) throw Refusal{"the sequence" + At(form.offset) + " holds chunks after its EVNT"};
        std::vector<std::size_t> eventOffsets = Events(chunk, sequence);
        if (sequence.branches) {
            for (std::size_t i = 0; i < branchOffsets.size(); ++i) {
                // The offsets rise from event to event, which the binary search relies on. The
                // last one belongs to the end event, so a branch to it gets an index equal to the
                // number of events.
                auto found = std::lower_bound(eventOffsets.begin(), eventOffsets.end(), branchOffsets[i]);
                if (found == eventOffsets.end() || *found != branchOffsets[i]) {
                    throw Refusal{"branch " + std::to_string((*sequence.branches)[i].id) + " points at byte " +
                                  std::to_string(branchOffsets[i]) + " of the events, where no event starts"};
                }
                (*sequence.branches)[i].event = static_cast<std::size_t>(found - eventOffsets.begin());
            }
        }
        return sequence;
    }

    // The items of a chunk that holds a u16 count, then count items of itemSize bytes.
    std::vector<std::span<const std::uint8_t>> CountedItems(const Chunk& chunk, std::size_t itemSize) {
        std::string name = Printable(Id(chunk)) + At(chunk.offset);
        if (chunk.size() < 2) throw Refusal{"the chunk " + name + " has no room for its count"};
        std::size_t count = ReadU16(&entry_[chunk.start]);
        // The size must match exactly, which keeps every item below inside the chunk: 3 timbres
        // need 2 + 3 * 2 = 8 bytes.
        if (chunk.size() != 2 + count * itemSize) {
            throw Refusal{"the chunk " + name + " counts " + std::to_string(count) + " items of " +
                          std::to_string(itemSize) + " bytes in " + std::to_string(chunk.size()) + " bytes"};
        }
        std::vector<std::span<const std::uint8_t>> items;
        for (std::size_t i = 0; i < count; ++i) items.push_back(entry_.subspan(chunk.start + 2 + i * itemSize, itemSize));
        return items;
    }

    // Reads the events of an EVNT chunk into sequence; returns where each event starts within the
    // chunk's data, and last where the end event starts.
    std::vector<std::size_t> Events(const Chunk& chunk, XmiSequence& sequence) {
        std::vector<std::size_t> offsets;
        std::size_t position = chunk.start;
        std::uint64_t tick = 0;
        auto cutOff = [&](std::size_t start) {
            return Refusal{"the event" + At(start) + " runs past the end of its EVNT chunk"};
        };
        // A variable-length number at position, moving position past it.
        auto number = [&](std::size_t start) {
            VariableLength read = ReadVariableLength(entry_.subspan(position, chunk.end - position));
            if (read.status == VariableLength::Status::kCutOff) throw cutOff(start);
            if (read.status == VariableLength::Status::kTooLong) {
                throw Refusal{"the event" + At(start) + " holds a variable-length number longer than 4 bytes"};
            }
            position += read.size;
            return read.value;
        };
        while (position < chunk.end) {
            std::uint8_t status = entry_[position];
            // Delay bytes simply add up until a status byte comes: 7F 7F 05 moves the tick on by
            // 259. A data byte without a status before it would therefore count as delay, so
            // messages can't share a status byte.
            if (status <= kMaxDelayByte) {
                tick += status;
                ++position;
                continue;
            }
            std::size_t start = position++;
            XmiEvent event;
            event.tick = tick;
            if (status == kMeta || status == kSysex || status == kSysexEscape) {
                bool meta = status == kMeta;
                if (meta) {
                    if (position == chunk.end) throw cutOff(start);
                    // Checked only for being below 0x80; the type itself is kept as part of the
                    // message, whatever it means.
                    if (entry_[position] > 0x7F) throw Refusal{"the meta event" + At(start) + " has a type above 0x7F"};
                    ++position;
                }
                std::uint32_t length = number(start);
                // number has already moved position past the length bytes, so this compares the
                // data alone with what is left of the chunk.
                if (length > chunk.end - position) throw cutOff(start);
                position += length;
                if (meta && entry_[start + 1] == kEndOfTrack) {
                    if (length != 0) throw Refusal{"the end event" + At(start) + " holds data"};
                    if (position != chunk.end) throw Refusal{"its events go on after the end event" + At(start)};
                    // The end event is not stored among the events; its time is kept as endTick
                    // and its start as the one extra offset.
                    sequence.endTick = tick;
                    offsets.push_back(start - chunk.start);
                    return offsets;
                }
            } else if (status >= 0xF0) {
                throw Refusal{"the status byte " + HexByte(status) + At(start) + " starts no event a sequence holds"};
            } else {
                // Statuses from 0x80 to 0xEF reach this branch, because lower bytes were taken as
                // delay and higher ones were handled above.
                for (std::size_t i = 0; i < ChannelDataSize(status); ++i, ++position) {
                    if (position == chunk.end) throw cutOff(start);
                    if (entry_[position] > 0x7F) {
                        throw Refusal{"the message " + HexByte(status) + At(start) + " holds the status byte " +
                                      HexByte(entry_[position]) + " where its data should be"};
                    }
                }
            }
            // Copied before the duration is read, because number moves position on. The message
            // thus holds the status, any meta type and length bytes, and the data, but not a
            // note's duration.
            event.message.assign(entry_.begin() + static_cast<std::ptrdiff_t>(start),
                                 entry_.begin() + static_cast<std::ptrdiff_t>(position));
            if (IsNoteOn(status)) event.duration = number(start);
            offsets.push_back(start - chunk.start);
            sequence.events.push_back(std::move(event));
        }
        throw Refusal{"the events of the EVNT chunk" + At(chunk.offset) + " end without FF 2F 00"};
    }

    // A view, not a copy: the entry must outlive the reader and the chunk ids and item spans taken
    // from it.
    std::span<const std::uint8_t> entry_;
};

// ---- Writing --------------------------------------------------------------------------------

void Require(bool holds, const char* what) {
    if (!holds) throw std::invalid_argument(std::string("Cannot write music: ") + what);
}

void AppendDelay(Bytes& out, std::uint64_t delay) {
    // Tested before the insert, so a tick far in the future throws instead of first filling memory
    // with delay bytes.
    Require(delay / kMaxDelayByte <= kMaxChunkLength - out.size(), "its delays would make a chunk over 4 GiB");
    // Full bytes of 127 come first, then the remainder if there is one: 259 gives 127, 127, 5, and
    // a delay of 0 writes nothing.
    out.insert(out.end(), static_cast<std::size_t>(delay / kMaxDelayByte), kMaxDelayByte);
    if (delay % kMaxDelayByte != 0) out.push_back(static_cast<std::uint8_t>(delay % kMaxDelayByte));
}

void AppendChunk(Bytes& out, std::string_view id, const Bytes& data) {
    Require(data.size() <= kMaxChunkLength, "a chunk would be over 4 GiB");
    out.insert(out.end(), id.begin(), id.end());
    // The length leaves out the pad byte added below, matching how NextChunk steps over it. When a
    // chunk goes inside another, the parent's length does count that pad.
    AppendU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) out.push_back(0);
}

// The EVNT data of a sequence; offsets gets where each event starts, and last the end event.
Bytes EncodeEvents(const XmiSequence& sequence, std::vector<std::uint32_t>& offsets) {
    Bytes out;
    std::uint64_t tick = 0;
    for (const XmiEvent& event : sequence.events) {
        // The delay below is an unsigned difference, so an earlier tick would wrap round to an
        // enormous delay.
        Require(event.tick >= tick, "its events go back in time");
        Require(!event.message.empty() && event.message[0] > kMaxDelayByte, "an event does not start with a status byte");
        bool noteOn = IsNoteOn(event.message[0]);
        Require(noteOn || event.duration == 0, "an event other than a note-on has a duration");
        Require(event.duration <= kMaxVariableLength, "a note is longer than 0x0FFFFFFF ticks");
        AppendDelay(out, event.tick - tick);
        tick = event.tick;
        // Taken after the delay, so the offset is that of the status byte, as the reader records
        // it too. A size too large for the cast is caught by the limit check at the end of the
        // loop body.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), event.message.begin(), event.message.end());
        if (noteOn) AppendVariableLength(out, event.duration);
        Require(out.size() <= kMaxChunkLength, "a chunk would be over 4 GiB");
    }
    // An endTick before the last event is raised to that event's tick, so the end event follows at
    // once and the subtraction can't wrap.
    AppendDelay(out, std::max(sequence.endTick, tick) - tick);
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), {kMeta, kEndOfTrack, 0x00});
    return out;
}

Bytes EncodeSequence(const XmiSequence& sequence) {
    std::vector<std::uint32_t> offsets;
    // Encoded first although EVNT is written last, because the RBRN chunk before it needs the
    // offsets.
    Bytes events = EncodeEvents(sequence, offsets);
    Bytes form = {'X', 'M', 'I', 'D'};
    if (sequence.timbres) {
        Require(sequence.timbres->size() <= 0xFFFF, "a TIMB chunk counts more than 65535 instruments");
        Bytes timbres;
        AppendU16(timbres, static_cast<std::uint16_t>(sequence.timbres->size()));
        for (const XmiTimbre& timbre : *sequence.timbres) timbres.insert(timbres.end(), {timbre.patch, timbre.bank});
        AppendChunk(form, "TIMB", timbres);
    }
    if (sequence.branches) {
        Require(sequence.branches->size() <= 0xFFFF, "an RBRN chunk counts more than 65535 branches");
        Bytes branches;
        AppendU16(branches, static_cast<std::uint16_t>(sequence.branches->size()));
        for (const XmiBranch& branch : *sequence.branches) {
            // offsets has one entry more than there are events, so an index equal to the event
            // count is allowed and means the end event.
            Require(branch.event < offsets.size(), "a branch points past the end event");
            AppendU16(branches, branch.id);
            AppendU32(branches, offsets[branch.event]);
        }
        AppendChunk(form, "RBRN", branches);
    }
    AppendChunk(form, "EVNT", events);
    return form;
}

}  // namespace

Result<XmiMusic> ParseXmi(std::span<const std::uint8_t> entry) {
    try {
        // Only Refusal becomes a Problem; other exceptions, such as std::bad_alloc, pass through
        // to the caller.
        return Reader(entry).Music();
    } catch (const Refusal& refusal) {
        return Problem{refusal.problem};
    }
}

Bytes EncodeXmi(const XmiMusic& music) {
    // INFO stores the count in 16 bits, so a larger one would be cut down by the cast below and no
    // longer match the sequences.
    Require(music.sequences.size() <= 0xFFFF, "more than 65535 sequences");
    Bytes catalogue = {'X', 'M', 'I', 'D'};
    for (const XmiSequence& sequence : music.sequences) AppendChunk(catalogue, "FORM", EncodeSequence(sequence));
    Bytes directory = {'X', 'D', 'I', 'R'};
    Bytes count;
    AppendU16(count, static_cast<std::uint16_t>(music.sequences.size()));
    AppendChunk(directory, "INFO", count);
    Bytes out;
    AppendChunk(out, "FORM", directory);
    AppendChunk(out, "CAT ", catalogue);
    return out;
}

std::optional<std::vector<XmiTimbre>> TimbreChunkFor(std::span<const XmiEvent> events) {
    // Each channel starts in bank 0, which is what a program change gets when no bank controller
    // came before it on that channel.
    std::array<std::uint8_t, 16> bank{};
    // One bit for each pair of patch and bank, 8 KiB in all, so each pair is listed once, in order
    // of first use. Patch 5 in bank 2 has the key 0x0502.
    std::bitset<256 * 256> listed;
    std::vector<XmiTimbre> timbres;
    auto add = [&](std::uint8_t patch, std::uint8_t timbreBank) {
        std::size_t key = std::size_t{patch} << 8 | timbreBank;
        if (listed[key]) return;
        listed[key] = true;
        timbres.push_back({patch, timbreBank});
    };
    for (const XmiEvent& event : events) {
        const Bytes& message = event.message;
        // Both bytes read below must exist; shorter messages name no timbre.
        if (message.size() < 2) continue;
        std::uint8_t kind = MessageKind(message[0]);
        std::uint8_t channel = message[0] & 0x0F;
        if (kind == kControlChange && message.size() >= 3 && message[1] == kBankController) {
            // Lists nothing by itself, but sets the bank for later program changes on this
            // channel, so the events must be in playing order. B0 72 02 followed by C0 05 lists
            // patch 5, bank 2.
            bank[channel] = message[2];
        } else if (kind == kProgramChange) {
            add(message[1], bank[channel]);
        } else if (message[0] == kDrumNoteOn) {
            // On this channel the note number takes the place of the patch: 99 24 and a velocity
            // list patch 36 in bank 127. The velocity isn't looked at.
            add(message[1], kDrumBank);
        }
    }
    // An empty list becomes no list, so a sequence given this result is written without a TIMB
    // chunk instead of with one that counts zero.
    if (timbres.empty()) return std::nullopt;
    return timbres;
}
