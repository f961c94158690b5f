/*
 * Renders a MIDI file to stereo samples through one FluidSynth synthesiser that lives as long as
 * the SoftSynth. Start replaces the player for each song, and Render pulls samples, which is also
 * what moves the song forward. A null player means that no song is loaded.
 */
#include "soft_synth.h"

#include <filesystem>
#include <new>

#include <fluidsynth.h>

#include "failure.h"
#include "song_schedule.h"

std::string GeneralMidiSoundfont() {
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        std::error_code error;
        // The error_code form does not throw, so a path that cannot be examined just gives way to
        // the next.
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

// Owns the three objects and frees them in reverse order of use: player, synthesiser, settings.
// The null tests matter when SoftSynth's constructor throws halfway, because this destructor still
// runs then.
struct SoftSynth::Fluid {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;

    ~Fluid() {
        StopSong();
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
    }

    void StopSong() {
        if (player == nullptr) return;
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
        // Silences notes the stopped song left sounding, so they do not carry over into the next
        // one.
        fluid_synth_system_reset(synth);
    }
};

SoftSynth::SoftSynth(const std::string& soundfont, int samplesPerSecond) : fluid_(std::make_unique<Fluid>()) {
    // FluidSynth's notes on what it does (which soundfont presets it falls back on, ...) are not
    // the user's business; its errors come back through the return values checked here.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    fluid_->settings = new_fluid_settings();
    if (fluid_->settings == nullptr) throw std::bad_alloc();
    fluid_settings_setnum(fluid_->settings, "synth.sample-rate", samplesPerSecond);
    // The player follows the samples written, not the wall clock, so a song renders at any pace.
    fluid_settings_setstr(fluid_->settings, "player.timing-source", "sample");
    fluid_->synth = new_fluid_synth(fluid_->settings);
    if (fluid_->synth == nullptr) throw std::bad_alloc();
    if (fluid_synth_sfload(fluid_->synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        throw Failure("ESoundfontError", "Cannot load the soundfont " + soundfont);
    }
}

// Defined here because unique_ptr needs the complete Fluid to delete it.
SoftSynth::~SoftSynth() = default;

// The old song stops before the new file is read, so a file that fails to read leaves silence, not
// the old song.
void SoftSynth::Start(std::span<const std::uint8_t> midiFile, const std::string& name) {
    fluid_->StopSong();
    const Bytes song = WriteMidiFile(PlayedSong(ReadMidiFile(midiFile, name)));
    fluid_->player = new_fluid_player(fluid_->synth);
    if (fluid_->player == nullptr) throw std::bad_alloc();
    // FluidSynth copies the data, so song may go out of scope while the player runs.
    if (fluid_player_add_mem(fluid_->player, song.data(), song.size()) != FLUID_OK ||
        fluid_player_play(fluid_->player) != FLUID_OK) {
        fluid_->StopSong();
        throw Failure("EMIDIError", "Cannot play the MIDI file " + name);
    }
}

std::size_t SoftSynth::Render(std::int16_t* samples, std::size_t frames) {
    if (fluid_->player == nullptr || fluid_player_get_status(fluid_->player) != FLUID_PLAYER_PLAYING) return 0;
    // Both channels share one buffer: left starts at 0 and right at 1, each in steps of 2. samples
    // must therefore hold 2 * frames values.
    fluid_synth_write_s16(fluid_->synth, static_cast<int>(frames), samples, 0, 2, samples, 1, 2);
    return frames;
}
