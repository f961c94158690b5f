// The editor model, without any window: selection, zoom clicks, the slider's rules, Save with its
// refusals and messages, and the pixels of both images.
#include "editor.h"

#include "font_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace fontedit;
using namespace fontedit::test;

namespace {

using Pixels = std::vector<std::uint32_t>;

// The overview as designed, pixel by pixel: 32 x 3 cells of 16 x H, all 16 columns of each glyph.
Pixels ExpectedOverview(const FontFile& font) {
    Pixels pixels;
    const int h = font.height;
    for (int y = 0; y < 241; ++y) {
        for (int x = 0; x < 512; ++x) {
            bool ink = false;
            if (h > 0) {
                const int j = y / h, g = j * 32 + x / 16;
                ink = j < 3 && g < kGlyphCount && (font.rows[g][y % h] & ColumnMask(x % 16));
            }
            pixels.push_back(ink ? kBlack : kWhite);
        }
    }
    return pixels;
}

// The zoom as designed: the selected glyph's columns below its width, 8 x 8 each, cut at 192 rows.
Pixels ExpectedZoom(const FontFile& font, int selected) {
    Pixels pixels;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int c = x / 8, k = y / 8;
            const bool ink = selected != -1 && c < font.widths[selected] && k < font.height &&
                             (font.rows[selected][k] & ColumnMask(c));
            pixels.push_back(ink ? kBlack : kWhite);
        }
    }
    return pixels;
}

// The top-left pixel of glyph g's cell in the overview of a font h rows high.
int CellX(int g) { return (g % 32) * 16; }
int CellY(int g, int h) { return (g / 32) * h; }

class EditorTest : public ::testing::Test {
protected:
    ScratchFolder dir_;

    std::string WriteFont(const std::string& name, const FontFile& font, const std::string& tail = {}) {
        const std::string path = dir_.Path(name);
        WriteAll(path, Encode(font) + tail);
        return path;
    }

    // An editor started on the font, as the window starts it.
    static Editor Started(const std::string& path) {
        Editor editor(path);
        EXPECT_EQ(editor.FormCreate(), "");
        return editor;
    }

    static void ExpectImages(const Editor& editor) {
        EXPECT_EQ(editor.image1().pixels, ExpectedOverview(editor.font()));
        EXPECT_EQ(editor.image2().pixels, ExpectedZoom(editor.font(), editor.selected()));
    }
};

TEST_F(EditorTest, StartDrawsTheOverviewAndAnEmptyZoom) {
    const FontFile font = PatternFont(12);
    const Editor editor = Started(WriteFont("start.fnt", font));
    EXPECT_TRUE(editor.loaded());
    EXPECT_EQ(editor.selected(), -1);
    EXPECT_EQ(editor.trackBarPosition(), 1);
    EXPECT_TRUE(editor.font() == font);
    EXPECT_EQ(editor.image1().width, 512);
    EXPECT_EQ(editor.image1().height, 241);
    EXPECT_EQ(editor.image2().width, 128);
    EXPECT_EQ(editor.image2().height, 192);
    EXPECT_EQ(editor.image2().pixels, Pixels(128 * 192, kWhite));
    ExpectImages(editor);
}

TEST_F(EditorTest, OverviewPixelsForEveryHeight) {
    // 1 row, a common one, 30 (the zoom cuts it) and 32, whose three cell rows fill 96 pixels.
    for (unsigned h : {0u, 1u, 12u, 30u, 32u}) {
        SCOPED_TRACE(h);
        FontFile font = PatternFont(h);
        if (h > 0) {
            font.rows[93][h - 1] = 0xFFFF;  // the last glyph's last row, full
        }
        const Editor editor = Started(WriteFont("overview.fnt", font));
        EXPECT_EQ(editor.image1().pixels, ExpectedOverview(font));
    }
}

