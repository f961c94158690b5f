// The Qt window as a view of the editor model, driven through its widgets on the offscreen platform:
// its design, that its events reach the model, that it shows the model's images, and its boxes.
// What the model then does is tested without a window (editor_test.cpp).
#include "editor.h"
#include "font_files.h"
#include "message_box.h"
#include "sample_font.h"
#include "tform1.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

using namespace fontedit;

namespace {

std::string ReadAll(const QString& path) { return test::ReadAll(path.toStdString()); }

void WriteAll(const QString& path, const std::string& bytes) { test::WriteAll(path.toStdString(), bytes); }

using test::PatternFont;

}  // namespace

// QtTest runs the private slots as tests in the order they are declared, with initTestCase first,
// init before each test and cleanupTestCase last. The slots share one object, hence one folder and
// one list of boxes: each slot uses file names of its own, and init empties the list. A form loads
// its font in the constructor, so a slot that needs a font writes the file first.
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
        // Half a pixel is added so that the point lies in the middle of pixel (x, y). The buttons
        // argument is the state after the event: the pressed button for the press, none for the
        // release. sendEvent delivers at once and needs no visible window, so callers can check
        // the model right after.
        const QPointF local(x + 0.5, y + 0.5);
        const QPointF global = widget->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // What the image control shows on screen, as the model's 0xFFRRGGBB pixels.
    static std::vector<std::uint32_t> Shown(TImage* image) {
        // grab() paints the widget into a pixmap, and RGB32 makes each pixel opaque, so pixel()
        // yields 0xFF in the top byte as the model has it. The loops go row by row, which the
        // comparison with the model's flat vector depends on.
        const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                pixels.push_back(shown.pixel(x, y));
            }
        }
        return pixels;
    }

    // Checks that exactly one box has come since the list was last cleared, then clears it, so a
    // slot can call this again for the next box. A QCOMPARE that fails returns from this helper
    // alone, and the calling slot goes on.
    void ExpectBox(const QString& text) {
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, ProgramTitle());
        QCOMPARE(boxes_[0].text, text);
        QCOMPARE(boxes_[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes_[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        boxes_.clear();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // From here on a box is recorded in boxes_. The lambda holds this, so the old handler has
        // to be back before the object goes away.
        previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& request) { boxes_.push_back(request); });
    }
    void cleanupTestCase() { SetMessageBoxHandler(previous_); }
    void init() { boxes_.clear(); }

    void programTitleOfTheRunningProgram() {
        QCOMPARE(ProgramTitle(), QString("fontedit_window_test"));
    }

    void defaultBoxIsCriticalWithOk() {
        MessageBoxRequest request;
        request.caption = "Fontedit";
        request.text = "Cannot open file x.";
        // The request's icon and buttons are left unset, so the checks cover its defaults. The box
        // is built but not shown.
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
        // The focus chain also links widgets that take no focus, so the walk steps over them to
        // find where Tab would go.
        QWidget* next = form.TrackBar1->nextInFocusChain();
        while (next != nullptr && next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, static_cast<QWidget*>(form.Button1));
        QCOMPARE(form.Image1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form.Image2->focusPolicy(), Qt::NoFocus);
    }

    void imagesShowTheModelsSurfaces() {
        FontFile font = PatternFont(12);
        font.widths[5] = 7;
        // Row 0 has all 16 bits set while the width is 7, so the picture shows whether the width
        // cuts the ink off. At 8 pixels a column the last inked pixel is 7 * 8 - 1 = 55, and 56 is
        // white.
        font.rows[5][0] = 0xFFFF;
        TForm1 form(WriteFont("shown.fnt", font));
        QVERIFY(boxes_.empty());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Shown(form.Image1), form.editor.image1().pixels);
        QCOMPARE(Shown(form.Image2), form.editor.image2().pixels);
        // After a click each shows the model's new drawing.
        Click(form.Image1, 5 * 16, 0);
        QCOMPARE(form.editor.selected(), 5);
        QCOMPARE(Shown(form.Image1), form.editor.image1().pixels);
        QCOMPARE(Shown(form.Image2), form.editor.image2().pixels);
        QCOMPARE(form.Image2->Picture().pixel(55, 0), kBlack);  // row 0 is full, its width 7
        QCOMPARE(form.Image2->Picture().pixel(56, 0), kWhite);
    }

    void overviewPressesReachTheModel() {
        TForm1 form(WriteFont("clicks.fnt", PatternFont(12)));
        struct Case {
            int x, y;
            Qt::MouseButton button;
            int glyph;
        };
        // Any button selects; the control's pixel coordinates pass unchanged.
        const Case cases[] = {{100, 20, Qt::LeftButton, 38},
                              {20, 13, Qt::RightButton, 33},
                              {479, 35, Qt::MiddleButton, 93},
                              {496, 30, Qt::LeftButton, 93}};  // cell 94: nothing
        // Cells are 16 pixels wide, as tall as the font and 32 to a row: (100, 20) is column 100 /
        // 16 = 6 of row 20 / 12 = 1, glyph 32 + 6 = 38. The cases build on each other: the last
        // press lies beyond glyph 93, so the selection of the press before must stay.
        for (const Case& c : cases) {
            Click(form.Image1, c.x, c.y, c.button);
            QCOMPARE(form.editor.selected(), c.glyph);
        }
        // The slider follows the model: glyph 93 is 14 columns wide.
        QCOMPARE(form.TrackBar1->value(), 14);
    }

    void zoomPressesReachTheModel() {
        FontFile font = PatternFont(12);
        font.widths[40] = 10;
        TForm1 form(WriteFont("zoom.fnt", font));
        Click(form.Image1, 8 * 16 + 3, 12 + 5);  // glyph 40
        QCOMPARE(form.editor.selected(), 40);
        QCOMPARE(form.TrackBar1->value(), 10);

        const FontFile before = form.editor.font();
        Click(form.Image2, 20, 30);
        // (20, 30) is column 20 / 8 = 2 and row 30 / 8 = 3. The next click, (21, 31), falls into
        // the same cell, so its toggle undoes this one and the font equals before again.
        QCOMPARE(form.editor.font().rows[40][3], static_cast<std::uint16_t>(before.rows[40][3] ^ ColumnMask(2)));
        Click(form.Image2, 21, 31, Qt::RightButton);
        QVERIFY(form.editor.font() == before);
        // A double click counts as two presses. Through the window system the second press arrives as
        // a double-click event: press, release, double click, release.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // windowHandle() is there once the form has been shown, and events sent to it take the
        // form's coordinates, hence mapTo. If the second press were lost, one toggle would remain
        // and the font would differ.
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, form.Image2->mapTo(&form, QPoint(9, 9)));
        QVERIFY(form.editor.font() == before);
        // One click through the window system toggles once.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, form.Image2->mapTo(&form, QPoint(9, 9)));
        QCOMPARE(form.editor.font().rows[40][1], static_cast<std::uint16_t>(before.rows[40][1] ^ ColumnMask(1)));
        QCOMPARE(Shown(form.Image2), form.editor.image2().pixels);
    }

    void sliderStartPositionChangesNothing() {
        const FontFile font = PatternFont(12);
        TForm1 form(WriteFont("slider0.fnt", font));
        QCOMPARE(form.TrackBar1->value(), 1);
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);  // no glyph selected: only Redraw
        QCOMPARE(form.TrackBar1->value(), 2);
        QCOMPARE(form.editor.trackBarPosition(), 2);
        QVERIFY(form.editor.font() == font);
    }

    void sliderKeysReachTheModel() {
        FontFile font = PatternFont(12);
        font.widths[2] = 5;
        TForm1 form(WriteFont("slider.fnt", font));
        Click(form.Image1, 2 * 16, 0);
        QCOMPARE(form.TrackBar1->value(), 5);
        struct Case {
            Qt::Key key;
            int width;
        };
        // Line size 1, page size 2, the ends 0 and 16.
        const Case cases[] = {{Qt::Key_Right, 6}, {Qt::Key_PageUp, 8}, {Qt::Key_Left, 7},
                              {Qt::Key_End, 16},  {Qt::Key_Home, 0},   {Qt::Key_PageUp, 2}};
        // Each key starts from the value that the last one left: 5, 6, 8, 7, 16, 0, 2. The order
        // of the cases is therefore part of the test.
        for (const Case& c : cases) {
            QTest::keyClick(form.TrackBar1, c.key);
            QCOMPARE(form.TrackBar1->value(), c.width);
            QCOMPARE(static_cast<int>(form.editor.font().widths[2]), c.width);
        }
    }

    void sliderActionAtItsEndStillRunsTheHandler() {
        FontFile font = PatternFont(12);
        // Width 20 is beyond the slider's maximum of 16. QSlider clamps a value to its range and
        // signals only a change, so with the slider at 16 already, selecting glyph 10 leaves its
        // 20 alone. The key then moves nothing either, but actionTriggered is still emitted, and
        // the handler writes 16 into the glyph.
        font.widths[10] = 20;
        font.widths[11] = 16;
        TForm1 form(WriteFont("w20.fnt", font));
        Click(form.Image1, 11 * 16, 0);  // slider to 16 through glyph 11
        Click(form.Image1, 10 * 16, 0);  // already at 16: no change event, 20 stays
        QCOMPARE(form.editor.font().widths[10], std::uint8_t{20});
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);  // at 16 already
        QCOMPARE(form.TrackBar1->value(), 16);
        QCOMPARE(form.editor.font().widths[10], std::uint8_t{16});

        // At the other end: after a failed load nothing is drawn until the handler runs.
        TForm1 empty(QString{});
        boxes_.clear();
        empty.TrackBar1->setValue(0);
        QTest::keyClick(empty.TrackBar1, Qt::Key_Left);  // at 0 already
        QVERIFY(empty.editor.image1().drawn());
        QVERIFY(!empty.Image2->Picture().isNull());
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
        // With tracking on, the default, a new slider position triggers the SliderMove action,
        // which emits actionTriggered and then takes 12 over as the value.
        form.TrackBar1->setSliderPosition(12);
        form.TrackBar1->setSliderDown(false);
        QVERIFY(actions.count() >= 1);
        QCOMPARE(form.editor.font().widths[1], std::uint8_t{12});
    }

    void sliderWheel() {
        FontFile font = PatternFont(12);
        font.widths[1] = 4;
        TForm1 form(WriteFont("wheel.fnt", font));
        Click(form.Image1, 16, 0);
        QCOMPARE(form.TrackBar1->value(), 4);
        const QPointF at(100, 20);
        // An angle delta of 120 is one notch of a common wheel. How far the slider goes depends on
        // the scroll-lines setting, so the test asks only that it moved and that the model agrees.
        QWheelEvent wheel(at, form.TrackBar1->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.TrackBar1, &wheel);
        QVERIFY(form.TrackBar1->value() != 4);
        QCOMPARE(static_cast<int>(form.editor.font().widths[1]), form.TrackBar1->value());
    }

    void saveButtonWritesInPlace() {
        const FontFile font = PatternFont(12);
        const QString path = Path("save.fnt");
        // The extra bytes past the font would be lost if saving replaced or truncated the file, so
        // they must come back unchanged.
        WriteAll(path, Encode(font) + "tail");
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

    void missingFileBoxAndEmptyImages() {
        const QString path = Path("no-such.fnt");
        TForm1 form(path);
        // The box is already recorded when the constructor returns. Clearing it here matters,
        // because the save below must add exactly one more.
        ExpectBox("Cannot open file " + path + ".");
        // Both images show no picture (the window background) until the first Redraw.
        QVERIFY(form.Image1->Picture().isNull());
        QVERIFY(form.Image2->Picture().isNull());
        Click(form.Image2, 0, 0);
        QVERIFY(!form.Image1->Picture().isNull());
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        ExpectBox("No font was loaded from " + path + ", so nothing was saved.");
        QVERIFY(!QFile::exists(path));
    }

    void missingArgumentBox() {
        TForm1 form(QString{});
        ExpectBox("Cannot open file ");  // no period after the space
        form.Button1Click();
        ExpectBox("No font was loaded, so nothing was saved.");
    }

    void unicodePathInTheBox() {
        // Letters from two scripts, some beyond ASCII, would come out changed if the path passed
        // through a single-byte encoding on its way into the message.
        const QString path = Path(QString::fromUtf8("Zoë Спиле.fnt"));
        TForm1 form(path);
        ExpectBox("Cannot open file " + path + ".");
    }

    void heightAbove32Box() {
        // The file is as long as height 40 needs, 7615 bytes, so the height is the reason for the
        // refusal. The box text ends in a period that the exception's own text doesn't have.
        std::string bytes(FileSize(40), '\x55');
        bytes[0] = 40;
        const QString path = Path("tall40.fnt");
        WriteAll(path, bytes);
        TForm1 form(path);
        ExpectBox("The font file " + path +
                  " has glyphs 40 rows high; this editor holds at most 32 rows, so the font was not loaded.");
    }

    void saveFailureBox() {
        const QString path = WriteFont("vanish.fnt", PatternFont(3));
        TForm1 form(path);
        QVERIFY(boxes_.empty());
        // The font is in memory by now. With its file gone, Save has nothing to open and won't
        // create one, so the button must end in a box.
        QVERIFY(QFile::remove(path));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        ExpectBox("Cannot open file " + path + ".");
    }

    void sampleFont() {
        const FontFile font = MakeSampleFont();
        QCOMPARE(font.height, std::uint8_t{kSampleHeight});
        // Counts inked rows over all the glyphs together. The bound is 94 * 3 = 282, so the glyphs
        // must average more than three inked rows.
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
        QVERIFY(form.editor.loaded());
        QVERIFY(boxes_.empty());
    }
};

// Makes a main that sets up QApplication, which has to exist before a widget does, and runs the
// slots. The moc output comes after the class because Q_OBJECT is used in this source file and the
// generated code needs the class definition.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
