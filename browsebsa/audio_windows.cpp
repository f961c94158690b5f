// The sound output on Windows: the system's wave output for a sound's samples (8-bit unsigned
// mono at the sound's rate, as the format holds them), and its MIDI output for songs, which a
// SongPlayer feeds message by message at the times of the song's schedule (song_schedule.h).
// No library beyond the system's.
#include <windows.h>
#include <mmsystem.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "song_schedule.h"

namespace {

// What the window says when nothing plays, once.
std::string CannotPlay(const std::string& reason) { return "Sound cannot be played here: " + reason; }

// The system's text for an error of the wave or MIDI output, in UTF-8.
template <class GetErrorText>
std::string ErrorText(GetErrorText getErrorText, MMRESULT result) {
    wchar_t text[MAXERRORLENGTH] = {};
    getErrorText(result, text, MAXERRORLENGTH);
    char narrow[4 * MAXERRORLENGTH] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

std::string WaveError(MMRESULT result) { return ErrorText(waveOutGetErrorTextW, result); }
std::string MidiError(MMRESULT result) { return ErrorText(midiOutGetErrorTextW, result); }

class WindowsAudio : public AudioOut {
public:
    ~WindowsAudio() override { Stop(); }

    bool PlaySamples(const std::vector<std::uint8_t>& samples, std::uint32_t samplesPerSecond) override {
        Stop();
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = samplesPerSecond;
        format.nAvgBytesPerSec = samplesPerSecond;
        format.nBlockAlign = 1;
        format.wBitsPerSample = 8;
        MMRESULT result = waveOutOpen(&wave_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
        if (result != MMSYSERR_NOERROR) {
            wave_ = nullptr;
            problem_ = CannotPlay(WaveError(result));
            return false;
        }
        // The device reads the samples while they play: they stay here until Stop.
        sound_.assign(samples.begin(), samples.end());
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<LPSTR>(sound_.data());
        header_.dwBufferLength = static_cast<DWORD>(sound_.size());
        result = waveOutPrepareHeader(wave_, &header_, sizeof header_);
        if (result == MMSYSERR_NOERROR) {
            prepared_ = true;
            result = waveOutWrite(wave_, &header_, sizeof header_);
        }
        if (result != MMSYSERR_NOERROR) {
            problem_ = CannotPlay(WaveError(result));
            Stop();
            return false;
        }
        problem_.clear();
        return true;
    }

    bool PlayMidi(const Bytes& midiFile) override {
        Stop();
        SongSchedule schedule;
        try {
            schedule = ScheduleOf(ReadMidiFile(midiFile, "of the song"));
        } catch (const std::exception& failure) {
            problem_ = std::string(failure.what()) + ".";
            return false;
        }
        MMRESULT result = midiOutOpen(&midi_, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
        if (result != MMSYSERR_NOERROR) {
            midi_ = nullptr;
            problem_ = CannotPlay(MidiError(result));
            return false;
        }
        player_ = std::make_unique<SongPlayer>(std::move(schedule),
                                               [midi = midi_](std::uint32_t message) { midiOutShortMsg(midi, message); });
        problem_.clear();
        return true;
    }

    void Stop() override {
        player_.reset();  // silences the channels before the output closes
        if (midi_ != nullptr) {
            midiOutReset(midi_);
            midiOutClose(midi_);
            midi_ = nullptr;
        }
        if (wave_ != nullptr) {
            waveOutReset(wave_);  // hands the samples back at once
            if (prepared_) waveOutUnprepareHeader(wave_, &header_, sizeof header_);
            waveOutClose(wave_);
            wave_ = nullptr;
        }
        prepared_ = false;
    }

    std::string Unavailable() const override { return problem_; }

private:
    HWAVEOUT wave_ = nullptr;
    WAVEHDR header_{};
    bool prepared_ = false;
    std::vector<std::uint8_t> sound_;

    HMIDIOUT midi_ = nullptr;
    std::unique_ptr<SongPlayer> player_;

    std::string problem_;
};

}  // namespace

std::unique_ptr<AudioOut> OpenAudioOut() { return std::make_unique<WindowsAudio>(); }
