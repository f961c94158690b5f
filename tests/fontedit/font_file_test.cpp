// The font file's Load and Save, byte for byte.
#include "font_file.h"

#include "font_files.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

using namespace fontedit;
using namespace fontedit::test;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with an empty folder of
// its own and finds no file left over from another test.
class FontFileTest : public ::testing::Test {
protected:
    ScratchFolder dir_;
    std::string Path(const char* name) const { return dir_.Path(name); }
};

// A file is one height byte, one width byte for each of the 94 glyphs, then two bytes for each row
// of each glyph: 1 + 94 + 94 * 12 * 2 = 2351. Column 0 is the highest bit of a row, so column c
// has the mask 0x8000 >> c.
TEST_F(FontFileTest, SizesAndOffsets) {
    EXPECT_EQ(FileSize(12), std::size_t{2351});
    EXPECT_EQ(FileSize(0), std::size_t{95});
    EXPECT_EQ(ColumnMask(0), std::uint16_t{0x8000});
    EXPECT_EQ(ColumnMask(1), std::uint16_t{0x4000});
    EXPECT_EQ(ColumnMask(15), std::uint16_t{0x0001});
}

TEST_F(FontFileTest, CompleteFileRoundTripsByteForByte) {
    const std::string path = Path("complete.fnt");
    const std::string original = CompleteFile(12);
    ASSERT_EQ(original.size(), std::size_t{2351});
    WriteAll(path, original);

    FontFile font;
    Load(font, path);
    EXPECT_EQ(font.height, std::uint8_t{12});
    for (int g = 0; g < kGlyphCount; ++g) {
        // Glyph g's width sits at offset 1 + g. The pattern's first width is 1 * 37 + 11 = 48,
        // more than the 16 columns of a row, so this also shows that Load takes widths as they are
        // and doesn't clamp them.
        EXPECT_EQ(font.widths[g], static_cast<std::uint8_t>(original[1 + g]));
    }
    // Glyph 5's third row starts at 95 + (5 * 12 + 2) * 2 = 219, low byte first.
    const auto lo = static_cast<std::uint8_t>(original[219]);
    // The two bytes are 0xB2 and 0xD7, so the row is 0xD7B2. Both are above 0x7F, and where char
    // is signed they would sign-extend without the casts to uint8_t.
    const auto hi = static_cast<std::uint8_t>(original[220]);
    EXPECT_EQ(font.rows[5][2], static_cast<std::uint16_t>(lo | (hi << 8)));
    // Rows at or beyond H are 0.
    for (int g = 0; g < kGlyphCount; ++g) {
        for (int r = 12; r < kMaxRows; ++r) {
            EXPECT_EQ(font.rows[g][r], std::uint16_t{0});
        }
    }
    EXPECT_EQ(Encode(font), original);

    // Save over a file of the same size changes nothing.
    Save(font, path);
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(FontFileTest, RowMaskBitsAreColumns) {
    const std::string path = Path("mask.fnt");
    FontFile font;
    font.height = 1;
    font.rows[0][0] = 0x8001;  // columns 0 and 15
    // Save opens a file that exists and doesn't create one, so a blank of the full 95 + 188 = 283
    // bytes has to be there first.
    WriteAll(path, std::string(FileSize(1), '\0'));
    Save(font, path);
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[95]), std::uint8_t{0x01});  // low byte first
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[96]), std::uint8_t{0x80});
    FontFile back;
    Load(back, path);
    EXPECT_EQ(back.rows[0][0], std::uint16_t{0x8001});
    EXPECT_TRUE(back.rows[0][0] & ColumnMask(0));
    EXPECT_TRUE(back.rows[0][0] & ColumnMask(15));
    EXPECT_FALSE(back.rows[0][0] & ColumnMask(1));
}

