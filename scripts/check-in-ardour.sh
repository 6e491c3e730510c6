#!/usr/bin/env bash
# Drives Debian's Ardour 7 under Xvfb with openbox as a musician would, with both builds of
# build/ and Dragonfly Plate Reverb (VST2) as a control: opens each editor in Ardour's plug-in
# window, clicks on an empty part of the panel and checks that space still starts Ardour's
# transport, saves a user preset by typing its name (VST3 and VST2), checks that space starts the
# transport after that save and after leaving the name field with CANCEL or Escape, pulls the VST3
# window's frame off 3:1 and checks that the window follows the panel, and switches the VST2
# window between the editor and Ardour's generic controls. Pictures go to out/ardour/. Not part of CI: it takes a few
# minutes; install what it needs with scripts/setup.sh --ardour and run it after scripts/build.sh.
#   scripts/check-in-ardour.sh [switches]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
switches=${1:-20}
release=${HALVANE2_RELEASE:-$root/build/plugin/Halvane2_artefacts/Release} # or builds elsewhere
[ -f "$release/VST/Halvane2.so" ] || { echo "build first (scripts/build.sh)"; exit 1; }
for tool in ardour ardour7-new_session openbox Xvfb xdotool xwininfo xprop import compare; do
    command -v "$tool" > /dev/null || { echo "$tool is missing: scripts/setup.sh --ardour installs it"; exit 1; }
done
dpkg -s dragonfly-reverb-vst > /dev/null 2>&1 || { echo "Dragonfly is missing: scripts/setup.sh installs it"; exit 1; }

out=$root/out/ardour
work=$(mktemp -d)
mkdir -p "$out" "$work/home/.vst3" "$work/home/.vst" "$work/home/.config/ardour7"
cp -a "$release/VST3/Halvane2.vst3" "$work/home/.vst3/"
cp -a "$release/VST/Halvane2.so" "$work/home/.vst/"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
# No first-run wizard; the dummy audio backend shown; plug-ins scanned at start, our VST2
# folder too.
touch "$HOME/.config/ardour7/.a7"
cat > "$HOME/.config/ardour7/config" << EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config>
  <Option name="hide-dummy-backend" value="0"/>
  <Option name="discover-plugins-on-start" value="1"/>
  <Option name="plugin-path-lxvst" value="$HOME/.vst:/usr/lib/lxvst"/>
</Config></Ardour>
EOF

# Processes started, in order; stopped in reverse order, each waited for, before the work folder
# they may write goes.
pids=()
stop() { # pid
    kill "$1" 2> /dev/null || return 0
    for _ in $(seq 100); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$1" 2> /dev/null || true
    wait "$1" 2> /dev/null || true
}
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
    cp "$work/ardour.log" "$out/ardour.log" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number no other server holds: Xvfb picks it and writes it once it takes clients.
Xvfb -displayfd 3 -screen 0 2560x1440x24 3> "$work/display" > "$work/xvfb.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
openbox > "$work/openbox.log" 2>&1 & pids+=($!)
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; }
for _ in $(seq 300); do wm_up && break; sleep 0.1; done
wm_up || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }

