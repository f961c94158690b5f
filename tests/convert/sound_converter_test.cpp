// The sound converter: VOC entries out as WAV files with their side files, and any WAV back in
// as the game's 8-bit mono sound at the entry's rate.

#include <gtest/gtest.h>

#include <bit>

#include "converters.h"
#include "failure.h"
#include "failure_text.h"
#include "sound_bytes.h"
#include "tree_files.h"
#include "voc.h"

namespace {

using namespace sound_bytes;

const WorkTree kTree("/game");
const ConversionContext kContext(BuiltInPalette);

// The side file of a sound of the given version, time constant, bytes after the end and repeat.
std::string SideText(const std::string& version, int timeConstant, int rate, const std::string& afterEnd,
                     const std::string& repeat = "no") {
    return "; unpackbsa wrote this beside DOOR.WAV: what the WAV file cannot hold of the sound DOOR.VOC.\r\n"
           "; repackbsa reads it to make DOOR.VOC from DOOR.WAV again.\r\n"
           "; The time constant may be edited: the WAV goes back at its rate, 1000000 / (256 - time constant)\r\n"
           "; Hz rounded down (166: 11111 Hz), at most 233 (43478 Hz). A loop in the WAV (its smpl chunk) is\r\n"
           "; the sound's repeat, its play count how many times the part plays (0: endlessly). The version\r\n"
           "; and the bytes after the end are best left alone.\r\n"
           "version: " + version + "\r\n"
           "; time constant " + std::to_string(timeConstant) + ": " + std::to_string(rate) + " Hz\r\n"
           "time constant: " + std::to_string(timeConstant) + "\r\n"
           "after end: " + afterEnd + "\r\n"
           "; \"repeat: yes\": the sound repeats a part; a WAV saved without its loop goes back without the\r\n"
           "; repeat, with a warning. \"no\": the sound goes back without a repeat, even if the WAV has a loop.\r\n"
           "repeat: " + repeat + "\r\n";
}

TreeFile SideFileOf(const std::string& text) { return {"DOOR.VOC.TXT", Text(text)}; }

struct Made {
    Bytes entry;
    std::vector<std::string> notes;
};

// What the repacker makes of the files for the line DOOR.WAV.
Made Repack(std::vector<TreeFile> files) {
    ExportedFiles exported{std::move(files), "DOOR.WAV", {}};
    PreparedEntry prepared = VocConverter().Prepare(ExportedFileSet(exported, kTree, "VOC"), "DOOR.WAV", kContext);
    EXPECT_FALSE(prepared.finish);
    return {prepared.entry, prepared.notes};
}

Bytes Floats(std::initializer_list<float> samples) {
    Bytes bytes;
    for (float sample : samples) bytes = Cat({bytes, Le32(std::bit_cast<std::uint32_t>(sample))});
    return bytes;
}

Bytes OneSound(std::uint8_t timeConstant, const Bytes& samples) { return Cat({VocHeader(), VocSoundBlock(timeConstant, samples), kVocEnd}); }

}  // namespace

TEST(SoundConverter, ExportsTheWavAndItsSideFile) {
    const Bytes entry = Cat({VocHeader(0x0114), VocSoundBlock(166, {1, 2}), VocRepeatStart(3), VocSoundBlock(166, {3, 4, 5}),
                             kVocRepeatEnd, VocSoundBlock(166, {6}), kVocEnd, {0xAB, 0x00}});
    Export result = VocConverter().ExportEntry({"DOOR.VOC", static_cast<std::uint32_t>(entry.size()), entry, {}}, kContext);
    ASSERT_TRUE(std::holds_alternative<ExportedFiles>(result));
    const ExportedFiles& files = std::get<ExportedFiles>(result);
    EXPECT_EQ(files.listLine, "DOOR.WAV");
    ASSERT_EQ(files.files.size(), 2u);
    EXPECT_EQ(files.files[0].name, "DOOR.VOC.TXT");
    EXPECT_EQ(std::string(files.files[0].bytes.begin(), files.files[0].bytes.end()), SideText("0x0114", 166, 11111, "AB 00", "yes"));
    EXPECT_EQ(files.files[1].name, "DOOR.WAV");
    // The repeated part once, samples 2 to 4; count 3 plays it 5 times.
    EXPECT_EQ(files.files[1].bytes, WavFile(1, 11111, 8, {1, 2, 3, 4, 5, 6}, {{2, 4, 5}}));
    EXPECT_EQ(Repack(files.files).entry, entry);
}

