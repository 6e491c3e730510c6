#!/usr/bin/env bash
# Configures and builds everything (plug-ins, host, tests, benchmarks) in build/. The compiler's
# output goes to build/build.log; its end is shown when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
mkdir -p build
echo "building in build/ with $jobs jobs (log: build/build.log)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -Wno-dev > build/build.log 2>&1 || { tail -40 build/build.log; exit 1; }
if ! cmake --build build -j"$jobs" "$@" >> build/build.log 2>&1; then
    grep -E "error|Error" build/build.log | head -20
    tail -40 build/build.log
    exit 1
fi
echo "built: $(ls build/plugin/Halvane2_artefacts/Release/VST3/Halvane2.vst3/Contents/x86_64-linux/Halvane2.so build/plugin/Halvane2_artefacts/Release/VST/Halvane2.so 2>/dev/null | tr '\n' ' ')"
