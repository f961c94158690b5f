// fontedit: the bitmap font editor. The first command-line argument is the font file.
#include "tform1.h"

#include <QApplication>
#include <QString>

int main(int argc, char* argv[]) {
    // The font path is the raw first argument; Qt gets only the program name, so a path that looks
    // like one of Qt's options stays the font path.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);

    TForm1 form(path);
    Form1 = &form;
    form.show();
    const int status = app.exec();
    Form1 = nullptr;
    return status;
}