TEST_F(FontFileTest, ShortFileReadsZerosAndIsExtendedOnSave) {
    const std::string path = Path("short.fnt");
    const std::string complete = CompleteFile(12);
    // Cut inside a row: offset 220 is the high byte of glyph 5's third row.
    const std::string cut = complete.substr(0, 220);
    WriteAll(path, cut);

    FontFile font;
    Load(font, path);
    EXPECT_EQ(font.height, std::uint8_t{12});
    // Only the low byte at offset 219 is in the file, 0xB2, and the absent high byte counts as 0,
    // so the row reads 0x00B2. The half row is kept, not dropped.
    EXPECT_EQ(font.rows[5][2], static_cast<std::uint16_t>(static_cast<std::uint8_t>(complete[219])));
    EXPECT_EQ(font.rows[5][3], std::uint16_t{0});
    EXPECT_EQ(font.rows[93][11], std::uint16_t{0});

    Save(font, path);
    std::string expected = cut;
    // resize only appends: the 220 old bytes stay and 2351 - 220 = 2131 zeros follow, the same
    // zeros that Load put into the model.
    expected.resize(FileSize(12), '\0');
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(FontFileTest, FileEndingInsideTheWidths) {
    const std::string path = Path("widths.fnt");
    WriteAll(path, std::string("\x03\x05\x06", 3));
    FontFile font;
    Load(font, path);
    EXPECT_EQ(font.height, std::uint8_t{3});
    EXPECT_EQ(font.widths[0], std::uint8_t{5});
    EXPECT_EQ(font.widths[1], std::uint8_t{6});
    EXPECT_EQ(font.widths[2], std::uint8_t{0});
    Save(font, path);
    std::string expected("\x03\x05\x06", 3);
    // Height 3 calls for 95 + 3 * 188 = 659 bytes, so saving turns the 3-byte file into a complete
    // one with 656 zeros added.
    expected.resize(FileSize(3), '\0');
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(FontFileTest, EmptyFileIsHeightZero) {
    const std::string path = Path("empty.fnt");
    WriteAll(path, "");
    FontFile font;
    // Stale values go in first, to prove that Load clears the whole model and doesn't merely skip
    // what the file lacks.
    font.height = 7;
    font.widths[3] = 9;
    Load(font, path);
    EXPECT_TRUE(font == FontFile{});
    Save(font, path);
    EXPECT_EQ(ReadAll(path), std::string(95, '\0'));
}

TEST_F(FontFileTest, HeightZeroIsHeaderOnly) {
    const std::string path = Path("zero.fnt");
    const std::string original = CompleteFile(0);
    ASSERT_EQ(original.size(), std::size_t{95});
    WriteAll(path, original);
    FontFile font;
    Load(font, path);
    EXPECT_EQ(font.height, std::uint8_t{0});
    EXPECT_EQ(font.widths[93], static_cast<std::uint8_t>(original[94]));
    Save(font, path);
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(FontFileTest, LongerFileKeepsItsTail) {
    const std::string path = Path("tail.fnt");
    const std::string original = CompleteFile(12);
    const std::string tail = "TAIL-THAT-STAYS";
    WriteAll(path, original + tail);
    FontFile font;
    Load(font, path);
    // The two edits touch a row and the header, at offsets 96 and 94, so the checks below can tell
    // a real save from a file left as it was.
    font.rows[0][0] ^= 0x8000;
    font.widths[93] = 16;
    Save(font, path);
    const std::string saved = ReadAll(path);
    ASSERT_EQ(saved.size(), original.size() + tail.size());
    EXPECT_EQ(saved.substr(original.size()), tail);
    EXPECT_EQ(saved.substr(0, original.size()), Encode(font));
    EXPECT_EQ(static_cast<std::uint8_t>(saved[94]), std::uint8_t{16});
}

TEST_F(FontFileTest, SaveOpensWithoutTruncation) {
    // A smaller model over a bigger file: only its 95 + 188 bytes are written, the rest stays.
    const std::string path = Path("notrunc.fnt");
    const std::string original = CompleteFile(12);
    WriteAll(path, original);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    FontFile font;
    font.height = 1;
    font.widths.fill(4);
    font.rows[10][0] = 0x1234;
    Save(font, path);

    const std::string saved = ReadAll(path);
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(saved.substr(0, FileSize(1)), Encode(font));
    // The model with height 1 ends at offset 283. From there to 2350 the file must still hold the
    // old rows, though its height byte now says 1.
    EXPECT_EQ(saved.substr(FileSize(1)), original.substr(FileSize(1)));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written in place
}

TEST_F(FontFileTest, SaveNeverCreates) {
    const std::string path = Path("missing-save.fnt");
    FontFile font;
    font.height = 2;
    try {
        Save(font, path);
        ADD_FAILURE() << "Save created or wrote " << path;
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
    }
    EXPECT_FALSE(Exists(path));

    EXPECT_THROW(Save(font, dir_.path().string()), FileOpenError);  // a directory
    EXPECT_THROW(Save(font, ""), FileOpenError);
}

TEST_F(FontFileTest, SaveFailsOnReadOnlyFile) {
    // A superuser may write to a file despite mode 0444, so the test is skipped, with the reason,
    // when the permission bits can't be relied on.
    if (std::string why = WhyPermissionsCannotBeTested(); !why.empty()) GTEST_SKIP() << why;
    const std::string path = Path("readonly.fnt");
    const std::string original = CompleteFile(2);
    WriteAll(path, original);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    HandOver(dir_.path());
    // Save, by a user whom the permission bits stop: 0 when it refuses as it should.
    int saved = RunUnprivileged([&path] {
        try {
            FontFile font;
            Save(font, path);
            return 1;
        } catch (const FileOpenError& e) {
            return std::string(e.what()) == "Cannot open file " + path ? 0 : 2;
        }
    });
    EXPECT_EQ(saved, 0) << "1: saved, 2: another message";
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(FontFileTest, LoadMissingFileThrows) {
    const std::string path = Path("missing-load.fnt");
    FontFile font;
    font.height = 5;
    try {
        Load(font, path);
        ADD_FAILURE() << "Load opened " << path;
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        EXPECT_EQ(e.path(), path);
    }
    // Load leaves the model reset even when it can't open the file: height 5 is gone, so a caller
    // that catches the exception holds an empty font, not the previous one.
    EXPECT_EQ(font.height, std::uint8_t{0});
    EXPECT_FALSE(Exists(path));
    EXPECT_THROW(Load(font, ""), FileOpenError);
    // POSIX lets a directory be opened for reading, and only the read then fails, so a successful
    // open alone doesn't prove that there is a file to load.
    EXPECT_THROW(Load(font, dir_.path().string()), FileOpenError);
}

TEST_F(FontFileTest, HeightAbove32IsRefused) {
    const std::string path = Path("tall.fnt");
    // The file has all 95 + 40 * 188 = 7615 bytes, so it is the height that gets it refused and
    // not a shortage of data.
    WriteAll(path, CompleteFile(40));
    FontFile font;
    font.height = 3;
    font.widths[0] = 3;
    try {
        Load(font, path);
        ADD_FAILURE() << "a font 40 rows high was loaded";
    } catch (const HeightTooLargeError& e) {
        EXPECT_EQ(e.height(), 40u);
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(std::string(e.what()), "The font file " + path +
                                             " has glyphs 40 rows high; this editor holds at most 32 rows, so the "
                                             "font was not loaded");
    }
    EXPECT_TRUE(font == FontFile{});  // left empty

    // 32 rows still fit, all of them.
    const std::string path32 = Path("h32.fnt");
    const std::string original = CompleteFile(32);
    WriteAll(path32, original);
    Load(font, path32);
    EXPECT_EQ(font.height, std::uint8_t{32});
    EXPECT_EQ(Encode(font), original);
}

}  // namespace
