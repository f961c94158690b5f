#include "wav.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "failure.h"
#include "sound_bytes.h"

namespace {

// WAV files spelled out here, chunk by chunk, so that the reader is tested on files its own
// writer did not make.
using namespace sound_bytes;

Bytes U24(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
}
Bytes U64(std::uint64_t v) { return Cat({Le32(static_cast<std::uint32_t>(v)), Le32(static_cast<std::uint32_t>(v >> 32))}); }
Bytes F32(float f) { return Le32(std::bit_cast<std::uint32_t>(f)); }
Bytes F64(double d) { return U64(std::bit_cast<std::uint64_t>(d)); }

Bytes Riff(std::initializer_list<Bytes> chunks) {
    Bytes body = Cat({Text("WAVE"), Cat(chunks)});
    return Cat({Text("RIFF"), Le32(static_cast<std::uint32_t>(body.size())), body});
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;

// The 16-byte fmt chunk of a plain WAV.
Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    return RiffChunk("fmt ", Cat({Le16(tag), Le16(channels), Le32(rate), Le32(rate * block), Le16(block), Le16(bits)}));
}

// The 40-byte fmt chunk of WAVE_FORMAT_EXTENSIBLE: the plain fields with tag 0xFFFE, then the
// valid bits, the speaker mask and the sub-format, a GUID whose first two bytes are the tag.
Bytes FmtExtensible(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t speakers) {
    std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes guid = Cat({Le16(tag), Bytes{0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}});
    return RiffChunk("fmt ", Cat({Le16(0xFFFE), Le16(channels), Le32(rate), Le32(rate * block), Le16(block), Le16(bits),
                              Le16(22), Le16(bits), Le32(speakers), guid}));
}

std::string ReadMessage(const Bytes& file) {
    try {
        DecodeWav(file, "DOOR.WAV");
    } catch (const Failure& failure) {
        return failure.kind() + ": " + failure.what();
    }
    return "read";
}

// Everything a read gives, in one comparable value.
struct Read {
    std::uint32_t rate;
    int channels;
    std::string form;
    std::vector<float> mono;
    std::vector<WavLoop> loops;
    std::optional<Bytes> unsigned8;
    bool operator==(const Read&) const = default;
};

Read Describe(const WavSound& sound) {
    return {sound.rate, sound.channels, sound.form, sound.mono, sound.loops, sound.unsigned8};
}

void PrintTo(const Read& read, std::ostream* out) {
    *out << read.form << ", " << read.mono.size() << " samples:";
    for (float f : read.mono) *out << " " << f;
    *out << "; " << read.loops.size() << " loops; " << (read.unsigned8 ? "with" : "without") << " bytes";
}

}  // namespace

// The whole file, as sox and every editor read it: RIFF/WAVE, the fmt chunk (PCM, mono, 11111
// Hz, 11111 bytes a second, 1 byte a frame, 8 bits), the smpl chunk with a loop, and the data
// with its pad byte.
TEST(Wav, WritesTheWholeFile) {
    const Bytes noLoop = {
        'R', 'I', 'F', 'F', 0x28, 0, 0, 0, 'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 0x10, 0, 0, 0, 0x01, 0, 0x01, 0, 0x67, 0x2B, 0, 0, 0x67, 0x2B, 0, 0, 0x01, 0, 0x08, 0,
        'd', 'a', 't', 'a', 0x03, 0, 0, 0, 0x80, 0x00, 0xFF, 0x00,
    };
    EXPECT_EQ(EncodeWav(Bytes{0x80, 0x00, 0xFF}, 11111, std::nullopt), noLoop);

    const Bytes withLoop = {
        'R', 'I', 'F', 'F', 0x6C, 0, 0, 0, 'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 0x10, 0, 0, 0, 0x01, 0, 0x01, 0, 0x67, 0x2B, 0, 0, 0x67, 0x2B, 0, 0, 0x01, 0, 0x08, 0,
        's', 'm', 'p', 'l', 0x3C, 0, 0, 0,
        0, 0, 0, 0,           // manufacturer
        0, 0, 0, 0,           // product
        0x90, 0x5F, 0x01, 0,  // sample period: 90000 ns
        60, 0, 0, 0,          // MIDI unity note
        0, 0, 0, 0,           // pitch fraction
        0, 0, 0, 0,           // SMPTE format
        0, 0, 0, 0,           // SMPTE offset
        1, 0, 0, 0,           // loops
        0, 0, 0, 0,           // sampler data
        0, 0, 0, 0,           // loop: cue id
        0, 0, 0, 0,           // forward
        1, 0, 0, 0,           // first sample
        2, 0, 0, 0,           // last sample
        0, 0, 0, 0,           // fraction
        5, 0, 0, 0,           // play count
        'd', 'a', 't', 'a', 0x03, 0, 0, 0, 0x80, 0x00, 0xFF, 0x00,
    };
    EXPECT_EQ(EncodeWav(Bytes{0x80, 0x00, 0xFF}, 11111, WavLoop{1, 3, 5}), withLoop);

    const Bytes empty = {
        'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 0x10, 0, 0, 0, 0x01, 0, 0x01, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 0x01, 0, 0x08, 0,
        'd', 'a', 't', 'a', 0, 0, 0, 0,
    };
    EXPECT_EQ(EncodeWav(Bytes{}, 8000, std::nullopt), empty);
}

