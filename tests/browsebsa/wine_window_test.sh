#!/bin/sh
# browsebsa.exe under wine, on a small archive the Linux build's generator writes: the window must
# appear with the archive's name in its title, show more than a blank area (its list, view and
# message pane drawn: many colours in the X window's pixels), and end by itself, with status 0,
# when Ctrl+Q quits it.
#   sh tests/browsebsa/wine_window_test.sh LINUX_BUILD WINDOWS_BUILD
# Runs under its own Xvfb server (xvfb-run) in the wine prefix of WINEPREFIX. Needs xvfb-run,
# xdotool, xwininfo and xwd (scripts/install-windows-deps.sh installs them).
set -eu

if [ "${BROWSEBSA_WINE_TEST_INNER:-}" != 1 ]; then
    BROWSEBSA_WINE_TEST_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
export LC_ALL=C.UTF-8 WINEDEBUG=-all
# A wine server started without this display (the console tests') must end first.
timeout 120 wineserver -w || true

work=$(mktemp -d)
browser=""
cleanup() {
    if [ -n "$browser" ]; then kill "$browser" 2>/dev/null || true; fi
    wineserver -w  # wine's own processes end before the display does
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

"$linux/bench/bsagen" sample "$work" >/dev/null
wine "$windows/bin/browsebsa.exe" "$(winepath -w "$work/GLOBAL.BSA")" >"$work/out.txt" 2>&1 &
browser=$!

# The window, by its title: the archive was opened.
id=$(timeout 120 xdotool search --sync --all --onlyvisible --pid "$browser" --name '^GLOBAL\.BSA - browsebsa$' |
    head -n 1) || true
[ -n "$id" ] || fail "no window \"GLOBAL.BSA - browsebsa\" appeared; browsebsa.exe said: $(cat "$work/out.txt")"
size=$(xwininfo -id "$id" | awk '/^  Width:/ { w = $NF } /^  Height:/ { h = $NF } END { print w "x" h }')

# The window's pixels, as 32-bit words after xwd's header: a blank window has one colour, the
# drawn one (panes, text, the selection's and the progress bar's colours) has many. The first
# frames may still be on their way: a few tries.
colours=0
tries=20
while [ "$colours" -lt 8 ] && [ "$tries" -gt 0 ]; do
    sleep 1
    w=${size%x*}
    h=${size#*x}
    colours=$(xwd -silent -id "$id" | tail -c $((w * h * 4)) | od -An -v -tx4 -w4 | sort -u | wc -l)
    tries=$((tries - 1))
done
[ "$colours" -ge 8 ] || fail "the ${size} window shows $colours colours: it was not drawn"

# Ctrl+Q quits: nothing was changed, so nothing is asked.
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
xdotool key --window "$id" ctrl+q
status=0
timeout 60 sh -c "while kill -0 $browser 2>/dev/null; do sleep 0.2; done" || fail "browsebsa.exe did not end after Ctrl+Q"
wait "$browser" || status=$?
browser=""
[ "$status" -eq 0 ] || fail "browsebsa.exe ended with status $status; it said: $(cat "$work/out.txt")"
echo "browsebsa.exe under wine: window \"GLOBAL.BSA - browsebsa\", $size, $colours colours; quit with Ctrl+Q"
