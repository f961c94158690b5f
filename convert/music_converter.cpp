// XMI and XFM entries: music becomes standard MIDI files (music_midi.h). A side file,
// SUNNYDAY.XMI.TXT beside SUNNYDAY.MID, keeps what a MIDI file cannot: per sequence its chunks,
// its instruments (TIMB) and its branch points (RBRN). Lines of the XMI and XFM lists are MIDI
// files when they end in ".MID"; every other line is an entry carried as stored.
//
// On the way back, each sequence's TIMB is the side file's list, followed by the instruments
// its events use that the list lacks (TimbreChunkFor's rule): an untouched song keeps its list
// as it was, and an edited one gains what it needs. Without a side file a sequence has a TIMB
// only when its events use instruments. A branch point names its event by its tick and bytes:
// an event index would go astray as soon as an event is added before it, and a sequencer that
// saves the song again may put the events of one tick in another order. A branch whose event is
// gone is an error, naming every such branch at once: the game would jump elsewhere. Except when
// the song holds none of its branches' events and none of the loop controllers (116, 117): a
// sequencer that drops the controllers (MuseScore does) saved it, and nothing is left to point
// at. The branch points are then dropped with a warning that the song no longer loops, as it
// is for a song that had loop controllers (the side file counts them) and has none now.

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "converters.h"
#include "failure.h"
#include "midi_messages.h"
#include "music_midi.h"
#include "side_file.h"
#include "type_names.h"

namespace {

constexpr std::string_view kMidiExtension = ".MID";
constexpr std::size_t kMaxChunkItems = 0xFFFF;

// ---- the side file ----

constexpr std::string_view kSequencesKey = "sequences";
constexpr std::string_view kLoopControllersKey = "loop controllers";

// The controllers that mark where the game loops a song: 116 the start, 117 the end.
constexpr std::uint8_t kLoopStartController = 116;
constexpr std::uint8_t kLoopEndController = 117;

// How many loop controller events the sequences hold.
std::size_t LoopControllersIn(const std::vector<XmiSequence>& sequences) {
    std::size_t count = 0;
    for (const XmiSequence& sequence : sequences) {
        for (const XmiEvent& event : sequence.events) {
            const Bytes& message = event.message;
            count += MessageKind(message[0]) == kControlChange &&
                     (message[1] == kLoopStartController || message[1] == kLoopEndController);
        }
    }
    return count;
}

std::string SequenceKey(std::size_t sequence, std::string_view what) {
    return "sequence " + std::to_string(sequence + 1) + " " + std::string(what);
}

// Where a branch points: the end event, or the first event at a tick that holds a message.
struct BranchPlace {
    std::uint16_t id = 0;
    bool end = false;
    std::uint64_t tick = 0;
    Bytes message;
};

BranchPlace PlaceOf(const XmiSequence& sequence, const XmiBranch& branch) {
    if (branch.event == sequence.events.size()) return {branch.id, true, 0, {}};
    const XmiEvent& event = sequence.events[branch.event];
    return {branch.id, false, event.tick, event.message};
}

std::string BranchText(const BranchPlace& place) {
    std::string text = "id " + std::to_string(place.id);
    if (place.end) return text + ", end";
    return text + ", tick " + std::to_string(place.tick) + ", event " + HexText(place.message);
}

Bytes SideFileOf(const std::string& entryName, const std::string& midiName, const XmiMusic& music) {
    SideFileWriter side;
    side.Comment("unpackbsa wrote this beside " + midiName + ": what the MIDI file cannot hold of the music " +
                 entryName + ".");
    side.Comment("repackbsa reads it to make " + entryName + " from " + midiName + " again.");
    side.Comment("Per sequence (a MIDI file of format 2 holds one a track, any other one in all): its chunks, a");
    side.Comment("TIMB and an RBRN before the EVNT when it has them; the TIMB's instruments as patch/bank, to which");
    side.Comment("the instruments the events use are added; the RBRN's branches, each an id and the event it points");
    side.Comment("at: the first at its tick (1/120 s, the ticks of the MIDI file as unpacked) of its bytes (without");
    side.Comment("a note's duration), or \"end\" for the end. All may be edited; for another song, delete the file.");
    side.Comment("loop controllers: how many controller 116 and 117 events (loop start and end) the song held, so that");
    side.Comment("repackbsa can warn when a sequencer has dropped them.");
    side.Put(kSequencesKey, music.sequences.size());
    side.Put(kLoopControllersKey, LoopControllersIn(music.sequences));
    for (std::size_t s = 0; s < music.sequences.size(); ++s) {
        const XmiSequence& sequence = music.sequences[s];
        std::string chunks = sequence.timbres ? "TIMB " : "";
        if (sequence.branches) chunks += "RBRN ";
        side.Put(SequenceKey(s, "chunks"), chunks + "EVNT");
        if (sequence.timbres) {
            std::string list;
            for (const XmiTimbre& timbre : *sequence.timbres) {
                list += (list.empty() ? "" : " ") + std::to_string(timbre.patch) + "/" + std::to_string(timbre.bank);
            }
            side.Put(SequenceKey(s, "timbres"), list.empty() ? "none" : list);
        }
        if (sequence.branches) {
            for (std::size_t b = 0; b < sequence.branches->size(); ++b) {
                side.Put(SequenceKey(s, "branch " + std::to_string(b + 1)), BranchText(PlaceOf(sequence, (*sequence.branches)[b])));
            }
        }
    }
    return side.bytes();
}

std::vector<std::string_view> Words(std::string_view text, char separator) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        std::size_t end = std::min(text.find(separator), text.size());
        std::string_view word = text.substr(0, end);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        if (!word.empty() || separator != ' ') words.push_back(word);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return words;
}

