#!/usr/bin/env bash
# Builds and runs the whole test suite: unit and end-to-end tests, then the sanitizer and fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
# Editor, clipboard and window tests need a display: a private Xvfb server for the whole run.
xvfb-run -a -s "-screen 0 2560x1440x24" \
    ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900
scripts/run-dsp-sanitizers.sh # the DSP library's tests under ASan and UBSan

echo "== ThreadSanitizer: blocks processed beside parameter changes and state restores"
scripts/run-tsan.sh
# Both AddressSanitizer checks build in build-asan, configured alike (scripts/configure-asan.sh).
echo "== AddressSanitizer: the VST2 build loaded, played, saved, restored and unloaded, its editor opened"
xvfb-run -a -s "-screen 0 2560x1440x24" scripts/check-vst2-asan.sh
echo "== AddressSanitizer: the VST3 build called as misbehaving hosts call it"
scripts/check-vst3-asan.sh
echo "== libFuzzer: state blocks and clipboard text, a bounded run"
scripts/run-fuzz.sh 60
echo "== Windows x64: cross-built, then loaded, played and restored under Wine against the Linux build"
scripts/build-windows.sh
scripts/check-windows.sh
