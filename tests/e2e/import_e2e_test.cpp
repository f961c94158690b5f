// repackbsa's picture import: headerless and headed pictures, own palettes from ".PAL" files
// and from the picture, failures, and the PNG suite, through the built program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "archive.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "old_archive.h"
#include "picture_colours.h"
#include "picture_e2e.h"
#include "platform.h"
#include "png_maker.h"

namespace {

// An RGBA PNG of one row from (colour value, alpha) pairs.
Bytes RgbaPng(const std::vector<std::pair<std::uint32_t, std::uint8_t>>& pixels, std::uint32_t height = 1) {
    RgbaPixels image{static_cast<std::uint32_t>(pixels.size()), height, {}, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (auto [colour, alpha] : pixels) {
            image.colours.push_back(colour);
            image.alpha.push_back(alpha);
        }
    }
    return MakeRgbaPng(image);
}

// The header of an uncompressed picture: its length is the low 16 bits of its pixel count.
Bytes Header(std::uint16_t w0, std::uint16_t w1, std::uint16_t width, std::uint16_t height, std::uint16_t flags) {
    return ::Header(w0, w1, width, height, flags, static_cast<std::uint16_t>(width * height));
}

// 768 bytes of a stored palette with the given entries, the rest zero.
Bytes StoredPalette(const std::vector<std::pair<int, Rgb>>& entries) {
    Bytes palette(768, 0);
    for (const auto& [index, rgb] : entries) {
        palette[3 * index] = rgb.r;
        palette[3 * index + 1] = rgb.g;
        palette[3 * index + 2] = rgb.b;
    }
    return palette;
}

RunResult Repack(const GameDirectory& game) { return game.Run("repackbsa", "\r\n\r\n"); }

}  // namespace

// SET lines and IMG lines without ".MET" become bare indices with the BuiltInPalette: a fully
// transparent 64 x 64 strip is 4096 zeros; in an RGB picture magenta is 0 and white is 15;
// opaque RGBA white is 15, never 113 or 114. An IMG line ending in ".IMG" is carried as stored
// even with a ".MET" beside it.
TEST(PictureImport, HeaderlessPictures) {
    GameDirectory game;
    game.WriteText("GLOBAL/SET/Files.txt", "EMPTY.PNG\r\n");
    game.Write("GLOBAL/SET/EMPTY.PNG", RgbaPng(std::vector<std::pair<std::uint32_t, std::uint8_t>>(64, {0x123456, 0}), 64));
    game.WriteText("GLOBAL/IMG/Files.txt", "RGB.PNG\r\nWHITE.PNG\r\nRAW.IMG\r\n");
    game.Write("GLOBAL/IMG/RGB.PNG",
               MakePng(4, 1, 8, kPngRgb, {{255, 0, 255, 255, 255, 255, 0, 0, 170, 171, 0, 0}}));
    game.Write("GLOBAL/IMG/WHITE.PNG", RgbaPng({{0xFFFFFF, 255}, {0xFFFFFF, 1}, {0xAA0000, 0}}));
    game.Write("GLOBAL/IMG/RAW.IMG", ToBytes("stored"));
    game.Write("GLOBAL/IMG/RAW.MET", Bytes(6, 0));
    RunResult run = Repack(game);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"SET", "IMG"}) + Progress(4, " Files imported") + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"EMPTY.SET", Bytes(4096, 0)},
                                                    {"RAW.IMG", ToBytes("stored")},
                                                    {"RGB.IMG", Bytes{0, 15, 1, 4}},
                                                    {"WHITE.IMG", Bytes{15, 15, 0}}}));
}

