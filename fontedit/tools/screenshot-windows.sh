#!/bin/sh
# Takes the README's screenshot of fontedit.exe under wine, editing the sample font, under Xvfb.
#   sh fontedit/tools/screenshot-windows.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [OUTPUT.png]
#   (defaults: build build-windows docs/fontedit-windows.png; make build windows first)
# The Linux build writes the sample font and grabs the screen (fontedit_grab); xdotool clicks glyph
# 49 ("R") and xwininfo tells where the window is. There is no window manager under Xvfb, so the
# window shows without a frame: the shot is its client area. Wine's own fonts (Debian's
# fonts-wine) give the window its "MS Sans Serif".
set -eu
build=${1:-build}
windows=${2:-build-windows}
out=${3:-docs/fontedit-windows.png}

if [ "${FONTEDIT_SCREENSHOT_INNER:-}" != 1 ]; then
    FONTEDIT_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$build" "$windows" "$out"
fi

export WINEPREFIX="$(pwd)/$windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR="$(mktemp -d)"
QT_QPA_PLATFORM=offscreen "$build/bin/fontedit_sample" "$build/sample.fnt" >/dev/null
wineserver -w  # a wine server started without this display must end first

wine "$windows/bin/fontedit.exe" "$(winepath -w "$build/sample.fnt")" &
editor=$!
trap 'kill "$editor" 2>/dev/null || true; wineserver -w' EXIT
form=$(timeout 120 xdotool search --sync --all --onlyvisible --pid "$editor" --name "^Tellvarn's Zerin Font Editor 0.1\$" |
    head -n 1)

# Glyph 49: overview row 1, column 17; Image1 is at 8, 8 and its cells are 16 x H.
height=$(od -An -tu1 -N1 "$build/sample.fnt" | tr -d ' ')
xdotool mousemove --window "$form" $((8 + 17 * 16 + 4)) $((8 + height + 4)) click 1
xdotool mousemove 0 0
sleep 1
geometry=$(xwininfo -id "$form" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
# shellcheck disable=SC2086
QT_QPA_PLATFORM=xcb "$build/bin/fontedit_grab" "$out" $geometry
echo "wrote $out"
