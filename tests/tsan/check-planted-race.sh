#!/bin/sh
# Runs the planted race with the project's ThreadSanitizer suppressions (and no other options from the
# caller's environment) and passes when ThreadSanitizer reports it: a data race between the worker's write
# in PlantedMeter::Render and the window's read in the function the mode names (the timer slot, or the
# paint event of the widget or of the plain window).
#
# Usage: check-planted-race.sh PROGRAM MODE SUPPRESSIONS
set -u
program=$1
mode=$2
suppressions=$3
case $mode in
    timer | process) reader=Tick ;;
    paint | window) reader=paintEvent ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
if [ ! -r "$suppressions" ]; then
    echo "FAIL: cannot read $suppressions" >&2
    exit 1
fi

status=0
out=$(TSAN_OPTIONS="halt_on_error=1:exitcode=66:suppressions=$suppressions" QT_QPA_PLATFORM=offscreen \
      "$program" "$mode" 2>&1) || status=$?
printf '%s\n' "$out"

fail() {
    echo "FAIL: $1 (with the suppressions of $suppressions; status $status)" >&2
    exit 1
}
[ "$status" -eq 66 ] || fail "ThreadSanitizer did not stop the program with its report"
printf '%s\n' "$out" | grep -q 'WARNING: ThreadSanitizer: data race' || fail "no data race was reported"
# The summary names the later access (the window's read); the worker's write is a frame of the report.
# A frame of the planted program names its source line, or the program where the debug lines are stripped;
# a function's name comes plain or qualified, with or without its parameters.
ours='(PlantedRace\.cpp:[0-9]+|tsan_planted_race\+0x[0-9a-f]+)'
printf '%s\n' "$out" | grep -Eq "^SUMMARY: ThreadSanitizer: data race .*$ours.* in (.*::)?$reader(\(.*\))?\$" ||
    fail "the report's summary does not name the reader, PlantedMeter::$reader"
printf '%s\n' "$out" | grep -Eq "#[0-9]+ (.*::)?Render(\(\))? .*$ours" ||
    fail "the report does not name the worker, PlantedMeter::Render"
echo "the planted race was reported"