TEST(Wav, WrittenFileReadsBackAsItsBytesAndLoop) {
    Bytes every(256);
    for (int b = 0; b < 256; ++b) every[b] = static_cast<std::uint8_t>(255 - b);
    struct Case {
        Bytes samples;
        std::uint32_t rate;
        std::optional<WavLoop> loop;
    } cases[] = {
        {{0x80, 0x00, 0xFF}, 11111, std::nullopt},
        {every, 22222, WavLoop{0, 256, 0}},
        {every, 10989, WavLoop{17, 18, 65535, WavLoopMode::kBackward}},
        {{}, 11111, std::nullopt},
    };
    for (const Case& c : cases) {
        WavSound sound = DecodeWav(EncodeWav(c.samples, c.rate, c.loop), "DOOR.WAV");
        EXPECT_EQ(sound.rate, c.rate);
        EXPECT_EQ(sound.form, std::to_string(c.rate) + " Hz mono 8-bit");
        EXPECT_EQ(sound.unsigned8, c.samples);
        EXPECT_EQ(sound.mono.size(), c.samples.size());
        EXPECT_EQ(sound.loops, c.loop ? std::vector<WavLoop>{*c.loop} : std::vector<WavLoop>{});
    }
}

TEST(Wav, WriterRefusesWhatAWavCannotHold) {
    const Bytes three = {1, 2, 3};
    struct Case {
        std::uint32_t rate;
        std::optional<WavLoop> loop;
        const char* message;
    } cases[] = {
        {0, std::nullopt, "A WAV file cannot have a rate of 0 Hz"},
        {0x80000000u, std::nullopt, "A WAV file cannot have a rate of 2147483648 Hz"},
        {11111, WavLoop{2, 2, 1}, "A WAV loop from sample 2 to 1 does not fit a sound of 3 samples"},
        {11111, WavLoop{1, 4, 1}, "A WAV loop from sample 1 to 3 does not fit a sound of 3 samples"},
        {11111, WavLoop{0, 3, 1, WavLoopMode::kOther}, "A WAV loop is written forward, alternating or backward"},
    };
    for (const Case& c : cases) {
        try {
            EncodeWav(three, c.rate, c.loop);
            ADD_FAILURE() << "written: " << c.message;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), "EWAVError");
            EXPECT_STREQ(failure.what(), c.message);
        }
    }
}

