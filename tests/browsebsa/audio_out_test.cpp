// The Linux sound output (SDL) on a machine without a sound device, as in CI: through SDL's
// dummy driver, which takes the samples at the pace of a real device, sounds and songs play
// and stop at once; with no driver that works, nothing plays, nothing hangs, and the reason is
// the sentence the window shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio.h"

namespace {

// A format 0 song of one note lasting ten seconds (division 60 at 500,000 us a quarter).
const Bytes kSong = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 60,
                     'M', 'T', 'r', 'k', 0, 0, 0, 13,
                     0x00, 0x90, 0x40, 0x60,
                     0x89, 0x30, 0x80, 0x40, 0x00,  // 1,200 ticks later
                     0x00, 0xFF, 0x2F, 0x00};

class AudioOutTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

double SecondsOf(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(AudioOutTest, PlaysAndStopsOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<AudioOut> audio = OpenAudioOut();
    const std::vector<std::uint8_t> sound(11025 * 10, 0x80);  // ten seconds at 11,025 Hz
    EXPECT_TRUE(audio->PlaySamples(sound, 11025)) << audio->Unavailable();
    EXPECT_LT(SecondsOf([&] { audio->Stop(); }), 1.0);
    EXPECT_TRUE(audio->PlayMidi(kSong)) << audio->Unavailable();
    EXPECT_TRUE(audio->PlaySamples(sound, 8000)) << audio->Unavailable();  // in place of the song
    EXPECT_TRUE(audio->PlayMidi(kSong)) << audio->Unavailable();
    EXPECT_LT(SecondsOf([&] { audio = nullptr; }), 1.0);  // closing stops the song
}

TEST_F(AudioOutTest, WithoutADeviceSaysWhy) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<AudioOut> audio = OpenAudioOut();
    EXPECT_FALSE(audio->PlaySamples(std::vector<std::uint8_t>(100, 0x80), 11025));
    const std::string said = audio->Unavailable();
    EXPECT_EQ(said.rfind("Sound cannot be played here: ", 0), 0u) << said;
    EXPECT_EQ(said.back(), '.');
    EXPECT_FALSE(audio->PlayMidi(kSong));
    EXPECT_EQ(audio->Unavailable(), said);
    audio->Stop();
}

TEST_F(AudioOutTest, ASongThatDoesNotReadSaysWhy) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<AudioOut> audio = OpenAudioOut();
    EXPECT_FALSE(audio->PlayMidi(Bytes{'M', 'T', 'h', 'd'}));
    EXPECT_EQ(audio->Unavailable(),
              "Cannot read the MIDI file of the song: it does not start with an MThd chunk.");
    EXPECT_TRUE(audio->PlayMidi(kSong));
    EXPECT_EQ(audio->Unavailable(), "");  // sound works after all
}

}  // namespace
