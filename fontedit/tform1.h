// The editor's Qt window, with the form designer's names: a view of the editor model.
#pragma once

#include "editor.h"
#include "timage.h"

#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <string>

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and its controls, then runs FormCreate, all before the window is shown.
    // `path` is the first command-line argument (empty when there was none).
    explicit TForm1(const QString& path, QWidget* parent = nullptr);

    // What the editor does and holds: the font, the selection, both images.
    fontedit::Editor editor;

    // Controls.
    TImage* Image1;        // overview
    TImage* Image2;        // zoom
    QSlider* TrackBar1;    // the selected glyph's width
    QPushButton* Button1;  // "Save Font"

    // Handlers: each passes the event to the editor, then shows what it says.
    void FormCreate();
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image2MouseDown(Qt::MouseButton button, int x, int y);
    void TrackBar1Change();
    void Button1Click();

protected:
    bool event(QEvent* event) override;

private:
    void ShowEditor();
    static void Report(const std::string& message);
    void OnTrackBarAction(int action);
    void FitOuterSize();

    bool outerSizeFitted_ = false;
};

// The program's window, created by main().
extern TForm1* Form1;
