#!/bin/sh
# The Debian packages of the Windows cross-build and its test runs under wine; dpkg-dev unpacks
# the source packages of the libraries build-mingw-libraries.sh builds; xvfb, xauth, xdotool,
# x11-utils (xwininfo) and x11-apps (xwd) run, drive and look at the windows of fontedit.exe and
# browsebsa.exe (tests/fontedit/wine_test.sh, tests/browsebsa/wine_window_test.sh); unzip opens
# the Windows zip as a user would (packaging/check-zip.sh).
exec sh "$(dirname "$0")/install-packages.sh" g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev \
    xvfb xauth xdotool x11-utils x11-apps unzip
