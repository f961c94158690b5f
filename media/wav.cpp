#include "wav.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "failure.h"

namespace {

// The highest rate taken: libsndfile keeps rates in an int.
constexpr std::uint32_t kMaxRate = INT_MAX;
// The most sample bytes a WAV file holds: the RIFF size, a 32-bit count, covers them and the
// header (under 256 bytes with a smpl chunk).
constexpr std::size_t kMaxWavBytes = 0xFFFFFFFFu - 256;
// Samples decoded at a time, over all channels.
constexpr sf_count_t kBlockSamples = 65536;
// What the smpl chunk gives as the sound's pitch: MIDI note 60, middle C, the usual default of
// a sound with no note of its own.
constexpr char kUnityNote = 60;

// A file in memory for libsndfile's virtual I/O: the bytes of a file to read, or the bytes
// written so far.
// A file to read may be known by its start alone (inputSize then says how long the whole file
// is): reads past the bytes at hand find nothing, as at the end of a file.
// A file read may also be given a word in place of the one it holds (sizeAt, size): the data
// size a writer to a pipe could not fill in, which libsndfile would take literally.
struct MemoryFile {
    std::span<const std::uint8_t> input;
    std::uint64_t inputSize = 0;
    std::optional<std::uint64_t> sizeAt;
    std::uint32_t size = 0;
    Bytes output;
    bool writing = false;
    sf_count_t position = 0;

    sf_count_t Size() const { return static_cast<sf_count_t>(writing ? output.size() : inputSize); }
    sf_count_t Held() const { return static_cast<sf_count_t>(writing ? output.size() : input.size()); }
    const std::uint8_t* Data() const { return writing ? output.data() : input.data(); }
};

MemoryFile& Of(void* file) { return *static_cast<MemoryFile*>(file); }

sf_count_t FileLength(void* file) { return Of(file).Size(); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    MemoryFile& file = Of(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : file.Size();
    if (offset < -base) return -1;
    file.position = base + offset;
    return file.position;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    MemoryFile& file = Of(user);
    sf_count_t available = std::max<sf_count_t>(0, file.Held() - file.position);
    sf_count_t n = std::clamp<sf_count_t>(count, 0, available);
    if (n > 0) std::memcpy(out, file.Data() + file.position, static_cast<std::size_t>(n));
    if (file.sizeAt) {
        Bytes word;
        AppendU32(word, file.size);
        for (sf_count_t i = 0; i < n; ++i) {
            const auto at = static_cast<std::uint64_t>(file.position + i);
            if (at >= *file.sizeAt && at < *file.sizeAt + word.size()) {
                static_cast<std::uint8_t*>(out)[i] = word[at - *file.sizeAt];
            }
        }
    }
    file.position += n;
    return n;
}

sf_count_t Write(const void* in, sf_count_t count, void* user) {
    MemoryFile& file = Of(user);
    if (!file.writing || count <= 0) return 0;
    std::size_t end = static_cast<std::size_t>(file.position + count);
    if (end > file.output.size()) file.output.resize(end);
    std::memcpy(file.output.data() + file.position, in, static_cast<std::size_t>(count));
    file.position += count;
    return count;
}

sf_count_t Tell(void* user) { return Of(user).position; }

// Not const: libsndfile takes it as a plain pointer.
SF_VIRTUAL_IO memoryIo = {FileLength, Seek, Read, Write, Tell};

struct Closer {
    void operator()(SNDFILE* sound) const { sf_close(sound); }
};
using SoundFile = std::unique_ptr<SNDFILE, Closer>;

// Opens a file in memory, or says why libsndfile cannot. libsndfile keeps the reason an open
// failed in one variable for the whole process, so opens take turns: the reason read after a
// failure is then that open's own, whichever threads open sounds.
SoundFile Open(MemoryFile& file, int mode, SF_INFO& info, std::string& reason) {
    static std::mutex opening;
    std::lock_guard<std::mutex> lock(opening);
    SoundFile sound(sf_open_virtual(&memoryIo, mode, &info, &file));
    if (!sound) reason = sf_strerror(nullptr);
    return sound;
}

Failure ReadFailure(const std::string& name, const std::string& reason) {
    return {"EWAVError", "Cannot read the WAV file " + name + ": " + reason};
}

// libsndfile's own name for a container or sample format, e.g. "AIFF (Apple/SGI)" or "IMA ADPCM".
std::string FormatName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) {
        return "format " + std::to_string(format);
    }
    return info.name;
}

