#!/usr/bin/env bash
# Cross-builds the image libraries JUCE's graphics module links (libpng, libjpeg) for 64-bit
# Windows from Debian's own source packages, as static libraries under PREFIX. Debian ships no
# MinGW builds of them. Quick when PREFIX already holds them.
# Usage: scripts/build-windows-deps.sh PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$(realpath -m "${1:?usage: $0 PREFIX}")
toolchain=$root/cmake/mingw-w64-x86_64.cmake

if [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpegint.h" ]; then
    exit 0
fi

src=$prefix/src
rm -rf "$src"
mkdir -p "$src"
log=$prefix/build.log
: > "$log"
fail() { tail -n 30 "$log" >&2; echo "build-windows-deps: $*" >&2; exit 1; }

# apt-get source unpacks into the working folder; it needs deb-src lines (scripts/setup.sh).
(cd "$src" && apt-get source -qq libjpeg-turbo libpng1.6) >>"$log" 2>&1 \
    || fail "apt-get source failed (are deb-src lines configured?)"
jpeg_src=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
png_src=$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
[ -n "$jpeg_src" ] && [ -n "$png_src" ] || fail "source packages missing in $src"

common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON -Wno-dev)

# The plain C code paths: SIMD would need nasm, and JUCE decodes only the embedded artwork.
cmake -S "$jpeg_src" -B "$src/jpeg-build" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >>"$log" 2>&1 || fail "libjpeg configure failed"
cmake --build "$src/jpeg-build" -j"$(nproc)" --target install >>"$log" 2>&1 || fail "libjpeg build failed"
# JUCE asks for the library's internals (JPEG_INTERNALS), which the install leaves out. JUCE
# includes the headers inside a namespace of its own and, with MinGW's GCC, names
# that namespace's boolean; when <windows.h> came first, jconfig.h takes the global one instead.
{
    cat "$jpeg_src/jpegint.h"
    printf '\n#if defined (__cplusplus) && defined (__RPCNDR_H__)\nusing ::boolean;\n#endif\n'
} > "$prefix/include/jpegint.h"

cmake -S "$png_src" -B "$src/png-build" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >>"$log" 2>&1 || fail "libpng configure failed"
cmake --build "$src/png-build" -j"$(nproc)" --target install >>"$log" 2>&1 || fail "libpng build failed"

echo "build-windows-deps: libpng and libjpeg for Windows in $prefix"
