// --help prints the text made from the program's manual page source (man/), whole.

#include <gtest/gtest.h>

#include "game_directory.h"

// Runs each program with --help in a fresh game directory and compares the exit status and the
// complete output with a literal copy of the help text, so a change to the manual's wording or
// line wrapping has to be made here as well.
TEST(Help, Unpackbsa) {
    GameDirectory game;
    RunResult run = game.Run("unpackbsa", "", {"--help"});
    // EXPECT rather than ASSERT lets the text comparison below still run when the status is wrong,
    // so one failure shows both.
    EXPECT_EQ(run.status, 0);
    // The adjacent literals join into one string compared byte for byte. Its lines end in a bare
    // \n, unlike the \r\n of the unpacking and repacking reports.
    EXPECT_EQ(run.out,
              "Usage: unpackbsa [GAME-DIRECTORY]\n"
              "       unpackbsa --help | --version\n"
              "Unpack the game's archive GLOBAL.BSA into a tree of files.\n"
              "\n"
              "unpackbsa reads GLOBAL.BSA in the game directory and writes what it holds into\n"
              "the folder GLOBAL beside it: one folder per entry type, pictures as PNG files,\n"
              "sounds as WAV files, music as MIDI files, INF text in clear, and in every\n"
              "folder a list Files.txt of what repackbsa puts back into the archive.\n"
              "\n"
              "The game directory is GAME-DIRECTORY, or, when none is given, the directory\n"
              "that holds the program, wherever it is started from. The program asks before\n"
              "it starts (typing \"raw\" writes every entry exactly as it is stored) and waits\n"
              "for Enter when it is done.\n"
              "\n"
              "Options:\n"
              "  --help     Show this text.\n"
              "  --version  Show the version.\n");
    // The directory started without an archive and must still list no files, so printing help may
    // not create GLOBAL or leave anything else behind.
    EXPECT_EQ(game.Files(), std::vector<std::string>{});
}

TEST(Help, Repackbsa) {
    GameDirectory game;
    RunResult run = game.Run("repackbsa", "", {"--help"});
    EXPECT_EQ(run.status, 0);
    // The usage lines and the description differ from unpackbsa's, while the options block is the
    // same, so a change to a shared option touches both literals.
    EXPECT_EQ(run.out,
              "Usage: repackbsa [GAME-DIRECTORY]\n"
              "       repackbsa --help | --version\n"
              "Pack the tree GLOBAL back into the game's archive GLOBAL.BSA.\n"
              "\n"
              "repackbsa reads the lists GLOBAL/TYPE/Files.txt in the game directory, takes\n"
              "the files they name, converts PNG pictures back to the game's palette, WAV\n"
              "sounds and MIDI songs to the game's forms, scrambles INF files again and writes\n"
              "a new GLOBAL.BSA in place of the old one.\n"
              "Entries come back sorted by name.\n"
              "\n"
              "The game directory is GAME-DIRECTORY, or, when none is given, the directory\n"
              "that holds the program, wherever it is started from. The program asks before\n"
              "it starts and waits for Enter when it is done.\n"
              "\n"
              "Options:\n"
              "  --help     Show this text.\n"
              "  --version  Show the version.\n");
}
