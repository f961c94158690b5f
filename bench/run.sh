#!/bin/sh
# The benchmark, run on demand (`make bench`): whole-process time and peak memory of the
# programs on generated archives, measured the way a modder works: each step runs five times
# (BENCH_RUNS) in a row over the same tree (unpacking again over the tree the last run left),
# and the median is reported. Beside each step stands the plain file work it must compare with:
# tar extracting the same tree over itself, and cat writing the same files into one file, then
# syncing it, as the repacker syncs its archive.
set -eu
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build/bin"
gen="$root/$build/bench/bsagen"
work=${BENCH_DIR:-$(mktemp -d)}
large_mib=${BENCH_LARGE_MIB:-512}
runs=${BENCH_RUNS:-5}

# timed FILE COMMAND...: runs the command once and writes "seconds kilobytes cpu" (wall time to
# the millisecond, peak memory, processor time: user and system, in hundredths) to FILE. time's
# own wall clock counts in hundredths, too coarse for steps that last a tenth of a second.
timed() {
    out=$1
    shift
    start=$(date +%s%N)
    /usr/bin/time -f "%M %U %S" -o "$work/.memory" sh -c "$*" > /dev/null
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000000 )) $(cat "$work/.memory")" |
        awk '{ printf "%.3f %s %.2f\n", $1 / 1000, $2, $3 + $4 }' > "$out"
}

# median NAME COMMAND...: runs the command $runs times in a row and records "seconds kilobytes"
# of the median run (by time) in $work/NAME.
median() {
    name=$1
    shift
    : > "$work/.runs"
    i=0
    while [ "$i" -lt "$runs" ]; do
        timed "$work/.time" "$@"
        cat "$work/.time" >> "$work/.runs"
        i=$((i + 1))
    done
    sort -n "$work/.runs" | sed -n "$(( (runs + 1) / 2 ))p" > "$work/$name"
}

# in_turn ROUNDS NAME_A COMMAND_A NAME_B COMMAND_B: runs the two commands one after the other,
# ROUNDS times, and records the median run of each as median does. A machine that grows busier
# or quieter meanwhile weighs on both alike, which two series run one after the other do not
# share: the ratio of the two is the steadier for it.
in_turn() {
    rounds=$1
    : > "$work/.runs_a"
    : > "$work/.runs_b"
    i=0
    while [ "$i" -lt "$rounds" ]; do
        timed "$work/.time" "$3"
        cat "$work/.time" >> "$work/.runs_a"
        timed "$work/.time" "$5"
        cat "$work/.time" >> "$work/.runs_b"
        i=$((i + 1))
    done
    sort -n "$work/.runs_a" | sed -n "$(( (rounds + 1) / 2 ))p" > "$work/$2"
    sort -n "$work/.runs_b" | sed -n "$(( (rounds + 1) / 2 ))p" > "$work/$4"
}

seconds() { cut -d' ' -f1 "$work/$1"; }
memory() { cut -d' ' -f2 "$work/$1"; }
cpu() { cut -d' ' -f3 "$work/$1"; }
ratio() { awk "BEGIN{printf \"%.2f\", $(seconds "$1") / ($(seconds "$2") > 0 ? $(seconds "$2") : 0.001)}"; }
# The same of processor time: on a machine shared with other work, the steadier measure.
cpu_ratio() { awk "BEGIN{printf \"%.2f\", $(cpu "$1") / ($(cpu "$2") > 0 ? $(cpu "$2") : 0.01)}"; }
row() { printf '%-40s %8ss %6ss cpu %9s KiB   %s\n' "$1" "$(seconds "$2")" "$(cpu "$2")" "$(memory "$2")" "${3:-}"; }

