#pragma once
// The fuzz entry functions. Each takes one input as bytes and runs it through a part of the
// programs. A Failure (the programs' refusal of bad input) is an expected outcome and is caught
// here; anything else (another exception, a crash, a sanitizer report, a broken invariant,
// which aborts) is a bug. The libFuzzer wrappers and the regression test call the same
// functions, so every input the fuzzer ever found runs again in the ordinary test suite.

#include <cstdint>
#include <span>
#include <string_view>

using FuzzInput = std::span<const std::uint8_t>;
using FuzzEntry = void (*)(FuzzInput);

// The whole input is an archive; its directory is read as the unpacker reads it.
void FuzzArchiveDirectory(FuzzInput input);
// The input's first byte chooses raw mode (odd) or converted mode; the rest is GLOBAL.BSA.
void FuzzUnpack(FuzzInput input);
// The first byte chooses a type name; the rest is a list, joined to master lines and sorted.
void FuzzList(FuzzInput input);
// The whole input is a PNG file.
void FuzzPngLoad(FuzzInput input);
// The first byte chooses the import (see the function); the rest is a PNG file.
void FuzzPictureImport(FuzzInput input);
// The whole input is a font file.
void FuzzFontLoad(FuzzInput input);
// The first two bytes are a wanted size, the rest a type-04 stream (or a type-08 stream).
void FuzzDecode04(FuzzInput input);
void FuzzDecode08(FuzzInput input);
// The first byte chooses a name (headed or one of the headerless six); the rest is a CIF entry.
void FuzzCif(FuzzInput input);
// The whole input is a CFA entry (or a DFA entry).
void FuzzCfa(FuzzInput input);
void FuzzDfa(FuzzInput input);
// The whole input is a VOC entry (or an XMI entry, or a standard MIDI file).
void FuzzVoc(FuzzInput input);
void FuzzXmi(FuzzInput input);
void FuzzMidiRead(FuzzInput input);
// The whole input is a WAV file.
void FuzzWavRead(FuzzInput input);
// The whole input is a side file.
void FuzzSideFile(FuzzInput input);
// The first byte chooses a WAV file; the rest is its sound side file.
void FuzzVocSideFile(FuzzInput input);
// The first byte chooses an animation type and sheet name, the next two the side file's length;
// then the side file and the PNG sheet.
void FuzzSheetImport(FuzzInput input);
// The first byte chooses a song of one sequence or two; the rest is its side file.
void FuzzMusicSideFile(FuzzInput input);
// The whole input is a MIF entry (or an RMD entry).
void FuzzMif(FuzzInput input);
void FuzzRmd(FuzzInput input);
// The whole input is a Tiled map (TMX).
void FuzzTmxRead(FuzzInput input);

struct FuzzTarget {
    std::string_view name;  // the corpus directory's name
    FuzzEntry entry;
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"archive_directory", FuzzArchiveDirectory}, {"unpack", FuzzUnpack},
    {"list", FuzzList},                          {"png_load", FuzzPngLoad},
    {"picture_import", FuzzPictureImport},       {"font_load", FuzzFontLoad},
    {"decode04", FuzzDecode04},                  {"decode08", FuzzDecode08},
    {"cif", FuzzCif},                            {"cfa", FuzzCfa},
    {"dfa", FuzzDfa},
    {"voc", FuzzVoc},                            {"xmi", FuzzXmi},
    {"midi_read", FuzzMidiRead},                 {"wav_read", FuzzWavRead},
    {"side_file", FuzzSideFile},                 {"voc_side_file", FuzzVocSideFile},
    {"sheet_import", FuzzSheetImport},           {"music_side_file", FuzzMusicSideFile},
    {"tmx_read", FuzzTmxRead},                   {"mif", FuzzMif},
    {"rmd", FuzzRmd},
};

// Stops the run with a message on standard error when an invariant does not hold.
void FuzzCheck(bool holds, const char* what);

// Decodes entry; when that works, encodes the model and decodes the result, which must be
// the same where same matters. For the game's formats with an encoder of their own.
template <class Decode, class Encode, class Same>
void FuzzDecodeAndRoundTrip(FuzzInput entry, Decode decode, Encode encode, Same same) {
    auto decoded = decode(entry);
    if (!decoded) {
        FuzzCheck(!decoded.problem.empty(), "a failed decoding says why");
        return;
    }
    auto encoded = encode(*decoded.value);
    if (!encoded) {
        FuzzCheck(!encoded.problem.empty(), "a refused encoding says why");
        return;
    }
    auto again = decode(*encoded.value);
    FuzzCheck(static_cast<bool>(again), "what the encoder writes decodes");
    FuzzCheck(same(*decoded.value, *again.value), "what was decoded comes back the same through the encoder");
}
