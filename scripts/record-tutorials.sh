#!/bin/bash
# Records the video tutorials of data/videos from the running program.
#
# Each tutorial's steps file (data/videos/<name>.steps, also the source of its
# script, see data/videos/MakeTutorialScripts.cpp) names the video's length,
# the preparations made before the recording starts ("prepare <action>") and
# the user's actions at their video times ("@ <seconds> <action>"). For each
# tutorial Melvora2 starts with a fresh home and fresh user folders on a
# private X server (1024 x 768, no window manager) and a private PulseAudio
# server with one null sink; the actions are played through XTest (xdotool)
# while ffmpeg records the screen and the sink's monitor. With no window
# manager no window has a title bar, so the recording gets one of its own: a
# strip above the screen that shows the main window's title as it changes.
# The recording is then encoded small: H.264 at 10 frames a second and mono
# AAC, under 500 KB.
#
# Actions: move X Y | click X Y [button] | dblclick X Y | key KEYS |
#          keydown KEY | keyup KEY | type TEXT | unmap WINDOW | close-welcome
#
# Usage: scripts/record-tutorials.sh [-b <program folder>] [-o <output folder>] [name ...]
#   defaults: build/bin, data/videos, and every tutorial with a steps file.
# "make tutorials" runs it over the build's program.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/bin"
out="$here/data/videos"
while getopts "b:o:" opt; do
    case $opt in
        b) bin=$(cd "$OPTARG" && pwd) ;;
        o) mkdir -p "$OPTARG" && out=$(cd "$OPTARG" && pwd) ;;
        *) echo "usage: $0 [-b <program folder>] [-o <output folder>] [name ...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for f in "$here"/data/videos/*.steps; do names+=("$(basename "$f" .steps)"); done
fi
# The actions are split into words and no word is a file pattern.
set -f
for tool in Xvfb pulseaudio pactl xdotool ffmpeg ffprobe; do
    command -v $tool >/dev/null || { echo "record-tutorials: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$bin/Melvora2" ] || { echo "record-tutorials: no $bin/Melvora2 (build it first)" >&2; exit 1; }

