#!/bin/sh
# Checks the Windows zip as a user gets it: it holds the programs, README.txt and LICENSE.txt
# (the two texts with CR LF line ends only); unpacked into an empty folder beside a sample
# GLOBAL.BSA, its unpackbsa.exe and repackbsa.exe give back the archive byte for byte under
# wine. Run with the wine environment of make test-windows.
# Usage: check-zip.sh ZIP BSAGEN
set -eu
zip=$1
bsagen=$2
fail() { echo "$zip: $*"; exit 1; }

expected="LICENSE.txt README.txt browsebsa.exe fontedit.exe repackbsa.exe unpackbsa.exe"
listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "holds $listed"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
game="$scratch/game"
mkdir "$game"
unzip -q "$zip" -d "$game"
for text in README.txt LICENSE.txt; do
    lines=$(tr -cd '\n' <"$game/$text" | wc -c)
    crlf=$(grep -c "$(printf '\r')\$" "$game/$text" || true)
    [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$text has $lines lines, $crlf of them ended by CR LF"
done

"$bsagen" sample "$game" >/dev/null
cp "$game/GLOBAL.BSA" "$scratch/ORIGINAL.BSA"
printf '\r\n\r\n' >"$scratch/enter"
cd "$scratch"  # the programs find GLOBAL.BSA beside themselves
wine "$game/unpackbsa.exe" <"$scratch/enter" >"$scratch/unpack.out" || fail "unpackbsa.exe failed: $(cat "$scratch/unpack.out")"
[ -f "$game/GLOBAL/IMG/Files.txt" ] || fail "unpackbsa.exe wrote no work tree"
rm "$game/GLOBAL.BSA"
wine "$game/repackbsa.exe" <"$scratch/enter" >"$scratch/repack.out" || fail "repackbsa.exe failed: $(cat "$scratch/repack.out")"
cmp "$scratch/ORIGINAL.BSA" "$game/GLOBAL.BSA" || fail "the repacked GLOBAL.BSA differs from the sample"
echo "$zip: holds $expected; unpacked into an empty folder, the round trip under wine gives the sample archive back byte for byte"
