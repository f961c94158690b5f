#!/bin/sh
# Writes the seed corpora under fuzz/corpus/ from the build's own sample archive (bsagen),
# what the unpacker makes of it, the sample font, a selection of the PNG test suite, the
# reference streams of the picture compressions, animations written by the format encoders
# (animation_seeds), sounds, music, MIDI and WAV files made by the programs' own writers
# (sound_seeds), the side files of the sample, the sample's map entries, maps in each tile
# layer format (tiled_check), and a few small hand-made inputs. Run from
# the repository root: sh fuzz/make_corpus.sh [BUILD]
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
pngsuite=$here/../tests/data/pngsuite
compression=$here/../tests/data/compression
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/bsagen" sample "$work"
cp "$build/bin/unpackbsa" "$work/"
printf '\r\n\r\n' | "$work/unpackbsa" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/fontedit_sample" "$work/sample.fnt"
"$build/fuzz/animation_seeds" "$here/corpus"
cmake --build "$build" --target sound_seeds
"$build/fuzz/sound_seeds" "$here/corpus"
# Maps in each tile layer format: WriteTmx's zlib and CSV, and the others made from the CSV by
# the test encoders of tiled_check.
cmake --build "$build" --target tiled_check
mkdir -p "$work/maps" "$here/corpus/tmx_read"
"$build/tests/tiled_check" write "$work/maps"
cp "$work/maps"/*.tmx "$here/corpus/tmx_read/"

python3 - "$here/corpus" "$work" "$pngsuite" "$compression" <<'PYTHON'
import os, shutil, struct, sys

corpus, work, pngsuite, compression = sys.argv[1:]
glob = os.path.join(work, "GLOBAL")

def put(target, name, data):
    os.makedirs(os.path.join(corpus, target), exist_ok=True)
    with open(os.path.join(corpus, target, name), "wb") as f:
        f.write(data)

def read(*parts):
    with open(os.path.join(*parts), "rb") as f:
        return f.read()

def archive(entries):
    data = b"".join(d for _, d in entries)
    records = b"".join(n.encode().ljust(14, b"\0")[:14] + struct.pack("<I", len(d)) for n, d in entries)
    return struct.pack("<H", len(entries)) + data + records

# Archives: the whole sample, each of its entries alone, and a few damaged ones.
sample = read(work, "GLOBAL.BSA")
count = struct.unpack_from("<H", sample)[0]
records = sample[len(sample) - 18 * count:]
offset, entries = 2, []
for k in range(count):
    name = records[18 * k:18 * k + 14].rstrip(b"\0").decode()
    size = struct.unpack_from("<I", records, 18 * k + 14)[0]
    entries.append((name, sample[offset:offset + size]))
    offset += size
archives = {"sample": sample, "empty": archive([])}
for name, data in entries:
    archives["one_" + name.replace(".", "_").lower()] = archive([(name, data)])
archives["unsafe_names"] = archive([("..", b"x"), ("A/B.VOC", b"y"), ("C\\D.VOC", b"z"), ("E.XYZ", b"w")])
archives["short"] = archive([("A.VOC", b"abc")])[:-3] + b"\xff\x00\x00"
archives["count_too_big"] = b"\xff\xff" + b"\0" * 40
archives["one_byte"] = b"\x01"
for name, data in archives.items():
    put("archive_directory", name, data)
    put("unpack", name + "_converted", b"\0" + data)
for name in ("sample", "unsafe_names"):
    put("unpack", name + "_raw", b"\1" + archives[name])

# Lists: the first byte picks the type, the rest is the list.
for t in sorted(os.listdir(glob)):
    put("list", "sample_" + t.lower(), bytes([0]) + read(glob, t, "Files.txt"))
put("list", "line_ends", b"\x01B.VOC\rA.VOC\nC\r\n\r\nD.X.Y\r\n")
put("list", "equal_keys", b"\x02A.X\r\nA.X\r\nA.X\r\nB\\A.X\r\nC:A.X\r\n")
put("list", "zero_byte", b"\x0aA.PNG\r\nB\0C.PNG\r\n")

# Side files: every one the unpacker wrote, and a few hand-made ones.
for t in sorted(os.listdir(glob)):
    for f in sorted(os.listdir(os.path.join(glob, t))):
        if f.endswith(".TXT"):
            put("side_file", f.lower().replace(".", "_"), read(glob, t, f))
put("side_file", "byte_order_mark", b"\xef\xbb\xbf; comment\r\nformat: CFA\r\nsize: 64 x 80\r\n")
put("side_file", "line_ends", b"a: 1\rb:  00 AB ff \nc: none\r\n\r\n;x: y\nd:0x10, 7")
put("side_file", "key_twice", b"a: 1\r\na: 2\r\n")

# PNG pictures: the unpacker's own and a selection of the test suite, with its licence.
pngs = {}
for t in ("IMG", "SET"):
    for f in sorted(os.listdir(os.path.join(glob, t))):
        if f.endswith(".PNG"):
            pngs[f.lower()] = read(glob, t, f)
for f in ("basn0g01", "basn0g16", "basn2c16", "basn3p01", "basn3p08", "basn4a16", "basn6a08", "basi0g04",
          "basi3p02", "basi6a16", "tbbn3p08", "tp1n3p08", "tm3n3p02", "tbwn0g16", "tbrn2c08", "basn4a08",
          "g04n0g16", "s01n3p01", "s39i3p04", "ct1n0g04",
          "z09n2c08", "xc1n0g08", "xcrn0g04", "xd0n2c08", "xs1n0g01"):
    pngs[f + ".png"] = read(pngsuite, f + ".png")
for name, data in pngs.items():
    put("png_load", name, data)
for f in ("PngSuite.LICENSE",):
    shutil.copy(os.path.join(pngsuite, f), os.path.join(corpus, "png_load", f))

# Picture imports: the mode byte, the ".MET" bytes of headed ones, then the PNG.
met = read(glob, "IMG", "PORTRAIT.MET")
picture = read(glob, "IMG", "PORTRAIT.PNG")
put("picture_import", "headerless_img", b"\x00" + read(glob, "IMG", "CITY.PNG"))
put("picture_import", "set", b"\x01" + read(glob, "SET", "TILES.PNG"))
put("picture_import", "headed", b"\x02" + read(glob, "IMG", "BUTTON.MET") + read(glob, "IMG", "BUTTON.PNG"))
put("picture_import", "headed_own_palette", b"\x02" + met + picture)
put("picture_import", "headed_short_pal", b"\x56" + met + picture)
put("picture_import", "headed_full_pal", b"\xfe" + met + picture)
put("picture_import", "headerless_grey", b"\x00" + read(pngsuite, "basn0g16.png"))
put("picture_import", "headed_alpha", b"\x02" + met + read(pngsuite, "basn6a08.png"))
put("picture_import", "headed_trns", b"\x02" + met + read(pngsuite, "tm3n3p02.png"))

# Sheet imports: the type byte (0 CIF, 1 CFA, 2 DFA, 3 a headerless CIF), the side file's
# length (16 bits), the side file and the sheet, as the unpacker wrote them.
for mode, t, stem in ((0, "CIF", "SWORD"), (3, "CIF", "BRASS"), (1, "CFA", "RAT1"), (1, "CFA", "GLOW"),
                      (2, "DFA", "TORCH")):
    side = read(glob, t, stem + "." + t + ".TXT")
    put("sheet_import", stem.lower(), bytes([mode]) + struct.pack("<H", len(side)) + side + read(glob, t, stem + ".PNG"))

# Music side files: the song byte (0 one sequence, 1 two), then the side file: the sample
# song's, and ones that describe the target's own songs.
put("music_side_file", "sunnyday", b"\x00" + read(glob, "XMI", "SUNNYDAY.XMI.TXT"))
own = (b"sequence %d chunks: TIMB RBRN EVNT\r\nsequence %d timbres: 5/0 36/127\r\n"
       b"sequence %d branch 1: id 0, tick 0, event B0 74 00\r\nsequence %d branch 2: id 1, end\r\n")
put("music_side_file", "one_sequence", b"\x00sequences: 1\r\nloop controllers: 2\r\n" + own % (1, 1, 1, 1))
put("music_side_file", "two_sequences", b"\x01sequences: 2\r\nloop controllers: 4\r\n" + own % (1, 1, 1, 1) +
    own % (2, 2, 2, 2))
put("music_side_file", "events_only", b"\x00sequences: 1\r\nsequence 1 chunks: EVNT\r\n")

# Fonts: the sample font, an empty file, a short one and one too high for the editor.
put("font_load", "sample", read(work, "sample.fnt"))
put("font_load", "empty", b"")
put("font_load", "short", b"\x08" + bytes(range(1, 95)) + b"\xaa\x55" * 30)
put("font_load", "too_high", b"\x21" + b"\x01" * 50)

# Compressed pictures: the wanted size (16 bits) and a reference stream of each type.
for f in sorted(os.listdir(compression)):
    if f.endswith(".raw"):
        stem = f[:-4]
        size = struct.pack("<H", os.path.getsize(os.path.join(compression, f)))
        put("decode04", stem, size + read(compression, stem + ".t04"))
        put("decode08", stem, size + read(compression, stem + ".t08"))

# Map entries: the sample's (two levels of every chunk kind, a LEVL six bytes short, an RMD of
# each kind, damaged ones), and hand-made damage.
for name, data in entries:
    if name.endswith(".MIF") or name.endswith(".RMD"):
        put(name[-3:].lower(), name.replace(".", "_").lower(), data)
put("mif", "no_level", b"MHDR" + struct.pack("<H", 61) + bytes(61))
put("rmd", "count_of_zero", struct.pack("<HHH", 12288, 0, 1))
put("rmd", "run_past_the_end", struct.pack("<HhH", 12288, -12289, 7))

# Maps as other versions of Tiled and other editors save them: objects of a class, <tile>
# elements, an infinite map's chunks, properties of several lines.
tmx_head = b'<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="2" height="2" tilewidth="24" tileheight="24" infinite="0" nextlayerid="3" nextobjectid="2">\n <tileset firstgid="1" source="VOXELS.TSX"/>\n'
put("tmx_read", "class_objects", tmx_head + b' <objectgroup id="1" name="records">\n  <object id="1" class="lock" name="door" x="12" y="36" width="0" height="0" rotation="0"><properties><property name="lock level" type="int" value="3"/><property name="memo">two\nlines</property></properties><point/></object>\n </objectgroup>\n</map>\n')
put("tmx_read", "tile_elements", tmx_head + b' <layer id="2" name="FLOR" width="2" height="2"><data><tile gid="1"/><tile/><tile gid="2147483650"/><tile gid="65537"/></data></layer>\n</map>\n')
put("tmx_read", "infinite", tmx_head.replace(b'infinite="0"', b'infinite="1"') + b' <layer id="2" name="FLOR" width="2" height="2"><data encoding="csv"><chunk x="0" y="0" width="16" height="16">1,2</chunk></data></layer>\n</map>\n')
PYTHON
