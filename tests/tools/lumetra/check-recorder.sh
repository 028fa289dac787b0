#!/bin/bash
# Runs the tutorials' recorder for one tutorial into a temporary folder and
# checks what it made: a video whose picture changes over its length and whose
# sound is not silent.
# Usage: check-recorder.sh <record-tutorials.sh> <program folder> <name>
# Ends with 77 (skipped) where the recorder's tools are not installed.
set -eu
recorder=$1 bin=$2 name=$3

for tool in Xvfb pulseaudio pactl xdotool ffmpeg ffprobe python3; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$bin/Melvora2" ] || { echo "no $bin/Melvora2" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$recorder" -b "$bin" -o "$out" "$name"
video="$out/$name.mp4"
[ -s "$video" ] || { echo "the recorder made no $video" >&2; exit 1; }

length=$(awk '$1 == "length" { print $2 }' "$(dirname "$recorder")/../data/videos/$name.steps")
duration=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$video")
echo "$video: $(stat -c %s "$video") bytes, $duration s (steps: $length s)"
awk -v d="$duration" -v l="$length" 'BEGIN { exit !(d > l - 1 && d < l + 1) }' ||
    { echo "the video lasts $duration s, its steps $length s" >&2; exit 1; }

# The picture: one small grey frame a second; count the seconds whose frame
# differs from the one before in a few pixels by more than the encoding's noise
# (a pointer moved, a key lit, a window opened).
changes=$(ffmpeg -nostdin -loglevel error -i "$video" -an -vf "fps=1,scale=128:96,format=gray" -f rawvideo - |
    python3 -c '
import sys
data = sys.stdin.buffer.read()
size = 128 * 96
frames = [data[i:i + size] for i in range(0, len(data) - size + 1, size)]
changes = sum(1 for a, b in zip(frames, frames[1:]) if sum(1 for x, y in zip(a, b) if abs(x - y) > 16) >= 4)
print(len(frames), changes)
')
read -r frames changed <<<"$changes"
echo "picture: $changed changes over $frames seconds"
[ "$frames" -ge $((length - 1)) ] || { echo "only $frames frames" >&2; exit 1; }
[ "$changed" -ge 8 ] || { echo "the picture changes $changed times only" >&2; exit 1; }

# The sound: its mean and peak levels.
levels=$(ffmpeg -nostdin -hide_banner -i "$video" -vn -af volumedetect -f null - 2>&1 |
    awk '/mean_volume/ { m = $5 } /max_volume/ { p = $5 } END { print m, p }')
read -r mean peak <<<"$levels"
echo "sound: mean $mean dB, peak $peak dB"
awk -v m="${mean:--91}" -v p="${peak:--91}" 'BEGIN { exit !(m > -60 && p > -20) }' ||
    { echo "the sound is silent (mean $mean dB, peak $peak dB)" >&2; exit 1; }
echo "the recorder's video changes and sounds"
