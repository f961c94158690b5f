// How long browsebsa's window takes from opening an archive to its drawn entry list: the real
// window (run it under a display, Xvfb in make bench) is drawn empty first, then the archive is
// opened as File > Open does and the window's next frame drawn. It reports that time and its own peak
// memory (that of the display server, which a wrapper's measure would take, left out).
//   browse_window ARCHIVE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "browser_window.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: browse_window ARCHIVE\n");
        return 2;
    }
    BrowserWindow window(1100, 720);
    window.quiet = true;  // a message box would wait for a click
    window.Frame();

    const auto start = std::chrono::steady_clock::now();
    if (!window.OpenArchive(argv[1])) {
        std::fprintf(stderr, "%s\n", window.Messages().c_str());
        return 1;
    }
    window.Frame();  // draws the list's rows in sight and the rest of the window
    const double drawn = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu entries: list drawn %.1f ms after the open began; peak memory %ld KiB\n", window.ListedCount(),
                drawn, usage.ru_maxrss);
    return 0;
}
