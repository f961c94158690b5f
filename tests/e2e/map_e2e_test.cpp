// Maps (MIF, RMD) through the built programs: out to Tiled maps beside their tileset and back
// byte for byte, damaged ones carried as stored, a wall painted in a map's text read back, and
// a map that cannot be stored refused with the archive untouched.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive.h"
#include "console.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "map_bytes.h"
#include "mif.h"

namespace {

using namespace map_bytes;

const Bytes kDamagedMif = Join({Header(1), Chunk("LEVL", {}), Text("NAME"), Words({9}), Text("Crypt")});
const Bytes kDamagedRmd = RmdWords({12288, 0, 1});

// In the order the repacker sorts them: by list line (DAMAGED.MIF, DAMAGED.RMD, PLAIN.TMX, ...).
const std::vector<std::pair<std::string, Bytes>> kEntries = {
    {"DAMAGED.MIF", kDamagedMif}, {"DAMAGED.RMD", kDamagedRmd}, {"PLAIN.RMD", PlainRmd()},
    {"RUNS.RMD", RunsRmd()},      {"SHORT.MIF", SixBytesShort()}, {"SPLIT.RMD", SplitRunsRmd()},
    {"TWO.MIF", TwoLevels()},
};

Bytes EntryOf(const Bytes& archive, const std::string& name) {
    const std::uint16_t count = ReadU16(archive.data());
    const std::size_t directory = archive.size() - kRecordSize * count;
    std::size_t at = kCountSize;
    for (const entry& item : ParseDirectory(std::span(archive).subspan(directory))) {
        if (item.name == name) {
            return Bytes(archive.begin() + static_cast<std::ptrdiff_t>(at),
                         archive.begin() + static_cast<std::ptrdiff_t>(at + item.size));
        }
        at += item.size;
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
}

// The map with the data of its first layer of the name given saved as CSV, as Tiled saves a map
// whose layer format is set to CSV; the other layers keep the form they have.
std::string WithCsvLayer(std::string map, const std::string& name, const std::vector<std::uint32_t>& gids) {
    const std::size_t layer = map.find("name=\"" + name + "\"");
    const std::size_t start = map.find("<data", layer);
    const std::size_t end = map.find("</data>", start);
    EXPECT_NE(layer, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return map;
    std::string csv = "<data encoding=\"csv\">\n";
    for (std::size_t k = 0; k < gids.size(); ++k) csv += std::to_string(gids[k]) + (k + 1 < gids.size() ? "," : "\n");
    return map.replace(start, end - start, csv);
}

std::string Lines(int done, int total, const std::string& verb) { return ProgressLine(done, total, verb) + "\r\n"; }

}  // namespace

TEST(Maps, OutToTiledMapsAndBackByteForByte) {
    GameDirectory game;
    const Bytes archive = MakeArchive(kEntries);
    game.Write("GLOBAL.BSA", archive);
    RunResult unpack = game.Run("unpackbsa", "\r\n\r\n");
    EXPECT_EQ(unpack.status, 0);
    const std::string extracted = " Files extracted";
    EXPECT_EQ(unpack.out,
              kUnpackStart +
                  "WARNING: the map DAMAGED.MIF is damaged: the NAME chunk of level 1 runs past the end; it is "
                  "extracted as stored.\r\n" +
                  Lines(1, 7, extracted) +
                  "WARNING: the map DAMAGED.RMD is damaged: its run-length code has a count of 0 at offset 2; it is "
                  "extracted as stored.\r\n" +
                  Lines(2, 7, extracted) + Lines(3, 7, extracted) + Lines(4, 7, extracted) + Lines(5, 7, extracted) +
                  Lines(6, 7, extracted) + Lines(7, 7, extracted) +
                  "2 entries cannot be made again exactly from their files; their own bytes are kept until their "
                  "files are edited.\r\n" +
                  kClosing);
    EXPECT_EQ(game.Files(),
              (std::vector<std::string>{"GLOBAL.BSA", "GLOBAL/MIF/DAMAGED.MIF", "GLOBAL/MIF/Files.txt",
                                        "GLOBAL/MIF/SHORT.KEEP", "GLOBAL/MIF/SHORT.LAYERS", "GLOBAL/MIF/SHORT.TMX",
                                        "GLOBAL/MIF/TWO.LAYERS", "GLOBAL/MIF/TWO.TMX",
                                        "GLOBAL/MIF/VOXELS.PNG", "GLOBAL/MIF/VOXELS.TSX", "GLOBAL/RMD/DAMAGED.RMD",
                                        "GLOBAL/RMD/Files.txt", "GLOBAL/RMD/PLAIN.TMX", "GLOBAL/RMD/RUNS.TMX",
                                        "GLOBAL/RMD/SPLIT.KEEP", "GLOBAL/RMD/SPLIT.TMX", "GLOBAL/RMD/VOXELS.PNG",
                                        "GLOBAL/RMD/VOXELS.TSX", "GLOBAL/Record.txt"}));
    EXPECT_EQ(game.ReadText("GLOBAL/MIF/Files.txt"), "DAMAGED.MIF\r\nSHORT.TMX\r\nTWO.TMX\r\n");
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/Files.txt"), "DAMAGED.RMD\r\nPLAIN.TMX\r\nRUNS.TMX\r\nSPLIT.TMX\r\n");
    EXPECT_EQ(game.Read("GLOBAL/MIF/DAMAGED.MIF"), kDamagedMif);
    EXPECT_EQ(game.Read("GLOBAL/RMD/DAMAGED.RMD"), kDamagedRmd);
    EXPECT_EQ(game.Read("GLOBAL/MIF/VOXELS.TSX"), game.Read("GLOBAL/RMD/VOXELS.TSX"));
    EXPECT_EQ(game.Read("GLOBAL/MIF/VOXELS.PNG"), game.Read("GLOBAL/RMD/VOXELS.PNG"));
    const std::string map = game.ReadText("GLOBAL/MIF/TWO.TMX");
    EXPECT_NE(map.find("<tileset firstgid=\"1\" source=\"VOXELS.TSX\"/>"), std::string::npos);
    EXPECT_NE(map.find("<group id=\"1\" name=\"Crypt\">"), std::string::npos);

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 0);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"MIF", "RMD"}) + [] {
        std::string lines;
        for (int k = 1; k <= 7; ++k) lines += Lines(k, 7, " Files imported");
        return lines;
    }() + "The previous archive is kept as GLOBAL.BSA.ORIG.\r\n" + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

