#include <gtest/gtest.h>

#include <algorithm>

#include "game_directory.h"
#include "scramble.h"

// Unpacking in converted mode and repacking gives back every entry byte for byte, in sorted
// order, when the names follow the conventions (a dot and one of the type names).
TEST(RoundTrip, CarriedEntriesComeBackSorted) {
    std::vector<std::pair<std::string, Bytes>> entries;
    const char* types[] = {"MIF", "VOC", "XMI", "XFM", "CFA", "DFA", "CIF", "RMD", "INF"};
    int n = 0;
    for (const char* type : types) {
        for (int k = 0; k < 3; ++k, ++n) {
            Bytes data(static_cast<std::size_t>(n * 37 % 700));
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * n + k);
            entries.push_back({"E" + std::to_string((n * 7) % 27) + "." + type, data});
        }
    }
    entries.push_back({"ODD.IMG", ToBytes("not a picture")});  // an IMG carried as stored

    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    ASSERT_EQ(game.Run("unpackbsa").status, 0);
    ASSERT_EQ(game.Run("repackbsa").status, 0);

    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive(entries));
}
