#!/bin/sh
# The Debian packages of the Windows cross-build and its test runs under wine; dpkg-dev unpacks
# the source packages of libpng, libdeflate, libsndfile and libsamplerate
# (build-mingw-libraries.sh); xvfb, xauth, xdotool and x11-utils (xwininfo) run and drive
# fontedit.exe's window (tests/fontedit/wine_test.sh); unzip opens the Windows zip as a user
# would (packaging/check-zip.sh).
exec sh "$(dirname "$0")/install-packages.sh" g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev \
    xvfb xauth xdotool x11-utils unzip
