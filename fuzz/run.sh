#!/bin/sh
# Runs one fuzz target for a number of seconds: sh fuzz/run.sh TARGET SECONDS [BUILD]
# New inputs go to BUILD/fuzz/work/TARGET, crash inputs to BUILD/fuzz/artifacts/TARGET/; the
# seeds and regressions in the repository are read, never written.
set -eu
target=$1
seconds=$2
build=${3:-build-fuzz}
here=$(cd "$(dirname "$0")" && pwd)
work=$build/fuzz/work/$target
artifacts=$build/fuzz/artifacts/$target
mkdir -p "$work" "$artifacts" "$here/regressions/$target"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$work" "$here/corpus/$target" "$here/regressions/$target"