std::string SampleFormatText(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return "8-bit";
        case SF_FORMAT_PCM_16: return "16-bit";
        case SF_FORMAT_PCM_24: return "24-bit";
        case SF_FORMAT_PCM_32: return "32-bit";
        case SF_FORMAT_FLOAT: return "32-bit float";
        case SF_FORMAT_DOUBLE: return "64-bit float";
        default: return FormatName(subtype);  // A-law, IMA ADPCM, GSM 6.10, ...
    }
}

std::string FormText(const SF_INFO& info) {
    std::string channels = info.channels == 1   ? "mono"
                           : info.channels == 2 ? "stereo"
                                                : std::to_string(info.channels) + "-channel";
    return std::to_string(info.samplerate) + " Hz " + channels + " " +
           SampleFormatText(info.format & SF_FORMAT_SUBMASK);
}

WavLoopMode ModeOf(int mode) {
    switch (mode) {
        case SF_LOOP_FORWARD: return WavLoopMode::kForward;
        case SF_LOOP_ALTERNATING: return WavLoopMode::kAlternating;
        case SF_LOOP_BACKWARD: return WavLoopMode::kBackward;
        default: return WavLoopMode::kOther;
    }
}

int SndfileMode(WavLoopMode mode) {
    switch (mode) {
        case WavLoopMode::kForward: return SF_LOOP_FORWARD;
        case WavLoopMode::kAlternating: return SF_LOOP_ALTERNATING;
        case WavLoopMode::kBackward: return SF_LOOP_BACKWARD;
        case WavLoopMode::kOther: break;
    }
    throw Failure("EWAVError", "A WAV loop is written forward, alternating or backward");
}

bool LoopFits(const WavLoop& loop, std::size_t sampleCount) {
    return loop.start < loop.end && loop.end <= sampleCount;
}

// The loop as the smpl chunk states it: its first and last sample.
std::string LoopText(const WavLoop& loop) {
    return "from sample " + std::to_string(loop.start) + " to " + std::to_string(loop.end - 1u);
}

// A data chunk's start and the size its header states.
struct DataChunk {
    std::uint64_t start = 0;
    std::uint32_t size = 0;
};

// The data chunk of a RIFF/WAVE file, found by walking its chunks from the first; nothing when
// the file is not RIFF/WAVE (RF64 keeps its sizes elsewhere) or no data chunk header lies
// within it.
std::optional<DataChunk> FindDataChunk(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kChunkHeader = 8;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::uint64_t at = 12;
    while (bytes.size() - at >= kChunkHeader) {
        const std::uint32_t size = ReadU32(&bytes[at + 4]);
        if (std::memcmp(&bytes[at], "data", 4) == 0) return DataChunk{at + kChunkHeader, size};
        at += kChunkHeader + std::uint64_t{size} + (size & 1u);  // chunks are padded to even
        if (at > bytes.size()) return std::nullopt;
    }
    return std::nullopt;
}

// The data sizes that tools writing to a pipe leave, as they cannot go back to fill in the
// size: 0, 0xFFFFFFFF, and sox's 0x7FFFF000.
bool IsPipeSize(std::uint32_t size) { return size == 0 || size == 0xFFFFFFFFu || size == 0x7FFFF000u; }

// A file whose data chunk states 0 bytes, but whose RIFF size does not reach past that chunk's
// header, was written to a pipe: its samples are the rest of the file. libsndfile would read
// none, so it is given the size they have (at most what the word holds). An empty data chunk
// followed by other chunks within the RIFF size is what it says.
void FillPipedDataSize(MemoryFile& file, std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
    const std::optional<DataChunk> data = FindDataChunk(bytes);
    if (!data || data->size != 0 || fileSize <= data->start) return;
    const std::uint32_t riffSize = ReadU32(&bytes[4]);
    if (!IsPipeSize(riffSize) && std::uint64_t{riffSize} + 8 > data->start) return;
    file.sizeAt = data->start - 4;
    file.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(fileSize - data->start, 0xFFFFFFFEu));
}

// Whether a data chunk's size says the file was cut short: more than the file holds after the
// chunk's start, and not one of the sizes left by a writer that could not go back to fill it in.
std::optional<WavDataCut> CutOf(std::span<const std::uint8_t> bytes) {
    const std::optional<DataChunk> data = FindDataChunk(bytes);
    if (!data || IsPipeSize(data->size)) return std::nullopt;
    const std::uint64_t present = bytes.size() - data->start;
    if (data->size <= present) return std::nullopt;
    return WavDataCut{data->size, present};
}

