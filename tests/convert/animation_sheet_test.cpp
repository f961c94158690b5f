// Animations as sheets and side files: the sheet's layout and the side file's text, edits made
// to either read back from the repacked entry, the sheet's other forms, and every message.

#include "animation_sheet.h"

#include <gtest/gtest.h>

#include <functional>

#include "cfa.h"
#include "cif.h"
#include "dfa.h"
#include "failure.h"
#include "failure_text.h"
#include "png_file.h"
#include "png_maker.h"
#include "registry.h"
#include "round_trip.h"
#include "tree_files.h"
#include "test_bytes.h"

namespace {

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Lines ended by CR LF, as side files are written.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The opening every animation's side file has.
std::string Opening(const std::string& name, const std::string& sheet) {
    return Lines({
        "; What " + name + " holds besides the pixels of its frames, which are in the sheet " + sheet + ":",
        "; frame 0 at the top, one cell below the other, each cell as wide as the widest frame and as",
        "; high as the tallest, each frame at its cell's top-left corner. repackbsa makes the entry again",
        "; from the sheet and this file.",
        "; palette: the colours of the sheet (PAL.COL, CHARSHT.COL or built-in); the game folder must have it.",
        "; frames and the frame sizes must fit the sheet: change them with it to add, drop or resize frames.",
    });
}

// A CFA of two 3 x 2 frames at 2 bits per code, its table 0, 10, c, 30: frame 0's rows are
// codes 1 2 3 (0x6C) and 0 0 1 (0x04), frame 1's 3 3 3 twice (0xFC, as a repeat). As the
// encoder writes it.
Bytes HandMadeCfa(std::uint8_t c = 20) {
    Bytes header = Join({Words({3, 2, 1, 5, 6}), {2, 2}, Words({80, 83}), Bytes(56, 0), Words({86}), {0xAB, 0xCD}});
    return Join({header, {0, 10, c, 30}, {0x01, 0x6C, 0x04, 0x81, 0xFC}, {0xEE}});
}

// A headed CIF: 2 x 3 raw pixels at (1, 2), and 4 x 1 run-length coded at (3, 4) with the
// flags' high byte set. As the encoder writes it.
const Bytes kCif = Join({Words({1, 2, 2, 3, 0x0000, 6}), {1, 2, 3, 4, 5, 6},
                         Words({3, 4, 4, 1, 0x0102, 4}), {0x82, 7, 0x00, 8}});

// A DFA of two 3 x 1 frames, 1 2 3 and 1 9 3: frame 0 one copy packet, frame 1 one patch.
const Bytes kDfa = Join({Words({2, 0x1234, 0x5678, 3, 1, 4}), {0x02, 1, 2, 3}, Words({7, 1, 1, 1}), {9}});

const WorkTree kTree("/game");

ExportedFiles ExportOf(const std::string& type, const std::string& name, const Bytes& entry,
                       const ConversionContext& context = ConversionContext(BuiltInPalette)) {
    Export result = ConverterFor(type)->ExportEntry({name, static_cast<std::uint32_t>(entry.size()), entry, {}}, context);
    if (auto* stored = std::get_if<CarriedAsStored>(&result)) ADD_FAILURE() << stored->warning;
    return std::get<ExportedFiles>(result);
}

Bytes& FileOf(ExportedFiles& files, const std::string& name) {
    for (TreeFile& file : files.files) {
        if (file.name == name) return file.bytes;
    }
    throw std::logic_error("no file " + name);
}

// Replaces the one line of the side file that starts with key.
void EditLine(ExportedFiles& files, const std::string& sideName, const std::string& key, const std::string& line) {
    std::string text = TextOf(FileOf(files, sideName));
    std::size_t at = text.find("\r\n" + key);
    ASSERT_NE(at, std::string::npos) << key;
    std::size_t end = text.find("\r\n", at + 2);
    text.replace(at + 2, end - at - 2, line);
    FileOf(files, sideName) = Bytes(text.begin(), text.end());
}

// The entry the repacker makes of the files, and its notes.
PreparedEntry MakeBack(const std::string& type, const ExportedFiles& files,
                       const ConversionContext& context = ConversionContext(BuiltInPalette)) {
    return ConverterFor(type)->Prepare(ExportedFileSet(files, kTree, type), files.listLine, context);
}

Bytes SheetIndices(const PngPicture& sheet) {
    Bytes indices;
    for (std::uint32_t y = 0; y < sheet.height(); ++y) indices.insert(indices.end(), sheet.IndexRow(y).begin(), sheet.IndexRow(y).end());
    return indices;
}

Bytes IndexedSheet(std::uint32_t width, std::uint32_t height, const Bytes& indices) {
    return EncodeIndexedPng(width, height, indices, PaletteColours(BuiltInPalette));
}

// A PLTE chunk of the built-in palette's first count colours, with entries a and b swapped.
PngChunk Plte(std::size_t count, std::uint8_t a = 0, std::uint8_t b = 0) {
    Palette palette = BuiltInPalette;
    std::swap(palette[a], palette[b]);
    Bytes data;
    for (std::size_t i = 0; i < count; ++i) data.insert(data.end(), {palette[i].r, palette[i].g, palette[i].b});
    return {"PLTE", data};
}

// The sheet as an 8-bit indexed PNG of rows of indices, index a and b swapped, with a PLTE.
Bytes PaletteSheet(std::uint32_t width, const Bytes& indices, PngChunk plte, std::uint8_t a = 0, std::uint8_t b = 0) {
    std::vector<Bytes> rows;
    for (std::size_t at = 0; at < indices.size(); at += width) {
        Bytes row(indices.begin() + static_cast<std::ptrdiff_t>(at), indices.begin() + static_cast<std::ptrdiff_t>(at + width));
        for (std::uint8_t& v : row) v = v == a ? b : v == b ? a : v;
        rows.push_back(row);
    }
    return MakePng(width, static_cast<std::uint32_t>(rows.size()), 8, kPngPalette, rows, {std::move(plte), {"tRNS", {0}}});
}

// The sheet as an 8-bit RGBA PNG in the built-in palette's colours, index 0 transparent.
Bytes RgbaSheet(std::uint32_t width, const Bytes& indices) {
    RgbaPixels pixels{width, static_cast<std::uint32_t>(indices.size() / width), {}, {}};
    for (std::uint8_t v : indices) {
        pixels.colours.push_back(ColourValue(BuiltInPalette[v]));
        pixels.alpha.push_back(v == 0 ? 0 : 255);
    }
    return MakeRgbaPng(pixels);
}

// A PNG file of a signature and a header of width x height indices, and nothing more: no
// picture data to decode.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    auto bigEndian = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    return JoinPng({{"IHDR", Join({bigEndian(width), bigEndian(height), {8, 3, 0, 0, 0}})}});
}

}  // namespace

