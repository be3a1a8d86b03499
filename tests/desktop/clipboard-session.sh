#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=clipboard-session.sh): the clipboard between two processes and
# with another program. The root branch of one welcome map is copied with Ctrl+C in a first process and pasted
# with Ctrl+V under the root of a second process's map (a process of its own: it runs without the session
# bus); then xclip puts tab-indented text on the clipboard and Ctrl+V makes branches of it. The command line's
# outline shows what the second map saved.
program=$1
shot=$2
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed: skipped"; exit 77; }
. "$(dirname "$0")/session-support.sh"
session_begin first second clip
cp tests/data/model/welcome.zvd "$work/source.zvd"
cp tests/data/model/welcome.zvd "$work/target.zvd"
outline() { "$program" "$work/target.zvd" --outline; }

# Clicks the root branch of a window after a click on the empty canvas, and waits until it shows selected.
reselect_root() {
    xdotool windowraise "$1"
    focus "$1"
    at=$(root_at "$1") || fail "the root branch of window $1 is not on the screen"
    set -- "$1" $at
    # Empty canvas first (above the map, which stands in the middle): a click on the picture of a branch already
    # selected would select the picture.
    xdotool mousemove --window "$1" 20 120 click 1
    steady "$1" || fail "window $1 did not settle after the click on the canvas"
    repainted "$1" xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "the root of window $1 was not selected"
}
save_target() {
    win=$target_window
    save_file "$work/target.zvd"
}

"$program" "$work/source.zvd" &
first=$!
source_window=$(window_named "source.zvd") || fail "no window of the first process"
env -u DBUS_SESSION_BUS_ADDRESS "$program" "$work/target.zvd" &
second=$!
target_window=$(window_named "target.zvd") || fail "no window of the second process"
# Side by side, so that a click meant for one window cannot land on the other; once each has drawn its map at the
# size it opened with.
steady "$source_window" || fail "the first window did not settle"
steady "$target_window" || fail "the second window did not settle"
xdotool windowsize "$source_window" 640 900 windowmove "$source_window" 0 0
xdotool windowsize "$target_window" 640 900 windowmove "$target_window" 640 0
size_of() { window_info "$1" | awk '/^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print w "x" h}'; }
sized() { [ "$(size_of "$1")" = 640x900 ]; }
for window in "$source_window" "$target_window"; do
    wait_for sized "$window" || fail "window $window did not take the size 640x900 ($(size_of "$window"))"
    steady "$window" || fail "window $window did not settle at its new size"
done
# The clipboard's owner answers: it lists what it offers.
offered() { xclip -o -selection clipboard -t TARGETS >/dev/null 2>&1; }

# A click can land before the resized window has drawn its map again: the copy and paste are tried up to three
# times, each checked by saving.
pasted=no
for attempt in 1 2 3; do
    reselect_root "$source_window"
    xdotool key ctrl+c
    wait_for offered || fail "Ctrl+C put nothing on the clipboard"
    reselect_root "$target_window"
    repainted "$target_window" xdotool key ctrl+v
    save_target
    text=$(outline)
    if [ "$(echo "$text" | grep -c "Welcome to Plexmora")" -ge 2 ]; then
        pasted=yes
        break
    fi
    echo "attempt $attempt: nothing pasted yet"
done
echo "$text" | head -n 12
[ $pasted = yes ] || fail "the copied branch was not pasted"
[ "$(echo "$text" | grep -c "Welcome to Plexmora")" -eq 2 ] || fail "the branch was pasted more than once"
echo "$text" | grep -q "^[[:space:]]\+Welcome to Plexmora" || fail "the pasted branch is not under the root"

# Text of another program: one branch per line, tabs give the levels.
printf 'Alpha\n\tBeta\n\tGamma\n' | xclip -selection clipboard &
clip=$!
holds_text() { [ "$(xclip -o -selection clipboard 2>/dev/null | head -n 1)" = Alpha ]; }
wait_for holds_text || fail "xclip did not take the clipboard"
reselect_root "$target_window"
repainted "$target_window" xdotool key ctrl+v || fail "Ctrl+V pasted nothing"
save_target
text=$(outline)
echo "$text" | grep -E "Alpha|Beta|Gamma"
echo "$text" | grep -q "Alpha" || fail "the text of the other program was not pasted"
alpha=$(echo "$text" | grep "Alpha" | sed 's/[^[:space:]].*//' | wc -c)
beta=$(echo "$text" | grep "Beta" | sed 's/[^[:space:]].*//' | wc -c)
[ "$beta" -gt "$alpha" ] || fail "Beta is not below Alpha"
echo "PASS"
