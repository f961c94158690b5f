// VOC entries: sounds become 8-bit mono WAV files at their own rate, holding the very sample
// bytes of the entry; a repeat becomes the WAV's loop (a smpl chunk). A side file, DOOR.VOC.TXT
// beside DOOR.WAV, keeps what a WAV cannot: the version, the time constant, whether the sound
// repeats, and the bytes after the end block. Lines of the VOC list are WAV files when they
// end in ".WAV"; every other line (DOOR.VOC) is an entry carried as stored.
//
// Counts mean the same on both sides: a loop's play count is how many times its part plays (0:
// endlessly); a VOC's repeat count c plays the part c + 2 times, once and then c + 1 more
// (0xFFFF: endlessly). So repeat count c is play count c + 2, and endless is endless.
//
// On the way back any WAV that libsndfile reads is taken: one already 8-bit mono at the
// entry's rate goes in unchanged; any other is averaged to mono, resampled to the entry's rate
// and rounded to 8 bits, and one line says so. A loop's positions scale with the rate as the
// sound's length does (round(position x new rate / old rate), halves up), so a loop that ends
// at the end still does; a loop that shrinks to no sample keeps one. The side file has the
// last word on the repeat: "repeat: no" leaves a WAV's loop out. A WAV without a side file is
// a new sound: version 0x010A, at the rate a time constant gives nearest the WAV's, at most
// 22,222 Hz.

#include <optional>
#include <string>
#include <vector>

#include "converters.h"
#include "failure.h"
#include "side_file.h"
#include "type_names.h"
#include "voc.h"
#include "wav.h"

