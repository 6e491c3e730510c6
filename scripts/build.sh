#!/usr/bin/env bash
# Configures and builds everything (plug-ins, host, tests, benchmarks) in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -Wno-dev >/dev/null
cmake --build build -j"$jobs" "$@"
