#!/bin/sh
# browsebsa's Windows sound output under wine (make test-windows): browsebsa_audio_check.exe plays
# a sound, a song in its place, stops, lets a short song end by itself and closes the output.
# Each play either plays or says the window's sentence "Sound cannot be played here: ..." (wine
# on a machine without a sound device, as in CI, has no wave or MIDI output), and the whole run
# ends within a minute: nothing hangs.
#   sh tests/browsebsa/wine_audio_test.sh WINDOWS_BUILD
# Runs in the wine prefix of WINEPREFIX.
set -eu
windows=$(cd "$1" && pwd)

out=$(timeout 60 wine "$windows/browsebsa/browsebsa_audio_check.exe" 2>/dev/null | tr -d '\r') || {
    echo "FAILED: browsebsa_audio_check.exe did not end normally within a minute; it said:"
    printf '%s\n' "$out"
    exit 1
}
# The lines, each play's outcome reduced to "playing" or "cannot".
said=$(printf '%s\n' "$out" | sed 's/: Sound cannot be played here: .*/: cannot/' | tr '\n' '|')
case "$said" in
    "sound: playing|song: playing|stopped|short song: playing|closed|" | \
    "sound: cannot|song: "*"|stopped|short song: "*"|closed|")
        ;;
    *)
        printf 'FAILED: browsebsa_audio_check.exe said:\n%s\n' "$out"
        exit 1
        ;;
esac
echo "browsebsa's sound output under wine: $(printf '%s\n' "$out" | head -n 2 | tr '\n' ' ')"
