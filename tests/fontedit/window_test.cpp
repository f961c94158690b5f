// The editor window, driven through its widgets on the offscreen platform.
#include "font_file.h"
#include "message_box.h"
#include "sample_font.h"
#include "tform1.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace fontedit;

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A font of height h with recognisable rows: glyph g row k holds a pattern of g and k.
FontFile PatternFont(unsigned h) {
    FontFile font;
    font.height = static_cast<std::uint8_t>(h);
    for (int g = 0; g < kGlyphCount; ++g) {
        font.widths[g] = static_cast<std::uint8_t>(1 + g % 16);
        for (unsigned k = 0; k < h; ++k) {
            font.rows[g][k] = static_cast<std::uint16_t>((g * 2654435761u + k * 40503u) >> 7);
        }
    }
    return font;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::vector<MessageBoxRequest> boxes_;
    MessageBoxHandler previous_;

    QString Path(const QString& name) const { return dir_.path() + "/" + name; }

    QString WriteFont(const QString& name, const FontFile& font) {
        const QString path = Path(name);
        WriteAll(path, Encode(font));
        return path;
    }

    // A press and release at (x, y) through the widget's event handling. (QTest::mouseClick takes the
    // point (0, 0) for "the centre", so the events are built here.)
    static void Click(QWidget* widget, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF local(x + 0.5, y + 0.5);
        const QPointF global = widget->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // The screen pixel of the image control as the widget paints it.
    static QRgb Shown(TImage* image, int x, int y) {
        return image->grab().toImage().pixel(x, y);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& request) { boxes_.push_back(request); });
    }
    void cleanupTestCase() { SetMessageBoxHandler(previous_); }
    void init() { boxes_.clear(); }

    void programTitleAndPeriodRule() {
        QCOMPARE(ProgramTitle("C:\\Games\\Zerin\\FONTEDIT.EXE"), QString("Fontedit"));
        QCOMPARE(ProgramTitle("/usr/local/bin/fontedit"), QString("fontedit"));
        QCOMPARE(ProgramTitle("/opt/FontEdit.Debug.x86"), QString("Fontedit"));
        QCOMPARE(ProgramTitle("fontEDIT"), QString("fontedit"));
        QCOMPARE(ProgramTitle("/x/.hidden"), QString());
        QCOMPARE(ProgramTitle(), ProgramTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(ProgramTitle(), QString("fontedit_window_test"));

        QCOMPARE(WithPeriod("Cannot open file "), QString("Cannot open file "));
        QCOMPARE(WithPeriod("Cannot open file a.fnt"), QString("Cannot open file a.fnt."));
        QCOMPARE(WithPeriod("Cannot open file a."), QString("Cannot open file a."));
        QCOMPARE(WithPeriod("Cannot open file a-"), QString("Cannot open file a-"));
        QCOMPARE(WithPeriod("Cannot open file dir/"), QString("Cannot open file dir/."));
        QCOMPARE(WithPeriod(""), QString());
    }

    void defaultBoxIsCriticalWithOk() {
        MessageBoxRequest request;
        request.caption = "Fontedit";
        request.text = "Cannot open file x.";
        std::unique_ptr<QMessageBox> box = MakeMessageBox(request);
        QCOMPARE(box->windowTitle(), QString("Fontedit"));
        QCOMPARE(box->text(), QString("Cannot open file x."));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void windowDesign() {
        TForm1 form(WriteFont("design.fnt", PatternFont(12)));
        QCOMPARE(form.objectName(), QString("Form1"));
        QCOMPARE(form.windowTitle(), QString("Tellvarn's Zerin Font Editor 0.1"));
        QCOMPARE(form.font().family(), QString("MS Sans Serif"));  // as asked; Qt falls back when missing
        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
        QVERIFY(form.autoFillBackground());

        QCOMPARE(form.Image1->objectName(), QString("Image1"));
        QCOMPARE(form.Image1->geometry(), QRect(8, 8, 512, 241));
        QCOMPARE(form.Image2->objectName(), QString("Image2"));
        QCOMPARE(form.Image2->geometry(), QRect(536, 56, 128, 192));
        QCOMPARE(form.TrackBar1->objectName(), QString("TrackBar1"));
        QCOMPARE(form.TrackBar1->geometry(), QRect(528, 8, 225, 45));
        QCOMPARE(form.TrackBar1->orientation(), Qt::Horizontal);
        QCOMPARE(form.TrackBar1->minimum(), 0);
        QCOMPARE(form.TrackBar1->maximum(), 16);
        QCOMPARE(form.TrackBar1->value(), 1);
        QCOMPARE(form.TrackBar1->tickInterval(), 1);
        QCOMPARE(form.TrackBar1->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(form.TrackBar1->singleStep(), 1);
        QCOMPARE(form.TrackBar1->pageStep(), 2);
        QCOMPARE(form.Button1->objectName(), QString("Button1"));
        QCOMPARE(form.Button1->geometry(), QRect(672, 56, 81, 193));
        QCOMPARE(form.Button1->text(), QString("Save Font"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QCOMPARE(form.frameGeometry().size(), QSize(770, 292));
        QCOMPARE(form.frameGeometry().topLeft(), QPoint(312, 393));
        QVERIFY(form.minimumSize().width() < 770);  // sizeable

        // Tab order: slider, then button; the slider has the focus first.
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.TrackBar1));
        QWidget* next = form.TrackBar1->nextInFocusChain();
        while (next != nullptr && next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, static_cast<QWidget*>(form.Button1));
        QCOMPARE(form.Image1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form.Image2->focusPolicy(), Qt::NoFocus);
    }

    void startDrawsOverviewAndEmptyZoom() {
        const FontFile font = PatternFont(12);
        TForm1 form(WriteFont("start.fnt", font));
        QVERIFY(boxes_.empty());
        QVERIFY(form.loaded);
        QCOMPARE(form.selected, -1);
        QVERIFY(form.fontFile == font);
        QVERIFY(form.Image1->HasPicture());
        QCOMPARE(form.Image1->Picture().size(), QSize(512, 241));
        QCOMPARE(form.Image2->Picture().size(), QSize(128, 192));
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 128; ++x) {
                QCOMPARE(form.Image2->Pixel(x, y), kWhite);
            }
        }
    }

    void overviewPixels() {
        const FontFile font = PatternFont(12);
        TForm1 form(WriteFont("overview.fnt", font));
        const int h = 12;
        for (int y = 0; y < 241; ++y) {
            for (int x = 0; x < 512; ++x) {
                const int i = x / 16, c = x % 16;
                const int j = y / h, k = y % h;
                const int g = j * 32 + i;
                const bool ink = j < 3 && g < kGlyphCount && (font.rows[g][k] & ColumnMask(c));
                // All 16 columns, whatever the width; cells 94, 95 and everything below row 3 white.
                QCOMPARE(form.Image1->Pixel(x, y), ink ? kBlack : kWhite);
            }
        }
        // What the widget shows is its retained surface.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), form.Image1->Picture().size());
        QVERIFY(shown == form.Image1->Picture());
    }

    void overviewClicksSelect() {
        TForm1 form(WriteFont("clicks.fnt", PatternFont(12)));
        struct Case { int x, y, g; };
        const Case cases[] = {{0, 0, 0},      {15, 11, 0},    {16, 0, 1},       {511, 0, 31},   {0, 12, 32},
                              {100, 20, 38},  {0, 24, 64},    {479, 35, 93},    {3 * 16 + 5, 30, 67}};
        for (const Case& c : cases) {
            form.selected = -1;
            Click(form.Image1, c.x, c.y);
            QCOMPARE(form.selected, c.g);
        }
        // Any button selects.
        form.selected = -1;
        Click(form.Image1, 20, 13, Qt::RightButton);
        QCOMPARE(form.selected, 33);

        // Cells 94 and 95, and below the third row: nothing.
        form.selected = 7;
        Click(form.Image1, 480, 24);
        Click(form.Image1, 495, 35);
        Click(form.Image1, 496, 30);
        Click(form.Image1, 511, 35);
        Click(form.Image1, 0, 36);
        Click(form.Image1, 200, 240);
        QCOMPARE(form.selected, 7);
    }

    void overviewClickWithHeightZeroSelectsNothing() {
        FontFile font;
        font.widths.fill(3);
        TForm1 form(WriteFont("h0.fnt", font));
        QVERIFY(form.loaded);
        Click(form.Image1, 0, 0);
        Click(form.Image1, 300, 200);
        QCOMPARE(form.selected, -1);
        QCOMPARE(form.TrackBar1->value(), 1);
    }

    void zoomClicksToggleTheMaskedBit() {
        FontFile font = PatternFont(12);
        font.widths[40] = 10;
        TForm1 form(WriteFont("zoom.fnt", font));

        // Before any selection: nothing changes, but Redraw runs.
        Click(form.Image2, 0, 0);
        QVERIFY(form.fontFile == font);

        Click(form.Image1, 8 * 16 + 3, 12 + 5);  // glyph 40
        QCOMPARE(form.selected, 40);
        QCOMPARE(form.TrackBar1->value(), 10);
        QCOMPARE(form.fontFile.widths[40], std::uint8_t{10});

        for (int c = 0; c < 16; ++c) {
            for (int r = 0; r < 24; ++r) {
                const FontFile before = form.fontFile;
                Click(form.Image2, c * 8 + (c + r) % 8, r * 8 + 7 - r % 8);
                FontFile expected = before;
                if (c < 10 && r < 12) {
                    expected.rows[40][r] ^= ColumnMask(c);
                }
                QVERIFY2(form.fontFile == expected, qPrintable(QString("column %1 row %2").arg(c).arg(r)));
            }
        }
        // Clicking the same pixel twice restores the glyph.
        const FontFile before = form.fontFile;
        Click(form.Image2, 20, 30);
        QCOMPARE(form.fontFile.rows[40][3], static_cast<std::uint16_t>(before.rows[40][3] ^ ColumnMask(2)));
        Click(form.Image2, 21, 31, Qt::RightButton);
        QVERIFY(form.fontFile == before);
        // A double click counts as two presses. Through the window system the second press arrives as
        // a double-click event: press, release, double click, release.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, form.Image2->mapTo(&form, QPoint(9, 9)));
        QVERIFY(form.fontFile == before);
        // One click through the window system toggles once.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, form.Image2->mapTo(&form, QPoint(9, 9)));
        QCOMPARE(form.fontFile.rows[40][1], static_cast<std::uint16_t>(before.rows[40][1] ^ ColumnMask(1)));
    }

    void zoomPixels() {
        FontFile font = PatternFont(12);
        font.widths[5] = 7;
        font.rows[5][0] = 0xFFFF;
        TForm1 form(WriteFont("zoompix.fnt", font));
        Click(form.Image1, 5 * 16, 0);
        QCOMPARE(form.selected, 5);
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 128; ++x) {
                const int c = x / 8, k = y / 8;
                const bool ink = c < 7 && k < 12 && (form.fontFile.rows[5][k] & ColumnMask(c));
                QCOMPARE(form.Image2->Pixel(x, y), ink ? kBlack : kWhite);
            }
        }
        // Row 0 is full but only columns below the width show.
        QCOMPARE(form.Image2->Pixel(55, 0), kBlack);
        QCOMPARE(form.Image2->Pixel(56, 0), kWhite);
        // Shown by the widget as drawn.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Shown(form.Image2, 55, 0) & 0xFFFFFF, kBlack & 0xFFFFFF);
        QCOMPARE(Shown(form.Image2, 56, 0) & 0xFFFFFF, kWhite & 0xFFFFFF);
    }

    void zoomCutsRowsBeyond24() {
        FontFile font;
        font.height = 30;
        font.widths.fill(16);
        for (int k = 0; k < 30; ++k) {
            font.rows[0][k] = 0x8000;
        }
        TForm1 form(WriteFont("tall30.fnt", font));
        Click(form.Image1, 0, 0);
        QCOMPARE(form.selected, 0);
        QCOMPARE(form.Image2->Picture().height(), 192);
        QCOMPARE(form.Image2->Pixel(0, 191), kBlack);  // row 23
        // Rows 24 ... 29 cannot be clicked either: the image ends at 192.
        QCOMPARE(form.Image1->Pixel(0, 29), kBlack);   // the overview shows all 30 rows
        QCOMPARE(form.Image1->Pixel(0, 30 + 0), kWhite);  // glyph 32's cell, empty
    }

    void sliderStartPositionChangesNothing() {
        const FontFile font = PatternFont(12);
        TForm1 form(WriteFont("slider0.fnt", font));
        QCOMPARE(form.TrackBar1->value(), 1);
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);  // no glyph selected: only Redraw
        QCOMPARE(form.TrackBar1->value(), 2);
        QVERIFY(form.fontFile == font);
    }

    void sliderSetsWidthOnEveryUserAction() {
        FontFile font = PatternFont(12);
        font.widths[2] = 5;
        TForm1 form(WriteFont("slider.fnt", font));
        Click(form.Image1, 2 * 16, 0);
        QCOMPARE(form.TrackBar1->value(), 5);
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);
        QCOMPARE(form.fontFile.widths[2], std::uint8_t{6});
        QTest::keyClick(form.TrackBar1, Qt::Key_PageUp);
        QCOMPARE(form.fontFile.widths[2], std::uint8_t{8});  // page size 2
        QTest::keyClick(form.TrackBar1, Qt::Key_Left);
        QCOMPARE(form.fontFile.widths[2], std::uint8_t{7});
        QTest::keyClick(form.TrackBar1, Qt::Key_End);
        QCOMPARE(form.fontFile.widths[2], std::uint8_t{16});
        QTest::keyClick(form.TrackBar1, Qt::Key_Home);
        QCOMPARE(form.fontFile.widths[2], std::uint8_t{0});
        // The zoom follows the width at once: width 0 shows nothing.
        for (int x = 0; x < 128; x += 8) {
            QCOMPARE(form.Image2->Pixel(x, 0), kWhite);
        }
        // Selecting another glyph whose width equals the slider's position fires no change.
        form.fontFile.widths[3] = 0;
        Click(form.Image1, 3 * 16, 0);
        QCOMPARE(form.selected, 3);
        QCOMPARE(form.fontFile.widths[2], std::uint8_t{0});
        QCOMPARE(form.fontFile.widths[3], std::uint8_t{0});
    }

    void width20FromAnotherPositionBecomes16() {
        FontFile font = PatternFont(12);
        font.widths[10] = 20;
        const QString path = WriteFont("w20a.fnt", font);
        TForm1 form(path);
        QCOMPARE(form.TrackBar1->value(), 1);
        Click(form.Image1, 10 * 16, 0);
        QCOMPARE(form.selected, 10);
        QCOMPARE(form.TrackBar1->value(), 16);
        QCOMPARE(form.fontFile.widths[10], std::uint8_t{16});  // the change event ran
        form.Button1Click();
        QCOMPARE(static_cast<std::uint8_t>(ReadAll(path)[1 + 10]), std::uint8_t{16});
    }

    void width20AtSixteenStaysUntilTheSliderMoves() {
        FontFile font = PatternFont(12);
        font.widths[10] = 20;
        font.widths[11] = 16;
        const QString path = WriteFont("w20b.fnt", font);
        TForm1 form(path);
        Click(form.Image1, 11 * 16, 0);  // slider to 16 through glyph 11
        QCOMPARE(form.TrackBar1->value(), 16);
        Click(form.Image1, 10 * 16, 0);  // already at 16: no change event
        QCOMPARE(form.selected, 10);
        QCOMPARE(form.TrackBar1->value(), 16);
        QCOMPARE(form.fontFile.widths[10], std::uint8_t{20});
        // The zoom shows at most 16 columns and clicks there toggle bits below the stored width.
        const std::uint16_t row0 = form.fontFile.rows[10][0];
        Click(form.Image2, 15 * 8, 0);
        QCOMPARE(form.fontFile.rows[10][0], static_cast<std::uint16_t>(row0 ^ ColumnMask(15)));
        // Saved as 20.
        form.Button1Click();
        QCOMPARE(static_cast<std::uint8_t>(ReadAll(path)[1 + 10]), std::uint8_t{20});
        // Pressing Right at 16 moves nothing, yet the handler runs: the width becomes 16.
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);
        QCOMPARE(form.TrackBar1->value(), 16);
        QCOMPARE(form.fontFile.widths[10], std::uint8_t{16});
    }

    void sliderHandlerRunsAtTheEnds() {
        FontFile font = PatternFont(12);
        font.widths[0] = 0;
        TForm1 form(WriteFont("ends.fnt", font));
        Click(form.Image1, 0, 0);
        QCOMPARE(form.TrackBar1->value(), 0);
        form.fontFile.widths[0] = 9;  // stored behind the slider's back
        QTest::keyClick(form.TrackBar1, Qt::Key_Left);  // at 0 already
        QCOMPARE(form.TrackBar1->value(), 0);
        QCOMPARE(form.fontFile.widths[0], std::uint8_t{0});
    }

    void sliderMouseActions() {
        FontFile font = PatternFont(12);
        font.widths[1] = 4;
        TForm1 form(WriteFont("mouse.fnt", font));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Click(form.Image1, 16, 0);
        QCOMPARE(form.TrackBar1->value(), 4);
        QSignalSpy actions(form.TrackBar1, &QAbstractSlider::actionTriggered);
        // A wheel or drag goes through actionTriggered too; trigger the drag action as a drag does.
        form.TrackBar1->setSliderDown(true);
        form.TrackBar1->setSliderPosition(12);
        form.TrackBar1->setSliderDown(false);
        QVERIFY(actions.count() >= 1);
        QCOMPARE(form.fontFile.widths[1], std::uint8_t{12});
    }

    void sliderWheel() {
        FontFile font = PatternFont(12);
        font.widths[1] = 4;
        TForm1 form(WriteFont("wheel.fnt", font));
        Click(form.Image1, 16, 0);
        QCOMPARE(form.TrackBar1->value(), 4);
        const QPointF at(100, 20);
        QWheelEvent wheel(at, form.TrackBar1->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.TrackBar1, &wheel);
        QVERIFY(form.TrackBar1->value() != 4);
        QCOMPARE(static_cast<int>(form.fontFile.widths[1]), form.TrackBar1->value());
    }

    void saveButtonWritesInPlace() {
        const FontFile font = PatternFont(12);
        const QString path = Path("save.fnt");
        const std::string original = Encode(font) + "tail";
        WriteAll(path, original);
        TForm1 form(path);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Click(form.Image1, 0, 0);
        Click(form.Image2, 0, 0);  // glyph 0 has width 1: toggles column 0 of row 0
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(boxes_.empty());
        FontFile expected = font;
        expected.rows[0][0] ^= 0x8000;
        QCOMPARE(ReadAll(path), Encode(expected) + "tail");
    }

    void missingFileBox() {
        const QString path = Path("no-such.fnt");
        TForm1 form(path);
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, ProgramTitle());
        QCOMPARE(boxes_[0].text, "Cannot open file " + path + ".");
        QCOMPARE(boxes_[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes_[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!form.loaded);
        QCOMPARE(form.fontFile.height, std::uint8_t{0});
        QVERIFY(form.fontFile == FontFile{});
        QCOMPARE(form.selected, -1);
        // Both images blank until the first Redraw, which a zoom click brings.
        QVERIFY(!form.Image1->HasPicture());
        QVERIFY(!form.Image2->HasPicture());
        Click(form.Image1, 0, 0);  // height 0: nothing, not even Redraw
        QVERIFY(!form.Image1->HasPicture());
        Click(form.Image2, 0, 0);
        QVERIFY(form.Image1->HasPicture());
        QCOMPARE(form.Image1->Pixel(0, 0), kWhite);

        // (a) Save Font writes nothing and says so.
        boxes_.clear();
        form.Button1Click();
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].text, "No font was loaded from " + path + ", so nothing was saved.");
        QVERIFY(!QFile::exists(path));
    }

    void missingArgumentBox() {
        TForm1 form(QString{});
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, ProgramTitle());
        QCOMPARE(boxes_[0].text, QString("Cannot open file "));  // no period after the space
        QVERIFY(!form.loaded);
        boxes_.clear();
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);  // the first slider move draws
        QVERIFY(form.Image2->HasPicture());
        form.Button1Click();
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].text, QString("No font was loaded, so nothing was saved."));
    }

    void heightAbove32IsRefused() {
        FontFile font;  // the model cannot hold 40 rows: write the file by hand
        std::string bytes(FileSize(40), '\x55');
        bytes[0] = 40;
        const QString path = Path("tall40.fnt");
        WriteAll(path, bytes);
        TForm1 form(path);
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, ProgramTitle());
        QVERIFY(boxes_[0].text.contains(path));
        QVERIFY(boxes_[0].text.contains("40"));
        QVERIFY(boxes_[0].text.endsWith('.'));
        QCOMPARE(boxes_[0].icon, QMessageBox::Critical);
        // The window opens empty, as after a failed load.
        QVERIFY(!form.loaded);
        QVERIFY(form.fontFile == font);
        QVERIFY(!form.Image1->HasPicture());
        QVERIFY(!form.Image2->HasPicture());
        // (a) applies: the file is not overwritten.
        boxes_.clear();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].text, "No font was loaded from " + path + ", so nothing was saved.");
        QCOMPARE(ReadAll(path), bytes);
    }

    void saveFailureBox() {
        const FontFile font = PatternFont(3);
        const QString path = WriteFont("vanish.fnt", font);
        TForm1 form(path);
        QVERIFY(form.loaded);
        QVERIFY(QFile::remove(path));
        Click(form.Image1, 0, 0);
        Click(form.Image2, 0, 0);
        const FontFile model = form.fontFile;
        form.Button1Click();
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, ProgramTitle());
        QCOMPARE(boxes_[0].text, "Cannot open file " + path + ".");
        QVERIFY(!QFile::exists(path));  // never created
        QVERIFY(form.fontFile == model);
    }

    void sampleFont() {
        const FontFile font = MakeSampleFont();
        QCOMPARE(font.height, std::uint8_t{kSampleHeight});
        int inked = 0;
        for (int g = 0; g < kGlyphCount; ++g) {
            QVERIFY(font.widths[g] >= 1 && font.widths[g] <= 16);
            for (int k = 0; k < kSampleHeight; ++k) {
                inked += font.rows[g][k] != 0 ? 1 : 0;
            }
        }
        QVERIFY(inked > kGlyphCount * 3);  // every glyph has some ink, most several rows
        const QString path = Path("sample.fnt");
        QVERIFY(WriteSampleFont(path.toStdString()));
        QCOMPARE(ReadAll(path), Encode(font));
        TForm1 form(path);
        QVERIFY(form.loaded);
        QVERIFY(boxes_.empty());
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