// One column of cells as large as the largest frame, each frame at its cell's top-left corner,
// the rest index 0; an indexed PNG of the entry's palette with index 0 transparent.
TEST(AnimationSheet, OneColumnOfCellsOfTheLargestFrame) {
    ExportedFiles files = ExportOf("CIF", "SWORD.CIF", kCif);
    ASSERT_EQ(files.listLine, "SWORD.PNG");
    std::vector<std::string> names;
    for (const TreeFile& file : files.files) names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SWORD.CIF.TXT", "SWORD.PNG"}));

    PngPicture sheet = PngPicture::Decode(FileOf(files, "SWORD.PNG"), "SWORD.PNG");
    EXPECT_EQ(sheet.colourType(), kPngPalette);
    EXPECT_EQ(sheet.width(), 4u);
    EXPECT_EQ(sheet.height(), 6u);
    EXPECT_EQ(SheetIndices(sheet), (Bytes{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0,  // frame 0 and its cell
                                          7, 7, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    const ColourTable colours = PaletteColours(BuiltInPalette);
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), sheet.palette().begin(), sheet.palette().end()));
    ASSERT_TRUE(sheet.hasAlpha());
    EXPECT_EQ(Bytes(sheet.AlphaRow(0).begin(), sheet.AlphaRow(0).end()), (Bytes{255, 255, 0, 0}));
}