TEST(Wav, ReadsEveryFormAnEditorSaves) {
    struct Case {
        const char* what;
        Bytes file;
        Read expected;
    } cases[] = {
        {"stereo 16-bit at 44.1 kHz, channels averaged",
         Riff({Fmt(kPcm, 2, 44100, 16),
               RiffChunk("data", Cat({Le16(0x4000), Le16(0xC000), Le16(0x4000), Le16(0), Le16(0x8000), Le16(0x8000)}))}),
         {44100, 2, "44100 Hz stereo 16-bit", {0.0f, 0.25f, -1.0f}, {}, std::nullopt}},
        {"mono 32-bit float, beyond full scale kept",
         Riff({Fmt(kFloat, 1, 22050, 32), RiffChunk("data", Cat({F32(0.5f), F32(-0.125f), F32(1.5f)}))}),
         {22050, 1, "22050 Hz mono 32-bit float", {0.5f, -0.125f, 1.5f}, {}, std::nullopt}},
        {"mono 64-bit float",
         Riff({Fmt(kFloat, 1, 48000, 64), RiffChunk("data", Cat({F64(-0.75), F64(0.25)}))}),
         {48000, 1, "48000 Hz mono 64-bit float", {-0.75f, 0.25f}, {}, std::nullopt}},
        {"6-channel 24-bit, WAVE_FORMAT_EXTENSIBLE",
         Riff({FmtExtensible(kPcm, 6, 8000, 24, 0x3F),
               RiffChunk("data", Cat({U24(0x400000), U24(0x400000), U24(0x400000), U24(0x400000), U24(0x400000),
                                  U24(0x400000), U24(0x600000), U24(0), U24(0), U24(0), U24(0), U24(0)}))}),
         {8000, 6, "8000 Hz 6-channel 24-bit", {0.5f, 0.125f}, {}, std::nullopt}},
        {"mono 32-bit integer",
         Riff({Fmt(kPcm, 1, 96000, 32), RiffChunk("data", Cat({Le32(0x40000000), Le32(0xE0000000)}))}),
         {96000, 1, "96000 Hz mono 32-bit", {0.5f, -0.25f}, {}, std::nullopt}},
        {"A-law, named as libsndfile names it: 0xD5 is +8 of 32768",
         Riff({Fmt(6, 1, 8000, 8), RiffChunk("data", Bytes{0xD5, 0x55})}),
         {8000, 1, "8000 Hz mono A-Law", {1.0f / 4096, -1.0f / 4096}, {}, std::nullopt}},
        {"stereo 8-bit: floats, no bytes",
         Riff({Fmt(kPcm, 2, 11025, 8), RiffChunk("data", Bytes{0x80, 0xC0, 0x00, 0x00})}),
         {11025, 2, "11025 Hz stereo 8-bit", {0.25f, -1.0f}, {}, std::nullopt}},
        {"mono 8-bit with a smpl loop and an odd data chunk",
         Riff({Fmt(kPcm, 1, 11111, 8), Smpl(11111, {{1, 2, 7}}), RiffChunk("data", Bytes{0x80, 0x00, 0xFF})}),
         {11111, 1, "11111 Hz mono 8-bit", {0.0f, -1.0f, 127.0f / 128}, {{1, 3, 7}}, Bytes{0x80, 0x00, 0xFF}}},
        {"mono 8-bit, WAVE_FORMAT_EXTENSIBLE, two loops of their own modes",
         Riff({FmtExtensible(kPcm, 1, 10989, 8, 0x4), Smpl(10989, {{0, 0, 0, 1}, {1, 3, 2, 2}}),
               RiffChunk("data", Bytes{0x81, 0x7F, 0x40, 0xC0})}),
         {10989, 1, "10989 Hz mono 8-bit", {1.0f / 128, -1.0f / 128, -0.5f, 0.5f},
          {{0, 1, 0, WavLoopMode::kAlternating}, {1, 4, 2, WavLoopMode::kBackward}}, Bytes{0x81, 0x7F, 0x40, 0xC0}}},
        {"no samples at all: an empty sound",
         Riff({Fmt(kPcm, 1, 11111, 8), RiffChunk("data", {})}),
         {11111, 1, "11111 Hz mono 8-bit", {}, {}, Bytes{}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(DecodeWav(c.file, "DOOR.WAV")), c.expected) << c.what;
    }
}

TEST(Wav, BrokenOrOtherFilesAreErrorsNamingTheFile) {
    // An AIFF file of two 8-bit samples at 8000 Hz (the rate an 80-bit float): audio libsndfile
    // reads, but not a WAV.
    Bytes aiff = Cat({Text("COMM"), Bytes{0, 0, 0, 18, 0, 1, 0, 0, 0, 2, 0, 8, 0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0},
                      Text("SSND"), Bytes{0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0xF0}});
    aiff = Cat({Text("FORM"), Bytes{0, 0, 0, static_cast<std::uint8_t>(aiff.size() + 4)}, Text("AIFF"), aiff});
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"RIFF and garbage", Cat({Text("RIFF"), Bytes{0x13, 0x77, 0x01, 0xFE, 0x55, 0x00, 0x9A}}),
         "Format not recognised."},
        {"text", Text("Door creaks, then slams.\r\nRecorded 1994.\r\n"), "Format not recognised."},
        {"no data chunk", Riff({Fmt(kPcm, 1, 11111, 8)}), "Error in WAV file. No 'data' chunk marker."},
        {"AIFF", aiff, "it is AIFF (Apple/SGI) audio, not WAV"},
        {"loop past the end",
         Riff({Fmt(kPcm, 1, 11111, 8), Smpl(11111, {{1, 3, 0}}), RiffChunk("data", Bytes{1, 2, 3})}),
         "the loop from sample 1 to 3 of its smpl chunk does not fit its 3 samples"},
        {"loop ending before it starts",
         Riff({Fmt(kPcm, 1, 11111, 8), Smpl(11111, {{2, 0, 0}}), RiffChunk("data", Bytes{1, 2, 3})}),
         "the loop from sample 2 to 0 of its smpl chunk does not fit its 3 samples"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadMessage(c.file), std::string("EWAVError: Cannot read the WAV file DOOR.WAV: ") + c.message)
            << c.what;
    }
}

