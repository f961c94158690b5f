// Writes the seeds of the voc, xmi, midi_read, wav_read and voc_side_file fuzz targets, made by
// the programs' own writers and a few spelled out here, into the corpus folder given:
// sound_seeds fuzz/corpus (see make_corpus.sh).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "midi.h"
#include "voc.h"
#include "wav.h"
#include "xmi.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& corpus, const char* target, const char* name, const Bytes& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Ramp(std::size_t count) {
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::uint8_t>(0x80 + (i * 13) % 64 - 32);
    return samples;
}

// A short song: a program change after a bank select, notes with durations, a drum, a long
// pause, sysex, a leftover tempo, loop controllers and a branch point.
XmiSequence Song(std::uint8_t program) {
    XmiSequence sequence;
    sequence.events = {
        {0, {0xB0, 114, 2}, 0},
        {0, {0xC0, program}, 0},
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0},
        {0, {0xB0, 116, 0}, 0},
        {0, {0x90, 60, 100}, 60},
        {60, {0x90, 64, 90}, 200},
        {60, {0x99, 36, 127}, 5},
        {400, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0},
        {400, {0xB0, 120, 1}, 0},
        {401, {0x90, 67, 80}, 0x4000},
        {500, {0xB0, 117, 127}, 0},
    };
    sequence.timbres = TimbreChunkFor(sequence.events);
    sequence.branches = std::vector<XmiBranch>{{0, 8}, {1, sequence.events.size()}};
    sequence.endTick = 520;
    return sequence;
}

