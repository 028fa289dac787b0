#!/bin/sh
# Runs every benchmark program of a build and collects the "name: value unit" lines.
set -eu
BUILD=${1:-build-bench}
OUT="$BUILD/bench-results.txt"
: > "$OUT"
status=0
for b in "$BUILD"/bench/bin/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if ! "$b" > "$BUILD/bench-$(basename "$b").log" 2>&1; then
        echo "   failed (see $BUILD/bench-$(basename "$b").log)"
        status=1
    fi
    grep -E '^[a-z0-9_]+: [-0-9.eE+]+ ' "$BUILD/bench-$(basename "$b").log" | tee -a "$OUT" || true
done
echo "Figures collected in $OUT"
exit $status
