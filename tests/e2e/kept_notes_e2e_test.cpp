// An entry whose own bytes are kept (its files do not make it again exactly) says what its
// conversion has to say about edited files, as an entry without a keep file does, even where the
// kept bytes go in because the edit changed nothing the entry holds.

#include <gtest/gtest.h>

#include "archive.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "palette.h"
#include "picture_colours.h"
#include "picture_e2e.h"
#include "png_file.h"
#include "sound_bytes.h"
#include "test_bytes.h"

namespace {

using namespace sound_bytes;

const std::string kKeptLine =
    "1 entry cannot be made again exactly from its files; its own bytes are kept until its file is edited.\r\n";

// The notes of a repack of one list whose one entry stays what it was.
std::string RepackSaying(const std::string& list, const std::string& notes) {
    return kRepackStart + ListReport({list}) + notes + Progress(1, " Files imported") +
           "The previous archive is kept as GLOBAL.BSA.ORIG.\r\n" + kClosing;
}

}  // namespace

// A CIF whose first frame is run-length coded as one copy of 6 (our encoder writes a repeat of
// two sevens and a copy of 4), so it is kept; its second frame, 1 x 1, has a cell of 3 x 2. A
// pixel painted in that cell outside the frame is left out with the warning, and the kept bytes
// go in, for nothing else changed.
TEST(KeptNotes, APixelOutsideAKeptAnimationsFrameIsWarnedAbout) {
    const Bytes sword = Join({Words({0, 0, 3, 2, 0x0002, 7}), {0x05, 7, 7, 1, 2, 3, 4}, Words({4, 5, 1, 1, 0, 1}), {5}});
    const Bytes archive = MakeArchive({{"SWORD.CIF", sword}});
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    RunResult unpack = game.Run("unpackbsa", "\r\n");
    ASSERT_EQ(unpack.out, kUnpackStart + Progress(1, " Files extracted") + kKeptLine + kClosing);

    const Bytes painted = {7, 7, 1, 2, 3, 4, 5, 0, 0, 0, 0, 9};
    game.Write("GLOBAL/CIF/SWORD.PNG", EncodeIndexedPng(3, 4, painted, PaletteColours(BuiltInPalette)));
    RunResult repack = game.Run("repackbsa", "\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out, RepackSaying("CIF", "WARNING: the sheet " + game.Printed("GLOBAL/CIF/SWORD.PNG") +
                                                  " has pixels painted outside its frames; they are left out.\r\n"));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

// A drum loop whose first part is a sound block and a continuation (our encoder writes one
// block), so it is kept. Its WAV given a second loop after the first warns that only the first
// counts; the sound is the same, so the kept bytes go in.
TEST(KeptNotes, ASecondLoopInAKeptSoundsWavIsWarnedAbout) {
    const Bytes drums = Cat({VocHeader(), VocSoundBlock(166, {0x80}), VocBlock(2, {0x81}), VocRepeatStart(3),
                             VocSoundBlock(166, {0xF0, 0x10, 0xE0, 0x20}), kVocRepeatEnd,
                             VocSoundBlock(166, {0x80}), kVocEnd});
    const Bytes archive = MakeArchive({{"DRUMLOOP.VOC", drums}});
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    RunResult unpack = game.Run("unpackbsa", "\r\n");
    ASSERT_EQ(unpack.out, kUnpackStart + Progress(1, " Files extracted") + kKeptLine + kClosing);

    // The samples as exported, the loop over the four repeated ones (repeat count 3 plays them
    // 5 times), and another loop after it.
    const Bytes samples = {0x80, 0x81, 0xF0, 0x10, 0xE0, 0x20, 0x80};
    game.Write("GLOBAL/VOC/DRUMLOOP.WAV", WavFile(1, 11111, 8, samples, {{2, 5, 5, 0}, {6, 6, 1, 0}}));
    RunResult repack = game.Run("repackbsa", "\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out,
              RepackSaying("VOC", "WARNING: DRUMLOOP.WAV holds 2 loops; only the first becomes the sound's repeat.\r\n"));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}