MidiEvent Event(std::uint64_t tick, Bytes message) { return {tick, std::move(message)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Le16(std::uint16_t v) {
    Bytes bytes;
    AppendU16(bytes, v);
    return bytes;
}

Bytes Le32(std::uint32_t v) {
    Bytes bytes;
    AppendU32(bytes, v);
    return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A RIFF/WAVE file of a plain fmt chunk (format 1 PCM or 3 float) and a data chunk.
Bytes Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& data) {
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes body = Cat({Text("WAVE"), Text("fmt "), Le32(16), Le16(format), Le16(channels), Le32(rate), Le32(rate * block),
                      Le16(block), Le16(bits), Text("data"), Le32(static_cast<std::uint32_t>(data.size())), data});
    if (data.size() % 2 != 0) body.push_back(0);
    return Cat({Text("RIFF"), Le32(static_cast<std::uint32_t>(body.size())), body});
}

// A sound's side file as the unpacker writes it, without its comments.
std::string VocSide(int timeConstant, const char* repeat) {
    return "; unpackbsa wrote this beside DOOR.WAV\r\nversion: 0x010A\r\ntime constant: " + std::to_string(timeConstant) +
           "\r\nafter end: none\r\nrepeat: " + repeat + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_seeds CORPUS_FOLDER\n");
        return 2;
    }
    fs::path corpus = argv[1];

    Put(corpus, "voc", "plain", EncodeVoc({kVocVersion, 0xA6, Ramp(64), {}, {}}));
    Put(corpus, "voc", "repeat", EncodeVoc({kVocVersion, 0xD3, Ramp(100), VocRepeat{20, 80, 3}, {}}));
    Put(corpus, "voc", "repeat_all", EncodeVoc({kVocVersion, 0x83, Ramp(9), VocRepeat{0, 9, 0xFFFF}, {}}));
    Put(corpus, "voc", "after_end", EncodeVoc({kVocVersion, 0x83, Ramp(10), {}, {0x00, 0x11}}));
    Put(corpus, "voc", "empty", EncodeVoc({0x0114, 0x9C, {}, {}, {}}));

    Put(corpus, "xmi", "song", EncodeXmi({{Song(5)}}));
    XmiSequence bare;
    bare.events = {{3, {0xC1, 7}, 0}, {3, {0x91, 50, 60}, 1}, {300, {0xFF, 0x01, 0x02, 'h', 'i'}, 0}};
    bare.endTick = 300;
    Put(corpus, "xmi", "two_sequences", EncodeXmi({{Song(9), bare}}));

    // As an unpack would write the song: division 60, one tempo, note-offs, FF 7F for tempos.
    MidiFile unpacked;
    unpacked.division = 60;
    unpacked.tracks = {{{Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}), Event(0, {0xB0, 114, 2}), Event(0, {0xC0, 5}),
                         Event(0, {0xFF, 0x7F, 0x03, 0x07, 0xA1, 0x20}), Event(0, {0x90, 60, 100}),
                         Event(60, {0x80, 60, 0}), Event(60, {0x90, 64, 90}), Event(60, {0x99, 36, 127}),
                         Event(65, {0x89, 36, 0}), Event(260, {0x80, 64, 0}),
                         Event(400, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})},
                        520}};
    Put(corpus, "midi_read", "format0", WriteMidiFile(unpacked));
    MidiFile sequences = unpacked;
    sequences.format = 2;
    sequences.tracks.push_back({{Event(3, {0xC1, 7}), Event(3, {0x91, 50, 60}), Event(4, {0x81, 50, 0})}, 300});
    Put(corpus, "midi_read", "format2", WriteMidiFile(sequences));
    // As a sequencer might save a song: a tempo track with changes, a track of notes.
    MidiFile sequencer;
    sequencer.format = 1;
    sequencer.division = 480;
    sequencer.tracks = {
        {{Event(0, {0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'}), Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}),
          Event(960, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}), Event(1440, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90})},
         1920},
        {{Event(0, {0xC0, 20}), Event(0, {0x90, 60, 100}), Event(480, {0x90, 60, 0}), Event(480, {0x90, 62, 100}),
          Event(1900, {0x80, 62, 64}), Event(1900, {0xF7, 0x02, 0x43, 0xF7})},
         1920},
    };
    Put(corpus, "midi_read", "format1", WriteMidiFile(sequencer));

    // WAV files: as the unpacker writes them, and as editors and tools save them.
    Put(corpus, "wav_read", "unpacked", EncodeWav(Ramp(64), 11111, std::nullopt));
    Put(corpus, "wav_read", "unpacked_loop", EncodeWav(Ramp(100), 22222, WavLoop{20, 80, 5, WavLoopMode::kForward}));
    Put(corpus, "wav_read", "unpacked_endless", EncodeWav(Ramp(9), 8130, WavLoop{0, 9, 0, WavLoopMode::kForward}));
    Put(corpus, "wav_read", "empty_sound", EncodeWav({}, 11111, std::nullopt));
    Bytes stereo16;
    for (int i = 0; i < 40; ++i) stereo16 = Cat({stereo16, Le16(static_cast<std::uint16_t>(i * 1500)), Le16(static_cast<std::uint16_t>(-i * 700))});
    Put(corpus, "wav_read", "stereo16", Wav(1, 2, 44100, 16, stereo16));
    Bytes floats;
    for (std::uint32_t word : {0x3F000000u, 0xBE000000u, 0x3FC00000u, 0x7FC00000u}) floats = Cat({floats, Le32(word)});
    Put(corpus, "wav_read", "float32", Wav(3, 1, 22050, 32, floats));
    Bytes cut = EncodeWav(Ramp(64), 11111, std::nullopt);
    cut.resize(cut.size() - 30);
    Put(corpus, "wav_read", "cut_short", cut);
    Bytes piped = Wav(1, 1, 8000, 8, Ramp(33));
    for (std::size_t at : {4u, 40u}) std::fill(piped.begin() + static_cast<std::ptrdiff_t>(at), piped.begin() + static_cast<std::ptrdiff_t>(at) + 4, 0xFF);
    Put(corpus, "wav_read", "piped", piped);

    // The sound side file: the first byte chooses the WAV beside it.
    Put(corpus, "voc_side_file", "own_rate", Cat({{0}, Text(VocSide(166, "yes"))}));
    Put(corpus, "voc_side_file", "short_loop", Cat({{1}, Text(VocSide(166, "yes"))}));
    Put(corpus, "voc_side_file", "fastest", Cat({{2}, Text(VocSide(233, "no"))}));
    Put(corpus, "voc_side_file", "byte_order_mark", Cat({{1}, {0xEF, 0xBB, 0xBF}, Text(VocSide(211, "no"))}));
    return 0;
}