// Headed pictures: the header from ".MET" and the picture's size; the ".PAL" palette (read
// back modulo 64, entry 0 stored black) or, with flags 0x100, one built from the picture;
// without either, no palette and w x h + 12 bytes.
TEST(PictureImport, HeadedPictures) {
    GameDirectory game;
    game.WriteText("GLOBAL/IMG/Files.txt", "A.PNG\r\nB.PNG\r\nC.PNG\r\n");
    // A: flags 0, no ".PAL": the BuiltInPalette.
    game.Write("GLOBAL/IMG/A.PNG", RgbaPng({{0xAA0000, 255}, {0, 0}, {0xFFFFFF, 9}}));
    game.Write("GLOBAL/IMG/A.MET", Bytes{1, 2, 3, 4, 0, 0});
    // B: a ".PAL" whose components pass through modulo 64; pixels match its colours times 4.
    Bytes pal = StoredPalette({{0, {9, 9, 9}}, {1, {63, 0, 0}}, {2, {64 + 1, 2, 3}}, {3, {0, 0, 0}}});
    game.Write("GLOBAL/IMG/B.PNG", RgbaPng({{0x0000FC, 255}, {0x0C0804, 255}, {0x000000, 255}, {0x0000FC, 0}}));
    game.Write("GLOBAL/IMG/B.MET", Bytes{5, 0, 6, 0, 0, 0});
    game.Write("GLOBAL/IMG/B.PAL", pal);
    // C: flags 0x100 and no ".PAL": the palette in order of first appearance; black and
    // magenta take no entry; in RGB magenta becomes 0.
    game.Write("GLOBAL/IMG/C.PNG",
               MakePng(5, 1, 8, kPngRgb, {{0, 0, 0, 10, 20, 30, 255, 0, 255, 40, 50, 60, 10, 20, 30}}));
    game.Write("GLOBAL/IMG/C.MET", Bytes{7, 0, 8, 0, 0, 1});
    ASSERT_EQ(Repack(game).status, 0);

    Bytes b = Concat({Header(5, 6, 4, 1, 0), Bytes{1, 2, 3, 0},
                      StoredPalette({{1, {63, 0, 0}}, {2, {1, 2, 3}}})});
    // The working palette is (10, 20, 30), (40, 50, 60) at 1 and 2, stored in 6 bits.
    Bytes c = Concat({Header(7, 8, 5, 1, 0x100), Bytes{3, 1, 0, 2, 1},
                      StoredPalette({{1, {2, 5, 7}}, {2, {10, 12, 15}}})});
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"A.IMG", Concat({Header(0x0201, 0x0403, 3, 1, 0), Bytes{1, 0, 15}})},
                           {"B.IMG", b},
                           {"C.IMG", c}}));
}

// Flags 0x100 with more than 255 colours: the first 255 new colours of the visited pixels (not
// the transparent ones) take entries 1 to 255; the rest map to their nearest. A headed entry
// without palette whose flags ask for one comes back 768 bytes longer.
TEST(PictureImport, BuiltPaletteStopsAt255Colours) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> pixels = {{0x00FF00, 0}};
    // Colour k of 1 to 300 is (0, k div 256, k mod 256).
    for (std::uint32_t k = 1; k <= 300; ++k) pixels.push_back({(k % 256) << 16 | (k / 256) << 8, 255});
    GameDirectory game;
    game.WriteText("GLOBAL/IMG/Files.txt", "MANY.PNG\r\n");
    game.Write("GLOBAL/IMG/MANY.PNG", RgbaPng(pixels));
    game.Write("GLOBAL/IMG/MANY.MET", Bytes{0, 0, 0, 0, 0, 1});
    ASSERT_EQ(Repack(game).status, 0);

    Bytes indices = {0};
    std::vector<std::pair<int, Rgb>> entries;
    for (int k = 1; k <= 255; ++k) {
        indices.push_back(static_cast<std::uint8_t>(k));
        entries.push_back({k, {0, 0, static_cast<std::uint8_t>(k >> 2)}});
    }
    for (int k = 256; k <= 300; ++k) {
        // (0, 1, b) is nearest to (0, 0, b), which entry b holds; (0, 1, 0) to entry 1.
        int blue = k % 256;
        indices.push_back(static_cast<std::uint8_t>(blue == 0 ? 1 : blue));
    }
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"MANY.IMG", Concat({Header(0, 0, 301, 1, 0x100), indices, StoredPalette(entries)})}}));
}

// A headed picture cannot be wider or higher than its header can say.
TEST(PictureImport, HeadedPictureTooWideIsRefused) {
    OldArchive old;
    old.game.WriteText("GLOBAL/IMG/Files.txt", "WIDE.PNG\r\n");
    old.game.Write("GLOBAL/IMG/WIDE.PNG", MakePng(65536, 1, 8, kPngGrey, {Bytes(65536, 7)}));
    old.game.Write("GLOBAL/IMG/WIDE.MET", Bytes(6, 0));
    RunResult run = Repack(old.game);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"IMG"}) +
                           Report("repackbsa", "EInputError",
                                  "The picture " + old.game.Printed("GLOBAL/IMG/WIDE.PNG") +
                                      " is 65536 x 1 pixels, but a picture with a header can be at most 65535 "
                                      "pixels wide and high"));
    old.ExpectIntact();
}

// A declared size that would take gigabytes is refused before the memory is taken.
TEST(PictureImport, DecompressionBombIsRefused) {
    OldArchive old;
    old.game.WriteText("GLOBAL/SET/Files.txt", "BOMB.PNG\r\n");
    old.game.Write("GLOBAL/SET/BOMB.PNG", MakePng(65535, 65535, 8, kPngRgba, {}));
    RunResult run = Repack(old.game);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"SET"}) +
                           Report("repackbsa", "EPNGError",
                                  "Cannot decode the PNG picture " + old.game.Printed("GLOBAL/SET/BOMB.PNG") +
                                      ": its 65535 x 65535 pixels are more than 268435456 allowed"));
    old.ExpectIntact();
}