TEST(AnimationSheet, TheSideFileOfEachType) {
    const std::string cfaNotes = Lines({
        "; May be edited: x offset, y offset, unknown (the header's bytes 74 and 75), trailing (bytes",
        "; after the pixel data), colours (the colour table: the palette index of each code in turn; a",
        "; colour the frames use that it lacks is added at its end, so it need not be edited).",
        "; The items after colours are as read, for information: repackbsa works them out anew.",
    });
    ExportedFiles cfa = ExportOf("CFA", "RAT1.CFA", HandMadeCfa());
    EXPECT_EQ(TextOf(FileOf(cfa, "RAT1.CFA.TXT")),
              Opening("RAT1.CFA", "RAT1.PNG") + cfaNotes +
                  Lines({"format: CFA", "palette: built-in", "frames: 2", "frame size: 3 x 2", "x offset: 5",
                         "y offset: 6", "unknown: AB CD", "trailing: EE", "colours: 00 0A 14 1E", "bits per code: 2",
                         "bytes per row: 1",
                         "start table: 80 83 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                         "total length: 86"}));

    ExportedFiles cif = ExportOf("CIF", "SWORD.CIF", kCif);
    EXPECT_EQ(TextOf(FileOf(cif, "SWORD.CIF.TXT")),
              Opening("SWORD.CIF", "SWORD.PNG") +
                  Lines({"; May be edited: each frame's position (x, y: where the game draws it) and flags (the low",
                         "; byte is the coding the frame is stored in: 0 raw, 2 run-length, 4 or 8 compressed; the",
                         "; high byte is kept as it is).",
                         "format: CIF", "palette: built-in", "frames: 2", "headerless: no", "frame 0 size: 2 x 3",
                         "frame 0 position: 1, 2", "frame 0 flags: 0x0000", "frame 1 size: 4 x 1",
                         "frame 1 position: 3, 4", "frame 1 flags: 0x0102"}));

    ExportedFiles dfa = ExportOf("DFA", "TORCH.DFA", kDfa);
    EXPECT_EQ(TextOf(FileOf(dfa, "TORCH.DFA.TXT")),
              Opening("TORCH.DFA", "TORCH.PNG") +
                  Lines({"; May be edited: unknown 1 and unknown 2 (the header's second and third words), trailing",
                         "; (bytes after the last frame). Each frame is stored as the pixels it changes in frame 0.",
                         "format: DFA", "palette: built-in", "frames: 2", "frame size: 3 x 1", "unknown 1: 0x1234",
                         "unknown 2: 0x5678", "trailing: none"}));

    ExportedFiles brass = ExportOf("CIF", "brass.cif", Bytes(9 * 64, 5));
    std::string frameSizes;
    for (int k = 0; k < 9; ++k) frameSizes += "frame " + std::to_string(k) + " size: 8 x 8\r\n";
    EXPECT_EQ(TextOf(FileOf(brass, "brass.CIF.TXT")),
              Opening("brass.CIF", "brass.PNG") +
                  Lines({"; A headerless CIF: nine frames of the one size its name has, without positions or flags.",
                         "; Nothing here may be edited: the sheet is all there is to edit.", "format: CIF",
                         "palette: built-in", "frames: 9", "headerless: yes"}) +
                  frameSizes);
}

// Untouched files make the entry they came from.
TEST(AnimationSheet, UntouchedFilesMakeTheEntryAgain) {
    const std::pair<std::string, Bytes> entries[] = {
        {"CFA", HandMadeCfa()}, {"CIF", kCif}, {"DFA", kDfa}, {"CIF", Bytes(9 * 64, 5)}};
    for (const auto& [type, entry] : entries) {
        SCOPED_TRACE(type);
        PreparedEntry back = MakeBack(type, ExportOf(type, type == "CIF" ? "BRASS.CIF" : "A." + type, entry));
        EXPECT_EQ(back.entry, entry);
        EXPECT_TRUE(back.notes.empty());
    }
}

// Paint programs save a sheet in other forms. An indexed sheet of the recorded palette, or of
// its first entries, gives its indices as they are: the repeated white at 114 stays 114. Any
// other form is mapped by nearest colour, and 114 becomes the first white, 15.
TEST(AnimationSheet, EachFormOfTheSheetComesBack) {
    const Bytes entry = HandMadeCfa(114);
    const Bytes sheet = {10, 114, 30, 0, 0, 10, 30, 30, 30, 30, 30, 30};
    Bytes mapped = sheet;
    mapped[1] = 15;
    struct Form {
        std::string what;
        Bytes png;
        Bytes indices;  // of the sheet as the repacked entry has it
    };
    const Form forms[] = {
        {"indexed, as exported", IndexedSheet(3, 4, sheet), sheet},
        {"indexed, the palette cut after entry 114", PaletteSheet(3, sheet, Plte(115)), sheet},
        {"indexed, entries 10 and 30 swapped", PaletteSheet(3, sheet, Plte(256, 10, 30), 10, 30), mapped},
        {"RGBA", RgbaSheet(3, sheet), mapped},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        ExportedFiles files = ExportOf("CFA", "RAT1.CFA", entry);
        FileOf(files, "RAT1.PNG") = form.png;
        Result<CfaFile> back = DecodeCfa(MakeBack("CFA", files).entry);
        ASSERT_TRUE(back) << back.problem;
        EXPECT_EQ(back.value->frames,
                  (std::vector<Frame>{{3, 2, Bytes(form.indices.begin(), form.indices.begin() + 6)},
                                      {3, 2, Bytes(form.indices.begin() + 6, form.indices.end())}}));
    }
}

// A pixel painted in an indexed sheet, and one of a colour the CFA's table lacks: the table
// gains it at its end, and the codes grow to 3 bits.
TEST(AnimationSheet, APaintedPixelAndANewColour) {
    ExportedFiles files = ExportOf("CFA", "RAT1.CFA", HandMadeCfa());
    FileOf(files, "RAT1.PNG") = IndexedSheet(3, 4, {10, 20, 30, 0, 0, 10, 20, 30, 30, 30, 30, 99});
    Result<CfaFile> back = DecodeCfa(MakeBack("CFA", files).entry);
    ASSERT_TRUE(back) << back.problem;
    EXPECT_EQ(back.value->frames, (std::vector<Frame>{{3, 2, {10, 20, 30, 0, 0, 10}}, {3, 2, {20, 30, 30, 30, 30, 99}}}));
    EXPECT_EQ(back.value->colours, (Bytes{0, 10, 20, 30, 99}));
    EXPECT_EQ(back.value->bitsPerCode, 3);
    EXPECT_EQ(back.value->unknown, (std::array<std::uint8_t, 2>{0xAB, 0xCD}));
    EXPECT_EQ(back.value->trailing, Bytes{0xEE});
}

// A DFA sheet saved as RGBA with a pixel painted: frame 1 changes where it was painted.
TEST(AnimationSheet, AnRgbaSheetWithAPaintedPixel) {
    ExportedFiles files = ExportOf("DFA", "TORCH.DFA", kDfa);
    FileOf(files, "TORCH.PNG") = RgbaSheet(3, {1, 2, 3, 4, 9, 0});
    Result<DfaFile> back = DecodeDfa(MakeBack("DFA", files).entry);
    ASSERT_TRUE(back) << back.problem;
    EXPECT_EQ(back.value->frames, (std::vector<Frame>{{3, 1, {1, 2, 3}}, {3, 1, {4, 9, 0}}}));
    EXPECT_EQ(back.value->unknown1, 0x1234);
    EXPECT_EQ(back.value->unknown2, 0x5678);
}

// A frame moved and stored in another coding, by the side file: the entry takes both.
TEST(AnimationSheet, ACifFrameMovedAndRecoded) {
    ExportedFiles files = ExportOf("CIF", "SWORD.CIF", kCif);
    EditLine(files, "SWORD.CIF.TXT", "frame 1 position", "frame 1 position: 300, 0x28");
    EditLine(files, "SWORD.CIF.TXT", "frame 1 flags", "frame 1 flags: 0x0100");
    EXPECT_EQ(MakeBack("CIF", files).entry, Join({Words({1, 2, 2, 3, 0x0000, 6}), {1, 2, 3, 4, 5, 6},
                                                  Words({300, 40, 4, 1, 0x0100, 4}), {7, 7, 7, 8}}));
}

// Pixels painted in a cell outside its frame, right of frame 0 and below frame 1, are left out
// with a warning.
TEST(AnimationSheet, PixelsPaintedOutsideTheFramesAreLeftOut) {
    ExportedFiles files = ExportOf("CIF", "SWORD.CIF", kCif);
    FileOf(files, "SWORD.PNG") = IndexedSheet(4, 6, {1, 2, 0, 9, 3, 4, 0, 0, 5, 6, 0, 0,  //
                                                     7, 7, 7, 8, 0, 0, 0, 0, 0, 9, 0, 0});
    PreparedEntry back = MakeBack("CIF", files);
    EXPECT_EQ(back.entry, kCif);
    EXPECT_EQ(back.notes, (std::vector<std::string>{"WARNING: the sheet /game/GLOBAL/CIF/SWORD.PNG has pixels painted "
                                                    "outside its frames; they are left out."}));
}

// Portraits and equipment take the portraits' palette, and their side file names it.
TEST(AnimationSheet, PortraitsAndEquipmentTakeThePortraitsPalette) {
    Palette portraits = BuiltInPalette;
    portraits[1] = {1, 2, 3};
    const ConversionContext context(BuiltInPalette, "PAL.COL", portraits, "CHARSHT.COL");
    const std::pair<std::string, bool> names[] = {{"FACES01.CIF", true}, {"faces.cif", true},  {"0EQUIP.CIF", true},
                                                  {"1equip.Cif", true},  {"FACE.CIF", false},  {"2EQUIP.CIF", false},
                                                  {"XFACES.CIF", false}, {"EQUIP.CIF", false}};
    for (const auto& [name, portrait] : names) {
        SCOPED_TRACE(name);
        ExportedFiles files = ExportOf("CIF", name, kCif, context);
        std::string side = TextOf(files.files[0].bytes);
        EXPECT_NE(side.find(portrait ? "\r\npalette: CHARSHT.COL\r\n" : "\r\npalette: PAL.COL\r\n"), std::string::npos);
        PngPicture sheet = PngPicture::Decode(files.files[1].bytes, name);
        EXPECT_EQ(sheet.palette()[1], portrait ? 0x030201u : ColourValue(BuiltInPalette[1]));
        EXPECT_EQ(MakeBack("CIF", files, context).entry, kCif);
    }
}

// What a side file or sheet that cannot be used says, whole.
TEST(AnimationSheet, SaysWhatIsWrongWithTheFiles) {
    struct Case {
        std::string what;
        std::string type;
        std::function<void(ExportedFiles&)> edit;
        std::string error;
    };
    const std::string cfaSide = "/game/GLOBAL/CFA/RAT1.CFA.TXT";
    const Case cases[] = {
        {"no side file", "CFA", [](ExportedFiles& files) { files.files.erase(files.files.begin()); },
         "EFOpenError: Cannot open file " + cfaSide},
        {"a missing key", "CFA", [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "x offset", "; gone"); },
         "EInputError: The side file " + cfaSide + ": it has no line \"x offset: ...\""},
        {"a bad number", "CFA", [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "x offset", "x offset: 5px"); },
         "EInputError: The side file " + cfaSide + ", line 15 (x offset): \"5px\" is not a whole number from 0 to 65535"},
        {"a bad size", "CFA",
         [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "frame size", "frame size: 3 by 2"); },
         "EInputError: The side file " + cfaSide +
             ", line 14 (frame size): \"3 by 2\" is not two whole numbers from 0 to 65535 separated by \"x\""},
        {"too many frames", "CFA", [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "frames", "frames: 256"); },
         "EInputError: The side file " + cfaSide + ", line 13 (frames): \"256\" is not a whole number from 0 to 255"},
        {"unknown bytes", "CFA", [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "unknown", "unknown: AB"); },
         "EInputError: The side file " + cfaSide + ", line 17 (unknown): \"AB\" is not two bytes"},
        {"another format", "CFA", [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "format", "format: DFA"); },
         "EInputError: The side file " + cfaSide + ", line 11 (format): \"DFA\" is not CFA"},
        {"a sheet of another size", "CFA",
         [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "frames", "frames: 3"); },
         "EInputError: The sheet /game/GLOBAL/CFA/RAT1.PNG is 3 x 4 pixels, but its side file " + cfaSide +
             " gives 3 frames in cells of 3 x 2, a sheet of 3 x 6 pixels"},
        {"an unknown palette", "CFA",
         [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "palette", "palette: PAL.CO"); },
         "EInputError: The side file " + cfaSide +
             ", line 12 (palette): \"PAL.CO\" is none of the palettes PAL.COL, CHARSHT.COL and built-in"},
        {"a palette the run lacks", "CFA",
         [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "palette", "palette: PAL.COL"); },
         "EInputError: The side file " + cfaSide +
             ", line 12 (palette): the sheet has the colours of PAL.COL, but the game folder holds no valid PAL.COL; "
             "put the one it was unpacked with beside GLOBAL.BSA"},
        {"a coding the encoder refuses", "CIF",
         [](ExportedFiles& files) { EditLine(files, "SWORD.CIF.TXT", "frame 1 flags", "frame 1 flags: 5"); },
         "EInputError: The sheet /game/GLOBAL/CIF/SWORD.PNG cannot be stored: SWORD.CIF's frame 1 has coding 5, none "
         "of 0, 2, 4 and 8"},
        {"a sheet that is no PNG", "DFA", [](ExportedFiles& files) { FileOf(files, "TORCH.PNG") = {1, 2, 3}; },
         "EPNGError: Cannot decode the PNG picture /game/GLOBAL/DFA/TORCH.PNG: the file ends too early"},
        // What the side file alone decides is refused before the sheet is looked at.
        {"DFA frames beyond 16-bit positions", "DFA",
         [](ExportedFiles& files) { EditLine(files, "TORCH.DFA.TXT", "frame size", "frame size: 65535 x 4096"); },
         "EInputError: The sheet /game/GLOBAL/DFA/TORCH.PNG cannot be stored: TORCH.DFA has frames of 65535 x 4096 = "
         "268431360 pixels, more than 16-bit positions reach (65536)"},
        // 4 colours: 2 bits a code, rows of 16384 bytes, 4096 of them a frame: at least 2 of
        // every 128 bytes, 1048576 bytes a frame; 2 frames, the table, the header, 1 trailing byte.
        {"CFA frames longer than its length reaches", "CFA",
         [](ExportedFiles& files) { EditLine(files, "RAT1.CFA.TXT", "frame size", "frame size: 65535 x 4096"); },
         "EInputError: The sheet /game/GLOBAL/CFA/RAT1.PNG cannot be stored: RAT1.CFA would be at least 2097233 bytes "
         "long, more than its 16-bit length and start table reach (65535)"},
        {"a CIF position that cannot be read", "CIF",
         [](ExportedFiles& files) { EditLine(files, "SWORD.CIF.TXT", "frame 1 position", "frame 1 position: 3"); },
         "EInputError: The side file /game/GLOBAL/CIF/SWORD.CIF.TXT, line 18 (frame 1 position): \"3\" is not two "
         "whole numbers from 0 to 65535 separated by \",\""},
        {"a raw CIF frame larger than a record", "CIF",
         [](ExportedFiles& files) { EditLine(files, "SWORD.CIF.TXT", "frame 0 size", "frame 0 size: 256 x 256"); },
         "EInputError: The sheet /game/GLOBAL/CIF/SWORD.PNG cannot be stored: SWORD.CIF's frame 0 would take 65536 "
         "bytes, more than a record holds (65535)"},
        {"a sheet larger than a sheet may be", "CIF",
         [](ExportedFiles& files) {
             EditLine(files, "SWORD.CIF.TXT", "frame 0 size", "frame 0 size: 16384 x 16384");
             EditLine(files, "SWORD.CIF.TXT", "frame 0 flags", "frame 0 flags: 4");
         },
         "EInputError: The sheet /game/GLOBAL/CIF/SWORD.PNG cannot be stored: its side file "
         "/game/GLOBAL/CIF/SWORD.CIF.TXT gives 2 frames in cells of 16384 x 16384, a sheet of 16384 x 32768 pixels, "
         "more than a sheet may have (67108864 pixels, 16777216 rows)"},
        // A large PNG in place of a sheet is refused from its header, without being decoded.
        {"a 16384 x 16384 PNG", "CIF",
         [](ExportedFiles& files) { FileOf(files, "SWORD.PNG") = PngHeaderOnly(16384, 16384); },
         "EInputError: The sheet /game/GLOBAL/CIF/SWORD.PNG is 16384 x 16384 pixels, but its side file "
         "/game/GLOBAL/CIF/SWORD.CIF.TXT gives 2 frames in cells of 4 x 3, a sheet of 4 x 6 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportedFiles files = c.type == "CFA"   ? ExportOf("CFA", "RAT1.CFA", HandMadeCfa())
                              : c.type == "CIF" ? ExportOf("CIF", "SWORD.CIF", kCif)
                                                : ExportOf("DFA", "TORCH.DFA", kDfa);
        c.edit(files);
        EXPECT_EQ(ErrorOf([&] { MakeBack(c.type, files); }), c.error);
    }
}