bench_workload() {
    kind=$1
    game="$work/$kind"
    rm -rf "$game"
    mkdir -p "$game"
    cp "$bin/unpackbsa" "$bin/repackbsa" "$root/$build/bench/unpackbsa_unproved" \
        "$root/$build/bench/unpackbsa_stored_maps" "$game/"
    "$gen" "$kind" "$game" "$large_mib"
    size=$(du -m "$game/GLOBAL.BSA" | cut -f1)

    median raw "cd /; printf 'raw\r\n\r\n' | '$game/unpackbsa'"
    (cd "$game" && tar cf "$work/tree.tar" GLOBAL)
    median tar "cd '$game' && tar xf '$work/tree.tar'"

    rm -rf "$game/GLOBAL"
    median unproved "cd /; printf '\r\n\r\n' | '$game/unpackbsa_unproved'"
    rm -rf "$game/GLOBAL"
    median converted "cd /; printf '\r\n\r\n' | '$game/unpackbsa'"
    (cd "$game" && tar cf "$work/tree.tar" GLOBAL)
    median tar_converted "cd '$game' && tar xf '$work/tree.tar'"
    entries=$(cat "$game/GLOBAL/"*/Files.txt | wc -l)
    # How the PNG pictures' deflate setting was chosen: every setting on the mix's pictures.
    if [ "$kind" = mix ]; then "$root/$build/bench/deflate_settings" "$game/GLOBAL" > "$work/deflate"; fi

    # The files a repack reads, in one list; cat writes them into one file and syncs it.
    (cd "$game" && find GLOBAL -type f ! -name Files.txt -print0 | sort -z > "$work/files")
    median cat_sync "cd '$game' && xargs -0 cat < '$work/files' > '$work/cat.out' && sync '$work/cat.out'"
    median repack "cd /; printf '\r\n\r\n' | '$game/repackbsa'"
    # A repack of a tree without its record makes every entry from its files, as one whose
    # files were all edited; the medians of processor time compare it with the same archive's
    # maps carried as stored, as they were before they were converted.
    remake="rm -f '$game/GLOBAL/Record.txt'; cd /; printf '\r\n\r\n' | '$game/repackbsa'"
    median remake "$remake"
    if [ "$kind" = mix ]; then
        # Maps converted against maps carried as stored, as they were before they were
        # converted: two folders of the archive as generated, each unpacked once by its own
        # unpacker, then the two unpacks in turn, each again over its own tree, and the two
        # repacks making every entry in turn.
        stored="$work/mix-stored-maps"
        rm -rf "$stored"
        mkdir -p "$stored"
        cp "$game/unpackbsa_stored_maps" "$game/repackbsa" "$stored/"
        rm -rf "$game/GLOBAL"
        "$gen" "$kind" "$game" "$large_mib" > /dev/null
        cp "$game/GLOBAL.BSA" "$stored/"
        unpack_maps="cd /; printf '\r\n\r\n' | '$game/unpackbsa'"
        unpack_stored_maps="cd /; printf '\r\n\r\n' | '$stored/unpackbsa_stored_maps'"
        sh -c "$unpack_maps" > /dev/null
        sh -c "$unpack_stored_maps" > /dev/null
        maps_rounds=$((2 * runs + 1))
        in_turn "$maps_rounds" maps_converted "$unpack_maps" stored_maps "$unpack_stored_maps"
        in_turn "$maps_rounds" remake_maps "$remake" remake_stored_maps \
            "rm -f '$stored/GLOBAL/Record.txt'; cd /; printf '\r\n\r\n' | '$stored/repackbsa'"
        rm -rf "$stored"
    fi

    echo
    echo "== $kind: $entries entries, $size MiB (median of $runs runs in a row) =="
    row "unpack raw, again over its tree" raw "$(ratio raw tar) x tar"
    row "tar extracting the raw tree over itself" tar
    row "unpack converted, again over its tree" converted "$(ratio converted raw) x raw unpack, $(ratio converted tar_converted) x tar"
    row "unpack converted without the proof" unproved "the proof costs $(awk "BEGIN{printf \"%.0f\", ($(seconds converted) - $(seconds unproved)) * 1000}") ms"
    row "tar extracting the converted tree" tar_converted
    row "repack" repack "$(ratio repack cat_sync) x cat + sync"
    row "repack making every entry" remake
    row "cat of the repacked files, then sync" cat_sync
    if [ "$kind" = mix ]; then
        echo
        echo "== mix: maps converted against maps carried as stored (median of $maps_rounds runs in turn) =="
        row "unpack, maps converted" maps_converted "$(ratio maps_converted stored_maps) x the time, $(cpu_ratio maps_converted stored_maps) x the cpu"
        row "unpack, maps as stored" stored_maps
        row "repack making every entry, maps converted" remake_maps "$(ratio remake_maps remake_stored_maps) x the time, $(cpu_ratio remake_maps remake_stored_maps) x the cpu"
        row "repack making every entry, maps as stored" remake_stored_maps
    fi
    if [ "$kind" = mix ]; then
        echo
        echo "== mix: deflate settings for the PNG pictures (one core, best of 3) =="
        cat "$work/deflate"
    fi
    rm -rf "$game" "$work/tree.tar" "$work/cat.out"
}

