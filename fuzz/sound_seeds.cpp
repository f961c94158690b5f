// Writes the seeds of the voc, xmi and midi_read fuzz targets, made by the programs' own
// writers, into the corpus folder given: sound_seeds fuzz/corpus (see make_corpus.sh).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "midi.h"
#include "voc.h"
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
    return 0;
}
