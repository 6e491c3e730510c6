#!/usr/bin/env bash
# Builds the command-line host and the Halvane2 VST2 plug-in with AddressSanitizer in the build
# folder scripts/configure-asan.sh sets up (shared with scripts/check-vst3-asan.sh), then has the
# host load, play, save and restore the state of, and unload the VST2 build, runs the raw VST2
# host tests (the editor's needs a display), and closes the effect with its editor open
# (tests/e2e/released_view_driver.cpp). Fails on any sanitizer report, and on leaks or assertions
# that JUCE's debug build reports.
# Usage: scripts/check-vst2-asan.sh [build folder, default build-asan]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
scripts/configure-asan.sh "$build"
if ! cmake --build "$build" -j"$(nproc)" --target halvane2-host Halvane2_VST vst2_raw_host_tests released_view_driver >"$build/check-vst2-asan.log" 2>&1; then
    tail -n 40 "$build/check-vst2-asan.log" >&2
    exit 1
fi

host="$build/tools/halvane2-host"
plugin=$(find "$build/plugin" -path '*/VST/Halvane2.so' | head -n 1)
[ -n "$plugin" ] || { echo "check-vst2-asan: no VST2 build in $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1

run() {
    echo "check-vst2-asan: halvane2-host $*"
    if ! "$host" "$@" >"$work/log" 2>&1 || grep -Eq 'Sanitizer|Leaked objects|JUCE Assertion' "$work/log"; then
        cat "$work/log" >&2
        echo "check-vst2-asan: FAILED: halvane2-host $*" >&2
        exit 1
    fi
}

run info "$plugin"
for layout in stereo mono-stereo mono; do
    run render "$plugin" --layout "$layout" --signal demo --seconds 1 --tail 1 \
        --preset "resources/04 - Big 80s.zelpreset" --output "$work/$layout.wav"
done
run save-state "$plugin" --set 0=0.25 --set 8=0.75 --text 2=30 --output "$work/saved.bin"
run restore-state "$plugin" --input "$work/saved.bin" --output "$work/restored.bin"
cmp "$work/saved.bin" "$work/restored.bin" || { echo "check-vst2-asan: the restored state differs" >&2; exit 1; }
run render "$plugin" --state "$work/saved.bin" --signal impulse --seconds 0.5 --tail 1 --output "$work/state.wav"

# Every case of the careless host calls runs in a process of its own, so the whole test runs here.
echo "check-vst2-asan: vst2_raw_host_tests"
if ! "$build/tests/vst2/vst2_raw_host_tests" >"$work/log" 2>&1 || grep -Eq 'Sanitizer|Leaked objects|JUCE Assertion' "$work/log"; then
    cat "$work/log" >&2
    echo "check-vst2-asan: FAILED: vst2_raw_host_tests" >&2
    exit 1
fi

# effClose with the editor open, in this Debug build, where JUCE's assertions read the processor.
# JUCE asserts about the bare X window the driver gives it; only the sanitizer's reports count.
echo "check-vst2-asan: released_view_driver vst2"
if ! xvfb-run -a "$build/tests/e2e/released_view_driver" vst2 "$plugin" >"$work/log" 2>&1 \
    || grep -Eq 'Sanitizer|Leaked objects' "$work/log"; then
    cat "$work/log" >&2
    echo "check-vst2-asan: FAILED: released_view_driver vst2" >&2
    exit 1
fi
# The editor closed and reopened while the audio thread automates every block (100 times here,
# where the Debug editor takes long to build).
echo "check-vst2-asan: released_view_driver vst2 automated-reopen"
if ! xvfb-run -a "$build/tests/e2e/released_view_driver" vst2 "$plugin" automated-reopen 100 >"$work/log" 2>&1 \
    || grep -Eq 'Sanitizer|Leaked objects' "$work/log"; then
    cat "$work/log" >&2
    echo "check-vst2-asan: FAILED: released_view_driver vst2 automated-reopen" >&2
    exit 1
fi
echo "check-vst2-asan: clean"
