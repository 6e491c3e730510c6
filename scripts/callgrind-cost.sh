#!/usr/bin/env bash
# Instructions per stereo frame of the Halvane2 engine and of C* Plate, counted by callgrind over
# the same noise at 48 kHz in 512-sample blocks (only the block loops are collected; building the
# instances is not). Needs a build (scripts/build.sh) and the set-up's valgrind and caps.
#   scripts/callgrind-cost.sh [seconds of audio, default 2]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-2}
bench=build/bench/plate_yardstick
[ -x "$bench" ] || { echo "no $bench: run scripts/build.sh first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() { # engine, collected function
    valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" --collect-atstart=no \
        --toggle-collect="*$2*" "$bench" --only "$1" --seconds "$seconds" > "$out/$1.txt" 2> "$out/$1.log"
    local frames instructions
    frames=$(awk '{ print $3 }' "$out/$1.txt")
    instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/$1.out")
    awk -v e="$1" -v i="$instructions" -v f="$frames" \
        'BEGIN { printf "%-9s %12d instructions over %d frames: %.1f per frame\n", e, i, f, i / f }'
}

count halvane2 runHalvane2Blocks
count plate runPlateBlocks
