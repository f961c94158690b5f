#!/bin/sh
# The demo: a scratch game directory with a sample archive, unpacked and packed again; a wall
# painted in a map; then a sound and a song as editors save them packed into the game's forms.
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
echo "== GLOBAL/VOC/DRUMLOOP.VOC.TXT (beside DRUMLOOP.WAV: what a WAV does not hold) =="
tr -d '\r' < "$game/GLOBAL/VOC/DRUMLOOP.VOC.TXT"
echo
echo "== GLOBAL/MIF/Files.txt and GLOBAL/RMD/Files.txt (maps as Tiled maps; the damaged SAMPLE entries as stored) =="
tr -d '\r' < "$game/GLOBAL/MIF/Files.txt"
tr -d '\r' < "$game/GLOBAL/RMD/Files.txt"
echo
echo "== the first lines of GLOBAL/MIF/CRYPT.TMX (a MIF of two levels with every kind of chunk) =="
head -n 30 "$game/GLOBAL/MIF/CRYPT.TMX"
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
echo
# A wall painted in a map's text, as a modder may do it once Tiled has saved the map with its
# layer format set to CSV (Map > Map Properties; bsagen csvmap saves it so here): the first
# cell of the first level's MAP1 becomes the wall 0x8123, the tile of GID 0x8124 (33060).
"$root/$build/bench/bsagen" csvmap "$game/GLOBAL/MIF/CRYPT.TMX"
awk 'state == 0 && /<group / { state = 1 }
     state == 1 && /name="MAP1"/ { state = 2 }
     state == 2 && /<data encoding="csv">/ { state = 3; print; next }
     state == 3 { sub(/^[0-9]+/, "33060"); state = 4 }
     { print }' "$game/GLOBAL/MIF/CRYPT.TMX" > "$game/CRYPT.TMX.new"
mv "$game/CRYPT.TMX.new" "$game/GLOBAL/MIF/CRYPT.TMX"
echo "== repackbsa, with a wall painted in GLOBAL/MIF/CRYPT.TMX =="
printf '\r\n\r\n' | "$game/repackbsa"
echo
echo "== the repacked CRYPT.MIF, unpacked again: the first row of its first level's MAP1 (saved as CSV) =="
printf '\r\n\r\n' | "$game/unpackbsa" > /dev/null
"$root/$build/bench/bsagen" csvmap "$game/GLOBAL/MIF/CRYPT.TMX"
awk 'state == 0 && /<group / { state = 1 }
     state == 1 && /name="MAP1"/ { state = 2 }
     state == 2 && /<data encoding="csv">/ { state = 3; next }
     state == 3 { print; exit }' "$game/GLOBAL/MIF/CRYPT.TMX"
echo
# What editors save: a 44.1 kHz stereo 16-bit WAV, and a format 1 MIDI file at 480 ticks per
# quarter with a tempo change. They take the place of an exported sound and song, and the
# repacker makes them the game's forms, saying what it did to the sound.
"$root/$build/bench/bsagen" wav "$game/GLOBAL/VOC/DOOR.WAV"
"$root/$build/bench/bsagen" midi "$game/GLOBAL/XMI/SUNNYDAY.MID"
echo "== repackbsa, with DOOR.WAV a 44.1 kHz stereo 16-bit WAV and SUNNYDAY.MID a format 1 MIDI file at 480 ticks per quarter with a tempo change =="
printf '\r\n\r\n' | "$game/repackbsa"
echo
echo "Everything is in $game; try editing a PNG in $game/GLOBAL/IMG, a sheet in $game/GLOBAL/CFA, a WAV in"
echo "$game/GLOBAL/VOC, a MIDI file in $game/GLOBAL/XMI or a map in $game/GLOBAL/MIF with Tiled, and running"
echo "$game/repackbsa."