TEST(SoundConverter, SoundsAWavCannotHoldAreCarriedAsStored) {
    struct Case {
        Bytes entry;
        std::uint32_t size;  // as the directory gives it; 0 for the entry's own
        std::string warning;
    };
    const Bytes garbage = Text("not a sound at all, but long enough for a header");
    const Bytes noRepeat = Cat({VocHeader(), VocSoundBlock(166, {1}), VocRepeatStart(2), kVocRepeatEnd, kVocEnd});
    const Case cases[] = {
        {garbage, 0,
         "WARNING: the sound DOOR.VOC cannot become a WAV file (it does not start with the header of a VOC sound); it "
         "is extracted as stored."},
        {Cat({VocHeader(), VocBlock(1, {166, 1, 2, 3}), kVocEnd}), 0,
         "WARNING: the sound DOOR.VOC cannot become a WAV file (packing 1 is not 8-bit samples); it is extracted as "
         "stored."},
        {noRepeat, 0,
         "WARNING: the sound DOOR.VOC repeats a part of no samples, which a WAV loop cannot hold; it is extracted as "
         "stored."},
        {garbage, 100, ""},  // cut short by the end of the archive: carried as far as it goes, silently
    };
    for (const Case& c : cases) {
        const auto size = c.size != 0 ? c.size : static_cast<std::uint32_t>(c.entry.size());
        Export result = VocConverter().ExportEntry({"DOOR.VOC", size, c.entry, {}}, kContext);
        ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(result)) << c.warning;
        EXPECT_EQ(std::get<CarriedAsStored>(result).warning, c.warning);
    }
    EXPECT_TRUE(VocConverter().Claims("DOOR.WAV"));
    EXPECT_TRUE(VocConverter().Claims("door.wav"));
    EXPECT_FALSE(VocConverter().Claims("DOOR.VOC"));
}

// Channels averaged and samples rounded to 8 bits (halves away from zero), each at the entry's
// own rate; an 8-bit mono WAV at that rate goes in unchanged.
TEST(SoundConverter, WavsOfAnyFormBecomeTheGamesForm) {
    struct Case {
        std::string name;
        Bytes wav;
        Bytes samples;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"8-bit mono", WavFile(1, 11111, 8, {0x00, 0x80, 0xFF}), {0x00, 0x80, 0xFF}, {}},
        {"16-bit stereo",
         WavFile(2, 11111, 16, Samples16({256, 768, -32768, -32768, 32767, 32767, 100, 0, -384, -384})),
         {130, 0, 255, 128, 126},
         {"DOOR.WAV: 11111 Hz stereo 16-bit made 11111 Hz mono 8-bit; 1 sample clipped."}},
        {"8-bit stereo", WavFile(2, 11111, 8, {0x90, 0x70, 0xFF, 0xFF}), {0x80, 0xFF},
         {"DOOR.WAV: 11111 Hz stereo 8-bit made 11111 Hz mono 8-bit; no samples clipped."}},
        {"32-bit float", WavFile(1, 11111, 32, Floats({0.5f, 1.0f, -1.0f, 2.0f, -0.25f}), {}, 3), {192, 255, 0, 255, 96},
         {"DOOR.WAV: 11111 Hz mono 32-bit float made 11111 Hz mono 8-bit; 2 samples clipped."}},
        {"24-bit", WavFile(1, 11111, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), {192, 64},
         {"DOOR.WAV: 11111 Hz mono 24-bit made 11111 Hz mono 8-bit; no samples clipped."}},
    };
    for (const Case& c : cases) {
        Made made = Repack({SideFileOf(SideText("0x010A", 166, 11111, "none")), {"DOOR.WAV", c.wav}});
        EXPECT_EQ(made.entry, OneSound(166, c.samples)) << c.name;
        EXPECT_EQ(made.notes, c.notes) << c.name;
    }
}