echo "Benchmark in $work"
for kind in ${BENCH_WORKLOADS:-many mix plainmix}; do bench_workload "$kind"; done
if [ "$large_mib" -gt 0 ]; then
    game="$work/large"
    rm -rf "$game"
    mkdir -p "$game"
    cp "$bin/unpackbsa" "$bin/repackbsa" "$game/"
    "$gen" large "$game" "$large_mib"
    timed "$work/unpack_large" "cd /; printf 'raw\r\n\r\n' | '$game/unpackbsa'"
    # The repacker refuses a tree unpacked raw as its record tells it (its INF text would be
    # scrambled twice); this one holds no INF, and without the record its files go in as the
    # entries they are.
    rm "$game/GLOBAL/Record.txt"
    timed "$work/repack_large" "cd /; printf '\r\n\r\n' | '$game/repackbsa'"
    echo
    echo "== large: $(du -m "$game/GLOBAL.BSA" | cut -f1) MiB in 64 MiB entries (one run) =="
    row "unpack raw" unpack_large
    row "repack" repack_large
    rm -rf "$game"
fi

# browsebsa opening an archive, on the 65,535 small entries and on the game-shaped mix: the
# document's open and list alone (bench/browse_open: whole process time and peak memory), and
# the real window under Xvfb from the open to its drawn list (bench/browse_window, which
# measures itself).
echo
echo "== browsebsa: opening an archive, to its list (median of $runs runs) =="
for kind in many mix; do
    game="$work/browse-$kind"
    rm -rf "$game"
    mkdir -p "$game"
    "$gen" "$kind" "$game" > /dev/null
    median "browse_$kind" "'$root/$build/bench/browse_open' '$game/GLOBAL.BSA'"
    row "open $kind, whole process" "browse_$kind" "$("$root/$build/bench/browse_open" "$game/GLOBAL.BSA")"
    printf '%-40s %s\n' "window on $kind (one run)" \
        "$(xvfb-run -a -s '-screen 0 1280x800x24' "$root/$build/bench/browse_window" "$game/GLOBAL.BSA")"
    rm -rf "$game"
done

# The repacker's memory over large pictures: it prepares pictures ahead within a bound of 256
# MiB (as each one's cost is told by its PNG header), so its peak stays near that bound plus
# the picture at hand, however many pictures there are.
game="$work/pictures"
rm -rf "$game"
mkdir -p "$game"
cp "$bin/repackbsa" "$game/"
"$root/$build/bench/large_pictures" "$game" "${BENCH_LARGE_PICTURES:-64}" 4096
timed "$work/repack_pictures" "cd /; printf '\r\n\r\n' | '$game/repackbsa'"
# The same on a machine of 8 cores, 7 workers decoding at once, as the tests' preload library
# makes the program see it.
limit="$root/$build/tests/libthread_limit.so"
if [ -f "$limit" ]; then
    timed "$work/repack_pictures8" "cd /; printf '\r\n\r\n' | LD_PRELOAD='$limit' ZERIN_TEST_CORES=8 ZERIN_TEST_THREADS=64 '$game/repackbsa'"
fi
echo
echo "== large pictures: ${BENCH_LARGE_PICTURES:-64} PNG pictures of 4096 x 4096 (one run) =="
row "repack" repack_pictures "bound: 256 MiB ahead + the picture at hand (about 134 MiB each)"
if [ -f "$limit" ]; then row "repack, as on 8 cores" repack_pictures8 "the same bound"; fi
rm -rf "$game"

echo
echo "== pictures: decoding and mapping =="
"$root/$build/bench/picture_bench"

echo
echo "== picture compressions: encoding and decoding =="
"$root/$build/bench/codec_bench"

echo
echo "== the map tileset =="
"$root/$build/bench/tileset_bench"

echo
echo "== browsebsa: a map level's picture =="
"$root/$build/bench/map_pictures_bench"
