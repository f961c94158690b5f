// The sound output on Linux: SDL's audio. A sound's samples are queued as they are, 8-bit
// unsigned mono at their rate, and SDL converts them for the device; a song is rendered by the
// software synthesiser (soft_synth.h) while it plays, block by block, in SDL's audio thread.
#include <SDL.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "soft_synth.h"

namespace {

constexpr int kSongSamplesPerSecond = 44100;
constexpr Uint16 kBlockFrames = 1024;  // about 23 ms at 44.1 kHz

// What the window says when nothing plays, once.
std::string CannotPlay(const std::string& reason) { return "Sound cannot be played here: " + reason + "."; }

class SdlAudio : public AudioOut {
public:
    SdlAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem_ = CannotPlay(SDL_GetError());
        } else {
            initialised_ = true;
        }
    }

    ~SdlAudio() override {
        Stop();
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool PlaySamples(const std::vector<std::uint8_t>& samples, std::uint32_t samplesPerSecond) override {
        Stop();
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(samplesPerSecond);
        wanted.format = AUDIO_U8;
        wanted.channels = 1;
        wanted.samples = kBlockFrames;
        if (!Open(wanted)) return false;
        if (SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size())) != 0) {
            problem_ = CannotPlay(SDL_GetError());
            Stop();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        problem_.clear();
        return true;
    }

    bool PlayMidi(const Bytes& midiFile) override {
        Stop();
        try {
            if (synth_ == nullptr) {
                const std::string soundfont = GeneralMidiSoundfont();
                if (soundfont.empty()) {
                    problem_ = "Songs cannot be played here: no General MIDI soundfont is installed (the package "
                               "timgm6mb-soundfont has one).";
                    return false;
                }
                synth_ = std::make_unique<SoftSynth>(soundfont, kSongSamplesPerSecond);
            }
            synth_->Start(midiFile, "of the song");
        } catch (const std::exception& failure) {
            problem_ = std::string(failure.what()) + ".";
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = kSongSamplesPerSecond;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = kBlockFrames;
        wanted.callback = RenderSong;
        wanted.userdata = synth_.get();
        if (!Open(wanted)) return false;
        SDL_PauseAudioDevice(device_, 0);
        problem_.clear();
        return true;
    }

    // Closing the device waits for its audio thread, so the synthesiser is the caller's again.
    void Stop() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    std::string Unavailable() const override { return problem_; }  // why the last play failed, if it did

private:
    // The device at exactly the wanted rate and form: SDL converts to the hardware's.
    bool Open(const SDL_AudioSpec& wanted) {
        if (!initialised_) return false;  // problem_ says why since the start
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device_ == 0) {
            problem_ = CannotPlay(SDL_GetError());
            return false;
        }
        return true;
    }

    static void RenderSong(void* synth, Uint8* stream, int bytes) {
        auto* samples = reinterpret_cast<std::int16_t*>(stream);
        const std::size_t frames = static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t));
        const std::size_t rendered = static_cast<SoftSynth*>(synth)->Render(samples, frames);
        std::fill(samples + 2 * rendered, samples + 2 * frames, std::int16_t{0});
    }

    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<SoftSynth> synth_;  // the soundfont stays loaded from the first song on
    std::string problem_;
};

}  // namespace

std::unique_ptr<AudioOut> OpenAudioOut() { return std::make_unique<SdlAudio>(); }