// A WAV at another rate is resampled to the entry's; its loop's positions scale as its length
// does, round(position x new rate / old rate) with halves rounded up.
TEST(SoundConverter, AnotherRateIsResampledAndTheLoopScalesWithIt) {
    struct Case {
        std::uint32_t rate;
        std::size_t length;
        SmplLoop loop;
        std::size_t newLength;
        VocRepeat repeat;
    };
    const Case cases[] = {
        {22222, 2000, {100, 1099, 2}, 1000, {50, 550, 0}},
        // 2 x 11111 / 44100 is 0.504 and 7 x 11111 / 44100 1.764: samples 1 to 1 at the new rate.
        {44100, 8000, {2, 6, 0}, 2016, {1, 2, 0xFFFF}},
        {5000, 600, {0, 599, 9}, 1333, {0, 1333, 7}},
    };
    for (const Case& c : cases) {
        const Bytes wav = WavFile(1, c.rate, 8, Bytes(c.length, 0xA0), {c.loop});
        Made made = Repack({SideFileOf(SideText("0x010A", 166, 11111, "none", "yes")), {"DOOR.WAV", wav}});
        EXPECT_EQ(made.notes, std::vector<std::string>{"DOOR.WAV: " + std::to_string(c.rate) +
                                                       " Hz mono 8-bit made 11111 Hz mono 8-bit; no samples clipped."});
        Result<VocSound> sound = ParseVoc(made.entry);
        ASSERT_TRUE(sound) << sound.problem;
        EXPECT_EQ(sound.value->timeConstant, 166);
        EXPECT_EQ(sound.value->samples.size(), c.newLength) << c.rate;
        EXPECT_EQ(sound.value->repeat, c.repeat) << c.rate;
        // A steady level stays that level, away from the edges where the filter rings.
        const Bytes& samples = sound.value->samples;
        EXPECT_EQ(std::count(samples.begin() + 100, samples.end() - 100, 0xA0), static_cast<long>(samples.size() - 200))
            << c.rate;
    }
}

// A WAV without a side file is a new sound: version 0x010A and the time constant whose rate is
// nearest the WAV's, at most 22,222 Hz (of 10,989 and 11,111 Hz, 11,025 Hz is nearer the first).
TEST(SoundConverter, ANewSoundTakesTheNearestRate) {
    struct Case {
        std::uint32_t rate;
        std::uint8_t timeConstant;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {11111, 166, {}},
        {11025, 165, {"DOOR.WAV: 11025 Hz mono 8-bit made 10989 Hz mono 8-bit; no samples clipped."}},
        {44100, 211, {"DOOR.WAV: 44100 Hz mono 8-bit made 22222 Hz mono 8-bit; no samples clipped."}},
    };
    for (const Case& c : cases) {
        Made made = Repack({{"DOOR.WAV", WavFile(1, c.rate, 8, Bytes(c.rate / 10, 0x80))}});
        EXPECT_EQ(made.notes, c.notes) << c.rate;
        const std::size_t length = (c.rate / 10 * std::size_t{VocRate(c.timeConstant)} * 2 + c.rate) / (2 * c.rate);
        EXPECT_EQ(made.entry, OneSound(c.timeConstant, Bytes(length, 0x80))) << c.rate;
    }
}

