#!/bin/sh
# The demo: a scratch game directory with a sample archive, unpacked and packed again.
set -eu
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
game="$root/demo"

rm -rf "$game"
mkdir -p "$game"
cp "$root/$build/bin/unpackbsa" "$root/$build/bin/repackbsa" "$game/"
"$root/$build/bench/bsagen" sample "$game"

cd /   # the programs find their files beside themselves, wherever they are started from
echo "== unpackbsa (Enter pressed at both prompts) =="
printf '\r\n\r\n' | "$game/unpackbsa"
echo
echo "== the work tree =="
(cd "$game" && find GLOBAL -type f | sort)
echo
echo "== GLOBAL/IMG/Files.txt =="
cat "$game/GLOBAL/IMG/Files.txt"
echo
echo "== GLOBAL/CFA/RAT1.CFA.TXT (beside the sheet RAT1.PNG: what its pixels do not hold) =="
tr -d '\r' < "$game/GLOBAL/CFA/RAT1.CFA.TXT"
echo
echo "== repackbsa =="
printf '\r\n\r\n' | "$game/repackbsa"
echo
# The repacker kept the archive it replaced as GLOBAL.BSA.ORIG.
if cmp -s "$game/GLOBAL.BSA.ORIG" "$game/GLOBAL.BSA"; then
    echo "The repacked GLOBAL.BSA is byte for byte the original, GLOBAL.BSA.ORIG (entries were already in sorted order)."
else
    echo "The repacked GLOBAL.BSA differs from the original, GLOBAL.BSA.ORIG: entries come back sorted by name."
    cmp -l "$game/GLOBAL.BSA.ORIG" "$game/GLOBAL.BSA" | head -5 || true
fi
echo "Everything is in $game; try editing a PNG in $game/GLOBAL/IMG or a sheet in $game/GLOBAL/CFA and running"
echo "$game/repackbsa."
