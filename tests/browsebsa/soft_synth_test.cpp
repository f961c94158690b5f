// Songs through the software synthesiser with the General MIDI soundfont the package depends
// on: a song sounds for as long as its ticks say, at its tempo, then falls silent and ends.
#include "soft_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "failure_text.h"
#include "bytes.h"

namespace {

constexpr int kRate = 22050;
constexpr std::size_t kBlock = 512;

// A standard MIDI file of format 0 or 2, division 60, made here byte by byte: each track a list
// of events whose first byte is the delay (under 128 ticks, so one byte) before it.
Bytes Song(std::uint16_t format, const std::vector<Bytes>& tracks) {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0,
                  static_cast<std::uint8_t>(tracks.size()), 0, 60};
    for (const Bytes& track : tracks) {
        Bytes body = track;
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, static_cast<std::uint8_t>(body.size() >> 8),
                                 static_cast<std::uint8_t>(body.size())});
        file.insert(file.end(), body.begin(), body.end());
    }
    return file;
}

// Delays of more than 127 ticks as a run of control changes 127 ticks apart that change nothing
// heard (controller 0x66 is undefined), then the rest.
Bytes Wait(int ticks, std::uint8_t channel) {
    Bytes bytes;
    for (; ticks > 127; ticks -= 127) bytes.insert(bytes.end(), {0x7F, std::uint8_t(0xB0 | channel), 0x66, 0x00});
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(ticks), std::uint8_t(0xB0 | channel), 0x66, 0x00});
    return bytes;
}

// An organ note (General MIDI program 17, which holds its level while the key is down) lasting
// the given ticks, at 500,000 us a quarter unless tempo is given.
Bytes Note(int ticks, std::uint8_t channel = 0, std::uint32_t tempo = 0) {
    Bytes track;
    if (tempo != 0) {
        track = {0x00, 0xFF, 0x51, 0x03, std::uint8_t(tempo >> 16), std::uint8_t(tempo >> 8), std::uint8_t(tempo)};
    }
    for (std::uint8_t byte : {0x00, 0xC0 | channel, 0x10, 0x00, 0x90 | channel, 0x45, 0x70}) track.push_back(byte);
    for (std::uint8_t byte : Wait(ticks, channel)) track.push_back(byte);
    for (std::uint8_t byte : {0x00, 0x80 | channel, 0x45, 0x00}) track.push_back(byte);
    return track;
}

struct Heard {
    std::size_t frames = 0;        // rendered before the synthesiser said the song had ended
    std::size_t lastSounding = 0;  // frames up to the end of the last block that was not silent
    std::vector<bool> sounding;    // for each block
    // Whether every block that ends by frame end sounds.
    bool SoundsUntil(std::size_t end) const {
        for (std::size_t i = 0; i < sounding.size() && (i + 1) * kBlock <= end; ++i) {
            if (!sounding[i]) return false;
        }
        return true;
    }
};

Heard Render(const Bytes& song) {
    SoftSynth synth(GeneralMidiSoundfont(), kRate);
    synth.Start(song, "SONG.MID");
    Heard heard;
    std::vector<std::int16_t> block(2 * kBlock);
    while (std::size_t frames = synth.Render(block.data(), kBlock)) {
        bool silent = true;
        for (std::size_t i = 0; i < 2 * frames; ++i) silent = silent && std::abs(block[i]) < 64;
        heard.frames += frames;
        heard.sounding.push_back(!silent);
        if (!silent) heard.lastSounding = heard.frames;
        if (heard.frames > std::size_t{60} * kRate) break;  // a song that never ends
    }
    return heard;
}

class SoftSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GeneralMidiSoundfont(), "") << "no General MIDI soundfont: scripts/install-deps.sh installs one";
    }
};

TEST_F(SoftSynthTest, ANoteSoundsForItsLengthThenTheSongEnds) {
    struct Case {
        const char* what;
        Bytes song;
        double seconds;  // how long the note is held
    };
    const Case cases[] = {
        {"2 s at the default tempo", Song(0, {Note(240)}), 2.0},
        {"the same ticks at half the pace", Song(0, {Note(240, 0, 1000000)}), 4.0},
        {"of format 2, the first song only", Song(2, {Note(120), Note(600, 1)}), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Heard heard = Render(c.song);
        const auto held = static_cast<std::size_t>(c.seconds * kRate);
        EXPECT_TRUE(heard.SoundsUntil(held)) << "a silent block while the note is held";
        EXPECT_GE(heard.lastSounding, held);
        // The synthesiser plays on for the notes' release, about two seconds.
        EXPECT_LE(heard.frames, held + 5 * kRate / 2);
    }
}

TEST_F(SoftSynthTest, ASongWithoutNotesIsSilentForItsLength) {
    Heard heard = Render(Song(0, {Wait(120, 0)}));  // one second of nothing
    EXPECT_EQ(heard.lastSounding, 0u);
    EXPECT_GE(heard.frames, std::size_t{3} * kRate - kBlock);  // and two seconds of release
    EXPECT_LE(heard.frames, std::size_t{3} * kRate + kBlock);
}

TEST_F(SoftSynthTest, WithoutASongThereIsNothingToRender) {
    SoftSynth synth(GeneralMidiSoundfont(), kRate);
    std::vector<std::int16_t> block(2 * kBlock, 7);
    EXPECT_EQ(synth.Render(block.data(), kBlock), 0u);
}

TEST_F(SoftSynthTest, StartingAnotherSongReplacesTheOnePlaying) {
    SoftSynth synth(GeneralMidiSoundfont(), kRate);
    synth.Start(Song(0, {Note(1200)}), "LONG.MID");  // ten seconds
    std::vector<std::int16_t> block(2 * kBlock);
    ASSERT_EQ(synth.Render(block.data(), kBlock), kBlock);
    synth.Start(Song(0, {Wait(60, 0)}), "SHORT.MID");  // half a second of nothing
    std::size_t frames = 0;
    bool silent = true;
    while (std::size_t n = synth.Render(block.data(), kBlock)) {
        // What the first song's note left in the reverb fades within a tenth of a second.
        for (std::size_t i = 0; i < 2 * n && frames >= kRate / 10; ++i) silent = silent && std::abs(block[i]) < 64;
        frames += n;
        if (frames > std::size_t{20} * kRate) break;
    }
    EXPECT_TRUE(silent) << "the first song's note goes on";
    EXPECT_LE(frames, std::size_t{kRate} * 5 / 2 + kBlock);  // half a second and the release
}

TEST(SoftSynth, RefusesWhatItCannotUse) {
    EXPECT_EQ(ErrorOf([] { SoftSynth("/nonexistent/GM.sf2", kRate); }),
              "ESoundfontError: Cannot load the soundfont /nonexistent/GM.sf2");
    const std::string soundfont = GeneralMidiSoundfont();
    ASSERT_NE(soundfont, "");
    SoftSynth synth(soundfont, kRate);
    EXPECT_EQ(ErrorOf([&] { synth.Start(Bytes{'R', 'I', 'F', 'F'}, "SONG.MID"); }),
              "EMIDIError: Cannot read the MIDI file SONG.MID: it does not start with an MThd chunk");
}

}  // namespace