namespace {

constexpr std::string_view kTypeName = "VOC";
constexpr std::string_view kWavExtension = ".WAV";
// How many times the part of a VOC repeat of count 0 plays: once, then once more.
constexpr std::uint32_t kPlaysAtRepeatCountZero = 2;
// A loop's play count that plays it endlessly.
constexpr std::uint32_t kEndlessPlays = 0;
// The most plays a VOC repeat gives a part without repeating it endlessly.
constexpr std::uint32_t kMostPlays = kVocEndlessRepeat - 1 + kPlaysAtRepeatCountZero;
// The WAV's bytes read to reckon a sound's prepare cost: enough for the chunks before the
// samples of any WAV an editor writes.
constexpr std::size_t kWavHeadBytes = 64 * 1024;

std::uint32_t PlayCountOf(std::uint16_t repeatCount) {
    return repeatCount == kVocEndlessRepeat ? kEndlessPlays : repeatCount + kPlaysAtRepeatCountZero;
}

std::string RateText(std::uint8_t timeConstant) {
    return "time constant " + std::to_string(timeConstant) + " (" + std::to_string(VocRate(timeConstant)) + " Hz)";
}

Export StoredWithWarning(const std::string& name, const std::string& why) {
    return StoredBecause("the sound " + name + " " + why);
}

// ---- the side file ----

constexpr std::string_view kVersionKey = "version";
constexpr std::string_view kTimeConstantKey = "time constant";
constexpr std::string_view kAfterEndKey = "after end";
constexpr std::string_view kRepeatKey = "repeat";

Bytes SideFileOf(const std::string& entryName, const std::string& wavName, const VocSound& sound) {
    SideFileWriter side;
    side.Comment("unpackbsa wrote this beside " + wavName + ": what the WAV file cannot hold of the sound " +
                 entryName + ".");
    side.Comment("repackbsa reads it to make " + entryName + " from " + wavName + " again.");
    side.Comment("The time constant may be edited: the WAV goes back at its rate, 1000000 / (256 - time constant)");
    side.Comment("Hz rounded down (166: 11111 Hz), at most 233 (43478 Hz). A loop in the WAV (its smpl chunk) is");
    side.Comment("the sound's repeat, its play count how many times the part plays (0: endlessly). The version");
    side.Comment("and the bytes after the end are best left alone.");
    side.PutHex(kVersionKey, sound.version, 4);
    side.Comment("time constant " + std::to_string(sound.timeConstant) + ": " +
                 std::to_string(VocRate(sound.timeConstant)) + " Hz");
    side.Put(kTimeConstantKey, sound.timeConstant);
    side.PutBytes(kAfterEndKey, sound.afterEnd);
    // Some audio editors save a WAV without its smpl chunk. Recording that the sound repeats
    // lets the repacker warn instead of quietly making a drum loop play once.
    side.Comment("\"repeat: yes\": the sound repeats a part; a WAV saved without its loop goes back without the");
    side.Comment("repeat, with a warning. \"no\": the sound goes back without a repeat, even if the WAV has a loop.");
    side.Put(kRepeatKey, sound.repeat ? "yes" : "no");
    return side.bytes();
}

// The version, time constant and bytes after the end that a side file gives the sound; returns
// whether the sound is to repeat.
bool ReadSideFile(const SideFile& side, VocSound& sound) {
    for (const std::string& key : side.Keys()) {
        if (key != kVersionKey && key != kTimeConstantKey && key != kAfterEndKey && key != kRepeatKey) {
            side.Fail(key, "a sound's side file holds only \"version\", \"time constant\", \"after end\" and \"repeat\"");
        }
    }
    sound.version = static_cast<std::uint16_t>(side.Number(kVersionKey, 0xFFFF));
    sound.timeConstant = static_cast<std::uint8_t>(side.Number(kTimeConstantKey, 255));
    if (sound.timeConstant > kMaxTimeConstant) {
        side.Fail(kTimeConstantKey, RateText(sound.timeConstant) + " is faster than the game's sounds play; the fastest is " +
                                        RateText(kMaxTimeConstant));
    }
    sound.afterEnd = side.HexBytes(kAfterEndKey);
    const std::string& repeat = side.Text(kRepeatKey);
    if (repeat != "yes" && repeat != "no") side.Fail(kRepeatKey, "\"" + repeat + "\" is neither \"yes\" nor \"no\"");
    return repeat == "yes";
}

// ---- the way back ----

std::string ClippedText(std::size_t clipped) {
    if (clipped == 0) return "no samples clipped";
    if (clipped == 1) return "1 sample clipped";
    return std::to_string(clipped) + " samples clipped";
}

// A position of a sound at fromRate, at toRate: round(position x toRate / fromRate), halves up,
// as Resample rounds the length.
std::size_t Scaled(std::uint32_t position, std::uint32_t fromRate, std::uint32_t toRate) {
    return static_cast<std::size_t>((2 * std::uint64_t{position} * toRate + fromRate) / (2 * std::uint64_t{fromRate}));
}

// The repeat of the WAV's first loop, its positions at rate in a sound of sampleCount samples;
// none when the loop plays its part once, which is the sound as it stands.
std::optional<VocRepeat> RepeatOf(const WavSound& wav, std::uint32_t rate, std::size_t sampleCount,
                                  const std::string& path, std::string_view wavName, std::vector<std::string>& notes) {
    const WavLoop& loop = wav.loops.front();
    if (loop.playCount > kMostPlays) {
        throw InputError("The loop of the WAV file " + path + " plays " + std::to_string(loop.playCount) +
                         " times, but a sound's repeat plays its part at most " + std::to_string(kMostPlays) +
                         " times, or endlessly (play count 0)");
    }
    if (wav.loops.size() > 1) {
        notes.push_back("WARNING: " + std::string(wavName) + " holds " + std::to_string(wav.loops.size()) +
                        " loops; only the first becomes the sound's repeat.");
    }
    if (loop.mode != WavLoopMode::kForward) {
        notes.push_back("WARNING: the loop of " + std::string(wavName) + " does not play forward; the game repeats it forward.");
    }
    const bool playsOnce = loop.playCount == 1;
    if (playsOnce) return std::nullopt;
    const auto count = static_cast<std::uint16_t>(loop.playCount == kEndlessPlays ? kVocEndlessRepeat
                                                                                  : loop.playCount - kPlaysAtRepeatCountZero);
    VocRepeat repeat{Scaled(loop.start, wav.rate, rate), Scaled(loop.end, wav.rate, rate), count};
    if (repeat.start == repeat.end) {
        // A loop over fewer samples than the new rate has from one to the next: a repeat of no
        // samples would be an empty block, which nothing plays and no unpack takes back.
        if (sampleCount == 0) {
            notes.push_back("WARNING: the loop of " + std::string(wavName) + " holds no sample at " + std::to_string(rate) +
                            " Hz, nor does the sound; it goes without a repeat.");
            return std::nullopt;
        }
        if (repeat.end < sampleCount) {
            ++repeat.end;
        } else {
            --repeat.start;
        }
        notes.push_back("WARNING: the loop of " + std::string(wavName) + " shrinks to no samples at " + std::to_string(rate) +
                        " Hz; it keeps one, sample " + std::to_string(repeat.start) + ".");
    }
    return repeat;
}

std::string CutShortWarning(std::string_view wavName, const WavDataCut& cut) {
    return "WARNING: " + std::string(wavName) + " is cut short: its data chunk claims " + std::to_string(cut.claimed) +
           " bytes, but the file holds " + std::to_string(cut.present) + " of them; the samples in those go in.";
}

// What a WAV goes back with besides its samples: its side file's version, time constant and
// bytes after the end, or for a new sound the time constant nearest its own rate; and whether
// the side file has the sound repeat.
struct SoundSettings {
    VocSound sound;
    std::optional<bool> repeats;  // as the side file says; nothing without one
};

SoundSettings SettingsOf(const TreeFiles& files, std::string_view listLine, std::uint32_t wavRate) {
    SoundSettings settings;
    if (const std::optional<SideFile> side = SideFileIfPresent(files, listLine, kTypeName)) {
        settings.repeats = ReadSideFile(*side, settings.sound);
    } else {
        settings.sound.timeConstant = NearestVocTimeConstant(wavRate);
    }
    return settings;
}

class Voc : public Converter {
public:
    Export ExportEntry(const EntryBytes& entry, const ConversionContext&) const override {
        // A sound cut short by the end of the archive is carried as far as it goes.
        if (entry.IsCut()) return CarriedAsStored{};
        Result<VocSound> parsed = ParseVoc(entry.bytes);
        if (!parsed) return StoredWithWarning(entry.name, "cannot become a WAV file (" + parsed.problem + ")");
        const VocSound& sound = *parsed.value;
        if (sound.timeConstant > kMaxTimeConstant) {
            return StoredWithWarning(entry.name, "has " + RateText(sound.timeConstant) +
                                                     ", faster than the game's sounds play");
        }
        std::optional<WavLoop> loop;
        if (sound.repeat) {
            if (sound.repeat->start == sound.repeat->end) {
                return StoredWithWarning(entry.name, "repeats a part of no samples, which a WAV loop cannot hold");
            }
            loop = WavLoop{static_cast<std::uint32_t>(sound.repeat->start), static_cast<std::uint32_t>(sound.repeat->end),
                           PlayCountOf(sound.repeat->count), WavLoopMode::kForward};
        }
        ExportedFiles exported;
        exported.listLine = ReplaceExtension(entry.name, kWavExtension);
        // The side file first: a listed WAV always has its side file beside it.
        exported.files.push_back({SideFileName(exported.listLine, kTypeName),
                                  SideFileOf(ReplaceExtension(exported.listLine, ".VOC"), exported.listLine, sound)});
        try {
            exported.files.push_back({exported.listLine, EncodeWav(sound.samples, VocRate(sound.timeConstant), loop)});
        } catch (const Failure& failure) {
            return StoredWithWarning(entry.name, "cannot become a WAV file (" + std::string(failure.what()) + ")");
        }
        return exported;
    }

