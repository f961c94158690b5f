#!/bin/sh
# The Debian packages of the Linux build and its tests (the windows of fontedit and browsebsa,
# and the check of the manual pages, included); dpkg-dev and file let CPack make the Debian
# package and find its dependencies. browsebsa's window is Dear ImGui's on SDL 2, its sound SDL's,
# and its songs are rendered by FluidSynth with the
# General MIDI soundfont of timgm6mb-soundfont. tiled (the map editor, with tmxrasterizer)
# re-saves and draws the maps the programs write, in tests/media/tiled_check.sh.
exec sh "$(dirname "$0")/install-packages.sh" \
    cmake ninja-build g++ make pkg-config libgtest-dev googletest libpng-dev zlib1g-dev libdeflate-dev \
    libsndfile1-dev libsamplerate0-dev libpugixml-dev libzstd-dev \
    qt6-base-dev libimgui-dev libsdl2-dev libfluidsynth-dev timgm6mb-soundfont \
    xvfb xauth groff-base dpkg-dev file tiled
