// Plays through this system's sound output what browsebsa plays, and says what happened, a
// line each: a sound, a song in its place, Stop, then a short song left to end by itself and
// the output closed. Each play line says "playing" or the sentence the window would show.
//   browsebsa_audio_check
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "audio.h"
#include "midi.h"

namespace {

// A format 0 song of one note of the given game ticks (1/120 s), on the default piano.
Bytes Song(std::uint64_t ticks) {
    MidiFile file;
    file.division = 60;  // at the default tempo, one tick is one game tick
    file.tracks.push_back({{{0, {0x90, 0x3C, 0x64}}, {ticks, {0x80, 0x3C, 0x00}}}, ticks});
    return WriteMidiFile(file);
}

void Say(const std::string& what, bool played, const AudioOut& audio) {
    std::cout << what << ": " << (played ? "playing" : audio.Unavailable()) << std::endl;
}

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

int main() {
    std::unique_ptr<AudioOut> audio = OpenAudioOut();
    std::vector<std::uint8_t> tone(11025);  // a second of a square wave of about 460 Hz
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 12) % 2 ? 0xA0 : 0x60;
    Say("sound", audio->PlaySamples(tone, 11025), *audio);
    Pause(200);
    Say("song", audio->PlayMidi(Song(10 * 120)), *audio);
    Pause(300);
    audio->Stop();
    std::cout << "stopped" << std::endl;
    Say("short song", audio->PlayMidi(Song(12)), *audio);
    Pause(400);
    audio.reset();
    std::cout << "closed" << std::endl;
    return 0;
}
