#!/usr/bin/env bash
# Configures the AddressSanitizer build folder that scripts/check-vst2-asan.sh and
# scripts/check-vst3-asan.sh share. Both take it from here, with one set of options, so a run of
# both configures it once and builds the code they share once.
# Usage: scripts/configure-asan.sh [build folder, default build-asan]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
sanitize="-fsanitize=address -fno-omit-frame-pointer"

cmake -S . -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Debug \
    -DHALVANE2_BUILD_TESTS=ON -DHALVANE2_BUILD_BENCH=OFF -DHALVANE2_NO_LTO=ON \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address" >/dev/null
