// The audio output of a build without a sound library: it plays nothing, and says so.

#include "audio.h"

namespace {

class SilentAudio : public AudioOut {
public:
    bool PlaySamples(const std::vector<std::uint8_t>&, std::uint32_t) override { return false; }
    bool PlayMidi(const Bytes&) override { return false; }
    void Stop() override {}
    std::string Unavailable() const override { return "This build of browsebsa cannot play sounds or music."; }
};

}  // namespace

std::unique_ptr<AudioOut> OpenAudioOut() { return std::make_unique<SilentAudio>(); }
