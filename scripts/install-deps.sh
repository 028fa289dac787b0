#!/bin/sh
# Installs the Debian 12 packages that building, testing, benchmarking and
# running Melvora need. Safe to run again: it only asks apt for what is missing.
# --bench adds what only the benchmarks use (a large General MIDI SoundFont).
set -eu

PACKAGES="
build-essential cmake ninja-build ccache pkg-config git
qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core fonts-liberation2
qt6-multimedia-dev xdotool
libfluidsynth-dev fluidsynth timgm6mb-soundfont
librtaudio-dev librtmidi-dev libsndfile1-dev
libasound2-dev
pulseaudio pulseaudio-utils
libx11-dev libxtst-dev libxcomposite-dev
libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
googletest libgtest-dev libgmock-dev libbenchmark-dev
clang libclang-rt-14-dev locales python3
ffmpeg python3-mido sox
xvfb x11-utils openbox
dragonfly-reverb-vst zynaddsubfx-vst
dpf-plugins-vst lsp-plugins-vst
lld
"
BENCH_PACKAGES="
fluid-soundfont-gm
"
if [ "${1:-}" = "--bench" ]; then
    PACKAGES="$PACKAGES $BENCH_PACKAGES"
fi

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "install-deps: installing:$missing"
SUDO=""
if [ "$(id -u)" != "0" ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
