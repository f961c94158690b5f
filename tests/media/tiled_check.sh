#!/bin/sh
# Tiled itself (Debian's tiled, headless) re-saves a map that WriteTmx wrote, once in each tile
# layer format Tiled offers (its command line keeps the format a map was loaded in), and
# ReadTmx must find the same map in what it saved. The maps WriteTmx writes, in its two layer
# formats (zlib and CSV), must come back byte for byte: that is what writing as Tiled writes
# means. tmxrasterizer then draws the map with
# the tileset, which must load for it.
# Usage: tiled_check.sh TILED_CHECK [PNG]   (TILED_CHECK: the tiled_check program; PNG: where
# to keep the drawing)
set -eu
check=$1
for program in tiled tmxrasterizer; do
    command -v $program >/dev/null || { echo "$program is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# Tiled saves beside the map, as a tileset's source is written relative to the map's folder.
# Tiled keeps its settings under HOME; a scratch one leaves the user's alone.
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"

"$check" write "$work"
status=0
for format in csv base64 zlib gzip zstd xml; do
    tiled --export-map tmx "$work/$format.tmx" "$work/$format.saved.tmx"
    case $format in
        csv) data='<data encoding="csv">' ;;
        base64) data='<data encoding="base64">' ;;
        xml) data='<data>' ;;
        *) data="<data encoding=\"base64\" compression=\"$format\">" ;;
    esac
    if ! grep -qF "$data" "$work/$format.saved.tmx"; then
        echo "Tiled did not keep the layer format $format" >&2
        status=1
    fi
    "$check" same "$work/$format.tmx" "$work/$format.saved.tmx" || status=1
done
for format in zlib csv; do
    if ! cmp "$work/$format.tmx" "$work/$format.saved.tmx"; then
        diff "$work/$format.tmx" "$work/$format.saved.tmx" >&2 || true
        status=1
    fi
done

tmxrasterizer "$work/zlib.tmx" "$work/map.png"
[ -s "$work/map.png" ] || { echo "tmxrasterizer drew nothing" >&2; status=1; }
[ $# -lt 2 ] || cp "$work/map.png" "$2"
exit $status