TEST(Wav, EveryByteReadAsFloatRoundsBackToItself) {
    Bytes every(256);
    for (int b = 0; b < 256; ++b) every[b] = static_cast<std::uint8_t>(b);
    // Stereo, so that the floats come from libsndfile's reading rather than the kept bytes.
    Bytes stereo;
    for (std::uint8_t b : every) stereo.insert(stereo.end(), {b, b});
    WavSound sound = DecodeWav(Riff({Fmt(kPcm, 2, 11111, 8), RiffChunk("data", stereo)}), "ALL.WAV");
    Unsigned8Samples back = ToUnsigned8(sound.mono);
    EXPECT_EQ(back.samples, every);
    EXPECT_EQ(back.clipped, 0u);
}

TEST(Wav, RoundsTo8BitAndCountsClipping) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<float> in = {0.0f,          0.5f,          -0.5f,       -1.0f,  127.0f / 128, 127.4f / 128,
                                   127.5f / 128,  1.0f,          -0.5f / 128, 0.5f / 128,  -128.6f / 128,
                                   3.0f,          -kInfinity,    std::nanf("")};
    const Bytes out = {128, 192, 64, 0, 255, 255, 255, 255, 127, 129, 0, 255, 0, 128};
    Unsigned8Samples result = ToUnsigned8(in);
    EXPECT_EQ(result.samples, out);
    // 127.5 / 128 and 1.0 round to 256, -128.6 / 128 to -1; then 3.0, -infinity and the NaN.
    EXPECT_EQ(result.clipped, 6u);
}

TEST(Wav, ResampledLengthIsTheRoundedRatio) {
    struct Case {
        std::size_t n;
        std::uint32_t from, to;
        std::size_t length;
    } cases[] = {
        {44100, 44100, 11111, 11111},  // libsamplerate alone makes 11110
        {1, 11111, 44100, 4},          // 3.97
        {1, 22050, 11025, 1},          // a half rounds up
        {3, 22050, 11025, 2},          // 1.5
        {2, 48000, 44100, 2},          // 1.84
        {12, 96000, 4000, 1},          // 0.5
        {11, 96000, 4000, 0},          // 0.46
        {0, 44100, 11111, 0},
        {1000, 8000, 22222, 2778},     // 2777.75
    };
    for (const Case& c : cases) {
        std::vector<float> in(c.n, 0.25f);
        EXPECT_EQ(Resample(in, c.from, c.to, "DOOR.WAV").size(), c.length) << c.n << " at " << c.from << " to " << c.to;
    }
}

