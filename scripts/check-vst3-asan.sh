#!/usr/bin/env bash
# Builds the Halvane2 VST3 plug-in with AddressSanitizer in the build folder that
# scripts/configure-asan.sh sets up (shared with scripts/check-vst2-asan.sh), then runs the tests
# that call the VST3 module as misbehaving hosts do (tests/e2e/vst3_host_calls_e2e_test.cpp)
# against it: the test program from build/, with the sanitizer's runtime loaded first, and the
# hosts that release the plug-in with its editor open (tests/e2e/released_view_driver.cpp). Fails
# on any sanitizer report.
# Usage: scripts/check-vst3-asan.sh [build folder, default build-asan] [test build, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
tests=${2:-build}
scripts/configure-asan.sh "$build"
if ! cmake --build "$build" -j"$(nproc)" --target Halvane2_VST3 >"$build/check-vst3-asan.log" 2>&1; then
    tail -n 40 "$build/check-vst3-asan.log" >&2
    exit 1
fi

bundle=$(find "$build/plugin" -type d -name Halvane2.vst3 | head -n 1)
[ -n "$bundle" ] || { echo "check-vst3-asan: no VST3 build in $build" >&2; exit 1; }
program="$tests/tests/e2e/e2e_tests"
[ -x "$program" ] || { echo "check-vst3-asan: no $program (run scripts/build.sh first)" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The test program is not instrumented and JUCE's hosting in it keeps objects to the end, so
# leaks are not looked for; every bad access in the plug-in is.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:detect_stack_use_after_return=1
echo "check-vst3-asan: $program against $bundle"
# The runtime is preloaded into the test program alone: xvfb-run, Xvfb and xauth run without it.
if ! HALVANE2_VST3_UNDER_TEST="$(realpath "$bundle")" \
        xvfb-run -a env LD_PRELOAD="$(gcc -print-file-name=libasan.so)" "$program" --gtest_filter='Vst3HostCalls.*' >"$log" 2>&1 \
    || grep -q 'Sanitizer' "$log"; then
    cat "$log" >&2
    echo "check-vst3-asan: FAILED" >&2
    exit 1
fi
grep -E '^\[  PASSED  \]' "$log"

# Hosts that release the plug-in while its editor is open, against this Debug build: JUCE's
# assertions are compiled in here, and read the processor wherever they check it. What they say
# of the host's own order (a view released without removed()) is not a fault of the plug-in's;
# any read of freed memory is.
driver="$tests/tests/e2e/released_view_driver"
[ -x "$driver" ] || { echo "check-vst3-asan: no $driver (run scripts/build.sh first)" >&2; exit 1; }
module="$(realpath "$bundle")/Contents/x86_64-linux/Halvane2.so"
# automated-reopen: the editor closed and reopened while the audio thread automates every block
# (100 times here, where the Debug editor takes long to build).
for sequence in rules leaked forgotten late-removed "automated-reopen 100"; do
    echo "check-vst3-asan: released_view_driver vst3 $sequence"
    # shellcheck disable=SC2086 # a sequence may carry its count
    if ! xvfb-run -a env LD_PRELOAD="$(gcc -print-file-name=libasan.so)" "$driver" vst3 "$module" $sequence >"$log" 2>&1 \
        || grep -q 'Sanitizer' "$log"; then
        cat "$log" >&2
        echo "check-vst3-asan: FAILED: released_view_driver vst3 $sequence" >&2
        exit 1
    fi
done
echo "check-vst3-asan: clean"
