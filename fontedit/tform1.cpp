#include "tform1.h"

#include "message_box.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QPalette>

namespace design = fontedit::design;

TForm1* Form1 = nullptr;

namespace {

QRect Geometry(const design::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

TForm1::TForm1(const QString& path, QWidget* parent)
    : QWidget(parent), editor(QFile::encodeName(path).toStdString()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(design::kCaption));

    // Button-face background and the designer's font (the toolkit falls back where the face is missing).
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont face(QString::fromUtf8(design::kFontFace));
    face.setPixelSize(design::kFontPixels);
    setFont(face);

    // Outer position and size; the client area is made smaller by the frame once the platform tells
    // its size (FitOuterSize). Sizeable: no fixed size.
    move(design::kLeft, design::kTop);
    resize(design::kOuterWidth, design::kOuterHeight);

    Image1 = new TImage(editor.image1(), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Geometry(design::kImage1));

    Image2 = new TImage(editor.image2(), this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(Geometry(design::kImage2));

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(Geometry(design::kTrackBar1));
    TrackBar1->setRange(design::kTrackBarMin, design::kTrackBarMax);
    TrackBar1->setSingleStep(design::kTrackBarLine);
    TrackBar1->setPageStep(design::kTrackBarPage);
    TrackBar1->setTickInterval(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setValue(editor.trackBarPosition());

    Button1 = new QPushButton(QString::fromUtf8(design::kButton1Caption), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Geometry(design::kButton1));

    setTabOrder(TrackBar1, Button1);

    connect(Image1, &TImage::MouseDown, this, &TForm1::Image1MouseDown);
    connect(Image2, &TImage::MouseDown, this, &TForm1::Image2MouseDown);
    // actionTriggered comes for every scroll action of the user, also when the position stays (Right
    // at 16), after the slider position moved but before the value follows. valueChanged is not
    // connected: the slider is set to the editor's position after each event, which is no user action.
    connect(TrackBar1, &QAbstractSlider::actionTriggered, this, &TForm1::OnTrackBarAction);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    FormCreate();
}

void TForm1::FormCreate() {
    Report(editor.FormCreate());
    ShowEditor();
}

void TForm1::Image1MouseDown(Qt::MouseButton, int x, int y) {
    editor.Image1MouseDown(x, y);
    ShowEditor();
}

void TForm1::Image2MouseDown(Qt::MouseButton, int x, int y) {
    editor.Image2MouseDown(x, y);
    ShowEditor();
}

void TForm1::OnTrackBarAction(int) {
    // The slider position already holds the action's result; let the value follow now so that
    // TrackBar1Change reads it (Qt sets the same value again afterwards, which changes nothing).
    TrackBar1->setValue(TrackBar1->sliderPosition());
    TrackBar1Change();
}

void TForm1::TrackBar1Change() {
    editor.TrackBar1Change(TrackBar1->value());
    ShowEditor();
}

void TForm1::Button1Click() {
    Report(editor.Button1Click());
}

// The slider where the editor put it, and both images repainted from its surfaces.
void TForm1::ShowEditor() {
    TrackBar1->setValue(editor.trackBarPosition());
    Image1->update();
    Image2->update();
}

void TForm1::Report(const std::string& message) {
    if (!message.empty()) {
        fontedit::ShowErrorBox(message);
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
    resize(design::kOuterWidth - frame.width(), design::kOuterHeight - frame.height());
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