TEST(Wav, ResamplingKeepsTheSound) {
    // A 1 kHz tone keeps its pitch, level and timing at the new rate, away from the edges where
    // the converter's filter meets the silence around the sound.
    struct Case {
        std::uint32_t from, to;
    } cases[] = {{44100, 11111}, {11111, 22222}, {8000, 11111}};
    for (const Case& c : cases) {
        auto tone = [](std::size_t k, std::uint32_t rate) {
            return 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(k) / rate);
        };
        std::vector<float> in(c.from / 5);  // 0.2 seconds
        for (std::size_t k = 0; k < in.size(); ++k) in[k] = static_cast<float>(tone(k, c.from));
        std::vector<float> out = Resample(in, c.from, c.to, "TONE.WAV");
        ASSERT_EQ(out.size(), c.to / 5);
        double worst = 0;
        for (std::size_t k = out.size() / 10; k < out.size() * 9 / 10; ++k) {
            worst = std::max(worst, std::abs(out[k] - tone(k, c.to)));
        }
        EXPECT_LT(worst, 1e-3) << c.from << " to " << c.to;
    }
}

TEST(Wav, EqualRatesChangeNothingAndImpossibleRatesAreRefused) {
    const std::vector<float> in = {0.1f, -0.7f, 0.3f};
    EXPECT_EQ(Resample(in, 11111, 11111, "DOOR.WAV"), in);
    struct Case {
        std::uint32_t from, to;
        const char* message;
    } cases[] = {
        {100, 44100, "Cannot resample DOOR.WAV from 100 Hz to 44100 Hz: the rates are more than 256 times apart"},
        {44100, 172, "Cannot resample DOOR.WAV from 44100 Hz to 172 Hz: the rates are more than 256 times apart"},
        {0, 11111, "Cannot resample DOOR.WAV from 0 Hz to 11111 Hz: a rate must be 1 to 2147483647 Hz"},
        {11111, 0x80000000u,
         "Cannot resample DOOR.WAV from 11111 Hz to 2147483648 Hz: a rate must be 1 to 2147483647 Hz"},
    };
    for (const Case& c : cases) {
        try {
            Resample(in, c.from, c.to, "DOOR.WAV");
            ADD_FAILURE() << "resampled: " << c.message;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), "EWAVError");
            EXPECT_STREQ(failure.what(), c.message);
        }
    }
}