TEST(SoundConverter, LoopsAndEmptyWavs) {
    const TreeFile side = SideFileOf(SideText("0x010A", 166, 11111, "none"));
    // The first of two loops becomes the repeat; a loop played backward is repeated forward.
    Made two = Repack({SideFileOf(SideText("0x010A", 166, 11111, "none", "yes")), {"DOOR.WAV", WavFile(1, 11111, 8, {1, 2, 3, 4}, {{1, 1, 7, 2}, {0, 3, 1}})}});
    EXPECT_EQ(two.entry, Cat({VocHeader(), VocSoundBlock(166, {1}), VocRepeatStart(5), VocSoundBlock(166, {2}), kVocRepeatEnd,
                              VocSoundBlock(166, {3, 4}), kVocEnd}));
    EXPECT_EQ(two.notes, (std::vector<std::string>{
                             "WARNING: DOOR.WAV holds 2 loops; only the first becomes the sound's repeat.",
                             "WARNING: the loop of DOOR.WAV does not play forward; the game repeats it forward."}));
    // A sound that repeated, saved by an editor that dropped the loop, goes back without its
    // repeat, with a warning; "repeat: no" drops it quietly.
    const Bytes noLoop = WavFile(1, 11111, 8, {1, 2, 3});
    Made dropped = Repack({SideFileOf(SideText("0x010A", 166, 11111, "none", "yes")), {"DOOR.WAV", noLoop}});
    EXPECT_EQ(dropped.entry, OneSound(166, {1, 2, 3}));
    EXPECT_EQ(dropped.notes, std::vector<std::string>{"WARNING: DOOR.WAV holds no loop, so DOOR.VOC loses its repeat; put "
                                                      "the loop back, or set \"repeat: no\" in DOOR.VOC.TXT."});
    EXPECT_EQ(Repack({side, {"DOOR.WAV", noLoop}}).notes, std::vector<std::string>{});
    // A WAV of no samples is a silent sound: one sound block of none, as such a sound exports.
    EXPECT_EQ(Repack({side, {"DOOR.WAV", WavFile(1, 11111, 8, {})}}).entry, OneSound(166, {}));
    EXPECT_EQ(Repack({side, {"DOOR.WAV", WavFile(2, 44100, 16, {})}}).entry, OneSound(166, {}));
}

