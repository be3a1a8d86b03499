#!/bin/sh
# Runs inside window-xvfb.sh under openbox: View > Layout > Gantt by its key, Ctrl+Alt+8, on a map that is no
# project yet: the question comes first, Return answers it and the chart replaces the coloured map.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin first
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

"$program" "$work/welcome.zvd" &
first=$!
win=$(window_named "welcome.zvd") || fail "no window titled with the document's name"
# The windows of the program counted below come after the start's splash.
gone '^Plexmora$' || fail "the splash stayed on the screen"
coloured() { "$shot" "$win" | sed 's/.*coloured=\([0-9]*\).*/\1/'; }
root_at "$win" >/dev/null || fail "the map is not on the screen"
steady "$win" || fail "the map kept changing"
map=$(coloured)
focus "$win"
# Waits until the test `[ WINDOWS $1 $2 ]` holds of the program's visible windows.
windows() {
    wait_for sh -c '[ "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)" "$2" "$3" ]' sh "$first" "$1" "$2"
}
xdotool key ctrl+alt+8
windows -ge 2 || fail "Ctrl+Alt+8 asked nothing"
# Return goes to the question once the window manager has given it the keyboard.
question_active() { active=$(xdotool getactivewindow 2>/dev/null) && [ -n "$active" ] && [ "$active" != "$win" ]; }
wait_for question_active || fail "the question did not take the keyboard"
xdotool key Return
windows -eq 1 || fail "the question stayed open"
# The chart may take a few frames on a busy machine.
since=
until chart=$(coloured) && [ "$chart" -lt $((map / 2)) ]; do
    waited since && fail "the Gantt chart did not replace the map (coloured pixels: map $map, chart $chart)"
    sleep 0.5
done
echo "coloured pixels: map $map, chart $chart"
echo "PASS"