    bool Claims(std::string_view listLine) const override { return HasExtension(listLine, kWavExtension); }

    std::vector<std::string> LineFiles(std::string_view listLine) const override {
        return {std::string(listLine), SideFileName(listLine, kTypeName)};
    }

    PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine, const ConversionContext&) const override {
        const std::string path = files.PathOf(listLine);
        WavSound wav = DecodeWav(files.Read(listLine), path);
        auto [sound, repeats] = SettingsOf(files, listLine, wav.rate);

        PreparedEntry prepared;
        if (wav.cut) prepared.notes.push_back(CutShortWarning(listLine, *wav.cut));
        const std::uint32_t rate = VocRate(sound.timeConstant);
        if (wav.unsigned8 && wav.rate == rate) {
            sound.samples = std::move(*wav.unsigned8);
        } else {
            Unsigned8Samples made = ToUnsigned8(Resample(wav.mono, wav.rate, rate, path));
            sound.samples = std::move(made.samples);
            prepared.notes.push_back(std::string(listLine) + ": " + wav.form + " made " + std::to_string(rate) +
                                     " Hz mono 8-bit; " + ClippedText(made.clipped) + ".");
        }
        const std::string sideName = SideFileName(listLine, kTypeName);
        if (!wav.loops.empty() && repeats == false) {
            prepared.notes.push_back(std::string(listLine) + ": its loop is left out, as \"repeat: no\" in " + sideName +
                                     " says; set \"repeat: yes\" to keep it.");
        } else if (!wav.loops.empty()) {
            sound.repeat = RepeatOf(wav, rate, sound.samples.size(), path, listLine, prepared.notes);
        } else if (repeats == true) {
            prepared.notes.push_back("WARNING: " + std::string(listLine) + " holds no loop, so " +
                                     ReplaceExtension(listLine, ".VOC") + " loses its repeat; put the loop back, or set "
                                     "\"repeat: no\" in " + sideName + ".");
        }
        prepared.entry = EncodeVoc(sound);
        return prepared;
    }

    // What preparing holds at most: the file; its samples as floats; those again, and the
    // samples at the entry's rate as floats, while they are resampled; then those as bytes, and
    // the entry. Reckoned from the samples the WAV's header promises at the rate it goes back at.
    std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const override {
        const std::uint64_t size = files.SizeOf(listLine);
        const std::optional<Bytes> head = files.ReadIfPresent(listLine, kWavHeadBytes);
        const std::optional<WavExtent> extent = head ? WavExtentOf(*head, size) : std::nullopt;
        if (!extent) return Converter::PrepareCost(files, listLine);  // reading it will say why
        std::uint8_t timeConstant = kMaxTimeConstant;  // the most samples, when the side file is not to be read
        try {
            timeConstant = SettingsOf(files, listLine, extent->rate).sound.timeConstant;
        } catch (const Failure&) {
            // Preparing the line will report it.
        }
        const std::uint64_t frames = extent->frames;
        const std::uint64_t made = frames / extent->rate * VocRate(timeConstant) +
                                   frames % extent->rate * VocRate(timeConstant) / extent->rate + 1;
        return size + 9 * frames + 6 * made;
    }
};

}  // namespace

const Converter& VocConverter() {
    static const Voc converter;
    return converter;
}
