// The tree record (GLOBAL/Record.txt): a second unpack never overwrites work the archive does not
// hold, a raw tree is not repacked, pictures go back in the palette they were unpacked with, and
// untouched lines are copied from the archive without changing a byte of what a repack writes
// or says.

#include <gtest/gtest.h>

#include "archive.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "picture_colours.h"
#include "picture_e2e.h"
#include "png_maker.h"
#include "scramble.h"
#include "test_bytes.h"

namespace {

// A picture as the unpacker shows it, in the built-in palette.
Bytes Picture(const Bytes& indices) { return EncodePicture(indices, {64, 2}, PaletteColours(BuiltInPalette)); }

// Pixels of the built-in palette's first colours: each comes back as itself.
Bytes Strip(std::uint8_t first) {
    Bytes strip(64 * 2);
    for (std::size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<std::uint8_t>((first + i) % 16);
    return strip;
}

const Bytes kInfText = ToBytes("[HELLO]\r\nWorld\r\n");

// A SET strip, an IMG picture of 64 x 64, an INF text (scrambled, as the archive holds it) and
// a MIF carried as it is.
std::vector<std::pair<std::string, Bytes>> Entries() {
    Bytes inf = kInfText;
    Scramble(inf, 0);
    return {{"A.MIF", ToBytes("map")}, {"HELLO.INF", inf}, {"S.SET", Strip(1)}, {"T.SET", Strip(5)}};
}

// A strip painted over: the same strip with its first pixel another colour.
Bytes Painted(const Bytes& strip) {
    Bytes painted = strip;
    painted[0] = 9;
    return painted;
}

std::string Refusal(const GameDirectory& game, const std::string& work) {
    return kUnpackStart + Report("unpackbsa", "EInputError",
                                 game.Printed("GLOBAL") + " holds work that " + game.Printed("GLOBAL.BSA") +
                                     " does not: " + work + ". Unpacking would overwrite it: repack first, or move " +
                                     game.Printed("GLOBAL") + " away to unpack afresh.");
}

// Every file of the tree with its bytes, to show that a refused run changed none of them.
std::vector<std::pair<std::string, Bytes>> TreeBytes(const GameDirectory& game) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const std::string& name : game.Files()) files.emplace_back(name, game.Read(name));
    return files;
}

}  // namespace

// The modder's mistake: unpack, edit a picture, add a line, and unpack again. The second
// unpack names both, writes nothing and exits 1; the edit and the line survive, and a repack
// then takes them in.
TEST(TreeRecord, ASecondUnpackRefusesToOverwriteEditsAndAddedLines) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(Entries()));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    const Bytes edited = Picture(Painted(Strip(1)));
    game.Write("GLOBAL/SET/S.PNG", edited);
    game.Write("GLOBAL/SET/NEW.PNG", Picture(Strip(3)));
    game.WriteText("GLOBAL/SET/Files.txt", game.ReadText("GLOBAL/SET/Files.txt") + "NEW.PNG\r\n");
    const auto before = TreeBytes(game);

    RunResult again = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, Refusal(game, game.Printed("GLOBAL/SET/S.PNG") + " (edited) and " +
                                           game.Printed("GLOBAL/SET/Files.txt") + " (line NEW.PNG added)"));
    EXPECT_EQ(TreeBytes(game), before);

    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.MIF", ToBytes("map")}, {"HELLO.INF", Entries()[1].second},
                                                    {"NEW.SET", Strip(3)}, {"S.SET", Painted(Strip(1))},
                                                    {"T.SET", Strip(5)}}));
}

