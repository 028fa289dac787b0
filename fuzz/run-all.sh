#!/bin/sh
# Runs every fuzz target of a build for SECONDS each, starting from its seed corpus.
set -eu
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-60}
HERE=$(cd "$(dirname "$0")" && pwd)
status=0
for f in "$BUILD"/fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f" | sed 's/^fuzz_//')
    work="$BUILD/fuzz-corpus/$name"
    mkdir -p "$work"
    if [ -d "$HERE/corpus/$name" ]; then cp -r "$HERE/corpus/$name/." "$work/"; fi
    echo "== fuzz_$name for ${SECONDS_EACH}s"
    if ! "$f" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$BUILD/fuzz-artifact-$name-" "$work" > "$BUILD/fuzz-$name.log" 2>&1; then
        echo "   FAILED: see $BUILD/fuzz-$name.log"
        tail -40 "$BUILD/fuzz-$name.log"
        status=1
    else
        grep -E 'stat::number_of_executed_units' "$BUILD/fuzz-$name.log" || true
    fi
done
exit $status
