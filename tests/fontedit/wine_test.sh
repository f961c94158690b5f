#!/bin/sh
# fontedit.exe under wine, used as a person would, in a folder whose name is outside the ANSI code
# page ("Zoë Спиле"):
#   1. on the sample font: click glyph 49 in the overview, press Right on the slider, click a
#      pixel in the zoom and Save Font; the file must then hold exactly the expected bytes;
#   2. on a missing file: the error box, by its caption and text, then the window, whose Save Font
#      brings the refusal box and creates nothing.
#   sh tests/fontedit/wine_test.sh LINUX_BUILD WINDOWS_BUILD
# The Linux build writes the sample font (fontedit_sample); the Windows build holds fontedit.exe
# and the test helper fontedit_boxtext.exe, which reads a message box's text. Runs under its own
# Xvfb server (xvfb-run) in the wine prefix of WINEPREFIX. Needs xvfb-run, xdotool and xwininfo
# (scripts/install-windows-deps.sh installs them).
set -eu

if [ "${FONTEDIT_WINE_TEST_INNER:-}" != 1 ]; then
    FONTEDIT_WINE_TEST_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$@"
fi

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
# wine reads its arguments, and prints, in the locale's encoding.
export LC_ALL=C.UTF-8 WINEDEBUG=-all
# A wine server started without this display (the console tests') must end first.
timeout 120 wineserver -w || true

work=$(mktemp -d)
folder="$work/Zoë Спиле"
mkdir "$folder"
editors=""
cleanup() {
    for pid in $editors; do kill "$pid" 2>/dev/null || true; done
    wineserver -w  # wine's own processes end before the display does
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
        echo "ok: $1"
    else
        failed=$((failed + 1))
        printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    fi
}

# Starts fontedit.exe on a font file, given as a Windows path; $editor is its process.
start_editor() {
    wine "$windows/bin/fontedit.exe" "$(winepath -w "$1")" >/dev/null 2>&1 &
    editor=$!
    editors="$editors $editor"
}

# The id of the editor's visible top-level window named $1, once it appears (within two minutes).
window() {
    id=$(timeout 120 xdotool search --sync --all --onlyvisible --pid "$editor" --name "^$1\$" | head -n 1)
    if [ -z "$id" ]; then
        printf 'FAILED: no window "%s" appeared\nfontedit.exe: %s passed, %s failed\n' "$1" "$passed" $((failed + 1)) >&2
        exit 1
    fi
    echo "$id"
}

# The name of window $1, as the X server has it.
window_name() {
    xwininfo -id "$1" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p'
}

# The text and buttons of the open box named $1; then the box is closed with OK.
box() {
    id=$(window "$1")
    printf '%s|' "$(window_name "$id")"
    wine "$windows/fontedit/fontedit_boxtext.exe" "$1" | tr '\n' '|'
}

byte() {  # byte FILE OFFSET
    od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '
}

put_byte() {  # put_byte FILE OFFSET VALUE
    printf "\\$(printf '%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

# Waits until file $1 holds the bytes of $2, for at most a minute: the editor saves in its own
# process once it has taken the click, and the file is the only sign of it.
wait_for_bytes() {
    tries=600
    while ! cmp -s "$1" "$2" && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
}

# 1. Edit and save.
font="$folder/sample.fnt"
XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen "$linux/bin/fontedit_sample" "$font" >/dev/null
height=$(byte "$font" 0)
glyph=49
width=$(byte "$font" $((1 + glyph)))
[ "$width" -lt 16 ] || { echo "the sample's glyph $glyph is already 16 wide"; exit 1; }
column=1
row=2
# The expected file: the glyph one column wider, and its pixel (column 1, row 2) toggled, which is
# bit 14 of the row mask: bit 6 of the row's high byte.
expected="$work/expected.fnt"
cp "$font" "$expected"
put_byte "$expected" $((1 + glyph)) $((width + 1))
high=$((95 + (glyph * height + row) * 2 + 1))
put_byte "$expected" "$high" $(($(byte "$font" "$high") ^ 64))

start_editor "$font"
form=$(window "Tellvarn's Zerin Font Editor 0.1")
# The X window is the client area: Image1 at 8, 8 with cells 16 x H; Image2 at 536, 56 with 8 x 8
# pixels; Button1 at 672, 56, 81 x 193.
xdotool mousemove --window "$form" $((8 + (glyph % 32) * 16 + 4)) $((8 + (glyph / 32) * height + 4)) click 1
xdotool key Right
xdotool mousemove --window "$form" $((536 + column * 8 + 4)) $((56 + row * 8 + 4)) click 1
xdotool mousemove --window "$form" 712 150 click 1
wait_for_bytes "$font" "$expected"
check "saved file, byte for byte" "" "$(cmp -l "$expected" "$font" 2>&1)"
kill "$editor"
# The next editor starts once wine has let this one go: on a loaded machine, one started while
# the wine server was still ending the killed one showed no window at all.
wait "$editor" 2>/dev/null || true
timeout 120 wineserver -w || true

# 2. A missing file: the box (caption: the program file's title), then the empty window, whose
# Save Font refuses.
missing="$folder/missing.fnt"
start_editor "$missing"
check "missing-file box" "fontedit|Cannot open file $(winepath -w "$missing").|OK|" "$(box fontedit)"
form=$(window "Tellvarn's Zerin Font Editor 0.1")
xdotool mousemove --window "$form" 712 150 click 1
check "refusal box" "fontedit|No font was loaded from $(winepath -w "$missing"), so nothing was saved.|OK|" \
    "$(box fontedit)"
check "no file created" "" "$(ls "$missing" 2>/dev/null || true)"

echo "fontedit.exe: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
