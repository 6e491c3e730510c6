#!/usr/bin/env bash
# Builds the libFuzzer target for state blocks and clipboard text with clang and runs it for a
# bounded time on the committed seeds (saved states, hostile documents) and the factory presets,
# with a dictionary of the formats' tokens. Exits non-zero when the fuzzer finds a crash; the input
# that caused it is left in the build folder's fuzz-artifacts/.
# Usage: scripts/run-fuzz.sh [SECONDS]   (default 60; build folder: $HALVANE2_FUZZ_BUILD_DIR or build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${HALVANE2_FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -Wno-dev \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHALVANE2_BUILD_FUZZ=ON -DHALVANE2_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target halvane2_fuzz

# New inputs go to a working corpus in the build folder; the committed seeds stay as they are.
mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-presets"
cp resources/*.zelpreset "$build/fuzz-presets/"
"$build/tests/fuzz/halvane2_fuzz" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
    -dict=tests/fuzz/halvane2.dict -artifact_prefix="$build/fuzz-artifacts/" \
    "$build/fuzz-corpus" tests/fuzz/corpus "$build/fuzz-presets"