// A whole decimal number of at most max, or nothing.
std::optional<std::uint64_t> Decimal(std::string_view word, std::uint64_t max) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value > max) return std::nullopt;
    return value;
}

// What the side file says of one sequence.
struct SequenceLayout {
    bool hasChunks = false;  // a chunks line was given
    bool timbreChunk = false;
    bool branchChunk = false;
    std::vector<XmiTimbre> timbres;
    std::map<std::uint64_t, std::pair<std::string, BranchPlace>> branches;  // by number: key and place
};

void ReadChunks(const SideFile& side, const std::string& key, SequenceLayout& layout) {
    std::vector<std::string_view> chunks = Words(side.Text(key), ' ');
    auto take = [&chunks](std::string_view id) {
        bool there = !chunks.empty() && chunks.front() == id;
        if (there) chunks.erase(chunks.begin());
        return there;
    };
    layout.timbreChunk = take("TIMB");
    layout.branchChunk = take("RBRN");
    if (!take("EVNT") || !chunks.empty()) {
        side.Fail(key, "the chunks of a sequence are an optional TIMB, an optional RBRN, and EVNT, in this order");
    }
    layout.hasChunks = true;
}

void ReadTimbres(const SideFile& side, const std::string& key, SequenceLayout& layout) {
    const std::string& text = side.Text(key);
    if (text == "none") return;
    for (std::string_view pair : Words(text, ' ')) {
        std::vector<std::string_view> numbers = Words(pair, '/');
        std::optional<std::uint64_t> patch = numbers.size() == 2 ? Decimal(numbers[0], 255) : std::nullopt;
        std::optional<std::uint64_t> bank = numbers.size() == 2 ? Decimal(numbers[1], 255) : std::nullopt;
        if (!patch || !bank) {
            side.Fail(key, "\"" + std::string(pair) + "\" is not an instrument: patch/bank, each 0 to 255");
        }
        layout.timbres.push_back({static_cast<std::uint8_t>(*patch), static_cast<std::uint8_t>(*bank)});
    }
}

BranchPlace ReadBranch(const SideFile& side, const std::string& key) {
    std::vector<std::string_view> parts = Words(side.Text(key), ',');
    // The text after a leading word and a space.
    auto after = [](std::string_view part, std::string_view word) -> std::optional<std::string_view> {
        if (!part.starts_with(word) || part.size() <= word.size() || part[word.size()] != ' ') return std::nullopt;
        return part.substr(word.size() + 1);
    };
    auto number = [](std::optional<std::string_view> text, std::uint64_t max) {
        return text ? Decimal(*text, max) : std::nullopt;
    };
    BranchPlace place;
    std::optional<std::uint64_t> id = parts.empty() ? std::nullopt : number(after(parts[0], "id"), 0xFFFF);
    bool read = false;
    if (id && parts.size() == 2 && parts[1] == "end") {
        place.end = true;
        read = true;
    } else if (id && parts.size() == 3) {
        std::optional<std::uint64_t> tick = number(after(parts[1], "tick"), kMaxSongTicks);
        std::optional<std::string_view> event = after(parts[2], "event");
        std::optional<Bytes> message = event ? ParseHexText(*event) : std::nullopt;
        if (tick && message && !message->empty()) {
            place.tick = *tick;
            place.message = std::move(*message);
            read = true;
        }
    }
    if (!read) side.Fail(key, "a branch is \"id N, tick T, event XX XX ...\" or \"id N, end\"");
    place.id = static_cast<std::uint16_t>(*id);
    return place;
}

