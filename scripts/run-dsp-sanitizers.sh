#!/usr/bin/env bash
# Builds only the DSP library and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-dsp-san/ (no JUCE, so it is quick) and runs them; any finding stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-dsp-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev \
      -DHALVANE2_BUILD_PLUGIN=OFF -DHALVANE2_BUILD_BENCH=OFF -DHALVANE2_NO_LTO=ON \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-dsp-san -j"$(nproc)" --target zelsp_tests
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    build-dsp-san/tests/dsp/zelsp_tests