set +e
passes=0 failures=0
check() { # what, condition result (0 = passed)
    if [ "$2" = 0 ]; then echo "passed: $1"; passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
shot() { import -window root -crop "$1" "$out/$2.png"; }
# A window by name, a showing one first: Ardour keeps the windows it has hidden.
window() { { xdotool search --onlyvisible --name "$1"; xdotool search --name "$1"; } 2> /dev/null | head -1; }
# The xwininfo line of the plug-in's own window: the deepest child of Ardour's plug-in window
# (named, or by its id). Nothing when there is no such window.
plugin_line() {
    local id=$1
    [[ $id =~ ^[0-9]+$ ]] || id=$(window "$1")
    [ -n "$id" ] || return 1
    xwininfo -id "$id" -tree | grep -E "^ +0x" | grep -v "1x1+" \
        | awk '{ match($0, /^ +/); if (RLENGTH > best) { best = RLENGTH; line = $0 } } END { print line }'
}
# "x y w h" of that window, and its id.
plugin_area() {
    plugin_line "$1" | sed -E 's/^ +0x[0-9a-f]+.* ([0-9]+)x([0-9]+)[+-][0-9-]+[+-][0-9-]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\3 \4 \1 \2/'
}
plugin_window() { plugin_line "$1" | awk '{ print $1 }'; }
close_window() { local w=$1; [[ $w =~ ^[0-9]+$ ]] || w=$(window "$1"); [ -n "$w" ] && xwininfo -id "$w" | grep -q IsViewable && { xdotool windowactivate --sync "$w"; xdotool key alt+F4; sleep 1; } || true; }

ardour7-new_session -s 48000 "$work/sess" > /dev/null 2>&1
ardour -n -a "$work/sess" > "$work/ardour.log" 2>&1 & ardour_pid=$!; pids+=($ardour_pid)
main=""
for _ in $(seq 90); do
    sleep 1
    main=$(window "sess - Ardour")
    [ -n "$main" ] && break
    setup=$(window "Audio/MIDI Setup")
    if [ -n "$setup" ]; then
        sleep 2
        eval "$(xdotool getwindowgeometry --shell "$setup")"
        xdotool mousemove $((X + 287)) $((Y + 29)) click 1; sleep 1    # Audio System
        xdotool mousemove $((X + 267)) $((Y + 74)) click 1; sleep 1    # None (Dummy)
        xdotool mousemove $((X + 497)) $((Y + 330)) mousedown 1; sleep 0.2; xdotool mouseup 1  # Start
        sleep 4
    fi
done
[ -n "$main" ] || { echo "Ardour did not open the session"; tail -20 "$work/ardour.log"; exit 1; }
xdotool windowmove "$main" 0 0 windowsize "$main" 1600 1000; sleep 1

# Runs Lua in Ardour's scripting window, opened from the Window menu, its text replaced. The
# menu entry hides the window when it shows (a slow Ardour may not have closed it yet), and keys
# meant for it would then edit the mixer: the window is looked for first, and waited for.
lua_window() { xdotool search --onlyvisible --name "Lua - Ardour" 2> /dev/null | head -1; }
run_lua() {
    local lua
    lua=$(lua_window)
    if [ -z "$lua" ]; then
        xdotool windowactivate --sync "$main"; sleep 0.3
        xdotool mousemove 300 31 click 1; sleep 1  # Window
        xdotool mousemove 323 443 click 1          # Scripting
        for _ in $(seq 20); do sleep 0.5; lua=$(lua_window); [ -n "$lua" ] && break; done
        [ -n "$lua" ] || { echo "Ardour's Lua window did not open"; return 1; }
    fi
    xdotool windowactivate --sync "$lua"; sleep 1
    xdotool mousemove 300 400 click 1; sleep 0.3
    xdotool key ctrl+a Delete; sleep 0.2
    xdotool type --delay 2 "$1"; sleep 0.5
    xdotool mousemove 21 570 click 1; sleep "${2:-3}" # Run
    close_window "Lua - Ardour"
}

# Three tracks: Halvane2 VST3, Halvane2 VST2, Dragonfly Plate (VST2).
run_lua 'local function add(name, plug, kind) local t = Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true); local p = ARDOUR.LuaAPI.new_plugin(Session, plug, kind, ""); if not p:isnil() then t:front():add_processor_by_index(p, 0, nil, true) end end; add("V3", "Halvane2", ARDOUR.PluginType.VST3); add("V2", "Halvane2", ARDOUR.PluginType.LXVST); add("DF", "Dragonfly Plate Reverb", ARDOUR.PluginType.LXVST)' 5
xdotool mousemove 1579 92 click 1; sleep 2      # Mix
# The plug-in buttons of the three strips in the mixer.
declare -A strip=([V3]=386 [V2]=493 [DF]=602)
# Opens the build's editor window from its mixer strip; a busy machine may take a while to show it.
open_editor() {
    xdotool mousemove "${strip[$1]}" 227 click --repeat 2 --delay 80 1
    for _ in $(seq 20); do
        sleep 0.5
        [ -n "$(xdotool search --onlyvisible --name "$1: " 2> /dev/null)" ] && break
    done
    sleep 2
}

# A click on an empty part of each panel leaves the keys with Ardour: space then starts the
# transport, as after a click on Dragonfly's editor. The pointer stays over the panel. The mini
# time line at the top right of Ardour's window scrolls while the transport rolls.
rolling() {
    import -window root -crop 420x44+990+58 "$work/timeline-a.png"; sleep 1.5
    import -window root -crop 420x44+990+58 "$work/timeline-b.png"
    ! compare -metric AE "$work/timeline-a.png" "$work/timeline-b.png" null: 2> /dev/null
}
# Stops the transport if it rolls and goes back to the start, from Ardour's main window. Space
# toggles it, so it is pressed again only while the time line still moves.
stop_transport() {
    xdotool windowactivate --sync "$main"; sleep 0.5
    for _ in 1 2 3; do rolling || break; xdotool key space; sleep 0.5; done
    xdotool key Home; sleep 0.5
}
# Where the X input focus is: on a window of the plug-in's X connection (the one its own window,
# the deepest in Ardour's, was made by: the same resource ID base), on Ardour's plug-in window
# itself, which holds the plug-in's (keys typed over the panel then go to the panel), or on
# another of Ardour's.
focus_on() { # Ardour's plug-in window, by name or id
    local focus own top=$1
    focus=$(xdotool getwindowfocus -f 2> /dev/null)
    own=$(plugin_window "$1")
    [[ $top =~ ^[0-9]+$ ]] || top=$(window "$1")
    if [ -n "$own" ] && [ $((focus >> 21)) = $((own >> 21)) ]; then
        echo "a window of the plug-in's ($(printf 0x%x "$focus"))"
    elif [ "$focus" = "$top" ]; then
        echo "Ardour's plug-in window itself ($(printf 0x%x "$focus"))"
    else
        echo "Ardour's window $(printf 0x%x "$focus")"
    fi
}
# Where to click, in thousandths of the panel's width: Halvane2 between the PRE-DELAY and REVERB
# TIME displays, Dragonfly in the blank strip above its knobs.
declare -A blank=([V3]="80 115" [V2]="80 115" [DF]="500 20")
for build in V3 V2 DF; do
    open_editor $build
    id=$(window "$build: ")
    if ! read -r x y w h < <(plugin_area "$id"); then
        check "$build: the editor opens" 1
        continue
    fi
    read -r bx by <<< "${blank[$build]}"
    xdotool mousemove $((x + bx * w / 1000)) $((y + by * w / 1000)) click 1; sleep 0.8
    shot "${w}x${h}+$x+$y" "$build-clicked"
    focus=$(focus_on "$id")
    xdotool key space; sleep 0.5
    rolling
    check "$build: space after a click on the panel starts Ardour's transport (input focus on $focus)" $?
    stop_transport
    close_window "$id"
done

# Touch mode: with the editors open and nobody touching anything, a lane stays as drawn. Each
# build's Output Mix lane and Dragonfly's Wet Level lane get a ramp from 0.2 at 0 s to 0.9 at 2 s
# and are set to Touch; then the three editors open and the transport plays 4 s once. Lanes are
# written to the work folder as "track time=value ...", time in samples at 48 kHz.
lanes='local lanes = {{"V3", "Output Mix"}, {"V2", "Output Mix"}, {"DF", "Wet Level"}}; local function lane(route, name) local proc = Session:route_by_name(route):nth_plugin(0); local plug = proc:to_insert():plugin(0); for j = 0, plug:parameter_count() - 1 do if plug:parameter_label(j) == name then local al, cl = ARDOUR.LuaAPI.plugin_automation(proc, j); return proc:to_insert():to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, j), false), cl end end end;'
draw_lanes() {
    run_lua "$lanes for _, l in ipairs(lanes) do local ac, cl = lane(l[1], l[2]); cl:clear_list(); cl:add(Temporal.timepos_t(0), 0.2, false, false); cl:add(Temporal.timepos_t(96000), 0.9, false, false); ac:set_automation_state(ARDOUR.AutoState.Touch) end"
}
write_lanes() { # file
    run_lua "$lanes local f = io.open(\"$1\", \"w\"); for _, l in ipairs(lanes) do local ac, cl = lane(l[1], l[2]); f:write(l[1]); for e in cl:events():iter() do f:write(string.format(\" %d=%.3f\", e.when:samples(), e.value)) end; f:write(\"\\n\") end; f:close()"
}
lane_of() { grep "^$1 " "$2" 2> /dev/null || echo "$1 (no lane)"; }
play() { # seconds
    xdotool windowactivate --sync "$main"; sleep 0.3
    xdotool key space; sleep "$1"; xdotool key space; sleep 1; xdotool key Home; sleep 0.5
}
draw_lanes
write_lanes "$work/lanes-drawn.txt"
for build in V3 V2 DF; do open_editor $build; done
write_lanes "$work/lanes-opened.txt"
play 4
write_lanes "$work/lanes-played.txt"
for build in V3 V2 DF; do close_window "$build: "; done
for build in V3 V2 DF; do
    drawn=$(lane_of $build "$work/lanes-drawn.txt")
    opened=$(lane_of $build "$work/lanes-opened.txt")
    played=$(lane_of $build "$work/lanes-played.txt")
    [ "$drawn" = "$build 0=0.200 96000=0.900" ] && [ "$opened" = "$drawn" ] && [ "$played" = "$drawn" ]
    check "$build: a Touch lane stays as drawn with the editor open and one play pass (drawn:${drawn#$build}; editor open:${opened#$build}; played:${played#$build})" $?
done

# Touch mode: a drag of the editor's fader during playback records as the drag. A second into
# the pass the VST3 build's Output Mix fader is pressed a quarter up its travel and dragged up by
# half of it within about a second; between 0.5 s and 3.5 s the lane must then hold at least
# three values from its lowest on, rising in time order by 0.2 or more (Ardour keeps the value
# the lane had when the touch began before them). Not with a VST2: Ardour 7.3 takes a VST2's
# begin-edit during playback on its LXVSTEventLoop thread, and its AutomationControl::start_touch
# there ends in a segmentation fault (Temporal::TempoMap::metric_at), Dragonfly's included.
declare -A fader=([V3]="787 183 84") # x, y, rise, in thousandths of the width
echo "skipped: V2, DF: a drag during playback in Touch (Ardour 7.3 fails on any VST2's touch then)"
for build in V3; do
    draw_lanes
    open_editor $build
    id=$(window "$build: ")
    if ! read -r x y w h < <(plugin_area "$id"); then
        check "$build: the editor opens" 1
        continue
    fi
    read -r fx fy span <<< "${fader[$build]}"
    xdotool windowactivate --sync "$main"; sleep 0.3
    xdotool key space; sleep 1
    xdotool mousemove $((x + fx * w / 1000)) $((y + fy * w / 1000)) mousedown 1
    for _ in $(seq 10); do sleep 0.08; xdotool mousemove_relative -- 0 $((-span * w / 10000)); done
    xdotool mouseup 1; sleep 2.5
    xdotool windowactivate --sync "$main"; sleep 0.3
    xdotool key space; sleep 1; xdotool key Home; sleep 0.5
    close_window "$id"
    write_lanes "$work/lanes-dragged-$build.txt"
    dragged=$(lane_of $build "$work/lanes-dragged-$build.txt")
    echo "${dragged#$build}" | tr ' ' '\n' | awk -F= 'NF == 2 && $1 > 24000 && $1 < 168000 { v[n] = $2; if (n == 0 || $2 < v[low]) low = n; n++ }
        END { up = n - low >= 3; for (i = low + 1; i < n; i++) if (v[i] < v[i - 1] - 0.02) up = 0; exit !(up && v[n - 1] - v[low] >= 0.2) }'
    check "$build: a drag of the fader during playback in Touch records as the drag (lane:${dragged#$build})" $?
done

# Opens the presets browser of the build's editor, SAVE, clicks into the name field and types.
# Sets name, x, y, w, h and u.
type_into_field() { # build, text
    open_editor "$1"
    name="$1: Halvane2"
    read -r x y w h < <(plugin_area "$name")
    u=$((w / 100))
    xdotool mousemove $((x + 93 * u)) $((y + 295 * u / 10)) click 1; sleep 0.8    # presets
    xdotool mousemove $((x + 695 * u / 10)) $((y + 295 * u / 10)) click 1; sleep 0.8  # SAVE
    xdotool mousemove $((x + 74 * u)) $((y + 96 * u / 10)) click 1; sleep 0.8      # the name field
    xdotool type --delay 60 "$2"; sleep 0.5
}

# Typing a preset name and saving it with Return, in each build; then space is Ardour's again.
for build in V3 V2; do
    type_into_field $build "Typed in $build"
    shot "${w}x${h}+$x+$y" "$build-typed"
    xdotool key Return; sleep 1
    shot "${w}x${h}+$x+$y" "$build-saved"
    test -f "$XDG_DATA_HOME/Corvell/Halvane2/Presets/Typed in $build.zelpreset"
    check "$build: a preset saved under a name typed into the field" $?
    focus=$(focus_on "$name")
    xdotool key space; sleep 0.5
    rolling
    check "$build: space after saving with Return starts Ardour's transport (input focus on $focus)" $?
    stop_transport
    close_window "$name"
done

# Typing into the name field and leaving it with CANCEL or with Escape, in each build: space then
# starts Ardour's transport, the pointer still over the panel. Tried a few times each, since the
# plug-in may handle a click before or after Ardour takes the focus the window manager gave its
# window on that click.
tries=3
for build in V3 V2; do
    for ending in CANCEL Escape; do
        rolled=0 seen=""
        for try in $(seq $tries); do
            type_into_field $build "Not saved"
            if [ $ending = CANCEL ]; then
                xdotool mousemove $((x + 785 * u / 10)) $((y + 20 * u)) click 1  # CANCEL
            else
                xdotool key Escape
            fi
            sleep 0.8
            shot "${w}x${h}+$x+$y" "$build-$ending-$try"
            focus=$(focus_on "$name")
            xdotool key space; sleep 0.5
            if rolling; then rolled=$((rolled + 1)); seen+="; rolled"; else seen+="; stayed, input focus on $focus"; fi
            stop_transport
            close_window "$name"
        done
        [ $rolled = $tries ]
        check "$build: space after $ending in the name field starts Ardour's transport ($rolled of $tries${seen})" $?
    done
done

# The VST3 window's frame pulled off 3:1: the window follows the panel, no black around it.
open_editor V3
w3=$(window "V3: Halvane2")
for size in "1000 734" "1500 534" "1100 334"; do
    xdotool windowsize "$w3" $size; sleep 2.5
    read -r x y w h < <(plugin_area "V3: Halvane2")
    ww=$(xwininfo -id "$w3" | awk '/Width/ {print $2}'); wh=$(xwininfo -id "$w3" | awk '/Height/ {print $2}')
    shot "${ww}x${wh}+$x+$((y - wh + h))" "V3-frame-${size/ /x}"
    [ $((3 * h - w)) -le 3 ] && [ $((3 * h - w)) -ge -3 ] && [ "$ww" = "$w" ] && [ $((wh - h)) -le 40 ]
    check "V3: frame asked ${size/ /x}: window ${ww}x${wh}, panel ${w}x${h}" $?
done
close_window "V3: Halvane2"

# The VST2 window switched between the editor and the generic controls, Halvane2 and the control.
for build in V2 DF; do
    px=${strip[$build]}
    for i in $(seq "$switches"); do
        xdotool mousemove "$px" 227 click 3; sleep 0.6
        xdotool mousemove $((px + 99)) 272 click 1; sleep 1.2      # Edit with generic controls
        eval "$(xdotool getwindowgeometry --shell "$(window "$build: ")")"
        xdotool mousemove $((X + 214)) $((Y + 116)) mousedown 1
        for _ in 1 2 3 4 5; do xdotool mousemove_relative -- $(((i % 2) * 12 - 6)) 0; sleep 0.03; done
        xdotool mouseup 1; sleep 0.3
        xdotool mousemove "$px" 227 click --repeat 2 --delay 80 1; sleep 1.2
        kill -0 $ardour_pid 2> /dev/null || break
    done
    kill -0 $ardour_pid 2> /dev/null
    check "$build: Ardour still runs after $switches switches between editor and generic controls" $?
    kill -0 $ardour_pid 2> /dev/null || { grep -i "error" "$work/ardour.log" | tail -5; break; }
    close_window "$build: "
done

echo "pictures in $out"
echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
