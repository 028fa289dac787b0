#!/bin/sh
# Runs every benchmark program of a build and collects the "name: value unit" lines.
# Exits non-zero when a benchmark fails: it ends with an error, prints no figure,
# or is missing from the build (the build's list of benchmarks names it).
set -eu
BUILD=${1:-build-bench}
OUT="$BUILD/bench-results.txt"
LIST="$BUILD/bench/benchmarks.txt"
: > "$OUT"
failed=""
ran=0

if [ -f "$LIST" ]; then
    while read -r name; do
        [ -n "$name" ] || continue
        if [ ! -x "$BUILD/bench/bin/$name" ]; then
            echo "== $name: not built"
            failed="$failed $name"
        fi
    done < "$LIST"
fi

for b in "$BUILD"/bench/bin/bench_*; do
    [ -x "$b" ] || continue
    name=$(basename "$b")
    log="$BUILD/bench-$name.log"
    ran=$((ran + 1))
    echo "== $name"
    status=0
    "$b" > "$log" 2>&1 || status=$?
    figures=$(grep -E '^[a-z0-9_]+: [-0-9.eE+]+ ' "$log" || true)
    if [ -n "$figures" ]; then
        printf '%s\n' "$figures" | tee -a "$OUT"
    fi
    if [ "$status" -ne 0 ]; then
        echo "   failed with status $status (see $log)"
        failed="$failed $name"
    elif [ -z "$figures" ]; then
        echo "   printed no figure (see $log)"
        failed="$failed $name"
    fi
done

echo "Figures collected in $OUT"
if [ "$ran" -eq 0 ]; then
    echo "No benchmark found in $BUILD/bench/bin" >&2
    exit 1
fi
if [ -n "$failed" ]; then
    echo "Benchmarks that failed:$failed" >&2
    exit 1
fi
