#!/bin/sh
# Takes the README's screenshot of the real fontedit editing the sample font, under Xvfb.
#   sh fontedit/tools/screenshot.sh [BUILD_DIR] [OUTPUT.png]      (defaults: build docs/fontedit.png)
# Needs xvfb-run (scripts/install-deps.sh installs it). With xdotool installed it also clicks a glyph
# in the overview, as a user would; without it the window is shot as it opens.
# There is no window manager under Xvfb, so the window shows without a frame.
set -eu
build=${1:-build}
out=${2:-docs/fontedit.png}

if [ "${FONTEDIT_SCREENSHOT_INNER:-}" != 1 ]; then
    QT_QPA_PLATFORM=offscreen "$build/bin/fontedit_sample" "$build/sample.fnt"
    FONTEDIT_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$build" "$out"
fi

# Inside Xvfb. The window's design puts it at 312, 393; without a frame its client area is 770 x 292.
left=312
top=393
export QT_QPA_PLATFORM=xcb
"$build/bin/fontedit" "$build/sample.fnt" &
editor=$!
trap 'kill "$editor" 2>/dev/null || true' EXIT
sleep 2
if command -v xdotool >/dev/null 2>&1; then
    # Glyph 49 ("R" in the sample): overview row 1, column 17; Image1 is at 8, 8 and cells are 16 x H.
    height=$(od -An -tu1 -N1 "$build/sample.fnt" | tr -d ' ')
    xdotool mousemove $((left + 8 + 17 * 16 + 4)) $((top + 8 + height + 4)) click 1
    sleep 0.5
    # Move the pointer away so it does not hide anything.
    xdotool mousemove 0 0
    sleep 0.5
fi
"$build/bin/fontedit_grab" "$out" "$left" "$top" 770 292
echo "wrote $out"
