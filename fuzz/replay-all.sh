#!/bin/sh
# Runs every fuzz target once over each input of its seed corpus: the same inputs on every machine, no
# search for new ones. Inputs that once broke a reader live in the corpus too, so this is the regression run.
set -eu
BUILD=${1:-build-fuzz}
HERE=$(cd "$(dirname "$0")" && pwd)
status=0
for f in "$BUILD"/fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f" | sed 's/^fuzz_//')
    dir="$HERE/corpus/$name"
    if [ ! -d "$dir" ] || [ -z "$(ls -A "$dir")" ]; then
        echo "== fuzz_$name: no corpus"
        status=1
        continue
    fi
    count=$(find "$dir" -type f | wc -l)
    if "$f" -runs=0 -timeout=30 -rss_limit_mb=2048 "$dir" > "$BUILD/replay-$name.log" 2>&1; then
        echo "== fuzz_$name: $count inputs replayed"
    else
        echo "== fuzz_$name: FAILED (see $BUILD/replay-$name.log)"
        tail -40 "$BUILD/replay-$name.log"
        status=1
    fi
done
exit $status