// The layout of each of count sequences, as the side file gives it.
std::vector<SequenceLayout> ReadSideFile(const SideFile& side, std::size_t count, const std::string& midiPath) {
    const std::uint64_t described = side.Number(kSequencesKey, kMaxChunkItems);
    if (described != count) {
        side.Fail(kSequencesKey, "it describes " + std::to_string(described) + " sequences, but " + midiPath + " holds " +
                                     std::to_string(count) + " (a MIDI file of format 2 holds one a track, any other one)");
    }
    std::vector<SequenceLayout> layouts(count);
    for (const std::string& key : side.Keys()) {
        if (key == kSequencesKey) continue;
        if (key == kLoopControllersKey) {
            side.Number(key, UINT64_MAX);
            continue;
        }
        std::vector<std::string_view> words = Words(key, ' ');
        std::optional<std::uint64_t> sequence =
            words.size() >= 3 && words[0] == "sequence" ? Decimal(words[1], count) : std::nullopt;
        std::optional<std::uint64_t> branch =
            sequence && words.size() == 4 && words[2] == "branch" ? Decimal(words[3], UINT64_MAX) : std::nullopt;
        if (sequence && *sequence >= 1 && words.size() == 3 && words[2] == "chunks") {
            ReadChunks(side, key, layouts[*sequence - 1]);
        } else if (sequence && *sequence >= 1 && words.size() == 3 && words[2] == "timbres") {
            ReadTimbres(side, key, layouts[*sequence - 1]);
        } else if (sequence && *sequence >= 1 && branch) {
            layouts[*sequence - 1].branches[*branch] = {key, ReadBranch(side, key)};
        } else {
            side.Fail(key, "the keys of a music side file are \"sequences\", \"loop controllers\" and, for each sequence N "
                           "from 1 to " +
                               std::to_string(count) + ", \"sequence N chunks\", \"sequence N timbres\" and "
                                                       "\"sequence N branch M\"");
        }
    }
    for (std::size_t s = 0; s < count; ++s) {
        const SequenceLayout& layout = layouts[s];
        if (!layout.hasChunks) side.Fail("it has no line \"" + SequenceKey(s, "chunks") + ": ...\"");
        if (!layout.timbreChunk && side.Has(SequenceKey(s, "timbres"))) {
            side.Fail(SequenceKey(s, "timbres"), "the sequence's chunks hold no TIMB");
        }
        if (!layout.branchChunk && !layout.branches.empty()) {
            side.Fail(layout.branches.begin()->second.first, "the sequence's chunks hold no RBRN");
        }
        if (layout.branches.size() > kMaxChunkItems) {
            side.Fail("sequence " + std::to_string(s + 1) + " has more than 65535 branches");
        }
    }
    return layouts;
}

// The event of the sequence a branch of the side file points at, or nothing when it is gone.
std::optional<std::size_t> EventOf(const BranchPlace& place, const XmiSequence& sequence) {
    if (place.end) return sequence.events.size();
    auto first = std::partition_point(sequence.events.begin(), sequence.events.end(),
                                      [&](const XmiEvent& event) { return event.tick < place.tick; });
    for (auto event = first; event != sequence.events.end() && event->tick == place.tick; ++event) {
        if (event->message == place.message) return static_cast<std::size_t>(event - sequence.events.begin());
    }
    return std::nullopt;
}

// A branch of the side file whose event the song no longer holds.
struct LostBranch {
    std::string key;
    BranchPlace place;
};

std::string EventText(const BranchPlace& place) {
    return HexText(place.message) + " at tick " + std::to_string(place.tick);
}

// The error for branches whose events are gone: every one of them in one message.
[[noreturn]] void FailLostBranches(const SideFile& side, const std::vector<LostBranch>& lost) {
    if (lost.size() == 1) {
        side.Fail(lost[0].key, "the song has no event " + EventText(lost[0].place) +
                                   " for the branch to point at; give the tick (1/120 s) and bytes of one of its "
                                   "events, or delete the line");
    }
    std::string list;
    for (const LostBranch& branch : lost) {
        list += (list.empty() ? "" : "; ") + branch.key + ": " + EventText(branch.place);
    }
    side.Fail("the song holds no event for " + std::to_string(lost.size()) + " branches to point at (" + list +
              "); give each the tick (1/120 s) and bytes of one of the song's events, or delete its line");
}

// The TIMB of a sequence: the instruments listed, then those the events use that they lack;
// none when neither the layout nor the events ask for one.
std::optional<std::vector<XmiTimbre>> TimbresOf(const XmiSequence& sequence, const SequenceLayout& layout) {
    std::vector<XmiTimbre> timbres = layout.timbres;
    if (std::optional<std::vector<XmiTimbre>> used = TimbreChunkFor(sequence.events)) {
        for (const XmiTimbre& timbre : *used) {
            if (std::find(timbres.begin(), timbres.end(), timbre) == timbres.end()) timbres.push_back(timbre);
        }
    }
    if (!layout.timbreChunk && timbres.empty()) return std::nullopt;
    return timbres;
}

class Music : public Converter {
public:
    explicit Music(std::string_view typeName) : typeName_(typeName) {}

