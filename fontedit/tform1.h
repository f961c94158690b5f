// The editor window, with the form designer's names.
#pragma once

#include "font_file.h"
#include "timage.h"

#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // The window's fixed design.
    static constexpr int kLeft = 312;
    static constexpr int kTop = 393;
    static constexpr int kOuterWidth = 770;   // frame and caption included
    static constexpr int kOuterHeight = 292;

    // Builds the window and its controls, then runs FormCreate, all before the window is shown.
    // `path` is the first command-line argument (empty when there was none).
    explicit TForm1(const QString& path, QWidget* parent = nullptr);

    // Controls.
    TImage* Image1;      // overview, 8,8 512 x 241
    TImage* Image2;      // zoom, 536,56 128 x 192
    QSlider* TrackBar1;  // width slider, 528,8 225 x 45
    QPushButton* Button1;  // "Save Font", 672,56 81 x 193

    // Window state.
    fontedit::FontFile fontFile;  // the font being edited
    int selected = -1;            // selected glyph, -1 when none
    QString path;                 // the first command-line argument
    bool loaded = false;          // Load succeeded; Save is refused otherwise

    // Handlers.
    void FormCreate();
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image2MouseDown(Qt::MouseButton button, int x, int y);
    void TrackBar1Change();
    void Button1Click();

    // Paints both images in full: overview, then zoom, black on white.
    void Redraw();

protected:
    bool event(QEvent* event) override;

private:
    void OnTrackBarAction(int action);
    void FitOuterSize();

    bool outerSizeFitted_ = false;
};

// The program's window, created by main().
extern TForm1* Form1;
