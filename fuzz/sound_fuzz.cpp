// The sound and music parsers, and the standard MIDI file reader. What one of them reads must
// come back the same through its writer.
#include "failure.h"
#include "fuzz_entries.h"
#include "midi.h"
#include "voc.h"
#include "xmi.h"

void FuzzVoc(FuzzInput input) {
    Result<VocSound> parsed = ParseVoc(input);
    FuzzCheck(parsed.value.has_value() == parsed.problem.empty(), "a sound is refused with a reason, and only then");
    if (!parsed.value) return;
    Result<VocSound> again = ParseVoc(EncodeVoc(*parsed.value));
    FuzzCheck(again.value == parsed.value, "a written sound reads back as the same model");
}

void FuzzXmi(FuzzInput input) {
    Result<XmiMusic> parsed = ParseXmi(input);
    FuzzCheck(parsed.value.has_value() == parsed.problem.empty(), "music is refused with a reason, and only then");
    if (!parsed.value) return;
    Result<XmiMusic> again = ParseXmi(EncodeXmi(*parsed.value));
    FuzzCheck(again.value == parsed.value, "written music reads back as the same model");
}

void FuzzMidiRead(FuzzInput input) {
    MidiFile file;
    try {
        file = ReadMidiFile(input, "fuzz.mid");
    } catch (const Failure&) {
        return;  // a damaged file is refused with a message: an expected outcome
    }
    // A file that was read can be written; a Failure from here on is a bug and ends the run.
    FuzzCheck(ReadMidiFile(WriteMidiFile(file), "again.mid") == file, "a written file reads back the same");
    for (std::size_t track = 0; track < file.tracks.size(); ++track) {
        GameTickClock clock(file.division, TempoMap(file, track));
        std::uint64_t before = 0;
        for (const MidiEvent& event : file.tracks[track].events) {
            std::uint64_t gameTick = clock.GameTick(event.tick);
            FuzzCheck(gameTick >= before, "game ticks never go back");
            before = gameTick;
        }
    }
}