    Export ExportEntry(const EntryBytes& entry, const ConversionContext&) const override {
        // Music cut short by the end of the archive is carried as far as it goes.
        if (entry.IsCut()) return CarriedAsStored{};
        Result<XmiMusic> parsed = ParseXmi(entry.bytes);
        if (parsed && parsed.value->sequences.empty()) parsed = Problem{"it holds no sequence"};
        if (!parsed) return StoredWithWarning(entry.name, parsed.problem);
        const XmiMusic& music = *parsed.value;
        ExportedFiles exported;
        exported.listLine = ReplaceExtension(entry.name, kMidiExtension);
        // The side file first: a listed MIDI file always has its side file beside it.
        exported.files.push_back({SideFileName(exported.listLine, typeName_),
                                  SideFileOf(ReplaceExtension(exported.listLine, "." + typeName_), exported.listLine, music)});
        try {
            exported.files.push_back({exported.listLine, WriteMidiFile(MidiOfMusic(music))});
        } catch (const Failure& failure) {
            return StoredWithWarning(entry.name, failure.what());
        }
        return exported;
    }

    bool Claims(std::string_view listLine) const override { return HasExtension(listLine, kMidiExtension); }

    std::vector<std::string> LineFiles(std::string_view listLine) const override {
        return {std::string(listLine), SideFileName(listLine, typeName_)};
    }

    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine, const ConversionContext&) const override {
        const std::string path = files.PathOf(listLine);
        XmiMusic music{SequencesOfMidi(ReadMidiFile(files.Read(listLine), path), path)};
        const std::optional<SideFile> side = SideFileIfPresent(files, listLine, typeName_);
        std::vector<SequenceLayout> layouts(music.sequences.size());
        if (side) layouts = ReadSideFile(*side, music.sequences.size(), path);
        std::size_t pointing = 0;  // the side file's branches that point at an event rather than the end
        std::vector<LostBranch> lost;
        for (std::size_t s = 0; s < music.sequences.size(); ++s) {
            XmiSequence& sequence = music.sequences[s];
            const SequenceLayout& layout = layouts[s];
            sequence.timbres = TimbresOf(sequence, layout);
            if (sequence.timbres && sequence.timbres->size() > kMaxChunkItems) {
                throw InputError("The side file " + files.PathOf(SideFileName(listLine, typeName_)) + " and " + path +
                                 " give sequence " + std::to_string(s + 1) + " more than 65535 instruments");
            }
            if (!layout.branchChunk) continue;
            sequence.branches.emplace();
            for (const auto& [number, branch] : layout.branches) {
                const auto& [key, place] = branch;
                pointing += !place.end;
                if (std::optional<std::size_t> event = EventOf(place, sequence)) {
                    sequence.branches->push_back({place.id, *event});
                } else {
                    lost.push_back({key, place});
                }
            }
        }
        PreparedEntry prepared;
        const bool loops = LoopControllersIn(music.sequences) > 0;
        const std::string entryName = ReplaceExtension(listLine, "." + typeName_);
        const std::string sideName = SideFileName(listLine, typeName_);
        const std::string noLoop = ", so " + entryName + " no longer loops in the game";
        const std::string remedy = "; to make it loop, put controllers 116 (loop start) and 117 (loop end) back";
        if (!lost.empty()) {
            if (loops || lost.size() < pointing) FailLostBranches(*side, lost);
            for (XmiSequence& sequence : music.sequences) {
                if (sequence.branches) sequence.branches->clear();
            }
            const std::string named = pointing == 1 ? "not the event the branch point of " + sideName + " names"
                                                    : "none of the events the " + std::to_string(pointing) +
                                                          " branch points of " + sideName + " name";
            prepared.notes.push_back("WARNING: " + std::string(listLine) + " holds no loop controllers and " + named +
                                     noLoop + " and its branch points are dropped" + remedy + ", at the ticks " +
                                     sideName + " gives.");
        } else if (!loops && side && side->Has(kLoopControllersKey) && side->Number(kLoopControllersKey, UINT64_MAX) > 0) {
            prepared.notes.push_back("WARNING: " + std::string(listLine) + " holds none of the loop controllers " +
                                     entryName + " had" + noLoop + remedy + ".");
        }
        try {
            prepared.entry = EncodeXmi(music);
        } catch (const std::invalid_argument& refusal) {
            throw InputError("The MIDI file " + path + " cannot become the game's music: " + refusal.what());
        }
        return prepared;
    }

private:
    Export StoredWithWarning(const std::string& name, const std::string& why) const {
        return StoredBecause("the music " + name + " cannot become a MIDI file (" + why + ")");
    }

    std::string typeName_;
};

}  // namespace

const Converter& XmiConverter() {
    static const Music converter("XMI");
    return converter;
}

const Converter& XfmConverter() {
    static const Music converter("XFM");
    return converter;
}
