#!/bin/sh
# browsebsa's window tests (browser_window_test.cpp) built for Windows, run under wine as the
# Linux build runs them: under an Xvfb server of their own, the tests' window drawn by SDL's
# renderer and read back, the programs they compare with being the Windows build's. In the wine
# prefix of WINEPREFIX.
#   sh tests/browsebsa/wine_gui_tests.sh WINDOWS_BUILD
set -eu

if [ "${BROWSEBSA_WINE_TESTS_INNER:-}" != 1 ]; then
    BROWSEBSA_WINE_TESTS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi

export LC_ALL=C.UTF-8 WINEDEBUG=-all
# A wine server started without this display (the console tests') must end first.
timeout 120 wineserver -w || true
status=0
wine "$1/tests/browsebsa_window_tests.exe" || status=$?
wineserver -w  # wine's own processes end before the display does
exit "$status"
