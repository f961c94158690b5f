// The font file's Load and Save, byte for byte.
#include "font_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

using namespace fontedit;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A complete font file of height h whose every byte is a function of its offset.
std::string CompleteFile(unsigned h) {
    std::string bytes(FileSize(h), '\0');
    bytes[0] = static_cast<char>(h);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

class FontFileTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string Path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void sizesAndOffsets() {
        QCOMPARE(FileSize(12), std::size_t{2351});
        QCOMPARE(FileSize(0), std::size_t{95});
        QCOMPARE(ColumnMask(0), std::uint16_t{0x8000});
        QCOMPARE(ColumnMask(1), std::uint16_t{0x4000});
        QCOMPARE(ColumnMask(15), std::uint16_t{0x0001});
    }

    void completeFileRoundTripsByteForByte() {
        const std::string path = Path("complete.fnt");
        const std::string original = CompleteFile(12);
        QCOMPARE(original.size(), std::size_t{2351});
        WriteAll(path, original);

        FontFile font;
        Load(font, path);
        QCOMPARE(font.height, std::uint8_t{12});
        for (int g = 0; g < kGlyphCount; ++g) {
            QCOMPARE(font.widths[g], static_cast<std::uint8_t>(original[1 + g]));
        }
        // Glyph 5's third row starts at 95 + (5 * 12 + 2) * 2 = 219, low byte first.
        const auto lo = static_cast<std::uint8_t>(original[219]);
        const auto hi = static_cast<std::uint8_t>(original[220]);
        QCOMPARE(font.rows[5][2], static_cast<std::uint16_t>(lo | (hi << 8)));
        // Rows at or beyond H are 0.
        for (int g = 0; g < kGlyphCount; ++g) {
            for (int r = 12; r < kMaxRows; ++r) {
                QCOMPARE(font.rows[g][r], std::uint16_t{0});
            }
        }
        QCOMPARE(Encode(font), original);

        // Save over a file of the same size changes nothing.
        Save(font, path);
        QCOMPARE(ReadAll(path), original);
    }

    void rowMaskBitsAreColumns() {
        const std::string path = Path("mask.fnt");
        FontFile font;
        font.height = 1;
        font.rows[0][0] = 0x8001;  // columns 0 and 15
        WriteAll(path, std::string(FileSize(1), '\0'));
        Save(font, path);
        const std::string bytes = ReadAll(path);
        QCOMPARE(static_cast<std::uint8_t>(bytes[95]), std::uint8_t{0x01});  // low byte first
        QCOMPARE(static_cast<std::uint8_t>(bytes[96]), std::uint8_t{0x80});
        FontFile back;
        Load(back, path);
        QCOMPARE(back.rows[0][0], std::uint16_t{0x8001});
        QVERIFY(back.rows[0][0] & ColumnMask(0));
        QVERIFY(back.rows[0][0] & ColumnMask(15));
        QVERIFY(!(back.rows[0][0] & ColumnMask(1)));
    }

    void shortFileReadsZerosAndIsExtendedOnSave() {
        const std::string path = Path("short.fnt");
        const std::string complete = CompleteFile(12);
        // Cut inside a row: offset 220 is the high byte of glyph 5's third row.
        const std::string cut = complete.substr(0, 220);
        WriteAll(path, cut);

        FontFile font;
        Load(font, path);
        QCOMPARE(font.height, std::uint8_t{12});
        QCOMPARE(font.rows[5][2], static_cast<std::uint16_t>(static_cast<std::uint8_t>(complete[219])));
        QCOMPARE(font.rows[5][3], std::uint16_t{0});
        QCOMPARE(font.rows[93][11], std::uint16_t{0});

        Save(font, path);
        std::string expected = cut;
        expected.resize(FileSize(12), '\0');
        QCOMPARE(ReadAll(path), expected);
    }

    void fileEndingInsideTheWidths() {
        const std::string path = Path("widths.fnt");
        WriteAll(path, std::string("\x03\x05\x06", 3));
        FontFile font;
        Load(font, path);
        QCOMPARE(font.height, std::uint8_t{3});
        QCOMPARE(font.widths[0], std::uint8_t{5});
        QCOMPARE(font.widths[1], std::uint8_t{6});
        QCOMPARE(font.widths[2], std::uint8_t{0});
        Save(font, path);
        std::string expected("\x03\x05\x06", 3);
        expected.resize(FileSize(3), '\0');
        QCOMPARE(ReadAll(path), expected);
    }

    void emptyFileIsHeightZero() {
        const std::string path = Path("empty.fnt");
        WriteAll(path, "");
        FontFile font;
        font.height = 7;
        font.widths[3] = 9;
        Load(font, path);
        QVERIFY(font == FontFile{});
        Save(font, path);
        QCOMPARE(ReadAll(path), std::string(95, '\0'));
    }

    void heightZeroIsHeaderOnly() {
        const std::string path = Path("zero.fnt");
        const std::string original = CompleteFile(0);
        QCOMPARE(original.size(), std::size_t{95});
        WriteAll(path, original);
        FontFile font;
        Load(font, path);
        QCOMPARE(font.height, std::uint8_t{0});
        QCOMPARE(font.widths[93], static_cast<std::uint8_t>(original[94]));
        Save(font, path);
        QCOMPARE(ReadAll(path), original);
    }

    void longerFileKeepsItsTail() {
        const std::string path = Path("tail.fnt");
        const std::string original = CompleteFile(12);
        const std::string tail = "TAIL-THAT-STAYS";
        WriteAll(path, original + tail);
        FontFile font;
        Load(font, path);
        font.rows[0][0] ^= 0x8000;
        font.widths[93] = 16;
        Save(font, path);
        const std::string saved = ReadAll(path);
        QCOMPARE(saved.size(), original.size() + tail.size());
        QCOMPARE(saved.substr(original.size()), tail);
        QCOMPARE(saved.substr(0, original.size()), Encode(font));
        QCOMPARE(static_cast<std::uint8_t>(saved[94]), std::uint8_t{16});
    }

    void saveOpensWithoutTruncation() {
        // A smaller model over a bigger file: only its 95 + 188 bytes are written, the rest stays.
        const std::string path = Path("notrunc.fnt");
        const std::string original = CompleteFile(12);
        WriteAll(path, original);
        struct stat before {};
        QCOMPARE(::stat(path.c_str(), &before), 0);

        FontFile font;
        font.height = 1;
        font.widths.fill(4);
        font.rows[10][0] = 0x1234;
        Save(font, path);

        const std::string saved = ReadAll(path);
        QCOMPARE(saved.size(), original.size());
        QCOMPARE(saved.substr(0, FileSize(1)), Encode(font));
        QCOMPARE(saved.substr(FileSize(1)), original.substr(FileSize(1)));
        struct stat after {};
        QCOMPARE(::stat(path.c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);  // the same file, written in place
    }

    void saveNeverCreates() {
        const std::string path = Path("missing-save.fnt");
        FontFile font;
        font.height = 2;
        bool thrown = false;
        try {
            Save(font, path);
        } catch (const FileOpenError& e) {
            thrown = true;
            QCOMPARE(std::string(e.what()), "Cannot open file " + path);
        }
        QVERIFY(thrown);
        QVERIFY(!Exists(path));

        QVERIFY_THROWS_EXCEPTION(FileOpenError, Save(font, dir_.path().toStdString()));  // a directory
        QVERIFY_THROWS_EXCEPTION(FileOpenError, Save(font, ""));
    }

    void saveFailsOnReadOnlyFile() {
        if (::geteuid() == 0) {
            QSKIP("root may write a read-only file");
        }
        const std::string path = Path("readonly.fnt");
        const std::string original = CompleteFile(2);
        WriteAll(path, original);
        QCOMPARE(::chmod(path.c_str(), 0444), 0);
        FontFile font;
        QVERIFY_THROWS_EXCEPTION(FileOpenError, Save(font, path));
        QCOMPARE(ReadAll(path), original);
    }

    void loadMissingFileThrows() {
        const std::string path = Path("missing-load.fnt");
        FontFile font;
        font.height = 5;
        bool thrown = false;
        try {
            Load(font, path);
        } catch (const FileOpenError& e) {
            thrown = true;
            QCOMPARE(std::string(e.what()), "Cannot open file " + path);
            QCOMPARE(e.path(), path);
        }
        QVERIFY(thrown);
        QCOMPARE(font.height, std::uint8_t{0});
        QVERIFY(!Exists(path));
        QVERIFY_THROWS_EXCEPTION(FileOpenError, Load(font, ""));
        QVERIFY_THROWS_EXCEPTION(FileOpenError, Load(font, dir_.path().toStdString()));
    }

    void heightAbove32IsRefused() {
        const std::string path = Path("tall.fnt");
        WriteAll(path, CompleteFile(40));
        FontFile font;
        font.height = 3;
        font.widths[0] = 3;
        bool thrown = false;
        try {
            Load(font, path);
        } catch (const HeightTooLargeError& e) {
            thrown = true;
            QCOMPARE(e.height(), 40u);
            QCOMPARE(e.path(), path);
            QVERIFY(std::string(e.what()).find(path) != std::string::npos);
            QVERIFY(std::string(e.what()).find("40") != std::string::npos);
        }
        QVERIFY(thrown);
        QVERIFY(font == FontFile{});  // left empty

        // 32 rows still fit, all of them.
        const std::string path32 = Path("h32.fnt");
        const std::string original = CompleteFile(32);
        WriteAll(path32, original);
        Load(font, path32);
        QCOMPARE(font.height, std::uint8_t{32});
        QCOMPARE(Encode(font), original);
    }
};

QTEST_APPLESS_MAIN(FontFileTest)
#include "font_file_test.moc"