TEST(SoundConverter, FilesThatCannotBeUsedAreErrorsNamingThem) {
    const TreeFile wav = {"DOOR.WAV", WavFile(1, 11111, 8, {1, 2})};
    const std::string sidePath = "The side file /game/GLOBAL/VOC/DOOR.VOC.TXT";
    struct Case {
        std::vector<TreeFile> files;
        std::string error;
    };
    const Case cases[] = {
        {{{"DOOR.WAV", {}}}, "EWAVError: Cannot read the WAV file /game/GLOBAL/VOC/DOOR.WAV: the file is empty"},
        {{{"DOOR.WAV", Text("RIFF, but no more")}},
         "EWAVError: Cannot read the WAV file /game/GLOBAL/VOC/DOOR.WAV: Format not recognised."},
        {{}, "EFOpenError: Cannot open file /game/GLOBAL/VOC/DOOR.WAV"},
        {{{"DOOR.WAV", WavFile(1, 11111, 8, {1, 2}, {{0, 1, 70000}})}},
         "EInputError: The loop of the WAV file /game/GLOBAL/VOC/DOOR.WAV plays 70000 times, but a sound's repeat "
         "plays its part at most 65536 times, or endlessly (play count 0)"},
        {{{"DOOR.WAV", WavFile(1, 11111, 8, {1, 2}, {{0, 1, 65537}})}},
         "EInputError: The loop of the WAV file /game/GLOBAL/VOC/DOOR.WAV plays 65537 times, but a sound's repeat "
         "plays its part at most 65536 times, or endlessly (play count 0)"},
        // The game's sound hardware plays up to about 44 kHz: 233 asks for 43,478 Hz, 234 for 45,454 Hz.
        {{wav, SideFileOf("version: 0x010A\r\ntime constant: 234\r\nafter end: none\r\nrepeat: no\r\n")},
         "EInputError: " + sidePath + ", line 2 (time constant): time constant 234 (45454 Hz) is faster than the "
         "game's sounds play; the fastest is time constant 233 (43478 Hz)"},
        {{wav, SideFileOf("version: 0x010A\r\ntime constant: 255\r\nafter end: none\r\nrepeat: no\r\n")},
         "EInputError: " + sidePath + ", line 2 (time constant): time constant 255 (1000000 Hz) is faster than the "
         "game's sounds play; the fastest is time constant 233 (43478 Hz)"},
        {{wav, SideFileOf("version: 0x010A\r\ntime constant: 256\r\nafter end: none\r\nrepeat: no\r\n")},
         "EInputError: " + sidePath + ", line 2 (time constant): \"256\" is not a whole number from 0 to 255"},
        {{wav, SideFileOf("version: 0x10000\r\ntime constant: 1\r\nafter end: none\r\nrepeat: no\r\n")},
         "EInputError: " + sidePath + ", line 1 (version): \"0x10000\" is not a whole number from 0 to 65535"},
        {{wav, SideFileOf("version: 0x010A\r\ntime constant: 166\r\nafter end: 0G\r\nrepeat: no\r\n")},
         "EInputError: " + sidePath + ", line 3 (after end): \"0G\" is not a byte of two hexadecimal digits"},
        {{wav, SideFileOf("version: 0x010A\r\ntime constant: 166\r\n")},
         "EInputError: " + sidePath + ": it has no line \"after end: ...\""},
        {{wav, SideFileOf("version: 0x010A\r\nrate: 22050\r\ntime constant: 166\r\nafter end: none\r\n")},
         "EInputError: " + sidePath +
             ", line 2 (rate): a sound's side file holds only \"version\", \"time constant\", \"after end\" and "
             "\"repeat\""},
        {{wav, SideFileOf("version: 0x010A\r\ntime constant: 166\r\nafter end: none\r\nrepeat: maybe\r\n")},
         "EInputError: " + sidePath + ", line 4 (repeat): \"maybe\" is neither \"yes\" nor \"no\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Repack(c.files); }), c.error);
}

// The side file has the last word on the repeat: "repeat: no" leaves out a loop the WAV still
// holds, and says so, with how to keep it.
TEST(SoundConverter, RepeatNoLeavesTheLoopOut) {
    const Bytes looped = WavFile(1, 11111, 8, {1, 2, 3, 4}, {{1, 2, 5}});
    Made no = Repack({SideFileOf(SideText("0x010A", 166, 11111, "none", "no")), {"DOOR.WAV", looped}});
    EXPECT_EQ(no.entry, OneSound(166, {1, 2, 3, 4}));
    EXPECT_EQ(no.notes, std::vector<std::string>{"DOOR.WAV: its loop is left out, as \"repeat: no\" in DOOR.VOC.TXT "
                                                 "says; set \"repeat: yes\" to keep it."});
    const Bytes repeated = Cat({VocHeader(), VocSoundBlock(166, {1}), VocRepeatStart(3), VocSoundBlock(166, {2, 3}),
                                kVocRepeatEnd, VocSoundBlock(166, {4}), kVocEnd});
    Made yes = Repack({SideFileOf(SideText("0x010A", 166, 11111, "none", "yes")), {"DOOR.WAV", looped}});
    EXPECT_EQ(yes.entry, repeated);
    EXPECT_EQ(yes.notes, std::vector<std::string>{});
    // A new sound, without a side file, takes the WAV's loop.
    EXPECT_EQ(Repack({{"DOOR.WAV", looped}}).entry, repeated);
}

// A VOC's repeat count c plays its part c + 2 times (0xFFFF: endlessly), a WAV loop's play count
// is how many times its part plays (0: endlessly): endless stays endless both ways, and every
// count comes back as itself.
TEST(SoundConverter, RepeatCountsKeepTheirMeaningBothWays) {
    struct Case {
        std::uint16_t repeatCount;
        std::uint32_t playCount;
    };
    for (const Case& c : {Case{0xFFFF, 0}, Case{0, 2}, Case{1, 3}, Case{3, 5}, Case{0xFFFD, 0xFFFF}, Case{0xFFFE, 0x10000}}) {
        SCOPED_TRACE(c.repeatCount);
        const Bytes entry = Cat({VocHeader(), VocSoundBlock(166, {1}), VocRepeatStart(c.repeatCount),
                                 VocSoundBlock(166, {2, 3}), kVocRepeatEnd, kVocEnd});
        Export result = VocConverter().ExportEntry({"DOOR.VOC", static_cast<std::uint32_t>(entry.size()), entry, {}}, kContext);
        ASSERT_TRUE(std::holds_alternative<ExportedFiles>(result));
        const ExportedFiles& files = std::get<ExportedFiles>(result);
        EXPECT_EQ(files.files[1].bytes, WavFile(1, 11111, 8, {1, 2, 3}, {{1, 2, c.playCount}}));
        EXPECT_EQ(Repack(files.files).entry, entry);
        // A new sound of that loop, without a side file, repeats the same way.
        EXPECT_EQ(Repack({{"DOOR.WAV", WavFile(1, 11111, 8, {1, 2, 3}, {{1, 2, c.playCount}})}}).entry, entry);
    }
    // A loop that plays its part once is the sound as it stands: no repeat.
    const TreeFile side = SideFileOf(SideText("0x010A", 166, 11111, "none", "yes"));
    Made once = Repack({side, {"DOOR.WAV", WavFile(1, 11111, 8, {1, 2, 3}, {{1, 2, 1}})}});
    EXPECT_EQ(once.entry, OneSound(166, {1, 2, 3}));
    EXPECT_EQ(once.notes, std::vector<std::string>{});
}

// A loop over fewer samples than the entry's rate has from one to the next would shrink to a
// repeat of none, which nothing plays and no unpack takes back: it keeps one sample, with a
// warning.
TEST(SoundConverter, ALoopThatShrinksToNothingKeepsOneSample) {
    struct Case {
        SmplLoop loop;  // in 40 samples at 44,100 Hz: 10 at 11,111 Hz
        VocRepeat repeat;
        std::string warning;
    };
    const Case cases[] = {
        // Samples 6 and 7: the loop from 6 to 8 is 1.51 to 2.02 at 11,111 Hz, both rounded to 2.
        {{6, 7, 4}, {2, 3, 2}, "WARNING: the loop of DOOR.WAV shrinks to no samples at 11111 Hz; it keeps one, sample 2."},
        // The last two samples, 38 and 39: both round to the end, 10; the last sample is kept.
        {{38, 39, 0}, {9, 10, 0xFFFF}, "WARNING: the loop of DOOR.WAV shrinks to no samples at 11111 Hz; it keeps one, sample 9."},
    };
    const TreeFile side = SideFileOf(SideText("0x010A", 166, 11111, "none", "yes"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        Made made = Repack({side, {"DOOR.WAV", WavFile(1, 44100, 8, Bytes(40, 0x80), {c.loop})}});
        EXPECT_EQ(made.notes, (std::vector<std::string>{"DOOR.WAV: 44100 Hz mono 8-bit made 11111 Hz mono 8-bit; no samples clipped.",
                                                        c.warning}));
        Result<VocSound> sound = ParseVoc(made.entry);
        ASSERT_TRUE(sound) << sound.problem;
        EXPECT_EQ(sound.value->samples.size(), 10u);
        EXPECT_EQ(sound.value->repeat, c.repeat);
        // The next unpack takes it, as a WAV with a loop of that one sample.
        Export again = VocConverter().ExportEntry({"DOOR.VOC", static_cast<std::uint32_t>(made.entry.size()), made.entry, {}},
                                                  kContext);
        EXPECT_TRUE(std::holds_alternative<ExportedFiles>(again));
    }
    // A sound of one sample at 44,100 Hz has none at 11,111 Hz: its loop has nothing to keep.
    Made none = Repack({side, {"DOOR.WAV", WavFile(1, 44100, 8, {0x90}, {{0, 0, 3}})}});
    EXPECT_EQ(none.entry, OneSound(166, {}));
    EXPECT_EQ(none.notes, (std::vector<std::string>{
                              "DOOR.WAV: 44100 Hz mono 8-bit made 11111 Hz mono 8-bit; no samples clipped.",
                              "WARNING: the loop of DOOR.WAV holds no sample at 11111 Hz, nor does the sound; it goes "
                              "without a repeat."}));
}

// A data chunk that claims more than the file holds: the file was cut short. The samples that
// are there go in, with a warning naming the file and both counts. A size of 0 or 0xFFFFFFFF
// is what a tool writing to a pipe leaves, and is no sign of a cut.
TEST(SoundConverter, AWavCutShortGoesInWithAWarning) {
    const TreeFile side = SideFileOf(SideText("0x010A", 166, 11111, "none"));
    const Bytes whole = WavFile(1, 11111, 8, {1, 2, 3, 4, 5, 6, 7, 8});
    Made cut = Repack({side, {"DOOR.WAV", Bytes(whole.begin(), whole.end() - 5)}});
    EXPECT_EQ(cut.entry, OneSound(166, {1, 2, 3}));
    EXPECT_EQ(cut.notes, std::vector<std::string>{"WARNING: DOOR.WAV is cut short: its data chunk claims 8 bytes, but the "
                                                  "file holds 3 of them; the samples in those go in."});
    for (std::uint32_t size : {0u, 0xFFFFFFFFu}) {
        Bytes piped = whole;
        const Bytes sizeBytes = Le32(size);
        std::copy(sizeBytes.begin(), sizeBytes.end(), piped.begin() + 4);  // the RIFF size
        std::copy(sizeBytes.begin(), sizeBytes.end(), piped.end() - 12);   // the data chunk's size
        Made made = Repack({side, {"DOOR.WAV", piped}});
        EXPECT_EQ(made.entry, OneSound(166, {1, 2, 3, 4, 5, 6, 7, 8})) << size;
        EXPECT_EQ(made.notes, std::vector<std::string>{}) << size;
    }
}

// A sound stored at a rate above the game's fastest cannot go back through its side file, so
// it is carried as stored.
TEST(SoundConverter, ASoundFasterThanTheGamePlaysIsCarriedAsStored) {
    const Bytes entry = OneSound(240, {1, 2, 3});
    Export result = VocConverter().ExportEntry({"FAST.VOC", static_cast<std::uint32_t>(entry.size()), entry, {}}, kContext);
    ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(result));
    EXPECT_EQ(std::get<CarriedAsStored>(result).warning,
              "WARNING: the sound FAST.VOC has time constant 240 (62500 Hz), faster than the game's sounds play; it is "
              "extracted as stored.");
    EXPECT_TRUE(std::holds_alternative<ExportedFiles>(
        VocConverter().ExportEntry({"OK.VOC", 0, OneSound(233, {1, 2, 3}), {}}, kContext)));
}

// The repacker prepares sounds ahead within a bound of memory, as their prepare costs tell. A
// sound's cost follows the samples it will make: a small WAV made at a high rate makes many.
TEST(SoundConverter, PrepareCostFollowsTheSamplesMade) {
    // 16,000 samples at 8,000 Hz: 16 KB, which at 43,478 Hz are 86,956 samples; as floats alone,
    // 347,824 bytes.
    const TreeFile wav{"DOOR.WAV", WavFile(1, 8000, 8, Bytes(16000, 0x80))};
    auto cost = [&](int timeConstant) {
        const ExportedFiles exported{{wav, SideFileOf(SideText("0x010A", timeConstant, 0, "none"))}, "DOOR.WAV", {}};
        return VocConverter().PrepareCost(ExportedFileSet(exported, kTree, "VOC"), "DOOR.WAV");
    };
    EXPECT_GT(cost(233), 4u * 86956);
    EXPECT_GT(cost(233), cost(131));  // 8,000 Hz
    // A GSM WAV packs 320 samples into 65 bytes: its cost is reckoned from its samples too.
    Bytes gsmFrames;
    for (int block = 0; block < 50; ++block) gsmFrames = Cat({gsmFrames, Bytes(65, 0)});
    const Bytes fmt = RiffChunk("fmt ", Cat({Le16(0x31), Le16(1), Le32(8000), Le32(1625), Le16(65), Le16(0), Le16(2),
                                             Le16(320)}));
    const Bytes fact = RiffChunk("fact", Le32(16000));
    const Bytes body = Cat({Text("WAVE"), fmt, fact, RiffChunk("data", gsmFrames)});
    const TreeFile gsm{"DOOR.WAV", Cat({Text("RIFF"), Le32(static_cast<std::uint32_t>(body.size())), body})};
    const ExportedFiles exported{{gsm, SideFileOf(SideText("0x010A", 233, 0, "none"))}, "DOOR.WAV", {}};
    EXPECT_GT(VocConverter().PrepareCost(ExportedFileSet(exported, kTree, "VOC"), "DOOR.WAV"), 4u * 86956);
}