// Every frame of an open sound, its channels averaged.
std::vector<float> ReadMono(SNDFILE* sound, const SF_INFO& info, std::size_t fileSize) {
    const int channels = info.channels;
    const sf_count_t blockFrames = std::max<sf_count_t>(1, kBlockSamples / channels);
    std::vector<float> block(static_cast<std::size_t>(blockFrames * channels));
    std::vector<float> mono;
    // The frame count is the library's estimate from the header; what is read decides.
    mono.reserve(static_cast<std::size_t>(std::clamp<sf_count_t>(info.frames, 0, fileSize)));
    for (;;) {
        sf_count_t got = sf_readf_float(sound, block.data(), blockFrames);
        if (got <= 0) break;
        for (sf_count_t frame = 0; frame < got; ++frame) {
            const float* sample = block.data() + frame * channels;
            double sum = 0;
            for (int c = 0; c < channels; ++c) sum += sample[c];
            mono.push_back(static_cast<float>(sum / channels));
        }
    }
    return mono;
}

}  // namespace

Bytes EncodeWav(std::span<const std::uint8_t> samples, std::uint32_t rate, const std::optional<WavLoop>& loop) {
    if (rate == 0 || rate > kMaxRate) {
        throw Failure("EWAVError", "A WAV file cannot have a rate of " + std::to_string(rate) + " Hz");
    }
    if (samples.size() > kMaxWavBytes) {
        throw Failure("EWAVError", "A WAV file cannot hold " + std::to_string(samples.size()) + " samples");
    }
    if (loop && !LoopFits(*loop, samples.size())) {
        throw Failure("EWAVError", "A WAV loop " + LoopText(*loop) + " does not fit a sound of " +
                                       std::to_string(samples.size()) + " samples");
    }

    MemoryFile file;
    file.writing = true;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    std::string reason;
    SoundFile sound = Open(file, SFM_WRITE, info, reason);
    if (!sound) throw Failure("EWAVError", "Cannot write a WAV file: " + reason);

    if (loop) {
        // libsndfile writes the instrument as the smpl chunk before the data; it stores the
        // loop's end as the last sample, end - 1, and the count as the loop's play count.
        SF_INSTRUMENT instrument{};
        instrument.basenote = kUnityNote;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SndfileMode(loop->mode);
        instrument.loops[0].start = loop->start;
        instrument.loops[0].end = loop->end;
        instrument.loops[0].count = loop->playCount;
        if (sf_command(sound.get(), SFC_SET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE) {
            throw Failure("EWAVError", "Cannot write a WAV file: the loop was refused");
        }
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    if (count > 0 && sf_write_raw(sound.get(), samples.data(), count) != count) {
        throw Failure("EWAVError", std::string("Cannot write a WAV file: ") + sf_strerror(sound.get()));
    }
    // Closing writes the final sizes into the header.
    if (sf_close(sound.release()) != 0) throw Failure("EWAVError", "Cannot write a WAV file: it did not close");
    return std::move(file.output);
}

WavSound DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.empty()) throw ReadFailure(name, "the file is empty");
    MemoryFile file;
    file.input = bytes;
    file.inputSize = bytes.size();
    FillPipedDataSize(file, bytes, bytes.size());
    SF_INFO info{};
    std::string reason;
    SoundFile sound = Open(file, SFM_READ, info, reason);
    if (!sound) throw ReadFailure(name, reason);

    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX && container != SF_FORMAT_RF64) {
        throw ReadFailure(name, "it is " + FormatName(container) + " audio, not WAV");
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        throw ReadFailure(name, "it states " + std::to_string(info.samplerate) + " Hz and " +
                                    std::to_string(info.channels) + " channels");
    }

    WavSound wav;
    wav.rate = static_cast<std::uint32_t>(info.samplerate);
    wav.channels = info.channels;
    wav.form = FormText(info);
    wav.cut = CutOf(bytes);
    wav.mono = ReadMono(sound.get(), info, bytes.size());
    if (sf_error(sound.get()) != SF_ERR_NO_ERROR) throw ReadFailure(name, sf_strerror(sound.get()));

    SF_INSTRUMENT instrument{};
    if (sf_command(sound.get(), SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) {
        const int count = std::clamp(instrument.loop_count, 0, static_cast<int>(std::size(instrument.loops)));
        for (int i = 0; i < count; ++i) {
            const auto& stored = instrument.loops[i];
            WavLoop loop{stored.start, stored.end, stored.count, ModeOf(stored.mode)};
            if (!LoopFits(loop, wav.mono.size())) {
                throw ReadFailure(name, "the loop " + LoopText(loop) + " of its smpl chunk does not fit its " +
                                            std::to_string(wav.mono.size()) + " samples");
            }
            wav.loops.push_back(loop);
        }
    }

    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 && info.channels == 1) {
        // One byte a sample, so the count read above is within the file's size.
        Bytes raw(wav.mono.size());
        const auto count = static_cast<sf_count_t>(raw.size());
        if (sf_seek(sound.get(), 0, SEEK_SET) != 0 ||
            (count > 0 && sf_read_raw(sound.get(), raw.data(), count) != count)) {
            throw ReadFailure(name, "its samples cannot be read a second time");
        }
        wav.unsigned8 = std::move(raw);
    }
    return wav;
}

