#!/usr/bin/env bash
# Builds the plug-ins, installs them into the user's plug-in folders and renders a short demo
# through the installed VST3 with the project's host. Usage: scripts/demo.sh ["preset name"]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-"04 - Big 80s"}

scripts/setup.sh
scripts/build.sh
artefacts=build/plugin/Halvane2_artefacts/Release

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Halvane2.vst3"
cp -R "$artefacts/VST3/Halvane2.vst3" "$HOME/.vst3/"
echo "installed $HOME/.vst3/Halvane2.vst3"
mkdir -p "$HOME/.vst"
cp "$artefacts/VST/Halvane2.so" "$HOME/.vst/Halvane2.so"
rm -rf "$HOME/.vst/Halvane2-licences"
cp -R "$artefacts/VST/Halvane2-licences" "$HOME/.vst/"
echo "installed $HOME/.vst/Halvane2.so"

mkdir -p out
args=(render "$HOME/.vst3/Halvane2.vst3" --signal demo --seconds 2 --tail 4 --rate 48000 --block 512
      --output out/halvane2-demo.wav)
if [ -f "resources/$preset.zelpreset" ]; then
    args+=(--preset "resources/$preset.zelpreset")
fi
build/tools/halvane2-host "${args[@]}"
