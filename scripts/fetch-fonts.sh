#!/usr/bin/env bash
# Puts the two embedded fonts and their licences into a folder:
#   Abel-Regular.ttf   Abel, from the npm package @expo-google-fonts/abel@0.4.0 (SIL OFL 1.1)
#   Abel-OFL.txt       its copyright notice and licence
#   led.ttf            Barlow Condensed SemiBold Italic, the read-out face, from the npm package
#                      @expo-google-fonts/barlow-condensed@0.4.1 (SIL OFL 1.1)
#   BarlowCondensed-OFL.txt  its copyright notice and licence
# The fonts are never committed. Each npm download is checked against a pinned SHA-256 and kept in
# a cache (HALVANE2_FONT_CACHE, default ~/.cache/halvane2-fonts) so later runs work offline.
# Idempotent: a folder that already holds the right files is left as it is.
# Usage: scripts/fetch-fonts.sh DESTINATION_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 DESTINATION_DIR" >&2
    exit 2
fi
dest=$1
cache=${HALVANE2_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/halvane2-fonts}

fail() { echo "fetch-fonts: $*" >&2; exit 1; }
sha_of() { sha256sum "$1" | cut -d' ' -f1; }
has_font() { [ -f "$1/$2.ttf" ] && [ -f "$1/$3-OFL.txt" ] && [ "$(sha_of "$1/$2.ttf")" = "$4" ]; }

# fetch NAME LICENCE PACKAGE FONT_MEMBER SHA256: NAME.ttf and LICENCE-OFL.txt from the package.
fetch() {
    local name=$1 licence=$2 package=$3 member=$4 sha=$5 licence_member="package/LICENSE_FONT"
    if ! has_font "$cache" "$name" "$licence" "$sha"; then
        command -v npm >/dev/null 2>&1 || fail "npm is needed to fetch $package (scripts/setup.sh installs it)"
        local work
        work=$(mktemp -d)
        (cd "$work" && npm pack --silent "$package" >/dev/null) || { rm -rf "$work"; fail "npm pack $package failed"; }
        tar -xzf "$work"/*.tgz -C "$work" "$member" "$licence_member" \
            || { rm -rf "$work"; fail "$package does not hold $member and $licence_member"; }
        local actual
        actual=$(sha_of "$work/$member")
        [ "$actual" = "$sha" ] || { rm -rf "$work"; fail "$member has SHA-256 $actual, expected $sha"; }
        mkdir -p "$cache"
        cp "$work/$licence_member" "$cache/$licence-OFL.txt"
        cp "$work/$member" "$cache/$name.ttf"
        rm -rf "$work"
    fi
    mkdir -p "$dest"
    has_font "$dest" "$name" "$licence" "$sha" || cp "$cache/$name.ttf" "$cache/$licence-OFL.txt" "$dest/"
}

fetch Abel-Regular Abel "@expo-google-fonts/abel@0.4.0" \
    package/400Regular/Abel_400Regular.ttf \
    8598fde76842471846dee0c335ed650c9071c89639e681c5681ba9c9a3e3ee9b
# The read-out face keeps the resource name led_ttf; its licence is named after the font. Its
# figures are condensed, so "200.00" fits the 10 u read-out boxes at every editor size.
fetch led BarlowCondensed "@expo-google-fonts/barlow-condensed@0.4.1" \
    package/600SemiBold_Italic/BarlowCondensed_600SemiBold_Italic.ttf \
    dab6257856429367c51450704f8342639b7dd619bfc0d307ece477b6d4d8ef61
