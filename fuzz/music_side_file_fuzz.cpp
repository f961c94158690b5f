// The music side file, read with a song it may or may not describe, through the music
// converter's Prepare. What it makes must be music of as many sequences as the song has.
#include "converters.h"
#include "failure.h"
#include "fuzz_entries.h"
#include "midi.h"
#include "tree_files.h"
#include "xmi.h"

namespace {

// A track of a loop start, an instrument, a note, a drum, a loop end and a leftover tempo
// event, one tick a game tick (60 a quarter at the default tempo).
MidiTrack SongTrack() {
    MidiTrack track;
    track.events = {
        {0, {0xB0, 0x74, 0x00}},
        {0, {0xC0, 0x05}},
        {0, {0x90, 0x3C, 0x64}},
        {10, {0x99, 0x24, 0x7F}},
        {12, {0x89, 0x24, 0x40}},
        {30, {0x80, 0x3C, 0x40}},
        {30, {0xFF, 0x7F, 0x0D, 0x7D, 'X', 'M', 'I', ' ', 't', 'e', 'm', 'p', 'o', 0x07, 0xA1, 0x20}},
        {40, {0xB0, 0x75, 0x00}},
    };
    track.endTick = 60;
    return track;
}

const Bytes& Song(bool twoSequences) {
    static const Bytes one = WriteMidiFile({0, 60, {SongTrack()}});
    static const Bytes two = WriteMidiFile({2, 60, {SongTrack(), SongTrack()}});
    return twoSequences ? two : one;
}

}  // namespace

// The first byte's lowest bit chooses a song of one sequence or of two (a format 2 file); the
// rest is the side file.
void FuzzMusicSideFile(FuzzInput input) {
    if (input.empty()) return;
    const bool twoSequences = (input[0] & 1) != 0;
    FuzzInput side = input.subspan(1);
    ExportedFiles exported{{{"SONG.MID", Song(twoSequences)}, {"SONG.XMI.TXT", Bytes(side.begin(), side.end())}},
                           "SONG.MID",
                           {}};
    const WorkTree tree("/fuzz");
    PreparedEntry prepared;
    try {
        prepared = XmiConverter().Prepare(ExportedFileSet(exported, tree, "XMI"), "SONG.MID", ConversionContext(BuiltInPalette));
    } catch (const Failure&) {
        return;  // a side file the repacker refuses with a message: an expected outcome
    }
    Result<XmiMusic> music = ParseXmi(prepared.entry);
    FuzzCheck(static_cast<bool>(music), "the music made of a MIDI file and its side file reads back");
    FuzzCheck(music.value->sequences.size() == (twoSequences ? 2u : 1u), "the music has the song's sequences");
}
