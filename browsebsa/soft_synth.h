#pragma once
// Songs heard on Linux: a software synthesiser (FluidSynth) plays a standard MIDI file with a
// General MIDI soundfont and gives the sound as 16-bit stereo samples, block by block, as fast
// as they are asked for: the sound output asks at the pace of the sound card, a test all at once.
// This module is the only user of FluidSynth.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The General MIDI soundfont songs are played with: FluidR3_GM.sf2 where it is installed
// (fluid-soundfont-gm, 140 MB), else the system's default-GM.sf2, else TimGM6mb.sf2 (the
// package's dependency timgm6mb-soundfont, 6 MB); empty when none is there.
std::string GeneralMidiSoundfont();

class SoftSynth {
public:
    // Loads the soundfont; a soundfont that cannot be loaded throws Failure "ESoundfontError"
    // ("Cannot load the soundfont <path>").
    SoftSynth(const std::string& soundfont, int samplesPerSecond);
    ~SoftSynth();
    SoftSynth(const SoftSynth&) = delete;
    SoftSynth& operator=(const SoftSynth&) = delete;

    // Starts a song from its start, in place of the one playing. The file must read with
    // ReadMidiFile; of format 2, its first track is played (PlayedSong). name stands for the file
    // in the Failure thrown for one that does not read.
    void Start(std::span<const std::uint8_t> midiFile, const std::string& name);

    // Writes frames stereo frames (left, right) to samples and returns how many: all of them while
    // the song plays, 0 once it has ended or without a song. FluidSynth's player plays on for two
    // seconds after the song's last event, so that notes still sounding fade out.
    std::size_t Render(std::int16_t* samples, std::size_t frames);

private:
    struct Fluid;  // the synthesiser's objects
    std::unique_ptr<Fluid> fluid_;
};
