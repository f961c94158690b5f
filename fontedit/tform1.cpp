#include "tform1.h"

#include "message_box.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QPalette>

#include <algorithm>
#include <exception>

TForm1* Form1 = nullptr;

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

std::string FileSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TForm1::TForm1(const QString& filePath, QWidget* parent) : QWidget(parent), path(filePath) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tellvarn's Zerin Font Editor 0.1"));

    // Button-face background and the designer's font (the toolkit falls back where the face is missing).
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setPixelSize(11);
    setFont(face);

    // Outer position and size; the client area is made smaller by the frame once the platform tells
    // its size (FitOuterSize). Sizeable: no fixed size.
    move(kLeft, kTop);
    resize(kOuterWidth, kOuterHeight);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 512, 241);

    Image2 = new TImage(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(536, 56, 128, 192);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(528, 8, 225, 45);
    TrackBar1->setRange(0, 16);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickInterval(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setValue(1);

    Button1 = new QPushButton(QStringLiteral("Save Font"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(672, 56, 81, 193);

    setTabOrder(TrackBar1, Button1);

    connect(Image1, &TImage::MouseDown, this, &TForm1::Image1MouseDown);
    connect(Image2, &TImage::MouseDown, this, &TForm1::Image2MouseDown);
    // actionTriggered comes for every scroll action of the user, also when the position stays (Right
    // at 16), after the slider position moved but before the value follows. valueChanged is not
    // connected: Image1MouseDown calls TrackBar1Change itself when it changes the position.
    connect(TrackBar1, &QAbstractSlider::actionTriggered, this, &TForm1::OnTrackBarAction);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    FormCreate();
}

void TForm1::FormCreate() {
    selected = -1;
    fontFile.height = 0;
    loaded = false;
    try {
        fontedit::Load(fontFile, FileSystemPath(path));
    } catch (const fontedit::FileOpenError&) {
        fontFile.Clear();
        fontedit::ShowErrorBox(QStringLiteral("Cannot open file ") + path);
        return;  // the images stay without a picture until the first Redraw
    } catch (const fontedit::HeightTooLargeError& e) {
        fontFile.Clear();
        fontedit::ShowErrorBox(QStringLiteral("The font file %1 has glyphs %2 rows high; this editor holds at most %3 "
                                              "rows, so the font was not loaded")
                                   .arg(path)
                                   .arg(e.height())
                                   .arg(fontedit::kMaxRows));
        return;
    }
    loaded = true;
    Redraw();
}

void TForm1::Image1MouseDown(Qt::MouseButton, int x, int y) {
    const int h = fontFile.height;
    if (h == 0 || x < 0 || y < 0) {
        return;  // no rows: nothing to select
    }
    const int g = (y / h) * 32 + (x / 16);
    if (g >= fontedit::kGlyphCount) {
        return;
    }
    selected = g;
    const int position = std::clamp(static_cast<int>(fontFile.widths[g]), 0, 16);
    if (position != TrackBar1->value()) {
        TrackBar1->setValue(position);
        TrackBar1Change();
    }
    Redraw();
}

void TForm1::OnTrackBarAction(int) {
    // The slider position already holds the action's result; let the value follow now so that
    // TrackBar1Change reads it (Qt sets the same value again afterwards, which changes nothing).
    TrackBar1->setValue(TrackBar1->sliderPosition());
    TrackBar1Change();
}

void TForm1::TrackBar1Change() {
    if (selected != -1) {
        fontFile.widths[selected] = static_cast<std::uint8_t>(TrackBar1->value());
    }
    Redraw();
}

void TForm1::Image2MouseDown(Qt::MouseButton, int x, int y) {
    if (selected != -1 && x >= 0 && y >= 0) {
        const int c = x / 8;
        const int r = y / 8;
        if (c < fontFile.widths[selected] && r < fontFile.height && c < fontedit::kMaxColumns) {
            fontFile.rows[selected][r] ^= fontedit::ColumnMask(c);
        }
    }
    Redraw();
}

void TForm1::Button1Click() {
    if (!loaded) {
        // Saving the empty model would overwrite the start of the named file with nothing useful.
        fontedit::ShowErrorBox(path.isEmpty()
                                   ? QStringLiteral("No font was loaded, so nothing was saved")
                                   : QStringLiteral("No font was loaded from %1, so nothing was saved").arg(path));
        return;
    }
    try {
        fontedit::Save(fontFile, FileSystemPath(path));
    } catch (const fontedit::FileOpenError&) {
        fontedit::ShowErrorBox(QStringLiteral("Cannot open file ") + path);
    } catch (const std::exception& e) {
        fontedit::ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::Redraw() {
    const int h = fontFile.height;

    // 1. Overview: all white, the rectangle's outline just outside the image.
    QImage& overview = Image1->Canvas();
    Image1->Rectangle(-1, -1, overview.width() + 1, overview.height() + 1, kBlack, kWhite);
    // 2. 32 x 3 cells of 16 x H pixels; all 16 columns whatever the width.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 32; ++i) {
            const int g = j * 32 + i;
            if (g >= fontedit::kGlyphCount) {
                continue;
            }
            for (int k = 0; k < h; ++k) {
                for (int c = 0; c < 16; ++c) {
                    if (fontFile.rows[g][k] & fontedit::ColumnMask(c)) {
                        Image1->SetPixel(i * 16 + c, j * h + k, kBlack);
                    }
                }
            }
        }
    }

    // 3. Zoom: white.
    Image2->Canvas();
    Image2->Rectangle(-1, -1, 400, 400, kBlack, kWhite);
    // 4. The selected glyph, 8 x 8 per pixel, columns below its width only; the image cuts rows past 24.
    if (selected != -1) {
        const int columns = std::min(static_cast<int>(fontFile.widths[selected]), fontedit::kMaxColumns);
        for (int k = 0; k < h; ++k) {
            for (int c = 0; c < columns; ++c) {
                if (fontFile.rows[selected][k] & fontedit::ColumnMask(c)) {
                    Image2->FillRect(c * 8, k * 8, 8, 8, kBlack);
                }
            }
        }
    }
}

void TForm1::FitOuterSize() {
    // The design's 770 x 292 is the outer size. Where the platform draws a frame, its size is known
    // only once the window is shown; the client area then shrinks by it, once.
    if (outerSizeFitted_ || !isVisible()) {
        return;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) {
        return;  // no frame (yet): client size = outer size
    }
    outerSizeFitted_ = true;
    resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
}

bool TForm1::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        FitOuterSize();
        break;
    default:
        break;
    }
    return handled;
}
