// fontedit_sample OUTPUT: writes a sample font file for trying the editor (see sample_font.h).
#include "sample_font.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    static int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (!fontedit::WriteSampleFont(output)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
        return 1;
    }
    std::printf("wrote %s\n", output.c_str());
    return 0;
}
