#!/usr/bin/env bash
# Cross-builds the Windows x64 deliverables and the command-line host with MinGW-w64 in
# build-win/ (log: build-win/build.log):
#   build-win/plugin/Halvane2_artefacts/Release/VST3/Halvane2.vst3   (bundle)
#   build-win/plugin/Halvane2_artefacts/Release/VST/Halvane2.dll      (VST2)
#   build-win/tools/halvane2-host.exe
# Extra arguments go to the build command. The Linux build (scripts/build.sh) is separate.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-win
mkdir -p "$build"

scripts/setup.sh
scripts/build-windows-deps.sh "$build/deps"

echo "building for Windows in $build/ with $(nproc) jobs (log: $build/build.log)"
cmake -S . -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DHALVANE2_WINDOWS_DEPS="$PWD/$build/deps" \
    -DHALVANE2_BUILD_TESTS=OFF -DHALVANE2_BUILD_BENCH=OFF > "$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 1; }
if ! cmake --build "$build" -j"$(nproc)" --target Halvane2_VST3 Halvane2_VST halvane2-host halvane2-preset-folder "$@" >> "$build/build.log" 2>&1; then
    grep -E "error|Error" "$build/build.log" | head -20
    tail -40 "$build/build.log"
    exit 1
fi
echo "built: $(cd "$build" && ls plugin/Halvane2_artefacts/Release/VST3/Halvane2.vst3/Contents/x86_64-win/Halvane2.vst3 \
    plugin/Halvane2_artefacts/Release/VST/Halvane2.dll tools/halvane2-host.exe 2>/dev/null | tr '\n' ' ')"
