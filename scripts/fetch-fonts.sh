#!/usr/bin/env bash
# Puts the two embedded fonts and their licences into a folder:
#   Abel-Regular.ttf   Abel, from the npm package @expo-google-fonts/abel@0.4.0 (SIL OFL 1.1)
#   Abel-OFL.txt       its copyright notice and licence
#   led.ttf            DSEG7 Classic Italic, from Debian's fonts-dseg (SIL OFL 1.1)
#   led-OFL.txt        its copyright notice and licence
# The fonts are never committed. The npm download is checked against a pinned SHA-256 and kept in
# a cache (HALVANE2_FONT_CACHE, default ~/.cache/halvane2-fonts) so later runs work offline.
# Idempotent: a folder that already holds the right files is left as it is.
# Usage: scripts/fetch-fonts.sh DESTINATION_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 DESTINATION_DIR" >&2
    exit 2
fi
dest=$1

abel_package="@expo-google-fonts/abel@0.4.0"
abel_member="package/400Regular/Abel_400Regular.ttf"
abel_licence_member="package/LICENSE_FONT"
abel_sha256="8598fde76842471846dee0c335ed650c9071c89639e681c5681ba9c9a3e3ee9b"
dseg_font="/usr/share/fonts/truetype/dseg/DSEG7Classic-Italic.ttf"
dseg_licence="/usr/share/doc/fonts-dseg/copyright"
cache=${HALVANE2_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/halvane2-fonts}

fail() { echo "fetch-fonts: $*" >&2; exit 1; }
sha_of() { sha256sum "$1" | cut -d' ' -f1; }
has_abel() { [ -f "$1/Abel-Regular.ttf" ] && [ -f "$1/Abel-OFL.txt" ] && [ "$(sha_of "$1/Abel-Regular.ttf")" = "$abel_sha256" ]; }

[ -f "$dseg_font" ] || fail "$dseg_font is missing: install Debian's fonts-dseg (scripts/setup.sh does)"
[ -f "$dseg_licence" ] || fail "$dseg_licence is missing: reinstall fonts-dseg"

if ! has_abel "$cache"; then
    command -v npm >/dev/null 2>&1 || fail "npm is needed to fetch $abel_package (scripts/setup.sh installs it)"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent "$abel_package" >/dev/null) || fail "npm pack $abel_package failed"
    tar -xzf "$work"/*.tgz -C "$work" "$abel_member" "$abel_licence_member" \
        || fail "$abel_package does not hold $abel_member"
    actual=$(sha_of "$work/$abel_member")
    [ "$actual" = "$abel_sha256" ] || fail "$abel_member has SHA-256 $actual, expected $abel_sha256"
    mkdir -p "$cache"
    cp "$work/$abel_licence_member" "$cache/Abel-OFL.txt"
    cp "$work/$abel_member" "$cache/Abel-Regular.ttf"
fi

mkdir -p "$dest"
if ! has_abel "$dest"; then
    cp "$cache/Abel-Regular.ttf" "$cache/Abel-OFL.txt" "$dest/"
fi
cmp -s "$dseg_font" "$dest/led.ttf" || cp "$dseg_font" "$dest/led.ttf"
cmp -s "$dseg_licence" "$dest/led-OFL.txt" || cp "$dseg_licence" "$dest/led-OFL.txt"
