#pragma once
// WAV files in memory, and the sample work a sound needs on its way into the game's form. This
// is the only place that knows libsndfile (reading and writing WAV files) and libsamplerate
// (changing the rate); the rest of the programs see sounds as sample bytes and mono floats.
//
// The game's sounds are 8-bit unsigned mono. Those are written as such, byte for byte; a sound
// read back may be any WAV a sound editor saves, and comes as floats, full scale -1.0 to 1.0,
// to be resampled and rounded to 8 bits here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"

// How a loop plays, as the smpl chunk states it.
enum class WavLoopMode { kForward, kAlternating, kBackward, kOther };

// A loop of a smpl chunk. Positions count samples (frames) from the start of the sound; end
// is one past the loop's last sample (the chunk itself stores that last sample, end - 1).
struct WavLoop {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t playCount = 0;  // as stored; 0 stands for endlessly
    WavLoopMode mode = WavLoopMode::kForward;
    bool operator==(const WavLoop&) const = default;
};

// An 8-bit unsigned PCM mono WAV at rate holding exactly the given sample bytes, with a smpl
// chunk for the loop when there is one. The file is RIFF/WAVE with a 16-byte fmt chunk (format
// 1, PCM), then the smpl chunk (MIDI unity note 60, the sample period in whole nanoseconds,
// the one loop), then the data chunk with a pad byte after an odd count. The same input
// always gives the same bytes. A loop must lie within the samples (start < end <= count),
// the rate be 1 .. 2^31 - 1, and a loop's mode other than kOther; Failure otherwise.
Bytes EncodeWav(std::span<const std::uint8_t> samples, std::uint32_t rate, const std::optional<WavLoop>& loop);

// A data chunk that states more bytes than the file holds after its start: the file was cut
// short (a copy broken off, an editor that crashed). Both counts in bytes.
struct WavDataCut {
    std::uint64_t claimed = 0;
    std::uint64_t present = 0;
    bool operator==(const WavDataCut&) const = default;
};

// What a WAV file holds, as the converter needs it.
struct WavSound {
    std::uint32_t rate = 0;
    int channels = 0;
    // The file's form for messages: rate, channels and sample format, for example
    // "44100 Hz stereo 16-bit", "22050 Hz mono 32-bit float", "8000 Hz 6-channel 24-bit".
    std::string form;
    // Every sample as a float, the channels of a frame averaged; integer samples are scaled
    // so that full scale is -1.0 to 1.0 (8-bit b becomes (b - 128) / 128, 16-bit s becomes
    // s / 32768), float samples are as stored.
    std::vector<float> mono;
    // The loops of the smpl chunk, in the chunk's order (none without one). Each lies within
    // the samples: a loop that does not makes the file an error.
    std::vector<WavLoop> loops;
    // The sample bytes exactly as stored, when the file is 8-bit unsigned PCM mono: such a
    // sound can go into the game unchanged.
    std::optional<Bytes> unsigned8;
    // Set when the file is cut short: its samples are those the file holds. A data chunk of
    // size 0, 0xFFFFFFFF or 0x7FFFF000, what tools writing to a pipe leave (they cannot go back
    // to write the size), is taken to reach the end of the file, and is not cut short.
    std::optional<WavDataCut> cut;
};

// Reads WAV bytes: any WAV libsndfile reads (plain, WAVE_FORMAT_EXTENSIBLE or RF64; any
// sample format, channel count and rate). name stands for the file in failure messages: an
// empty, unreadable or non-WAV file throws Failure "EWAVError" "Cannot read the WAV file
// <name>: <reason>". A WAV with no samples is read as an empty sound, not an error: it is
// what EncodeWav makes of a sound with no samples, and whether such a sound is acceptable is
// for the caller to decide.
WavSound DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name);

// What the start of a WAV file tells of its sound before the samples are read: its rate and
// its frames (samples of each channel), as far as a file of fileSize bytes can hold them.
struct WavExtent {
    std::uint32_t rate = 0;
    std::uint64_t frames = 0;
};

// The extent of a WAV file of fileSize bytes from its first bytes (head), which must reach the
// start of its samples; nothing when they do not, or are not the start of a WAV file.
std::optional<WavExtent> WavExtentOf(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// The samples at toRate instead of fromRate, made by libsamplerate at its best quality
// (SRC_SINC_BEST_QUALITY). The result has round(n * toRate / fromRate) samples, halves
// rounded up; the sound is taken as silent past its end, so the last output samples are
// computed like all others. Equal rates give the samples unchanged. Otherwise both rates must
// be 1 .. 2^31 - 1 Hz and at most 256 times apart (libsamplerate's limit); a Failure
// ("EWAVError") naming the sound by name says which is wrong.
std::vector<float> Resample(std::span<const float> samples, std::uint32_t fromRate, std::uint32_t toRate,
                            const std::string& name);

// Samples rounded to 8-bit unsigned, and how many of them had to be clipped.
struct Unsigned8Samples {
    Bytes samples;
    std::size_t clipped = 0;
};

// Rounds each sample x to u = round(128 x) + 128, halves rounded away from zero, and clips u
// to 0 .. 255; a sample counts as clipped when u falls outside that range (so does +1.0
// itself, half a step above 255's 127/128) and a NaN becomes 128 and counts as clipped.
// Every 8-bit value b read as (b - 128) / 128 comes back as b.
Unsigned8Samples ToUnsigned8(std::span<const float> samples);
