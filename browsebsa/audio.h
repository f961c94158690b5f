#pragma once
// Sound out of the window: a sound's samples and a song's MIDI file played on the system's
// audio, one thing at a time. Each platform has its implementation; OpenAudioOut picks it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Plays 8-bit unsigned mono samples at rate Hz, stopping whatever played before; returns
    // false when nothing can be played.
    virtual bool PlaySamples(const std::vector<std::uint8_t>& unsigned8, std::uint32_t rate) = 0;
    // Plays a standard MIDI file, stopping whatever played before; returns false when nothing
    // can be played.
    virtual bool PlayMidi(const Bytes& midiFile) = 0;
    // Stops what is playing, if anything.
    virtual void Stop() = 0;
    // Why nothing can be played here ("no audio device"), or "" when sound works.
    virtual std::string Unavailable() const = 0;
};

// The audio output of this system; one that plays nothing (and says why) where there is none.
std::unique_ptr<AudioOut> OpenAudioOut();