// Every valid file of the PNG suite goes through the repacker as a strip picture.
TEST(PictureImport, PngSuiteLoadsAndMaps) {
    GameDirectory game;
    std::string list;
    std::vector<std::pair<std::string, Bytes>> entries;
    for (const auto& item : std::filesystem::directory_iterator(PNGSUITE_DIR)) {
        std::string name = item.path().filename().string();
        if (item.path().extension() != ".png" || name[0] == 'x') continue;
        Bytes png = ReadWholeFile(item.path().string());
        game.Write("GLOBAL/SET/" + name, png);
        list += name + "\r\n";
        entries.push_back({name.substr(0, name.size() - 4) + ".SET",
                           MapPicture(PngPicture::Decode(png, name), BuiltInPalette)});
    }
    ASSERT_GE(entries.size(), 150u);
    game.WriteText("GLOBAL/SET/Files.txt", list);
    ASSERT_EQ(Repack(game).status, 0);
    // The Windows build orders with the user locale's collation; for these names of letters,
    // digits and dots, no two alike but for case, that is byte order without regard to case.
    auto folded = [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name;
    };
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return TestingWindows() ? folded(a.first) < folded(b.first) : platform::CompareNames(a.first, b.first) < 0;
    });
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive(entries));
}

// Every corrupt file of the PNG suite ends the run with the error report naming it; the old
// archive stays.
TEST(PictureImport, CorruptPngSuiteFilesEndTheRun) {
    int checked = 0;
    for (const auto& item : std::filesystem::directory_iterator(PNGSUITE_DIR)) {
        std::string name = item.path().filename().string();
        if (name[0] != 'x') continue;
        SCOPED_TRACE(name);
        OldArchive old;
        old.game.WriteText("GLOBAL/SET/Files.txt", name + "\r\n");
        old.game.Write("GLOBAL/SET/" + name, ReadWholeFile(item.path().string()));
        RunResult run = Repack(old.game);
        EXPECT_EQ(run.status, 1);
        std::string report = Report("repackbsa", "EPNGError", "");  // its first line names the module
        std::string start = kRepackStart + ListReport({"SET"}) + report.substr(0, report.find('\n') + 1) +
                            "Cannot decode the PNG picture " + old.game.Printed("GLOBAL/SET/" + name) + ": ";
        EXPECT_EQ(run.out.substr(0, start.size()), start);
        EXPECT_TRUE(run.out.ends_with(".\r\n"));
        old.ExpectIntact();
        ++checked;
    }
    EXPECT_EQ(checked, 14);
}

// Pictures are decoded ahead of the entry being appended, but the run reports the first failure
// in list order, whether it is a picture's or another file's, and appends nothing after it.
TEST(PictureImport, TheFirstFailureInListOrderIsReported) {
    std::string twenty;
    for (int i = 10; i < 30; ++i) twenty += "P" + std::to_string(i) + ".PNG\r\n";
    auto progress = [](int done, int total) {
        std::string lines;
        for (int i = 0; i < done; ++i) {
            if (CrossesTenth(i, total)) lines += ProgressLine(i + 1, total, " Files imported") + "\r\n";
        }
        return lines;
    };
    for (bool missingFirst : {false, true}) {
        SCOPED_TRACE(missingFirst);
        OldArchive old;
        GameDirectory& game = old.game;
        for (int i = 10; i < 30; ++i) game.Write("GLOBAL/SET/P" + std::to_string(i) + ".PNG", RgbaPng({{0xAA0000, 255}}));
        game.Write("GLOBAL/SET/P30.PNG", ToBytes("not a picture"));
        game.Write("GLOBAL/SET/P32.PNG", ToBytes("not a picture"));
        RunResult run;
        if (!missingFirst) {
            // Twenty good pictures, then a broken one, a missing one and another broken one.
            game.WriteText("GLOBAL/SET/Files.txt", twenty + "P30.PNG\r\nP31.PNG\r\nP32.PNG\r\n");
            run = Repack(game);
            EXPECT_EQ(run.out, kRepackStart + ListReport({"SET"}) + progress(20, 23) +
                                   Report("repackbsa", "EPNGError",
                                          "Cannot decode the PNG picture " + game.Printed("GLOBAL/SET/P30.PNG") +
                                              ": Not a PNG file"));
        } else {
            // A missing file whose name sorts before all the pictures.
            game.WriteText("GLOBAL/SET/Files.txt", twenty + "P30.PNG\r\n");
            game.WriteText("GLOBAL/VOC/Files.txt", "P05.VOC\r\n");
            run = Repack(game);
            EXPECT_EQ(run.out, kRepackStart + ListReport({"VOC", "SET"}) +
                                   Report("repackbsa", "EFOpenError",
                                          "Cannot open file " + game.Printed("GLOBAL/VOC/P05.VOC")));
        }
        EXPECT_EQ(run.status, 1);
        old.ExpectIntact();
    }
}