// A CIF frame of no width has no pixels; the frames around it go through as they are. Its
// record holds no data in any coding but type 08, whose count of 0 pixels is there.
TEST(AnimationSheet, CifFramesOfNoWidth) {
    const Bytes framed = Join({Words({1, 2, 2, 2, 0x0000, 4}), {1, 2, 3, 4}});
    const Bytes entries[] = {
        Join({framed, Words({5, 6, 0, 2, 0x0000, 0})}),
        Join({framed, Words({5, 6, 0, 2, 0x0002, 0}), Words({7, 8, 1, 1, 0x0000, 1}), {9}}),
    };
    for (const Bytes& entry : entries) {
        ExportedFiles files = ExportOf("CIF", "SWORD.CIF", entry);
        PreparedEntry back = MakeBack("CIF", files);
        EXPECT_EQ(back.entry, entry);
        EXPECT_TRUE(back.notes.empty());
    }

    // Made so by the side file: frame 1 of 0 x 8, its cell as high as the sheet's cells now are.
    ExportedFiles files = ExportOf("CIF", "SWORD.CIF", kCif);
    EditLine(files, "SWORD.CIF.TXT", "frame 1 size", "frame 1 size: 0 x 8");
    Bytes sheet(2 * 16, 0);
    std::copy_n(Bytes{1, 2, 3, 4, 5, 6}.begin(), 6, sheet.begin());
    FileOf(files, "SWORD.PNG") = IndexedSheet(2, 16, sheet);
    EXPECT_EQ(MakeBack("CIF", files).entry,
              Join({Words({1, 2, 2, 3, 0x0000, 6}), {1, 2, 3, 4, 5, 6}, Words({3, 4, 0, 8, 0x0102, 0})}));

    // A headerless CIF's frames are all of its name's size: one of no width is refused.
    ExportedFiles brass = ExportOf("CIF", "BRASS.CIF", Bytes(9 * 64, 5));
    EditLine(brass, "BRASS.CIF.TXT", "frame 7 size", "frame 7 size: 0 x 8");
    EXPECT_EQ(ErrorOf([&] { MakeBack("CIF", brass); }),
              "EInputError: The sheet /game/GLOBAL/CIF/BRASS.PNG cannot be stored: BRASS.CIF's frame 7 is 0 x 8; a "
              "headerless CIF of this name has 8 x 8 frames");
}

