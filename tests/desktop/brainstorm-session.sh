#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=brainstorm-session.sh, under openbox): Edit > Brainstorm Mode by its
# keys on the welcome map, Escape three times, Ctrl+Z, a click on the empty canvas and a click on "Ideas". The
# program must still run and answer, and its standard error hold no sanitizer report (run it with a program built by
# scripts/build --sanitize to check memory too).
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
alive() { kill -0 "$app" 2>/dev/null || fail "the program ended"; }
report() { grep -qE 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' "$work/err"; }

# Waits up to 10 s for the window to show something else than the picture whose sum is $1.
changed_from() {
    i=0
    while [ "$("$shot" "$win")" = "$1" ]; do
        i=$((i + 1))
        [ $i -ge 100 ] && return 1
        sleep 0.1
    done
}
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"
ideas=$(centre_of "Ideas") || fail "no Ideas branch"
set -- $ideas
now=$("$shot" "$win")
xdotool mousemove --window "$win" "$1" "$2" click 1
changed_from "$now" || fail "a click on Ideas did not select it"

# Edit > Brainstorm Mode (Shift+Ctrl+B) adds a branch under Ideas and opens its title for typing.
selected=$("$shot" "$win")
xdotool key shift+ctrl+b
changed_from "$selected" || fail "Brainstorm Mode changed nothing"
alive
# The first Escape ends the title's editing and the mode; the other two find nothing to end.
now=$("$shot" "$win")
xdotool key Escape
changed_from "$now" || fail "Escape changed nothing"
xdotool key Escape Escape
alive
# Ctrl+Z takes the new branch back.
now=$("$shot" "$win")
xdotool key ctrl+z
changed_from "$now" || fail "Ctrl+Z changed nothing"
alive
# The empty canvas: the top left corner of the map, below the toolbar.
xdotool mousemove --window "$win" 30 140 click 1
alive
ideas=$(centre_of "Ideas") || fail "no Ideas branch after the undo"
set -- $ideas
xdotool mousemove --window "$win" "$1" "$2" click 1
alive
# The program still answers: its accessible tree is read again, the click above selected Ideas.
centre_of "Ideas" >/dev/null || fail "the program does not answer"
alive
report && fail "the sanitizer reported an error"
echo "PASS"
