#!/usr/bin/env bash
# Builds and runs the whole test suite: unit and end-to-end tests, then the sanitizer and fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900