// Every kind of work is named, the first five of them, and the rest counted: an edited INF, a
// listed file removed, a file added beside a picture, a removed line, a list gone.
TEST(TreeRecord, EveryKindOfWorkIsNamed) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(Entries()));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    game.WriteText("GLOBAL/INF/HELLO.INF", "[HELLO]\r\nThere\r\n");
    game.WriteText("GLOBAL/SET/Files.txt", "S.PNG\r\n");   // T.PNG's line removed
    std::filesystem::remove(game.path() / "GLOBAL/MIF/Files.txt");
    RunResult run = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Refusal(game, game.Printed("GLOBAL/INF/HELLO.INF") + " (edited), " +
                                         game.Printed("GLOBAL/MIF/Files.txt") + " (gone) and " +
                                         game.Printed("GLOBAL/SET/Files.txt") + " (line T.PNG removed)"));

    // A listed file removed, and a file of the line that was not there (a keep file).
    GameDirectory other;
    other.Write("GLOBAL.BSA", MakeArchive(Entries()));
    ASSERT_EQ(other.Run("unpackbsa", "\r\n").status, 0);
    std::filesystem::remove(other.path() / "GLOBAL/SET/S.PNG");
    other.Write("GLOBAL/SET/T.KEEP", Bytes(6, 0));
    RunResult second = other.Run("unpackbsa", "\r\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, Refusal(other, other.Printed("GLOBAL/SET/S.PNG") + " (gone) and " +
                                             other.Printed("GLOBAL/SET/T.KEEP") + " (new)"));
}

// Without work the tree is unpacked over as before: right after an unpack, after a repack of
// an edit, after two repacks, and with another archive put in place of the old one.
TEST(TreeRecord, ATreeWithoutWorkIsUnpackedOver) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(Entries()));
    RunResult first = game.Run("unpackbsa", "\r\n");
    ASSERT_EQ(first.status, 0);
    const auto unpacked = TreeBytes(game);
    RunResult again = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(TreeBytes(game), unpacked);

    game.Write("GLOBAL/SET/S.PNG", Picture(Painted(Strip(1))));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    RunResult afterRepacks = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(afterRepacks.status, 0);
    EXPECT_EQ(game.Read("GLOBAL/SET/S.PNG"), Picture(Painted(Strip(1))));

    // Another archive over the untouched tree: its entries replace the files.
    const Bytes another = MakeArchive({{"S.SET", Strip(7)}});
    game.Write("GLOBAL.BSA", another);
    RunResult other = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(other.status, 0) << other.out;
    GameDirectory fresh;
    fresh.Write("GLOBAL.BSA", another);
    ASSERT_EQ(fresh.Run("unpackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL/SET/S.PNG"), fresh.Read("GLOBAL/SET/S.PNG"));
    EXPECT_EQ(game.ReadText("GLOBAL/SET/Files.txt"), "S.PNG\r\n");
}

// A file re-saved with the same meaning (a picture in another PNG form) makes the archive's
// entry, so it is no work. Without a record, or with a damaged one, nothing is assumed: an
// untouched tree is unpacked over, an edited one refused.
TEST(TreeRecord, WhatTheArchiveHoldsIsNoWorkWithOrWithoutARecord) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(Entries()));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    RgbaPixels rgba{64, 2, {}, {}};
    for (std::uint8_t index : Strip(1)) {
        rgba.colours.push_back(index == 0 ? 0 : ColourValue(BuiltInPalette[index]));
        rgba.alpha.push_back(index == 0 ? 0 : 255);
    }
    game.Write("GLOBAL/SET/S.PNG", MakeRgbaPng(rgba));
    EXPECT_EQ(game.Run("unpackbsa", "\r\n").status, 0);

    std::filesystem::remove(game.path() / "GLOBAL/Record.txt");
    EXPECT_EQ(game.Run("unpackbsa", "\r\n").status, 0);

    Bytes damaged = game.Read("GLOBAL/Record.txt");
    damaged[damaged.size() / 2] ^= 1;
    game.Write("GLOBAL/Record.txt", damaged);
    game.Write("GLOBAL/SET/T.PNG", Picture(Painted(Strip(5))));
    RunResult refused = game.Run("unpackbsa", "\r\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, Refusal(game, game.Printed("GLOBAL/SET/T.PNG") + " (not what GLOBAL.BSA holds)"));
}