// A damaged entry is carried as stored, its warning saying why; one cut short by the end of
// the archive silently.
TEST(AnimationSheet, DamagedEntriesAreStoredWithAWarning) {
    const struct {
        std::string type;
        std::string name;
        Bytes entry;
        std::string warning;
    } cases[] = {
        {"CFA", "A.CFA", Bytes(10, 0),
         "WARNING: the animation A.CFA is 10 bytes long, shorter than its 76-byte header; it is extracted as stored."},
        {"CFA", "B.CFA", Join({Words({3, 2, 1, 0, 0}), {2, 2}, Words({76}), Bytes(58, 0), Words({78}), {0, 0}, {0x02, 1}}),
         "WARNING: the animation B.CFA's pixel data ends early; it is extracted as stored."},
        {"CIF", "C.CIF", Join({Words({0, 0, 2, 2, 0, 4}), {1, 2}}),
         "WARNING: the animation C.CIF's frame 0 ends early: 2 of its 4 bytes are there; it is extracted as stored."},
        {"CIF", "D.CIF", {}, "WARNING: the animation D.CIF has no pixels to show in a sheet; it is extracted as stored."},
        {"DFA", "E.DFA", Words({0, 0, 0, 3, 1, 0}),
         "WARNING: the animation E.DFA counts no frames; it is extracted as stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Export result = ConverterFor(c.type)->ExportEntry(
            {c.name, static_cast<std::uint32_t>(c.entry.size()), c.entry, {}}, ConversionContext(BuiltInPalette));
        ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(result));
        EXPECT_EQ(std::get<CarriedAsStored>(result).warning, c.warning);
    }
    Export cut = ConverterFor("DFA")->ExportEntry({"F.DFA", 100, kDfa, {}}, ConversionContext(BuiltInPalette));
    ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(cut));
    EXPECT_EQ(std::get<CarriedAsStored>(cut).warning, "");
}

TEST(AnimationSheet, ClaimsPngLinesInAnyCase) {
    for (const char* type : {"CIF", "CFA", "DFA"}) {
        const Converter& converter = *ConverterFor(type);
        EXPECT_TRUE(converter.Claims("RAT1.PNG"));
        EXPECT_TRUE(converter.Claims("rat1.png"));
        EXPECT_FALSE(converter.Claims("RAT1." + std::string(type)));
        EXPECT_FALSE(converter.Claims("RAT1.PNG.TXT"));
        EXPECT_FALSE(converter.Claims("RAT1"));
    }
}