// A data chunk that claims more bytes than follow it: the file was cut short. The samples that
// are there are read, and the cut is told in bytes, claimed and present. Writers to a pipe leave
// a size of 0 or 0xFFFFFFFF (sox 0x7FFFF000), which tells no cut: the samples reach the end of
// the file. A data size of 0 is read so where the RIFF size does not reach past the data chunk's
// header; within a RIFF size that covers more chunks, it is an empty data chunk.
TEST(Wav, ACutShortFileIsReadAsFarAsItGoes) {
    const Bytes mono8 = Riff({Fmt(kPcm, 1, 11111, 8), RiffChunk("data", Bytes{0x80, 0x00, 0xC0, 0x40, 0xFF, 0x80})});
    const Bytes stereo16 = Riff({Fmt(kPcm, 2, 22050, 16), RiffChunk("data", Cat({Le16(0x4000), Le16(0x4000),
                                                                                 Le16(0xC000), Le16(0xC000)}))});
    // The file with the RIFF size and the data chunk's size given.
    auto withSizes = [](Bytes file, std::uint32_t riffSize, std::size_t at, std::uint32_t size) {
        const Bytes riff = Le32(riffSize);
        std::copy(riff.begin(), riff.end(), file.begin() + 4);
        const Bytes bytes = Le32(size);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    auto withDataSize = [&](const Bytes& file, std::size_t at, std::uint32_t size) {
        return withSizes(file, static_cast<std::uint32_t>(file.size() - 8), at, size);
    };
    const std::vector<float> all = {0.0f, -1.0f, 0.5f, -0.5f, 127.0f / 128, 0.0f};
    const std::size_t dataSizeAt = 12 + 24 + 4;  // after RIFF/WAVE, the fmt chunk and "data"
    struct Case {
        const char* what;
        Bytes file;
        std::vector<float> mono;
        std::optional<WavDataCut> cut;
    } cases[] = {
        {"8-bit mono cut after 3 samples", Bytes(mono8.begin(), mono8.end() - 3), {0.0f, -1.0f, 0.5f}, WavDataCut{6, 3}},
        {"16-bit stereo cut within its second frame", Bytes(stereo16.begin(), stereo16.end() - 3), {0.5f},
         WavDataCut{8, 5}},
        {"cut within the data chunk's header", Bytes(mono8.begin(), mono8.begin() + dataSizeAt + 2), {}, std::nullopt},
        {"sizes 0, as written to a pipe", withSizes(mono8, 0, dataSizeAt, 0), all, std::nullopt},
        {"data size 0 and the RIFF size of the header alone, as written to a pipe", withSizes(mono8, 36, dataSizeAt, 0), all,
         std::nullopt},
        {"RIFF size 0xFFFFFFFF and data size 0", withSizes(mono8, 0xFFFFFFFF, dataSizeAt, 0), all, std::nullopt},
        {"an empty data chunk, then another chunk",
         Riff({Fmt(kPcm, 1, 11111, 8), RiffChunk("data", {}), RiffChunk("LIST", Bytes(9, 0))}), {}, std::nullopt},
        {"size 0xFFFFFFFF, as written to a pipe", withDataSize(mono8, dataSizeAt, 0xFFFFFFFF),
         {0.0f, -1.0f, 0.5f, -0.5f, 127.0f / 128, 0.0f}, std::nullopt},
        {"size 0x7FFFF000, as sox writes to a pipe", withDataSize(mono8, dataSizeAt, 0x7FFFF000),
         {0.0f, -1.0f, 0.5f, -0.5f, 127.0f / 128, 0.0f}, std::nullopt},
        {"size 0x7FFFF001, cut short", withDataSize(mono8, dataSizeAt, 0x7FFFF001),
         {0.0f, -1.0f, 0.5f, -0.5f, 127.0f / 128, 0.0f}, WavDataCut{0x7FFFF001, 6}},
        {"a chunk after the data", Riff({Fmt(kPcm, 1, 11111, 8), RiffChunk("data", Bytes{0x80}), RiffChunk("LIST", Bytes(9, 0))}),
         {0.0f}, std::nullopt},
        {"whole", mono8, {0.0f, -1.0f, 0.5f, -0.5f, 127.0f / 128, 0.0f}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WavSound sound = DecodeWav(c.file, "DOOR.WAV");
            EXPECT_EQ(sound.mono, c.mono);
            EXPECT_EQ(sound.cut, c.cut);
        } catch (const Failure& failure) {
            // Only a file cut within the data chunk's header has no samples to read.
            EXPECT_EQ(std::string(c.what), "cut within the data chunk's header") << failure.what();
        }
    }
}

// What the start of a file tells of its sound, for reckoning what reading it will take: its
// rate and frames, as far as a file of that size can hold them.
TEST(Wav, TheStartOfAFileTellsItsExtent) {
    const Bytes stereo16 = Riff({Fmt(kPcm, 2, 22050, 16), RiffChunk("data", Bytes(4000, 0))});
    const std::optional<WavExtent> whole = WavExtentOf(std::span(stereo16).first(44), stereo16.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rate, 22050u);
    EXPECT_EQ(whole->frames, 1000u);
    const std::optional<WavExtent> cut = WavExtentOf(std::span(stereo16).first(44), 44 + 400);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frames, 100u);
    EXPECT_FALSE(WavExtentOf(Text("Door creaks, then slams."), 24));
    EXPECT_FALSE(WavExtentOf({}, 0));
}