// One wall painted in a map, saved with that layer as CSV; the map whose level size was six
// bytes short edited too, its layers left as written: its keep file no longer counts, and the
// size is written true.
TEST(Maps, AWallPaintedInTheMapsTextIsInTheEntry) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);

    // The first level's walls: 30 cells of 0x0505 (GID 0x0506), the first now the wall 0x8009.
    std::vector<std::uint32_t> walls(30, 0x0506);
    walls[0] = 0x800A;
    game.WriteText("GLOBAL/MIF/TWO.TMX", WithCsvLayer(game.ReadText("GLOBAL/MIF/TWO.TMX"), "MAP1", walls));
    std::string shortMap = game.ReadText("GLOBAL/MIF/SHORT.TMX");
    const std::size_t target = shortMap.find("x=\"108\" y=\"108\"");
    ASSERT_NE(target, std::string::npos);
    shortMap.replace(target, 15, "x=\"12\" y=\"12\"");
    game.WriteText("GLOBAL/MIF/SHORT.TMX", shortMap);
    ASSERT_EQ(game.Run("repackbsa", "\r\n\r\n").status, 0);

    const Bytes archive = game.Read("GLOBAL.BSA");
    Result<MifFile> two = DecodeMif(EntryOf(archive, "TWO.MIF"));
    ASSERT_TRUE(two) << two.problem;
    std::vector<std::uint16_t> expected(30, 0x0505);
    expected[0] = 0x8009;
    EXPECT_EQ(two.value->levels[0].layers[1].cells, expected);
    Bytes edited = TwoLevels();
    edited[edited.size() - 2] = 0;  // the second level's target, now at (0, 0)
    edited[edited.size() - 1] = 0;
    EXPECT_EQ(EntryOf(archive, "SHORT.MIF"), edited);
    EXPECT_EQ(EntryOf(archive, "SPLIT.RMD"), SplitRunsRmd());
}

// The tileset is written where it is missing or differs (a picture of the same size with one
// byte changed among them), and left alone where it is right.
TEST(Maps, TheTilesetIsWrittenOnlyWhereItIsMissingOrDiffers) {
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(kEntries));
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);
    const Bytes tileset = game.Read("GLOBAL/MIF/VOXELS.TSX");
    const Bytes image = game.Read("GLOBAL/MIF/VOXELS.PNG");
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(game.path() / "GLOBAL/MIF/VOXELS.PNG", past);
    game.Write("GLOBAL/MIF/VOXELS.TSX", ToBytes("<tileset/>"));
    std::filesystem::remove(game.path() / "GLOBAL/RMD/VOXELS.TSX");
    Bytes changed = image;
    changed[image.size() / 2] ^= 1;
    game.Write("GLOBAL/RMD/VOXELS.PNG", changed);

    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);
    EXPECT_EQ(game.Read("GLOBAL/MIF/VOXELS.TSX"), tileset);
    EXPECT_EQ(game.Read("GLOBAL/RMD/VOXELS.TSX"), tileset);
    EXPECT_EQ(game.Read("GLOBAL/RMD/VOXELS.PNG"), image);
    EXPECT_EQ(std::filesystem::last_write_time(game.path() / "GLOBAL/MIF/VOXELS.PNG"), past);
}

TEST(Maps, AFlippedWallIsRefusedAndTheArchiveUntouched) {
    GameDirectory game;
    const Bytes archive = MakeArchive(kEntries);
    game.Write("GLOBAL.BSA", archive);
    ASSERT_EQ(game.Run("unpackbsa", "\r\n\r\n").status, 0);
    // The walls 2, 3, 4 then empty cells (GIDs 3, 4, 5, 0), the first one flipped.
    std::vector<std::uint32_t> walls(4096, 0);
    walls[0] = 0x80000003u;
    walls[1] = 4;
    walls[2] = 5;
    game.WriteText("GLOBAL/RMD/RUNS.TMX", WithCsvLayer(game.ReadText("GLOBAL/RMD/RUNS.TMX"), "MAP1", walls));

    RunResult repack = game.Run("repackbsa", "\r\n\r\n");
    EXPECT_EQ(repack.status, 1);
    EXPECT_EQ(repack.out, kRepackStart + ListReport({"MIF", "RMD"}) + Lines(1, 7, " Files imported") +
                              Lines(2, 7, " Files imported") + Lines(3, 7, " Files imported") +
                              Report("repackbsa", "EMapError",
                                     "Cannot use the map " + game.Printed("GLOBAL/RMD/RUNS.TMX") +
                                         ": the cell at x 0, y 0 of the layer MAP1 is flipped or rotated; a wall "
                                         "cannot be flipped"));
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}
