// Animations (CIF, CFA, DFA) through the built programs: out to sheets and side files and back
// byte for byte, damaged ones carried as stored, edits read back, and the portraits' palette.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive.h"
#include "cfa.h"
#include "cif.h"
#include "console.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "palette.h"
#include "png_file.h"
#include "test_bytes.h"

namespace {

// A headed CIF with a frame of each coding, each as our encoder writes it:
//   2 x 2 raw at (1, 2), the flags' high byte set;
//   3 x 2 run-length coded at (320, 200): a repeat of 2 sevens, a copy of 4;
//   2 x 2 in type 04 at (0, 0), the high byte 0xAB: a flag byte announcing 4 literals;
//   61 x 1 in type 08 at (5, 6): the count 61, then a literal 5 and a copy of 60 at distance 1.
const Bytes kSword = Join({Words({1, 2, 2, 2, 0x0100, 4}), {1, 2, 3, 4},
                           Words({320, 200, 3, 2, 0x0002, 7}), {0x81, 7, 0x03, 1, 2, 3, 4},
                           Words({0, 0, 2, 2, 0xAB04, 5}), {0x0F, 9, 8, 7, 6},
                           Words({5, 6, 61, 1, 0x0008, 6}), Words({61}), {0xC8, 0xE4, 0x40, 0x00}});

// A headerless CIF: nine 8 x 8 frames, nothing else.
Bytes Brass() {
    Bytes entry(9 * 64);
    for (std::size_t i = 0; i < entry.size(); ++i) entry[i] = static_cast<std::uint8_t>(i % 64 == 0 ? 0 : 1 + i % 200);
    return entry;
}

// A CFA of two 3 x 2 frames at 2 bits per code with the table 0, 10, 20, 30: frame 0's rows
// are codes 1 2 3 (0x6C) and 0 0 1 (0x04), frame 1's 3 3 3 twice (0xFC, a repeat); a trailing
// byte. As our encoder writes it.
const Bytes kRat = Join({Words({3, 2, 1, 5, 6}), {2, 2}, Words({80, 83}), Bytes(56, 0), Words({86}), {0xAB, 0xCD},
                         {0, 10, 20, 30}, {0x01, 0x6C, 0x04, 0x81, 0xFC}, {0xEE}});

// A CFA at 8 bits per code (no table) of two 3 x 1 frames of light levels 1 to 6. Our encoder
// would give six colours a table and 3 bits: the entry is kept.
const Bytes kGhost = Join({Words({3, 1, 3, 0, 0}), {8, 2}, Words({76, 80}), Bytes(56, 0), Words({84}), {0, 0},
                           {0x02, 1, 2, 3}, {0x02, 4, 5, 6}});

// A DFA of three 3 x 1 frames: 1 2 3; 1 9 3, a patch of one pixel; 7 2 8, one patch of all
// three (the gap between its two changes is shorter than a patch header).
const Bytes kTorch = Join({Words({3, 0x1234, 0x5678, 3, 1, 4}), {0x02, 1, 2, 3}, Words({7, 1, 1, 1}), {9},
                           Words({9, 1, 0, 3}), {7, 2, 8}});

const Bytes kDamagedCfa = Join({Words({3, 2, 1, 0, 0}), {9, 1}, Words({76}), Bytes(58, 0), Words({76}), {0, 0}});
const Bytes kDamagedCif = Join({Words({0, 0, 2, 2, 0, 4}), {1, 2}});
const Bytes kDamagedDfa = Words({0, 0, 0, 3, 1, 0});

// The entries in the order the repacker sorts them: by list line (BRASS.PNG, DAMAGED.CFA, ...).
const std::vector<std::pair<std::string, Bytes>> kEntries = {
    {"BRASS.CIF", Brass()},       {"DAMAGED.CFA", kDamagedCfa}, {"DAMAGED.CIF", kDamagedCif},
    {"DAMAGED.DFA", kDamagedDfa}, {"GHOST.CFA", kGhost},        {"RAT1.CFA", kRat},
    {"SWORD.CIF", kSword},        {"TORCH.DFA", kTorch},
};

// The entry of this name in an archive.
Bytes EntryOf(const Bytes& archive, const std::string& name) {
    const std::uint16_t count = ReadU16(archive.data());
    const std::size_t directory = archive.size() - kRecordSize * count;
    std::vector<entry> entries = ParseDirectory(std::span(archive).subspan(directory));
    std::size_t at = kCountSize;
    for (const entry& item : entries) {
        if (item.name == name) return Bytes(archive.begin() + static_cast<std::ptrdiff_t>(at),
                                            archive.begin() + static_cast<std::ptrdiff_t>(at + item.size));
        at += item.size;
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
}

Bytes Indices(const PngPicture& sheet) {
    Bytes indices;
    for (std::uint32_t y = 0; y < sheet.height(); ++y) indices.insert(indices.end(), sheet.IndexRow(y).begin(), sheet.IndexRow(y).end());
    return indices;
}

std::vector<std::uint32_t> Colours(const Palette& palette) {
    std::vector<std::uint32_t> colours;
    for (const Rgb& c : palette) colours.push_back(ColourValue(c));
    return colours;
}

// A game palette file: the size 776, the version 0xB123, 256 colours.
Bytes PaletteFile(const Palette& palette) {
    Bytes bytes;
    AppendU32(bytes, 776);
    AppendU32(bytes, 0xB123);
    for (const Rgb& c : palette) bytes.insert(bytes.end(), {c.r, c.g, c.b});
    return bytes;
}

// Entry i of a palette is (i, a, 255 - i): distinct colours, another palette for each a.
Palette TestPalette(std::uint8_t a) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i), a, static_cast<std::uint8_t>(255 - i)};
    return palette;
}

