// The sound and music parsers, the standard MIDI file reader and the WAV reader. What one of
// them reads must come back the same through its writer. And the sound side file, with a WAV.
#include "converters.h"
#include "failure.h"
#include "fuzz_entries.h"
#include "midi.h"
#include "tree_files.h"
#include "voc.h"
#include "wav.h"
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

void FuzzWavRead(FuzzInput input) {
    WavSound wav;
    try {
        wav = DecodeWav(input, "fuzz.wav");
    } catch (const Failure&) {
        return;  // not a WAV file, or a damaged one: refused with a message
    }
    FuzzCheck(wav.rate > 0 && wav.channels > 0, "a sound has a rate and channels");
    for (const WavLoop& loop : wav.loops) {
        FuzzCheck(loop.start < loop.end && loop.end <= wav.mono.size(), "every loop lies within the samples");
    }
    if (wav.cut) {
        FuzzCheck(wav.cut->present < wav.cut->claimed && wav.cut->present < input.size(),
                  "a file cut short holds less than its data chunk claims");
    }
    const std::optional<WavExtent> extent = WavExtentOf(input, input.size());
    FuzzCheck(extent && extent->rate == wav.rate, "the start of a file that reads tells its rate");
    ToUnsigned8(wav.mono);

    if (!wav.unsigned8) return;
    FuzzCheck(wav.unsigned8->size() == wav.mono.size(), "8-bit mono bytes are one a sample");
    std::optional<WavLoop> loop;
    if (!wav.loops.empty() && wav.loops.front().mode != WavLoopMode::kOther) loop = wav.loops.front();
    const WavSound again = DecodeWav(EncodeWav(*wav.unsigned8, wav.rate, loop), "again.wav");
    FuzzCheck(again.unsigned8 == wav.unsigned8 && again.rate == wav.rate, "a written sound reads back the same");
    FuzzCheck(again.loops == (loop ? std::vector<WavLoop>{*loop} : std::vector<WavLoop>{}), "a written loop reads back");
    FuzzCheck(!again.cut, "a written sound is whole");
}

// The sound side file with one of a few WAV files beside it, made by the repacker as it would
// make the entry.
void FuzzVocSideFile(FuzzInput input) {
    if (input.empty()) return;
    auto ramp = [](std::size_t count) {
        Bytes samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::uint8_t>(0x80 + (i * 29) % 96 - 48);
        return samples;
    };
    // At the side file's own rate with a loop; at 44,100 Hz with a loop of two samples, which a
    // lower rate shrinks, played endlessly; at 8,000 Hz, which a higher rate makes many of.
    static const Bytes wavs[] = {
        EncodeWav(ramp(64), 11111, WavLoop{10, 40, 5, WavLoopMode::kForward}),
        EncodeWav(ramp(200), 44100, WavLoop{6, 8, 0, WavLoopMode::kForward}),
        EncodeWav(ramp(100), 8000, std::nullopt),
    };
    const Bytes& wav = wavs[input[0] % std::size(wavs)];
    const ExportedFiles files{{{"DOOR.WAV", wav}, {"DOOR.VOC.TXT", Bytes(input.begin() + 1, input.end())}}, "DOOR.WAV", {}};
    const WorkTree tree("/game");
    const ExportedFileSet tree_files(files, tree, "VOC");
    const Converter& converter = VocConverter();
    converter.PrepareCost(tree_files, "DOOR.WAV");
    PreparedEntry prepared;
    try {
        prepared = converter.Prepare(tree_files, "DOOR.WAV", ConversionContext(BuiltInPalette));
    } catch (const Failure&) {
        return;  // a side file that cannot be read, or asks for what a sound cannot be
    }
    const Result<VocSound> sound = ParseVoc(prepared.entry);
    FuzzCheck(sound.value.has_value(), "the entry made is a sound");
    FuzzCheck(sound.value->timeConstant <= kMaxTimeConstant, "a sound is no faster than the game plays");
    FuzzCheck(!sound.value->repeat || sound.value->repeat->start < sound.value->repeat->end, "a repeat holds samples");
    const Export again = converter.ExportEntry(
        {"DOOR.VOC", static_cast<std::uint32_t>(prepared.entry.size()), prepared.entry, {}}, ConversionContext(BuiltInPalette));
    FuzzCheck(std::holds_alternative<ExportedFiles>(again), "the sound made becomes a WAV file again");
}
