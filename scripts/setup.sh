#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on Debian bookworm. Idempotent and
# quick when all is there already. Needs root (or sudo) only when something is missing.
#   scripts/setup.sh            what the build, the tests and CI need
#   scripts/setup.sh --ardour   and the hosts scripts/check-in-ardour.sh drives (not for CI)
#   scripts/setup.sh --audacity and Audacity, to try the VST2 in by hand (not for CI)
set -euo pipefail

packages=(
    build-essential cmake pkg-config git ca-certificates
    ccache                   # build folders share compiled objects (cache outside the clone)
    juce-modules-source      # JUCE 7.0.5 with its CMake package and juceaide
    fst-dev                  # VST 2.4 interface declarations for the VST2 build and hosting
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev # fuzzing and sanitizer builds
    xvfb xauth               # a display for tests that open windows
    imagemagick              # screenshots of editor windows under Xvfb
    xdotool                  # clicks and keys sent to editor windows under Xvfb, as a person does
    libxtst-dev              # the gesture tests drag the editor's controls through XTest
    dragonfly-reverb-vst     # a third-party VST2 plug-in the host is tested against
    npm                      # fetches the two embedded faces
    caps ladspa-sdk          # the yardstick plate reverb (LADSPA) for bench/plate_yardstick
    valgrind                 # callgrind instruction counts (scripts/callgrind-cost.sh)
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev # the Windows x64 cross-build
    dpkg-dev                 # apt-get source: libpng and libjpeg are cross-built from Debian's sources
    wine wine64              # runs the Windows builds in the tests
)

for option in "$@"; do
    case $option in
        --ardour)
            packages+=(
                ardour           # Ardour 7, driven as a musician would by scripts/check-in-ardour.sh
                openbox          # a window manager: frames, focus on click, as on a desktop
                x11-utils        # xwininfo, to find the plug-in's window inside the host's
            ) ;;
        --audacity) packages+=(audacity openbox) ;;
        *) echo "setup: unknown option $option (known: --ardour, --audacity)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then
        continue
    fi
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# apt-get source needs the source indexes of the suites the binary packages come from.
update=
if ! grep -Eqrs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "setup: adding Debian's deb-src lines (/etc/apt/sources.list.d/halvane2-deb-src.sources)"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm bookworm-updates" \
        "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" \
        | $SUDO tee /etc/apt/sources.list.d/halvane2-deb-src.sources >/dev/null
    update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "$update" ]; then
    $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