// A raw tree holds the entries as stored: repacking it would scramble its INF files twice.
TEST(TreeRecord, ARawTreeIsNotRepacked) {
    GameDirectory game;
    const Bytes archive = MakeArchive(Entries());
    game.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(game.Run("unpackbsa", "raw\r\n").status, 0);
    RunResult repack = game.Run("repackbsa", "\r\n");
    EXPECT_EQ(repack.status, 1);
    EXPECT_EQ(repack.out,
              kRepackStart + Report("repackbsa", "EInputError",
                                    "The work tree " + game.Printed("GLOBAL") +
                                        " was unpacked raw: its files are the entries as stored, and its INF files "
                                        "would be scrambled a second time. Move " + game.Printed("GLOBAL") +
                                        " away and unpack again without \"raw\" to repack."));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.ORIG"));
    // An unpack over it (converted) is no work lost: the raw files are the archive's entries.
    EXPECT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

// Pictures unpacked with PAL.COL cannot go back without it: the run stops naming the picture
// and the palette, as sheets do. Pictures unpacked without it go back in the built-in palette
// even where a PAL.COL turned up since.
TEST(TreeRecord, PicturesGoBackInThePaletteTheyWereUnpackedWith) {
    Bytes palCol;
    AppendU32(palCol, 776);
    AppendU32(palCol, 0xB123);
    for (int i = 0; i < 256; ++i) palCol.insert(palCol.end(), {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i)});
    const Bytes archive = MakeArchive(Entries());

    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    game.Write("PAL.COL", palCol);
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    std::filesystem::remove(game.path() / "PAL.COL");
    RunResult repack = game.Run("repackbsa", "\r\n");
    EXPECT_EQ(repack.status, 1);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"MIF", "INF", "SET"}) + ProgressLine(1, 4, " Files imported") +
                              "\r\n" + ProgressLine(2, 4, " Files imported") + "\r\n" +
                              Report("repackbsa", "EInputError",
                                     "The picture " + game.Printed("GLOBAL/SET/S.PNG") +
                                         " has the colours of PAL.COL, but the game folder holds no valid PAL.COL; "
                                         "put the one it was unpacked with beside GLOBAL.BSA."));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
    EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));

    GameDirectory plain;
    plain.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(plain.Run("unpackbsa", "\r\n").status, 0);
    plain.Write("PAL.COL", palCol);
    ASSERT_EQ(plain.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(plain.Read("GLOBAL.BSA"), archive);
}

// Untouched lines are copied from the archive in place, edited ones made anew: a repack after a
// repack says and writes what the first did, an edit after it goes in, and an archive whose
// entry is not the recorded one is no source of copies.
TEST(TreeRecord, UntouchedLinesAreCopiedAndEditedOnesMade) {
    GameDirectory game;
    const Bytes archive = MakeArchive(Entries());
    game.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(game.Run("unpackbsa", "\r\n").status, 0);
    RunResult first = game.Run("repackbsa", "\r\n");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(game.Read("GLOBAL.BSA"), archive);
    RunResult second = game.Run("repackbsa", "\r\n");
    EXPECT_EQ(second.out, kRepackStart + ListReport({"MIF", "INF", "SET"}) + Progress(4, " Files imported") + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);

    game.Write("GLOBAL/SET/T.PNG", Picture(Painted(Strip(5))));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    const Bytes edited = MakeArchive({Entries()[0], Entries()[1], Entries()[2], {"T.SET", Painted(Strip(5))}});
    EXPECT_EQ(game.Read("GLOBAL.BSA"), edited);

    // Another archive in place, whose S.SET is not the one the tree makes: S.SET is made again.
    game.Write("GLOBAL.BSA", MakeArchive({{"S.SET", Strip(9)}}));
    ASSERT_EQ(game.Run("repackbsa", "\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), edited);
}