std::string Lines(int done, int total, const std::string& verb) { return ProgressLine(done, total, verb) + "\r\n"; }

}  // namespace

TEST(Animations, OutToSheetsAndBackByteForByte) {
    GameDirectory game;
    const Bytes archive = MakeArchive(kEntries);
    game.Write("GLOBAL.BSA", archive);
    RunResult unpack = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(unpack.status, 0);
    const std::string extracted = " Files extracted";
    EXPECT_EQ(unpack.out,
              kUnpackStart + Lines(1, 8, extracted) +
                  "WARNING: the animation DAMAGED.CFA has 9 bits per code, not 1 to 8; it is extracted as stored.\r\n" +
                  Lines(2, 8, extracted) +
                  "WARNING: the animation DAMAGED.CIF's frame 0 ends early: 2 of its 4 bytes are there; it is "
                  "extracted as stored.\r\n" +
                  Lines(3, 8, extracted) +
                  "WARNING: the animation DAMAGED.DFA counts no frames; it is extracted as stored.\r\n" +
                  Lines(4, 8, extracted) + Lines(5, 8, extracted) + Lines(6, 8, extracted) + Lines(7, 8, extracted) +
                  Lines(8, 8, extracted) +
                  "1 entry cannot be made again exactly from its files; its own bytes are kept until its file is "
                  "edited.\r\n" +
                  kClosing);
    EXPECT_EQ(game.Files(),
              (std::vector<std::string>{
                  "GLOBAL.BSA", "GLOBAL/CFA/DAMAGED.CFA", "GLOBAL/CFA/Files.txt", "GLOBAL/CFA/GHOST.CFA.TXT",
                  "GLOBAL/CFA/GHOST.KEEP", "GLOBAL/CFA/GHOST.PNG", "GLOBAL/CFA/RAT1.CFA.TXT", "GLOBAL/CFA/RAT1.PNG",
                  "GLOBAL/CIF/BRASS.CIF.TXT", "GLOBAL/CIF/BRASS.PNG", "GLOBAL/CIF/DAMAGED.CIF", "GLOBAL/CIF/Files.txt",
                  "GLOBAL/CIF/SWORD.CIF.TXT", "GLOBAL/CIF/SWORD.PNG", "GLOBAL/DFA/DAMAGED.DFA", "GLOBAL/DFA/Files.txt",
                  "GLOBAL/DFA/TORCH.DFA.TXT", "GLOBAL/DFA/TORCH.PNG", "GLOBAL/Record.txt"}));
    EXPECT_EQ(game.ReadText("GLOBAL/CFA/Files.txt"), "DAMAGED.CFA\r\nGHOST.PNG\r\nRAT1.PNG\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/CIF/Files.txt"), "BRASS.PNG\r\nDAMAGED.CIF\r\nSWORD.PNG\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/DFA/Files.txt"), "DAMAGED.DFA\r\nTORCH.PNG\r\n");
    EXPECT_EQ(game.Read("GLOBAL/CFA/DAMAGED.CFA"), kDamagedCfa);
    EXPECT_EQ(game.Read("GLOBAL/CIF/DAMAGED.CIF"), kDamagedCif);
    EXPECT_EQ(game.Read("GLOBAL/DFA/DAMAGED.DFA"), kDamagedDfa);

    // The sheets: one column of cells of the largest frame; the CIF's frames at their cells'
    // top-left corners, 61 x 2 each.
    const PngPicture sword = PngPicture::Load((game.path() / "GLOBAL/CIF/SWORD.PNG").string());
    EXPECT_EQ(sword.width(), 61u);
    EXPECT_EQ(sword.height(), 8u);
    const Bytes swordIndices = Indices(sword);
    EXPECT_EQ(Bytes(swordIndices.begin() + 61 * 2, swordIndices.begin() + 61 * 2 + 4), (Bytes{7, 7, 1, 0}));
    EXPECT_EQ(Bytes(swordIndices.begin() + 61 * 6, swordIndices.end()), Join({Bytes(61, 5), Bytes(61, 0)}));
    EXPECT_EQ(Indices(PngPicture::Load((game.path() / "GLOBAL/DFA/TORCH.PNG").string())),
              (Bytes{1, 2, 3, 1, 9, 3, 7, 2, 8}));
    EXPECT_EQ(Indices(PngPicture::Load((game.path() / "GLOBAL/CIF/BRASS.PNG").string())), Brass());

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"CFA", "DFA", "CIF"}) + [] {
        std::string lines;
        for (int k = 1; k <= 8; ++k) lines += Lines(k, 8, " Files imported");
        return lines;
    }() + "The previous archive is kept as GLOBAL.BSA.ORIG.\r\n" + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