readonly WIDTH=1024 HEIGHT=768 MAX_BYTES=440000
# The title strip: its height, colours and font.
readonly TITLE_HEIGHT=24 TITLE_COLOUR=0x1F4E8C TITLE_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f "$TITLE_FONT" ] || { echo "record-tutorials: $TITLE_FONT is missing (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid="" pulse_pid="" program_pid="" grab_pid="" title_pid=""
cleanup() {
    for p in $grab_pid $title_pid $program_pid $pulse_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A program folder of our own, so what the tutorials save beside the program
# stays out of the build: the programs linked where the file system allows,
# the data copied.
prog="$work/Melvora"
mkdir -p "$prog"
set +f
for f in "$bin"/*; do
    case $(basename "$f") in
        *_pch | Lumetra | Quillon | libquillon_ui.so) ;;
        Melvora2 | kestrin | *.so) ln "$f" "$prog/" 2>/dev/null || cp "$f" "$prog/" ;;
        *) cp -r "$f" "$prog/" ;;
    esac
done
set -f

# The private X server; it writes its display number when it is ready.
Xvfb -displayfd 3 -screen 0 ${WIDTH}x${HEIGHT}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "record-tutorials: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The program draws on that server, also when the caller's windows are offscreen
# (the test suite runs with QT_QPA_PLATFORM=offscreen).
export QT_QPA_PLATFORM=xcb

# The private sound server: one null sink, whose monitor is recorded.
mkdir -p "$work/pulse" && chmod 700 "$work/pulse"
XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=stderr \
    -L "module-null-sink sink_name=tutorial rate=44100 channels=2 format=s16le" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" 2>"$work/pulse.log" &
pulse_pid=$!
export PULSE_SERVER="unix:$work/pulse/native"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "record-tutorials: PulseAudio did not start" >&2; exit 1; }

# The visible window named exactly NAME, waited for up to 60 s.
window() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "record-tutorials: no window \"$1\"" >&2
    return 1
}

act() {
    local what=$1
    shift
    case $what in
        move) xdotool mousemove "$1" "$2" ;;
        click) xdotool mousemove "$1" "$2" click "${3:-1}" ;;
        dblclick) xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1 ;;
        key) xdotool key "$@" ;;
        keydown) xdotool keydown "$1" ;;
        keyup) xdotool keyup "$1" ;;
        type) xdotool type --delay 70 "$*" ;;
        unmap) xdotool windowunmap "$(window "$*")" ;;
        close-welcome)
            # The welcome box's Close button, from the box's top left.
            local id x y
            id=$(window Welcome)
            read -r x y < <(xdotool getwindowgeometry --shell "$id" | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }')
            xdotool mousemove $((x + 457)) $((y + 245)) click 1 ;;
        *) echo "record-tutorials: unknown action \"$what\"" >&2; return 1 ;;
    esac
}

now() { date +%s.%N; }
# Sleeps until START + SECONDS.
sleep_until() { local d; d=$(awk -v s="$1" -v t="$2" -v n="$(now)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }'); sleep "$d"; }

record() {
    local name=$1 steps="$here/data/videos/$1.steps"
    [ -f "$steps" ] || { echo "record-tutorials: no $steps" >&2; return 1; }
    local length
    length=$(awk '$1 == "length" { print $2 }' "$steps")
    [ -n "$length" ] || { echo "record-tutorials: $steps names no length" >&2; return 1; }
    local run="$work/$name"
    mkdir -p "$run/home" "$run/config" "$run/data" "$run/runtime" && chmod 700 "$run/runtime"

    echo "record-tutorials: $name ($length s)"
    HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" \
        VST_PATH="$run/no-plugins" "$prog/Melvora2" >"$run/program.log" 2>&1 &
    program_pid=$!
    local main
    main=$(window "Melvora - Untitled \\[\\]")
    # The main window's title, written where the recording's title strip reads it.
    local title
    title=$(xdotool getwindowname "$main")
    printf '%s' "$title" >"$run/title.txt"
    while :; do
        title=$(xdotool getwindowname "$main" 2>/dev/null) &&
            printf '%s' "$title" >"$run/title.new" && mv -f "$run/title.new" "$run/title.txt"
        sleep 0.1
    done &
    title_pid=$!
    while read -r kind rest; do
        [ "$kind" = prepare ] && act $rest
    done <"$steps"
    sleep 1
    xdotool mousemove $((WIDTH / 2)) $((HEIGHT / 2))

    # The screen and the sound keep the wall clock's times, so the recording is
    # cut where the actions' clock starts, however long ffmpeg took to start.
    local strip="pad=${WIDTH}:$((HEIGHT + TITLE_HEIGHT)):0:${TITLE_HEIGHT}:color=${TITLE_COLOUR}"
    strip+=",drawtext=fontfile=${TITLE_FONT}:textfile=$run/title.txt:reload=1:expansion=none:fontsize=13:fontcolor=white"
    strip+=":x=(w-text_w)/2:y=(${TITLE_HEIGHT}-text_h)/2"
    ffmpeg -nostdin -loglevel error -y -f x11grab -framerate 10 -video_size ${WIDTH}x${HEIGHT} -i "$DISPLAY" \
        -f pulse -i tutorial.monitor -copyts -vf "$strip" -c:v libx264 -preset ultrafast -qp 0 -c:a pcm_s16le \
        "$run/raw.mkv" &
    grab_pid=$!
    local first=""
    for _ in $(seq 300); do
        first=$(ffprobe -v error -show_entries format=start_time -of default=nw=1:nk=1 "$run/raw.mkv" 2>/dev/null || true)
        [ -n "$first" ] && [ "$first" != "N/A" ] && break
        first=""
        sleep 0.1
    done
    [ -n "$first" ] || { echo "record-tutorials: ffmpeg records nothing" >&2; return 1; }
    local start
    start=$(now)
    while read -r at time action; do
        [ "$at" = "@" ] || continue
        sleep_until "$start" "$time"
        act $action
    done <"$steps"
    sleep_until "$start" "$(awk -v l="$length" 'BEGIN { print l + 0.5 }')"
    kill -INT $grab_pid
    wait $grab_pid || true
    grab_pid=""
    kill $title_pid $program_pid 2>/dev/null || true
    wait $title_pid $program_pid 2>/dev/null || true
    title_pid="" program_pid=""

    # The program plays quietly: raise the sound so its loudest moment is at -3 dB.
    local peak gain
    peak=$(ffmpeg -nostdin -hide_banner -i "$run/raw.mkv" -vn -af volumedetect -f null - 2>&1 |
        awk '/max_volume/ { print $5 }')
    gain=$(awk -v p="${peak:--91}" 'BEGIN { g = -3 - p; if (g > 30) g = 30; if (g < 0) g = 0; print g }')
    local crf=30 target="$out/$name.mp4"
    while :; do
        ffmpeg -nostdin -loglevel error -y -ss "$(awk -v s="$start" -v f="$first" 'BEGIN { print s - f }')" \
            -i "$run/raw.mkv" -t "$length" \
            -vf "fps=10,format=yuv420p" -c:v libx264 -preset veryslow -tune stillimage -crf $crf -g 50 \
            -af "volume=${gain}dB" -c:a aac -ac 1 -ar 22050 -b:a 24k -movflags +faststart "$target"
        [ "$(stat -c %s "$target")" -le $MAX_BYTES ] && break
        crf=$((crf + 2))
    done
    echo "record-tutorials: $target, $(stat -c %s "$target") bytes (crf $crf, sound +$gain dB)"
}

for n in "${names[@]}"; do record "$n"; done
