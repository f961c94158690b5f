#!/bin/sh
# The benchmark, run on demand (`make bench`): whole-process time and peak memory of the
# programs on generated archives, beside tar extracting the same tree and cat concatenating
# the same files (and creating a tar of the converted tree, the same job as repacking).
# Times are the best of three runs.
set -eu
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build/bin"
gen="$root/$build/bench/bsagen"
work=${BENCH_DIR:-$(mktemp -d)}
large_mib=${BENCH_LARGE_MIB:-512}

# best_of3 NAME COMMAND...: runs the command three times and records "seconds kilobytes" of the
# fastest run in $work/NAME.
best_of3() {
    name=$1
    shift
    best=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/.time" sh -c "$*" > /dev/null
        if [ -z "$best" ] || awk "BEGIN{exit !($(cut -d' ' -f1 "$work/.time") < $(echo "$best" | cut -d' ' -f1))}"; then
            best=$(cat "$work/.time")
        fi
    done
    echo "$best" > "$work/$name"
}

seconds() { cut -d' ' -f1 "$work/$1"; }
memory() { cut -d' ' -f2 "$work/$1"; }
ratio() { awk "BEGIN{printf \"%.2f\", $(seconds "$1") / ($(seconds "$2") > 0 ? $(seconds "$2") : 0.01)}"; }
row() { printf '%-36s %8ss %9s KiB   %s\n' "$1" "$(seconds "$2")" "$(memory "$2")" "${3:-}"; }

bench_workload() {
    kind=$1
    game="$work/$kind"
    rm -rf "$game"
    mkdir -p "$game"
    cp "$bin/unpackbsa" "$bin/repackbsa" "$game/"
    "$gen" "$kind" "$game" "$large_mib"
    size=$(du -m "$game/GLOBAL.BSA" | cut -f1)

    best_of3 raw "cd /; rm -rf '$game/GLOBAL'; printf 'raw\r\n\r\n' | '$game/unpackbsa'"
    (cd "$game" && tar cf "$work/tree.tar" GLOBAL && find GLOBAL -type f ! -name Files.txt -print0 | sort -z > "$work/files")
    best_of3 tar "cd '$game' && rm -rf GLOBAL && tar xf '$work/tree.tar'"
    best_of3 cat_raw "cd '$game' && xargs -0 cat < '$work/files' > '$work/cat.out'"

    best_of3 converted "cd /; rm -rf '$game/GLOBAL'; printf '\r\n\r\n' | '$game/unpackbsa'"
    (cd "$game" && tar cf "$work/tree.tar" GLOBAL)
    best_of3 tar_converted "cd '$game' && rm -rf GLOBAL && tar xf '$work/tree.tar'"
    (cd "$game" && find GLOBAL -type f ! -name Files.txt -print0 | sort -z > "$work/files")
    best_of3 cat "cd '$game' && xargs -0 cat < '$work/files' > '$work/cat.out'"
    best_of3 repack "cd /; printf '\r\n\r\n' | '$game/repackbsa'"
    best_of3 tar_create "cd '$game' && tar cf '$work/tree.tar' GLOBAL"

    echo
    echo "== $kind: $(ls "$game/GLOBAL/"*/Files.txt | xargs cat | wc -l) entries, $size MiB =="
    row "unpack raw" raw "$(ratio raw tar) x tar"
    row "tar extracting the raw tree" tar
    row "unpack converted" converted "$(ratio converted tar_converted) x tar"
    row "tar extracting the converted tree" tar_converted
    row "repack (converted tree)" repack "$(ratio repack tar_create) x tar, $(ratio repack cat) x cat"
    row "tar creating the converted tree" tar_create
    row "cat of the converted tree's files" cat
    row "cat of the raw tree's files" cat_raw
    rm -rf "$game" "$work/tree.tar" "$work/cat.out"
}

echo "Benchmark in $work"
for kind in ${BENCH_WORKLOADS:-many mix}; do bench_workload "$kind"; done
if [ "$large_mib" -gt 0 ]; then
    game="$work/large"
    rm -rf "$game"
    mkdir -p "$game"
    cp "$bin/unpackbsa" "$bin/repackbsa" "$game/"
    "$gen" large "$game" "$large_mib"
    /usr/bin/time -f "%e %M" -o "$work/unpack_large" sh -c "cd /; printf 'raw\r\n\r\n' | '$game/unpackbsa'" > /dev/null
    /usr/bin/time -f "%e %M" -o "$work/repack_large" sh -c "cd /; printf '\r\n\r\n' | '$game/repackbsa'" > /dev/null
    echo
    echo "== large: $(du -m "$game/GLOBAL.BSA" | cut -f1) MiB in 64 MiB entries =="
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