// A pixel painted in the CFA's sheet, the CIF's frame moved in its side file, and the CFA that
// was kept edited too: each repacked entry decodes to the edited frames.
TEST(Animations, EditsComeBackInTheEntries) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);

    const std::vector<std::uint32_t> builtIn = Colours(BuiltInPalette);
    const std::span<const std::uint32_t, 256> palette(builtIn.data(), 256);
    game.Write("GLOBAL/CFA/RAT1.PNG", EncodeIndexedPng(3, 4, Bytes{10, 20, 30, 0, 0, 10, 30, 30, 30, 30, 20, 0}, palette));
    game.Write("GLOBAL/CFA/GHOST.PNG", EncodeIndexedPng(3, 2, Bytes{1, 2, 3, 4, 13, 6}, palette));
    std::string side = game.ReadText("GLOBAL/CIF/SWORD.CIF.TXT");
    const std::string moved = "frame 2 position: 0, 0\r\n";
    ASSERT_NE(side.find(moved), std::string::npos);
    side.replace(side.find(moved), moved.size(), "frame 2 position: 100, 50\r\n");
    game.WriteText("GLOBAL/CIF/SWORD.CIF.TXT", side);
    ASSERT_EQ(game.Run("repackbsa", "\r\n\r\n").status, 0);

    const Bytes archive = game.Read("GLOBAL.BSA");
    Result<CfaFile> rat = DecodeCfa(EntryOf(archive, "RAT1.CFA"));
    ASSERT_TRUE(rat) << rat.problem;
    EXPECT_EQ(rat.value->frames, (std::vector<Frame>{{3, 2, {10, 20, 30, 0, 0, 10}}, {3, 2, {30, 30, 30, 30, 20, 0}}}));
    Result<CfaFile> ghost = DecodeCfa(EntryOf(archive, "GHOST.CFA"));
    ASSERT_TRUE(ghost) << ghost.problem;
    EXPECT_EQ(ghost.value->frames, (std::vector<Frame>{{3, 1, {1, 2, 3}}, {3, 1, {4, 13, 6}}}));
    Result<CifFile> sword = DecodeCif("SWORD.CIF", EntryOf(archive, "SWORD.CIF"));
    ASSERT_TRUE(sword) << sword.problem;
    ASSERT_EQ(sword.value->frames.size(), 4u);
    EXPECT_EQ(sword.value->frames[2], (CifFrame{100, 50, 0xAB04, {2, 2, {9, 8, 7, 6}}}));
    EXPECT_EQ(EntryOf(archive, "TORCH.DFA"), kTorch);
}