std::optional<WavExtent> WavExtentOf(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (head.empty() || fileSize < head.size() || fileSize > std::uint64_t{INT64_MAX}) return std::nullopt;
    MemoryFile file;
    file.input = head;
    file.inputSize = fileSize;
    FillPipedDataSize(file, head, fileSize);
    SF_INFO info{};
    std::string reason;
    SoundFile sound = Open(file, SFM_READ, info, reason);
    if (!sound || info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) return std::nullopt;
    return WavExtent{static_cast<std::uint32_t>(info.samplerate), static_cast<std::uint64_t>(info.frames)};
}

std::vector<float> Resample(std::span<const float> samples, std::uint32_t fromRate, std::uint32_t toRate,
                            const std::string& name) {
    if (fromRate == toRate) return {samples.begin(), samples.end()};
    auto refuse = [&](const std::string& reason) {
        return Failure("EWAVError", "Cannot resample " + name + " from " + std::to_string(fromRate) + " Hz to " +
                                        std::to_string(toRate) + " Hz: " + reason);
    };
    if (fromRate == 0 || fromRate > kMaxRate || toRate == 0 || toRate > kMaxRate) {
        throw refuse("a rate must be 1 to " + std::to_string(kMaxRate) + " Hz");
    }
    const double ratio = static_cast<double>(toRate) / fromRate;
    if (!src_is_valid_ratio(ratio)) throw refuse("the rates are more than 256 times apart");

    // round(n * to / from), halves up, in whole numbers: with both rates below 2^31 no step
    // overflows, and the result is at most 256 n.
    const std::uint64_t n = samples.size();
    const std::uint64_t whole = n / fromRate;
    const std::uint64_t rest = n % fromRate;
    const std::uint64_t length = whole * toRate + (2 * rest * toRate + fromRate) / (2 * fromRate);
    if (length == 0) return {};
    // libsamplerate counts frames in a long, 32 bits on Windows.
    if (n > LONG_MAX / 2 || length > LONG_MAX) {
        throw Failure("EWAVError", "Cannot resample " + name + ": it has too many samples");
    }

    // libsamplerate's converter stops a sample or two short of n * ratio at the end of the
    // input. Silence after the sound, two input samples' worth of output and more, lets it
    // make every sample asked for; sample k is the sound at input time k / ratio either way.
    const std::uint64_t silence = (2 * std::uint64_t{fromRate} + toRate - 1) / toRate + 2;
    std::vector<float> input(samples.size() + silence, 0.0f);
    std::copy(samples.begin(), samples.end(), input.begin());
    std::vector<float> output(length);

    SRC_DATA data{};
    data.data_in = input.data();
    data.data_out = output.data();
    data.input_frames = static_cast<long>(input.size());
    data.output_frames = static_cast<long>(output.size());
    data.src_ratio = ratio;
    const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    if (error != 0) {
        throw Failure("EWAVError", "Cannot resample " + name + ": " + src_strerror(error));
    }
    if (static_cast<std::uint64_t>(data.output_frames_gen) != length) {
        throw Failure("EWAVError", "Cannot resample " + name + ": " + std::to_string(data.output_frames_gen) +
                                       " samples made of " + std::to_string(length));
    }
    return output;
}

Unsigned8Samples ToUnsigned8(std::span<const float> samples) {
    Unsigned8Samples result;
    result.samples.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // In double, so that even the largest floats scale and round without overflow.
        const double u = std::round(static_cast<double>(samples[i]) * 128.0) + 128.0;
        std::uint8_t value;
        if (std::isnan(u)) {
            value = 128;
        } else {
            value = static_cast<std::uint8_t>(std::clamp(u, 0.0, 255.0));
        }
        if (!(u >= 0.0 && u <= 255.0)) ++result.clipped;
        result.samples[i] = value;
    }
    return result;
}
