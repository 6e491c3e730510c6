#!/usr/bin/env bash
# Checks the Windows x64 builds (scripts/build-windows.sh) as a Windows host sees them: their PE
# exports (the whole list) and imports, then, under Wine with the Windows build of the host, their
# identity, parameters and texts, a render of the demo input against the Linux build's, state
# saved on one platform restored on the other, the editor at each stage of a session (automation,
# a resize, a reopen) pictured and compared with the Linux build's pictures region by region, and
# the user preset folder. Runs under a private Xvfb display of its own.
# Usage: scripts/check-windows.sh [windows build, default build-win] [linux build, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${HALVANE2_CHECK_WINDOWS_DISPLAY:-}" ]; then
    HALVANE2_CHECK_WINDOWS_DISPLAY=1 exec xvfb-run -a -s "-screen 0 2560x1440x24" "$0" "$@"
fi

win=${1:-build-win}
linux=${2:-build}
vst3_win=$win/plugin/Halvane2_artefacts/Release/VST3/Halvane2.vst3/Contents/x86_64-win/Halvane2.vst3
vst2_win=$win/plugin/Halvane2_artefacts/Release/VST/Halvane2.dll
host_win=$win/tools/halvane2-host.exe
vst3_linux=$linux/plugin/Halvane2_artefacts/Release/VST3/Halvane2.vst3
vst2_linux=$linux/plugin/Halvane2_artefacts/Release/VST/Halvane2.so
host_linux=$linux/tools/halvane2-host
preset="resources/04 - Big 80s.zelpreset"

fail() { echo "check-windows: FAILED: $*" >&2; exit 1; }
for f in "$vst3_win" "$vst2_win" "$host_win" "$vst3_linux" "$vst2_linux" "$host_linux"; do
    [ -e "$f" ] || fail "$f is missing (scripts/build-windows.sh and scripts/build.sh build it)"
done

# Paths stay relative to the clone: the Windows host reads them against its working folder,
# which Wine maps onto this one.
work=$win/check
rm -rf "$work"
mkdir -p "$work"

# One Wine prefix per build folder (about 15 s to make); Mono and Gecko are never needed.
export WINEPREFIX=$PWD/$win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "check-windows: making the Wine prefix $WINEPREFIX"
    wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot"; }
    wineserver -w
fi

# Runs the host on one platform; its output stays in $work/<name>.out and fails the check on a
# non-zero exit or any JUCE assertion.
run() {
    local platform=$1 name=$2
    shift 2
    local host=$host_linux
    [ "$platform" = win ] && host="wine $host_win"
    # A program of its own instead of the host when the first argument names one.
    case ${1:-} in
        */halvane2-*) host=$1; [ "$platform" = win ] && host="wine $1"; shift ;;
    esac
    if ! $host "$@" >"$work/$name.out" 2>"$work/$name.err" || grep -q 'JUCE Assertion' "$work/$name.err"; then
        cat "$work/$name.out" "$work/$name.err" >&2
        fail "$platform: $host $*"
    fi
    # Wine writes the console's CR LF line ends.
    sed -i 's/\r$//' "$work/$name.out"
}

same() {
    diff -u "$work/$1.out" "$work/$2.out" >&2 || fail "$3"
}

# The editor's controls and read-outs at 900 x 300 (9 pixels a layout unit): name=x,y,w,h. Both
# platforms draw the controls with JUCE's own renderer, so they are compared pixel for pixel; the
# read-outs are texts, compared within one platform (below).
editor_regions=(
    pre-delay-knob=171,27,63,63 reverb-time-knob=171,117,63,63 size-knob=171,207,63,63
    input-level-fader=612,42,45,169 output-mix-fader=686,42,45,169
    diffusion-leds=414,31,10,44 low-contour-leds=270,121,10,42 high-contour-leds=375,139,10,42
    rolloff-leds=321,256,77,10 meters=540,63,48,135 input-mute=623,252,22,22 reverb-stop=697,252,22,22
    pre-delay-readout=27,36,90,45 reverb-time-readout=27,126,90,45 size-readout=27,216,90,45
)