TEST_F(EditorTest, OverviewClicksSelect) {
    const std::string path = WriteFont("clicks.fnt", PatternFont(12));
    struct Case {
        int x, y, glyph;  // glyph -1: the selection stays
    };
    const Case cases[] = {
        {0, 0, 0},    {15, 11, 0},   {16, 0, 1},        {511, 0, 31}, {0, 12, 32}, {100, 20, 38},
        {0, 24, 64},  {479, 35, 93}, {3 * 16 + 5, 30, 67},
        // Cells 94 and 95, and below the third row: nothing.
        {480, 24, -1}, {495, 35, -1}, {496, 30, -1}, {511, 35, -1}, {0, 36, -1}, {200, 240, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Editor editor = Started(path);
        editor.Image1MouseDown(70, 0);  // glyph 4 first
        editor.Image1MouseDown(c.x, c.y);
        EXPECT_EQ(editor.selected(), c.glyph == -1 ? 4 : c.glyph);
        ExpectImages(editor);
    }
}

TEST_F(EditorTest, OverviewClickWithHeightZeroSelectsNothing) {
    FontFile font;
    font.widths.fill(3);
    Editor editor = Started(WriteFont("h0.fnt", font));
    EXPECT_TRUE(editor.loaded());
    editor.Image1MouseDown(0, 0);
    editor.Image1MouseDown(300, 200);
    EXPECT_EQ(editor.selected(), -1);
    EXPECT_EQ(editor.trackBarPosition(), 1);
    EXPECT_TRUE(editor.font() == font);
}

TEST_F(EditorTest, ZoomClicksToggleThePixelWithinWidthAndHeight) {
    FontFile font = PatternFont(12);
    font.widths[40] = 10;
    Editor editor = Started(WriteFont("zoom.fnt", font));

    // Before any selection: nothing changes.
    editor.Image2MouseDown(0, 0);
    EXPECT_TRUE(editor.font() == font);

    editor.Image1MouseDown(CellX(40) + 3, CellY(40, 12) + 5);
    ASSERT_EQ(editor.selected(), 40);
    EXPECT_EQ(editor.trackBarPosition(), 10);
    EXPECT_EQ(editor.font().widths[40], std::uint8_t{10});

    // Every pixel of the zoom's 16 x 24 cells, clicked anywhere in its 8 x 8 block.
    for (int c = 0; c < 16; ++c) {
        for (int r = 0; r < 24; ++r) {
            SCOPED_TRACE(testing::Message() << "column " << c << " row " << r);
            FontFile expected = editor.font();
            if (c < 10 && r < 12) {
                expected.rows[40][r] ^= ColumnMask(c);
            }
            editor.Image2MouseDown(c * 8 + (c + r) % 8, r * 8 + 7 - r % 8);
            EXPECT_TRUE(editor.font() == expected);
        }
    }
    ExpectImages(editor);

    // The same pixel twice restores the glyph: a double click counts as two presses.
    const FontFile before = editor.font();
    editor.Image2MouseDown(20, 30);
    EXPECT_EQ(editor.font().rows[40][3], static_cast<std::uint16_t>(before.rows[40][3] ^ ColumnMask(2)));
    editor.Image2MouseDown(21, 31);
    EXPECT_TRUE(editor.font() == before);
}

TEST_F(EditorTest, ZoomShowsOnlyTheColumnsWithinTheWidth) {
    FontFile font = PatternFont(12);
    font.widths[5] = 7;
    font.rows[5][0] = 0xFFFF;
    Editor editor = Started(WriteFont("zoompix.fnt", font));
    editor.Image1MouseDown(CellX(5), 0);
    ASSERT_EQ(editor.selected(), 5);
    ExpectImages(editor);
    // Row 0 is full, but only its columns 0 ... 6 show.
    EXPECT_EQ(editor.image2().Pixel(55, 0), kBlack);
    EXPECT_EQ(editor.image2().Pixel(56, 0), kWhite);
}

TEST_F(EditorTest, ZoomCutsRowsBeyond24) {
    FontFile font;
    font.height = 30;
    font.widths.fill(16);
    for (int k = 0; k < 30; ++k) {
        font.rows[0][k] = 0x8000;
    }
    Editor editor = Started(WriteFont("tall30.fnt", font));
    editor.Image1MouseDown(0, 0);
    ASSERT_EQ(editor.selected(), 0);
    ExpectImages(editor);
    EXPECT_EQ(editor.image2().Pixel(0, 191), kBlack);  // row 23, the last shown
    EXPECT_EQ(editor.image1().Pixel(0, 29), kBlack);   // the overview shows all 30 rows
    EXPECT_EQ(editor.image1().Pixel(0, 30), kWhite);   // glyph 32's cell, empty
}

TEST_F(EditorTest, SliderBeforeAnySelectionChangesNoWidth) {
    const FontFile font = PatternFont(12);
    Editor editor = Started(WriteFont("slider0.fnt", font));
    editor.TrackBar1Change(2);
    EXPECT_EQ(editor.trackBarPosition(), 2);
    EXPECT_TRUE(editor.font() == font);
}

TEST_F(EditorTest, SliderSetsTheSelectedWidth) {
    FontFile font = PatternFont(12);
    font.widths[2] = 5;
    font.rows[2].fill(0xFFFF);
    Editor editor = Started(WriteFont("slider.fnt", font));
    editor.Image1MouseDown(CellX(2), 0);
    EXPECT_EQ(editor.trackBarPosition(), 5);
    for (int position : {6, 8, 7, 16, 0, 3}) {
        SCOPED_TRACE(position);
        editor.TrackBar1Change(position);
        EXPECT_EQ(editor.font().widths[2], position);
        EXPECT_EQ(editor.trackBarPosition(), position);
        ExpectImages(editor);  // the zoom follows the width at once
    }
    // Selecting another glyph whose width equals the slider's position changes no width.
    EXPECT_EQ(editor.font().widths[3], std::uint8_t{4});
    editor.TrackBar1Change(4);
    editor.Image1MouseDown(CellX(3), 0);
    EXPECT_EQ(editor.selected(), 3);
    EXPECT_EQ(editor.font().widths[2], std::uint8_t{4});
    EXPECT_EQ(editor.font().widths[3], std::uint8_t{4});
}

TEST_F(EditorTest, StoredWidth20BecomesSixteenWhenTheSliderMovesThere) {
    FontFile font = PatternFont(12);
    font.widths[10] = 20;
    const std::string path = WriteFont("w20a.fnt", font);
    Editor editor = Started(path);
    EXPECT_EQ(editor.trackBarPosition(), 1);
    editor.Image1MouseDown(CellX(10), 0);
    EXPECT_EQ(editor.selected(), 10);
    EXPECT_EQ(editor.trackBarPosition(), 16);
    EXPECT_EQ(editor.font().widths[10], std::uint8_t{16});  // the change handler ran
    EXPECT_EQ(editor.Button1Click(), "");
    font.widths[10] = 16;
    EXPECT_EQ(ReadAll(path), Encode(font));
}

TEST_F(EditorTest, StoredWidth20StaysWhileTheSliderStandsAtSixteen) {
    FontFile font = PatternFont(12);
    font.widths[10] = 20;
    font.widths[11] = 16;
    const std::string path = WriteFont("w20b.fnt", font);
    Editor editor = Started(path);
    editor.Image1MouseDown(CellX(11), 0);  // the slider to 16 through glyph 11
    EXPECT_EQ(editor.trackBarPosition(), 16);
    editor.Image1MouseDown(CellX(10), 0);  // already at 16: no change handler
    EXPECT_EQ(editor.selected(), 10);
    EXPECT_EQ(editor.font().widths[10], std::uint8_t{20});
    // The zoom shows 16 columns, and a click in the last toggles it.
    editor.Image2MouseDown(15 * 8, 0);
    font.rows[10][0] ^= ColumnMask(15);
    EXPECT_TRUE(editor.font() == font);
    ExpectImages(editor);
    // Saved as 20.
    EXPECT_EQ(editor.Button1Click(), "");
    EXPECT_EQ(ReadAll(path), Encode(font));
    // A scroll that leaves the slider at 16 still runs the handler: the width becomes 16.
    editor.TrackBar1Change(16);
    EXPECT_EQ(editor.font().widths[10], std::uint8_t{16});
}

TEST_F(EditorTest, SaveWritesInPlaceKeepingTheTail) {
    // In a folder whose name is not ASCII.
    std::filesystem::create_directory(dir_.path() / "Zoë Спиле");
    FontFile font = PatternFont(12);
    const std::string path = WriteFont("Zoë Спиле/save.fnt", font, "tail");
    Editor editor = Started(path);
    editor.Image1MouseDown(0, 0);
    editor.Image2MouseDown(0, 0);  // glyph 0 has width 1: toggles column 0 of row 0
    EXPECT_EQ(editor.Button1Click(), "");
    font.rows[0][0] ^= 0x8000;
    EXPECT_EQ(ReadAll(path), Encode(font) + "tail");
}

TEST_F(EditorTest, MissingFileOpensEmptyAndRefusesToSave) {
    struct Case {
        std::string path, message, refusal;
    };
    const std::string missing = dir_.Path("no-such.fnt");
    const std::string unicode = dir_.Path("Zoë Спиле.fnt");
    const Case cases[] = {
        {missing, "Cannot open file " + missing + ".",
         "No font was loaded from " + missing + ", so nothing was saved."},
        {unicode, "Cannot open file " + unicode + ".",
         "No font was loaded from " + unicode + ", so nothing was saved."},
        // No argument: the text ends in a space, so no period.
        {"", "Cannot open file ", "No font was loaded, so nothing was saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Editor editor(c.path);
        EXPECT_EQ(editor.FormCreate(), c.message);
        EXPECT_FALSE(editor.loaded());
        EXPECT_TRUE(editor.font() == FontFile{});
        EXPECT_EQ(editor.selected(), -1);
        // Nothing drawn until the first Redraw: an overview click with no rows brings none.
        EXPECT_FALSE(editor.image1().drawn());
        EXPECT_FALSE(editor.image2().drawn());
        editor.Image1MouseDown(0, 0);
        EXPECT_FALSE(editor.image1().drawn());
        editor.Image2MouseDown(0, 0);
        EXPECT_EQ(editor.image1().pixels, Pixels(512 * 241, kWhite));
        EXPECT_EQ(editor.image2().pixels, Pixels(128 * 192, kWhite));

        EXPECT_EQ(editor.Button1Click(), c.refusal);
        EXPECT_FALSE(!c.path.empty() && Exists(c.path));
    }
}

TEST_F(EditorTest, FirstSliderMoveDrawsAfterAFailedLoad) {
    Editor editor("");
    editor.FormCreate();
    editor.TrackBar1Change(2);
    EXPECT_EQ(editor.image1().pixels, Pixels(512 * 241, kWhite));
    EXPECT_EQ(editor.image2().pixels, Pixels(128 * 192, kWhite));
}

TEST_F(EditorTest, FontTallerThan32RowsIsRefusedAndKept) {
    std::string bytes(FileSize(40), '\x55');
    bytes[0] = 40;
    const std::string path = dir_.Path("tall40.fnt");
    WriteAll(path, bytes);
    Editor editor(path);
    EXPECT_EQ(editor.FormCreate(), "The font file " + path +
                                       " has glyphs 40 rows high; this editor holds at most 32 rows, so the font "
                                       "was not loaded.");
    EXPECT_FALSE(editor.loaded());
    EXPECT_TRUE(editor.font() == FontFile{});
    EXPECT_FALSE(editor.image1().drawn());
    EXPECT_EQ(editor.Button1Click(), "No font was loaded from " + path + ", so nothing was saved.");
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(EditorTest, SaveToAVanishedFileSaysSoAndCreatesNothing) {
    const std::string path = WriteFont("vanish.fnt", PatternFont(3));
    Editor editor = Started(path);
    std::filesystem::remove(path);
    editor.Image1MouseDown(0, 0);
    editor.Image2MouseDown(0, 0);
    const FontFile model = editor.font();
    EXPECT_EQ(editor.Button1Click(), "Cannot open file " + path + ".");
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(editor.font() == model);
}

// Runs save() with files limited to `limit` bytes, as on a full disk: a write beyond it fails with
// "File too large" (SIGXFSZ ignored) instead of ending the process. The limit is restored after.
std::string SaveWithFileSizeLimit(Editor& editor, rlim_t limit) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    std::string message = editor.Button1Click();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return message;
}

TEST_F(EditorTest, FailedWriteSaysTheFontMayBeIncomplete) {
    // A limit at 0 stops the first byte; one at 1000 lets the file's first 1000 bytes through.
    for (rlim_t limit : {rlim_t{0}, rlim_t{1000}}) {
        SCOPED_TRACE(limit);
        const FontFile font = PatternFont(12);
        const std::string original = Encode(font);
        const std::string path = WriteFont("limit.fnt", font);
        Editor editor = Started(path);
        // Change glyph 0's first row, in the first 1000 bytes, and glyph 93's, beyond them.
        editor.Image1MouseDown(CellX(0), 0);
        editor.Image2MouseDown(0, 0);
        editor.Image1MouseDown(CellX(93), CellY(93, 12));
        editor.Image2MouseDown(0, 0);
        const std::string edited = Encode(editor.font());
        ASSERT_NE(edited.substr(0, 1000), original.substr(0, 1000));
        ASSERT_NE(edited.substr(1000), original.substr(1000));

        EXPECT_EQ(SaveWithFileSizeLimit(editor, limit),
                  "Cannot write file " + path + ": File too large. The font file may be incomplete.");
        EXPECT_EQ(ReadAll(path), edited.substr(0, limit) + original.substr(limit));
    }
}

TEST(ProgramTitle, NameWithoutDirectoryAndExtensionFirstLetterKept) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Games\\Zerin\\FONTEDIT.EXE", "Fontedit"},
        {"/usr/local/bin/fontedit", "fontedit"},
        {"/opt/FontEdit.Debug.x86", "Fontedit"},
        {"fontEDIT", "fontedit"},
        {"/x/.hidden", ""},
        {"C:/Tools/FONTEDIT", "Fontedit"},
        {"", ""},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(ProgramTitle(path), title) << path;
    }
}

TEST(WithPeriod, AddedAfterCharactersAboveThePeriod) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open file ", "Cannot open file "},
        {"Cannot open file a.fnt", "Cannot open file a.fnt."},
        {"Cannot open file a.", "Cannot open file a."},
        {"Cannot open file a-", "Cannot open file a-"},
        {"Cannot open file dir/", "Cannot open file dir/."},
        {"Cannot open file Спиле", "Cannot open file Спиле."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(WithPeriod(message), shown) << message;
    }
}

}  // namespace
