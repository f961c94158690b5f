#!/bin/sh
# The benchmark, run on demand (`make bench`): whole-process time and peak memory of the
# programs on generated archives, measured the way a modder works: each step runs five times
# (BENCH_RUNS) over the same tree (unpacking again over the tree its last run left), and the
# median is reported. Beside each step stands the plain file work it must compare with: tar
# extracting the same tree over itself, and cat writing the same files into one file, then
# syncing it, as the repacker syncs its archive.
set -eu
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build/bin"
gen="$root/$build/bench/bsagen"
work=${BENCH_DIR:-$(mktemp -d)}
large_mib=${BENCH_LARGE_MIB:-512}
runs=${BENCH_RUNS:-5}

# timed FILE COMMAND...: runs the command once and writes "seconds kilobytes" (wall time to the
# millisecond, peak memory) to FILE. time's own wall clock counts in hundredths, too coarse for
# steps that last a tenth of a second.
timed() {
    out=$1
    shift
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/.memory" sh -c "$*" > /dev/null
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000000 )) $(cat "$work/.memory")" |
        awk '{ printf "%.3f %s\n", $1 / 1000, $2 }' > "$out"
}

# sample NAME COMMAND...: runs the command once and adds "seconds kilobytes" to NAME's runs.
sample() {
    name=$1
    shift
    timed "$work/.time" "$@"
    cat "$work/.time" >> "$work/$name.runs"
}

# median NAME: records the median of NAME's runs (by time) in $work/NAME.
median() {
    sort -n "$work/$1.runs" | sed -n "$(( ($(wc -l < "$work/$1.runs") + 1) / 2 ))p" > "$work/$1"
    rm "$work/$1.runs"
}

seconds() { cut -d' ' -f1 "$work/$1"; }
memory() { cut -d' ' -f2 "$work/$1"; }
ratio() { awk "BEGIN{printf \"%.2f\", $(seconds "$1") / ($(seconds "$2") > 0 ? $(seconds "$2") : 0.001)}"; }
row() { printf '%-40s %8ss %9s KiB   %s\n' "$1" "$(seconds "$2")" "$(memory "$2")" "${3:-}"; }

# Each step works in a folder of its own, so every run of a step goes over the tree its own last
# run left, as a modder's repeated runs do. The steps take turns, one run each per round, so a
# machine that slows down or speeds up over the minutes weighs on all of them alike and not on
# the ratios.
bench_workload() {
    kind=$1
    rm -rf "${work:?}/$kind"
    raw="$work/$kind/raw"             # raw unpacks
    converted="$work/$kind/converted" # converted unpacks and repacks
    mkdir -p "$raw" "$converted" "$work/$kind/tar-raw" "$work/$kind/tar-converted"
    "$gen" "$kind" "$raw" "$large_mib"
    cp "$bin/unpackbsa" "$bin/repackbsa" "$raw/"
    cp "$raw/unpackbsa" "$raw/repackbsa" "$raw/GLOBAL.BSA" "$converted/"
    size=$(du -m "$raw/GLOBAL.BSA" | cut -f1)

    # The trees the steps go over, and tar's archives of them.
    (cd / && printf 'raw\r\n\r\n' | "$raw/unpackbsa" > /dev/null)
    (cd / && printf '\r\n\r\n' | "$converted/unpackbsa" > /dev/null)
    (cd "$raw" && tar cf "$work/raw.tar" GLOBAL)
    (cd "$converted" && tar cf "$work/converted.tar" GLOBAL)
    (cd "$work/$kind/tar-raw" && tar xf "$work/raw.tar")
    (cd "$work/$kind/tar-converted" && tar xf "$work/converted.tar")
    entries=$(cat "$converted/GLOBAL/"*/Files.txt | wc -l)
    # The files a repack reads, in one list; cat writes them into one file and syncs it.
    (cd "$converted" && find GLOBAL -type f ! -name Files.txt -print0 | sort -z > "$work/files")

    i=0
    while [ "$i" -lt "$runs" ]; do
        sample raw "cd /; printf 'raw\r\n\r\n' | '$raw/unpackbsa'"
        sample tar "cd '$work/$kind/tar-raw' && tar xf '$work/raw.tar'"
        sample converted "cd /; printf '\r\n\r\n' | '$converted/unpackbsa'"
        sample tar_converted "cd '$work/$kind/tar-converted' && tar xf '$work/converted.tar'"
        sample cat_sync "cd '$converted' && xargs -0 cat < '$work/files' > '$work/cat.out' && sync '$work/cat.out'"
        sample repack "cd /; printf '\r\n\r\n' | '$converted/repackbsa'"
        i=$((i + 1))
    done
    for step in raw tar converted tar_converted cat_sync repack; do median "$step"; done

    echo
    echo "== $kind: $entries entries, $size MiB (median of $runs runs, the steps taking turns) =="
    row "unpack raw, again over its tree" raw "$(ratio raw tar) x tar"
    row "tar extracting the raw tree over itself" tar
    row "unpack converted, again over its tree" converted "$(ratio converted raw) x raw unpack, $(ratio converted tar_converted) x tar"
    row "tar extracting the converted tree" tar_converted
    row "repack" repack "$(ratio repack cat_sync) x cat + sync"
    row "cat of the repacked files, then sync" cat_sync
    rm -rf "${work:?}/$kind" "$work/raw.tar" "$work/converted.tar" "$work/cat.out" "$work/files"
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
    timed "$work/repack_large" "cd /; printf '\r\n\r\n' | '$game/repackbsa'"
    echo
    echo "== large: $(du -m "$game/GLOBAL.BSA" | cut -f1) MiB in 64 MiB entries (one run) =="
    row "unpack raw" unpack_large
    row "repack" repack_large
    rm -rf "$game"
fi

echo
echo "== pictures: decoding and mapping =="
"$root/$build/bench/picture_bench"

echo
echo "== picture compressions: encoding and decoding =="
"$root/$build/bench/codec_bench"