// With CHARSHT.COL beside the archive, portraits show in its colours and other animations in
// PAL.COL's. A sheet made with CHARSHT.COL cannot be repacked without it.
TEST(Animations, PortraitsTakeTheColoursOfCharshtCol) {
    GameDirectory game;
    const Bytes archive = MakeArchive({{"FACES01.CIF", kSword}, {"SWORD.CIF", kSword}});
    game.Write("GLOBAL.BSA", archive);
    game.Write("PAL.COL", PaletteFile(TestPalette(1)));
    game.Write("CHARSHT.COL", PaletteFile(TestPalette(2)));
    const std::string palettes = "Using the game's palette PAL.COL for pictures without their own.\r\n"
                                 "Using the game's palette CHARSHT.COL for portraits and equipment.\r\n";
    RunResult unpack = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(unpack.out, kUnpackBanner + palettes + kUnpackPrompt + Lines(1, 2, " Files extracted") +
                              Lines(2, 2, " Files extracted") + kClosing);
    const PngPicture faces = PngPicture::Load((game.path() / "GLOBAL/CIF/FACES01.PNG").string());
    const PngPicture sword = PngPicture::Load((game.path() / "GLOBAL/CIF/SWORD.PNG").string());
    // Entry 0 of a game palette file is not read: it shows as magenta.
    std::vector<std::uint32_t> charsht = Colours(TestPalette(2));
    std::vector<std::uint32_t> pal = Colours(TestPalette(1));
    charsht[0] = pal[0] = 0xFF00FF;
    EXPECT_EQ(std::vector<std::uint32_t>(faces.palette().begin(), faces.palette().end()), charsht);
    EXPECT_EQ(std::vector<std::uint32_t>(sword.palette().begin(), sword.palette().end()), pal);
    EXPECT_NE(game.ReadText("GLOBAL/CIF/FACES01.CIF.TXT").find("\r\npalette: CHARSHT.COL\r\n"), std::string::npos);
    EXPECT_NE(game.ReadText("GLOBAL/CIF/SWORD.CIF.TXT").find("\r\npalette: PAL.COL\r\n"), std::string::npos);

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);

    std::filesystem::remove(game.path() / "CHARSHT.COL");
    repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 1);
    EXPECT_EQ(repack.out, kRepackBanner + "Using the game's palette PAL.COL for pictures without their own.\r\n" +
                              kRepackPrompt + ListReport({"CIF"}) +
                              Report("repackbsa", "EInputError",
                                     "The side file " + game.Printed("GLOBAL/CIF/FACES01.CIF.TXT") +
                                         ", line 11 (palette): the sheet has the colours of CHARSHT.COL, but the game "
                                         "folder holds no valid CHARSHT.COL; put the one it was unpacked with beside "
                                         "GLOBAL.BSA"));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}
