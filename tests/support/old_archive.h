#pragma once
// A game directory holding an old archive that a failed repack must leave alone.

#include <gtest/gtest.h>

#include "game_directory.h"

struct OldArchive {
    GameDirectory game;
    Bytes old = MakeArchive({{"OLD.VOC", ToBytes("old")}});

    OldArchive() { game.Write("GLOBAL.BSA", old); }

    // The old archive byte for byte, and no temporary archive left beside it.
    void ExpectIntact() const {
        EXPECT_EQ(game.Read("GLOBAL.BSA"), old);
        EXPECT_FALSE(game.Exists("GLOBAL.BSA.tmp"));
    }
};
