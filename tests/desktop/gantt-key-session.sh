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
sleep 2
coloured() { "$shot" "$win" | sed 's/.*coloured=\([0-9]*\).*/\1/'; }
map=$(coloured)
focus "$win"
xdotool key ctrl+alt+8
sleep 1.5
[ "$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | wc -l)" -ge 2 ] || fail "Ctrl+Alt+8 asked nothing"
xdotool key Return
sleep 1.5
[ "$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | wc -l)" -eq 1 ] || fail "the question stayed open"
chart=$(coloured)
echo "coloured pixels: map $map, chart $chart"
[ "$chart" -lt $((map / 2)) ] || fail "the Gantt chart did not replace the map"
echo "PASS"
