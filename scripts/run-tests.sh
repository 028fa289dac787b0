#!/bin/sh
# Runs every test of a build: each test program as one process, its tests in an order shuffled from one
# seed (so a test that leans on what an earlier one left behind fails here, not on a user's machine), then
# the checks that are not test programs through ctest. The seed is printed first; TEST_SEED=<seed> runs
# the same orders again.
#
# Usage: scripts/run-tests.sh BUILD_DIR [JOBS [TARGET]]
# TARGET names the make target that runs this build's tests (test, sanitize, tsan), for the line that tells
# how to repeat a failed run.
set -eu

# One program (the script calls itself so for each): its log, and a line "status seconds name" in the results.
if [ "${1:-}" = --one ]; then
    program=$2
    folder=$3
    name=$(basename "$program")
    start=$(date +%s)
    status=0
    (cd "$folder" && QT_QPA_PLATFORM=offscreen timeout -k 10 1200 "$program" --gtest_shuffle \
        --gtest_random_seed="$TEST_SEED" --gtest_color=no) > "$TEST_LOGS/$name.log" 2>&1 || status=$?
    seconds=$(( $(date +%s) - start ))
    echo "$status $seconds $name" >> "$TEST_LOGS/results.txt"
    if [ "$status" -eq 0 ]; then
        echo "ok      $name (${seconds} s)"
    else
        echo "FAILED  $name (status $status, ${seconds} s)"
    fi
    exit 0
fi

build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
target=${3:-test}
list="$build/tests/test-programs.txt"
if [ ! -f "$list" ]; then
    echo "run-tests: $list is missing: configure and build $1 first" >&2
    exit 2
fi

seed=${TEST_SEED:-}
if [ -z "$seed" ]; then
    # GoogleTest takes seeds from 1 to 99999 (0 would mean "from the clock", which could not be repeated).
    seed=$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 99999 + 1 ))
fi
echo "== tests shuffled with seed $seed (TEST_SEED=$seed repeats this order)"

logs="$build/Testing/programs"
rm -rf "$logs"
mkdir -p "$logs"

TEST_SEED=$seed
TEST_LOGS=$logs
export TEST_SEED TEST_LOGS

tab=$(printf '\t')
# xargs runs up to $jobs programs at once; each line of the list is "program<TAB>folder".
grep -v '^$' "$list" | while IFS="$tab" read -r program folder; do
    printf '%s\n%s\n' "$program" "$folder"
done | xargs -d '\n' -n 2 -P "$jobs" "$0" --one

failed=$(awk '$1 != 0 { print $3 }' "$logs/results.txt" | sort)
programs=$(wc -l < "$logs/results.txt")

# What failed, as GoogleTest told it: each failed test's output from its start to its verdict, or the end of
# the log when the program ended without one (a crash, a time-out).
for name in $failed; do
    echo
    echo "==== $name (its whole log: $logs/$name.log; seed $seed)"
    awk '
        /^\[ RUN      \] /  { buf = $0 "\n"; running = 1; next }
        running              { buf = buf $0 "\n" }
        /^\[       OK \] /  { running = 0 }
        /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { printf "%s", buf; running = 0; shown = 1 }
        END { if (!shown) printf "%s", "(no test failed by itself: the end of the log follows)\n" }
    ' "$logs/$name.log"
    grep -q '^\[  FAILED  \] .* ([0-9]* ms)$' "$logs/$name.log" || tail -n 60 "$logs/$name.log"
done

checks=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -LE program -j "$jobs" --timeout 600) || checks=$?

echo
echo "== $programs test programs, seed $seed: $(echo "$failed" | grep -c . || true) failed"
if [ -n "$failed" ] || [ "$checks" -ne 0 ]; then
    echo "== to repeat: TEST_SEED=$seed make $target (or one program: <program> --gtest_shuffle --gtest_random_seed=$seed)"
    exit 1
fi
