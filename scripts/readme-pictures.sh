#!/bin/bash
# Makes the README's two pictures again, each from its picture test (the test
# starts Melvora2 on a private X server and drives it with real clicks): the
# main window with a song of four channels and an events editor open, and the
# Music Creator with an arrangement of four lanes. Both go into docs/ at most
# 1024 pixels wide.
#
# Usage: scripts/readme-pictures.sh [<build folder>]   (make readme-pictures)
set -euo pipefail

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

export MELVORA_SCREENSHOT_DIR=$shots
"$build/tests/bin/readme_picture_tests"
"$build/tests/bin/mc_arranger_story_tests"

# A picture wider than 1024 pixels is scaled down, its proportions kept.
fit() {
    [ -f "$1" ] || { echo "readme-pictures: $1 was not made (is Xvfb installed?)" >&2; exit 1; }
    ffmpeg -v error -y -i "$1" -vf "scale='min(1024,iw)':-2:flags=lanczos" -pix_fmt rgb24 "$2"
    echo "$2"
}
mkdir -p "$root/docs"
fit "$shots/readme-main-window.png" "$root/docs/main-window.png"
fit "$shots/mc-story-window.png" "$root/docs/music-creator.png"