# The control regions scaled from 900 pixels wide to the given width, one a line.
control_regions() {
    local width=$1 region x y w h
    for region in "${editor_regions[@]}"; do
        [[ ${region%%=*} == *-readout ]] && continue
        IFS=, read -r x y w h <<<"${region#*=}"
        echo "${region%%=*}=$((x * width / 900)),$((y * width / 900)),$(((w * width + 899) / 900)),$(((h * width + 899) / 900))"
    done
}

# Whether two pictures of the given width show the same controls; the comparison goes to $4.
same_controls() {
    local regions
    mapfile -t regions < <(control_regions "$3")
    "$host_linux" compare-pictures "$1" "$2" "${regions[@]}" >"$4"
}

# Runs the host's editor command on one platform. At each stage the host waits while a picture
# of the editor, at the size the host reports, goes to $work/<name>-<stage>.png (a picture
# command started by the Windows host would be a Linux program, whose end Wine does not report).
# With a reference session of the same stage and size, pictures are taken until the controls
# match the reference's, for at most 10 s: the editor may still be drawing (Wine's first window
# of a session takes its time).
editor_session() {
    local platform=$1 name=$2 reference=$3 plugin=$4
    shift 4
    local host=$host_linux go=$work/$name.go shots=0 line stage size until
    [ "$platform" = win ] && host="wine $host_win"
    rm -f "$go"
    : >"$work/$name.out"
    $host editor "$plugin" "$@" --go-on-file "$go" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$! deadline=$((SECONDS + 300))
    while kill -0 $pid 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || { kill $pid; fail "$platform: the editor session $name did not end"; }
        line=$(tr -d '\r' <"$work/$name.out" | sed -n '/^stage /p' | sed -n "$((shots + 1))p")
        if [ -n "$line" ] && [ ! -e "$go" ]; then
            stage=${line#stage }
            stage=${stage%%:*}
            size=${line##* }
            until=$((SECONDS + 10))
            while import -window root -crop "$size+0+0" +repage "$work/$name-$stage.png"; do
                [ -n "$reference" ] && grep -qxF "$line" "$work/$reference.out" || break
                [[ $stage != $unpictured_stages ]] || break
                same_controls "$work/$name-$stage.png" "$work/$reference-$stage.png" "${size%x*}" /dev/null && break
                [ $SECONDS -lt $until ] || break
                sleep 0.2
            done
            touch "$go"
            shots=$((shots + 1))
        fi
        sleep 0.1
    done
    if ! wait $pid || grep -q 'JUCE Assertion' "$work/$name.err"; then
        cat "$work/$name.out" "$work/$name.err" >&2
        fail "$platform: the editor session $name"
    fi
    sed -i 's/\r$//' "$work/$name.out"
}

echo "== exports and imports of the Windows DLLs"
# Everything else (MinGW's runtime, zlib, libpng) is linked in, so a user copies one file.
system_dlls="advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32 iphlpapi
kernel32 msvcrt ntdll ole32 oleaut32 opengl32 rpcrt4 setupapi shcore shell32 shlwapi user32 uxtheme version
wininet winmm ws2_32 wsock32"
# The exports, all of them: a host (or a scanner looking for any factory) reaches nothing else.
check_pe() {
    local dll=$1
    shift
    local dump exported
    dump=$(x86_64-w64-mingw32-objdump -p "$dll")
    grep -q 'file format pei-x86-64' <<<"$dump" || fail "$dll is not a 64-bit Windows image"
    exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' <<<"$dump" | sort | tr '\n' ' ')
    [ "$exported" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" ] || fail "$dll exports $exported, not just $*"
    # Nothing reachable by ordinal alone either.
    [ "$(grep -c '+base\[' <<<"$dump")" -eq $# ] || fail "$dll has more entries in its export table than names"
    while read -r imported; do
        grep -qiw "${imported%.dll}" <<<"$system_dlls" || fail "$dll imports $imported, which Windows does not provide"
    done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z')
    echo "check-windows: $(basename "$dll") exports $exported(no more); imports $(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr '\n' ' ')"
}
check_pe "$vst3_win" GetPluginFactory InitDll ExitDll
check_pe "$vst2_win" VSTPluginMain

for format in vst3 vst2; do
    plugin_win=vst3_win plugin_linux=vst3_linux
    [ $format = vst2 ] && plugin_win=vst2_win plugin_linux=vst2_linux
    plugin_win=${!plugin_win} plugin_linux=${!plugin_linux}

    echo "== $format: identity, parameters and layouts as the Linux build reports them"
    run win "$format-info-win" info "$plugin_win"
    run linux "$format-info-linux" info "$plugin_linux"
    for line in "name: Halvane2" "vendor: Corvell, Inc." "parameters: 1[12]" "accepted layouts: \[mono > mono\] \[mono > stereo\] \[stereo > stereo\]"; do
        grep -Eq "^$line" "$work/$format-info-win.out" || fail "$format: no \"$line\" in the Windows build's info"
    done
    same "$format-info-linux" "$format-info-win" "$format: the Windows build describes itself differently"

    echo "== $format: values typed as text read back the same on both platforms"
    texts=(--text 0=120 --text 1=7.5 --text 2=30 --text 3=X.5 --text 7=-6 --text 8=25 --text 9=On)
    run win "$format-texts-win" save-state "$plugin_win" "${texts[@]}" --output "$work/$format-texts-win.bin"
    run linux "$format-texts-linux" save-state "$plugin_linux" "${texts[@]}" --output "$work/$format-texts-linux.bin"
    # JUCE's VST2 hosting reads a text as a normalised number, so only the VST3 build reads units.
    if [ $format = vst3 ]; then
        grep -q "Reverb Time: 7.50" "$work/$format-texts-win.out" || fail "$format: Reverb Time did not read 7.5"
    fi
    sed -i 's/ to .*//' "$work/$format-texts-win.out" "$work/$format-texts-linux.out"
    same "$format-texts-linux" "$format-texts-win" "$format: texts read differently"

    echo "== $format: the demo input rendered on both platforms"
    for layout in stereo mono-stereo; do
        args=(--preset "$preset" --signal demo --seconds 2 --tail 2 --layout $layout)
        run win "$format-render-$layout-win" render "$plugin_win" "${args[@]}" --output "$work/$format-$layout-win.wav"
        run linux "$format-render-$layout-linux" render "$plugin_linux" "${args[@]}" --output "$work/$format-$layout-linux.wav"
        # Both builds round every product and sum as written (no fused multiply-adds); MinGW's
        # libm may still move the odd coefficient by a float step.
        run linux "$format-compare-$layout" compare "$work/$format-$layout-linux.wav" "$work/$format-$layout-win.wav" --max-steps 4
        echo "check-windows: $format $layout Windows against Linux: $(cat "$work/$format-compare-$layout.out")"
    done

    echo "== $format: state saved on one platform restores on the other"
    settings=(--set 0=0.25 --set 1=0.8 --set 2=0.3 --set 5=0.5 --set 6=1 --set 8=0.75 --set 10=1)
    run win "$format-save-win" save-state "$plugin_win" "${settings[@]}" --output "$work/$format-state-win.bin"
    run linux "$format-save-linux" save-state "$plugin_linux" "${settings[@]}" --output "$work/$format-state-linux.bin"
    cmp "$work/$format-state-linux.bin" "$work/$format-state-win.bin" >&2 || fail "$format: the two platforms save different state"
    run win "$format-restore-own" restore-state "$plugin_win" --input "$work/$format-state-win.bin" --output "$work/$format-own-again.bin"
    cmp "$work/$format-state-win.bin" "$work/$format-own-again.bin" >&2 || fail "$format: a Windows state does not round-trip"
    run win "$format-restore-linux" restore-state "$plugin_win" --input "$work/$format-state-linux.bin" --output "$work/$format-linux-again.bin"
    cmp "$work/$format-state-linux.bin" "$work/$format-linux-again.bin" >&2 || fail "$format: a Linux state does not round-trip on Windows"
    run linux "$format-restore-on-linux" restore-state "$plugin_linux" --input "$work/$format-state-linux.bin"
    same "$format-restore-on-linux" "$format-restore-linux" "$format: a Linux state restores other values on Windows"
    grep -q "Reverb Stop: On" "$work/$format-restore-linux.out" || fail "$format: the restored state lost Reverb Stop"

    echo "== $format: the editor draws each control at its value and follows automation, as on Linux"
    editor_args=(--set 0=0.25 --set 2=0.3 --set 3=0 --set 4=0.5 --set 5=0.5 --set 7=0.5 --set 8=0.75 --set 9=1
                 --hold 0.5 --automate 1=0.8 --automate 6=0.5 --size 1200x400 --reopen)
    unpictured_stages=""
    [ $format = vst2 ] && unpictured_stages="size-*"
    editor_session linux "$format-editor-linux" "" "$plugin_linux" "${editor_args[@]}"
    editor_session win "$format-editor-win" "$format-editor-linux" "$plugin_win" "${editor_args[@]}"
    for line in "stage open: editor 900x300" "  parameter 1: 0.8 (7.94)" "  parameter 6: 0.5 (Med)" "closed"; do
        grep -qxF "$line" "$work/$format-editor-win.out" || { cat "$work/$format-editor-win.out" >&2; fail "$format: no \"$line\" from the editor session"; }
    done
    # A VST2 host cannot resize the plug-in's own view, so only the VST3 build keeps the new size;
    # the VST2 build's panel stays at 900 x 300 in the host's larger window and is not compared
    # there.
    if [ $format = vst3 ]; then
        grep -qxF "stage reopen: editor 1200x400" "$work/$format-editor-win.out" || fail "$format: the editor did not reopen at its new size"
    fi
    compared=()
    while read -r stage size; do
        grep -qxF "stage $stage: editor $size" "$work/$format-editor-linux.out" || continue
        [[ $stage != $unpictured_stages ]] || continue
        if ! same_controls "$work/$format-editor-win-$stage.png" "$work/$format-editor-linux-$stage.png" "${size%x*}" \
            "$work/$format-pictures-$stage.out"; then
            grep -v '^same ' "$work/$format-pictures-$stage.out" >&2
            fail "$format: at stage $stage the Windows editor draws other controls than the Linux one (pictures in $work)"
        fi
        compared+=("$stage")
    done < <(sed -n 's/^stage \([^:]*\): editor \(.*\)$/\1 \2/p' "$work/$format-editor-win.out")
    [[ " ${compared[*]} " == *" open automation "* ]] || fail "$format: the open and automated editor were not compared"
    # The read-outs are texts, which each platform's fonts shape a little differently, so they are
    # compared with the same platform's picture before the automation: the automated value's
    # changes, the others stay.
    for readout in pre-delay:same reverb-time:changed size:same; do
        name=${readout%:*} expected=${readout#*:} answer=0
        region=$(printf '%s\n' "${editor_regions[@]}" | grep "^$name-readout=")
        "$host_linux" compare-pictures "$work/$format-editor-win-open.png" "$work/$format-editor-win-automation.png" \
            "$region" >"$work/$format-readout-$name.out" || answer=$?
        case $answer:$expected in
            0:same | 1:changed) ;;
            0:changed) fail "$format: the Windows editor's $name read-out did not follow automation" ;;
            1:same) fail "$format: the Windows editor's $name read-out changed with another parameter" ;;
            *) fail "$format: compare-pictures $(cat "$work/$format-readout-$name.out")" ;;
        esac
    done
    echo "check-windows: $format editor drawn as on Linux at ${compared[*]}; pictures in $work/$format-editor-{win,linux}-*.png"
done

echo "== user presets: saved by the presets browser under ProgramData, as on Linux"
folder_win=$WINEPREFIX/drive_c/ProgramData/Corvell/Halvane2/Presets
rm -rf "$WINEPREFIX/drive_c/ProgramData/Corvell"
run win preset-win "$win/tools/halvane2-preset-folder.exe" "Wine Check" 1=0.8 8=0.25 9=1
grep -qx 'folder C:\\ProgramData\\Corvell\\Halvane2\\Presets' "$work/preset-win.out" \
    || fail "the Windows build keeps user presets elsewhere: $(cat "$work/preset-win.out")"
[ -f "$folder_win/Wine Check.zelpreset" ] || fail "no $folder_win/Wine Check.zelpreset"
XDG_DATA_HOME=$PWD/$work/xdg run linux preset-linux "$linux/tools/halvane2-preset-folder" "Wine Check" 1=0.8 8=0.25 9=1
cmp "$work/xdg/Corvell/Halvane2/Presets/Wine Check.zelpreset" "$folder_win/Wine Check.zelpreset" >&2 \
    || fail "the two platforms write different preset files"

wineserver -w
echo "check-windows: clean"
