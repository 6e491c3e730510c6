#!/usr/bin/env bash
# Makes docs/editor.png, the README's picture of the editor at 900 x 300: the VST3 build opened by
# the project's host in a real window under Xvfb, screenshot with ImageMagick (the window test
# takes it at its "open" stage).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null
xvfb-run -a -s "-screen 0 2560x1440x24" \
    build/tests/e2e/e2e_window_tests --gtest_filter='*EditorInHost*vst3' >/dev/null
mkdir -p docs
cp build/pictures/host-vst3-open.png docs/editor.png
echo "docs/editor.png: $(identify -format '%wx%h' docs/editor.png)"
