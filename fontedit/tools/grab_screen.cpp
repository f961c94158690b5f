// fontedit_grab OUTPUT.png [X Y W H]: saves the primary screen (or a part of it) as a PNG.
// Used under Xvfb to take the README's screenshot of the running fontedit (tools/screenshot.sh).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [X Y W H]\n", argv[0]);
        return 2;
    }
    static int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "%s: no screen\n", argv[0]);
        return 1;
    }
    QPixmap shot = argc == 6 ? screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                                  std::atoi(argv[5]))
                             : screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot grab or save the screen\n", argv[0]);
        return 1;
    }
    return 0;
}
