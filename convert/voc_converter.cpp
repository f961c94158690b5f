// VOC entries: sounds become 8-bit mono WAV files at their own rate, holding the very sample
// bytes of the entry; a repeat becomes the WAV's loop (a smpl chunk) with the stored count as
// its play count. A side file, DOOR.VOC.TXT beside DOOR.WAV, keeps what a WAV cannot: the
// version, the time constant and the bytes after the end block. Lines of the VOC list are WAV
// files when they end in ".WAV"; every other line (DOOR.VOC) is an entry carried as stored.
//
// On the way back any WAV that libsndfile reads is taken: one already 8-bit mono at the
// entry's rate goes in unchanged; any other is averaged to mono, resampled to the entry's rate
// and rounded to 8 bits, and one line says so. A loop's positions scale with the rate as the
// sound's length does (round(position x new rate / old rate), halves up), so a loop that ends
// at the end still does. A WAV without a side file is a new sound: version 0x010A, at the rate
// a time constant gives nearest the WAV's, at most 22,222 Hz.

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
constexpr std::uint32_t kMaxRepeatCount = 0xFFFF;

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
    side.Comment("Hz rounded down (166: 11111 Hz). A loop in the WAV (its smpl chunk) is the sound's repeat, its");
    side.Comment("play count the repeat count. The version and the bytes after the end are best left alone.");
    side.PutHex(kVersionKey, sound.version, 4);
    side.Comment("time constant " + std::to_string(sound.timeConstant) + ": " +
                 std::to_string(VocRate(sound.timeConstant)) + " Hz");
    side.Put(kTimeConstantKey, sound.timeConstant);
    side.PutBytes(kAfterEndKey, sound.afterEnd);
    // Some audio editors save a WAV without its smpl chunk. Recording that the sound repeats
    // lets the repacker warn instead of quietly making a drum loop play once.
    side.Comment("\"repeat: yes\": the sound repeats a part; a WAV saved without its loop goes back without the");
    side.Comment("repeat, with a warning. \"no\" drops the repeat without one.");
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

// The repeat of the WAV's first loop, its positions at rate.
VocRepeat RepeatOf(const WavSound& wav, std::uint32_t rate, const std::string& path, std::string_view wavName,
                   std::vector<std::string>& notes) {
    const WavLoop& loop = wav.loops.front();
    if (loop.playCount > kMaxRepeatCount) {
        throw InputError("The loop of the WAV file " + path + " plays " + std::to_string(loop.playCount) +
                         " times, but a sound's repeat counts at most 65535");
    }
    if (wav.loops.size() > 1) {
        notes.push_back("WARNING: " + std::string(wavName) + " holds " + std::to_string(wav.loops.size()) +
                        " loops; only the first becomes the sound's repeat.");
    }
    if (loop.mode != WavLoopMode::kForward) {
        notes.push_back("WARNING: the loop of " + std::string(wavName) + " does not play forward; the game repeats it forward.");
    }
    return {Scaled(loop.start, wav.rate, rate), Scaled(loop.end, wav.rate, rate), static_cast<std::uint16_t>(loop.playCount)};
}

class Voc : public Converter {
public:
    Export ExportEntry(const EntryBytes& entry, const ConversionContext&) const override {
        // A sound cut short by the end of the archive is carried as far as it goes.
        if (entry.IsCut()) return CarriedAsStored{};
        Result<VocSound> parsed = ParseVoc(entry.bytes);
        if (!parsed) return StoredWithWarning(entry.name, "cannot become a WAV file (" + parsed.problem + ")");
        const VocSound& sound = *parsed.value;
        std::optional<WavLoop> loop;
        if (sound.repeat) {
            if (sound.repeat->start == sound.repeat->end) {
                return StoredWithWarning(entry.name, "repeats a part of no samples, which a WAV loop cannot hold");
            }
            loop = WavLoop{static_cast<std::uint32_t>(sound.repeat->start), static_cast<std::uint32_t>(sound.repeat->end),
                           sound.repeat->count, WavLoopMode::kForward};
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
        const std::optional<SideFile> side = SideFileIfPresent(files, listLine, kTypeName);
        VocSound sound;
        bool repeats = false;
        if (side) {
            repeats = ReadSideFile(*side, sound);
        } else {
            sound.timeConstant = NearestVocTimeConstant(wav.rate);
        }

        PreparedEntry prepared;
        const std::uint32_t rate = VocRate(sound.timeConstant);
        if (wav.unsigned8 && wav.rate == rate) {
            sound.samples = std::move(*wav.unsigned8);
        } else {
            Unsigned8Samples made = ToUnsigned8(Resample(wav.mono, wav.rate, rate, path));
            sound.samples = std::move(made.samples);
            prepared.notes.push_back(std::string(listLine) + ": " + wav.form + " made " + std::to_string(rate) +
                                     " Hz mono 8-bit; " + ClippedText(made.clipped) + ".");
        }
        if (!wav.loops.empty()) {
            sound.repeat = RepeatOf(wav, rate, path, listLine, prepared.notes);
        } else if (repeats) {
            prepared.notes.push_back("WARNING: " + std::string(listLine) + " holds no loop, so " +
                                     ReplaceExtension(listLine, ".VOC") + " loses its repeat; put the loop back, or set "
                                     "\"repeat: no\" in " + SideFileName(listLine, kTypeName) + ".");
        }
        prepared.entry = EncodeVoc(sound);
        return prepared;
    }
};

}  // namespace

const Converter& VocConverter() {
    static const Voc converter;
    return converter;
}
