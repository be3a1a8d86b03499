#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=legend-session.sh, under PLEXMORA_WM=openbox): the legend keeps the
# place the user dragged it to across a save and a reopening.
# 1. Ctrl+Shift+L shows the legend over the map; the pointer drags it by its header strip 120 right and 90 down.
# 2. Ctrl+S saves, Ctrl+Q quits; the map opened again shows the legend at the same place in its window.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
session_begin
# Prints "X Y" of a window on the screen.
position() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'; }
# Opens the map and waits for its window and the map on it.
open_map() {
    "$program" "$work/map.zvd" 2>>"$work/err" &
    app=$!
    win=$(window_named "map.zvd") || fail "no window for the map"
    # The legend is found as the program's other window once the start's splash has gone.
    gone '^Plexmora$' || fail "the splash stayed on the screen"
    focus "$win"
    root_at "$win" >/dev/null || fail "the map is not on the screen"
}
# Waits for the program's other visible window (the legend); prints its id.
legend_window() {
    i=0
    while [ $i -lt 50 ]; do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            [ "$id" != "$win" ] && { echo "$id"; return 0; }
        done
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}
# Prints the legend's place relative to the document window: "DX DY".
legend_place() {
    set -- $(position "$legend") $(position "$win")
    echo "$(($1 - $3)) $(($2 - $4))"
}
# Succeeds when the legend stays where it is for a moment (it has been placed).
legend_settled() {
    place=$(legend_place)
    sleep 0.2
    [ "$(legend_place)" = "$place" ]
}

cp tests/data/model/welcome.zvd "$work/map.zvd"
open_map
xdotool key ctrl+shift+l
legend=$(legend_window) || fail "Ctrl+Shift+L did not show the legend"
wait_until 10 legend_settled || fail "the legend kept moving"
before=$(legend_place)
eval "$(xdotool getwindowgeometry --shell "$legend")"
# Drag by the header strip along the top of the legend, in steps as a hand moves, until the legend has followed.
moved_enough() {
    moved=$(legend_place)
    set -- $before $moved
    [ $(($3 - $1)) -ge 100 ] && [ $(($4 - $2)) -ge 70 ]
}
xdotool mousemove --sync --window "$legend" $((WIDTH / 2)) 6 mousedown 1
step=0
until moved_enough; do
    step=$((step + 1))
    [ $step -gt 20 ] && { xdotool mouseup 1; fail "the legend was not dragged: from $before to $moved"; }
    xdotool mousemove_relative --sync -- 20 15
    sleep 0.1
done
xdotool mouseup 1
wait_until 10 legend_settled || fail "the legend kept moving after the drag"
moved=$place
set -- $before $moved
[ $(($3 - $1)) -ge 100 ] && [ $(($4 - $2)) -ge 70 ] || fail "the legend went back after the drag: from $before to $moved"
echo "the legend was dragged from $before to $moved"

save_file "$work/map.zvd"
xdotool key ctrl+q
i=0
while kill -0 "$app" 2>/dev/null; do
    i=$((i + 1))
    [ $i -ge 100 ] && fail "the program did not quit"
    sleep 0.1
done

open_map
legend=$(legend_window) || fail "the reopened map does not show its legend"
wait_until 10 legend_settled || fail "the reopened legend kept moving"
again=$(legend_place)
set -- $moved $again
dx=$(($3 - $1))
dy=$(($4 - $2))
[ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] || fail "the legend was at $moved, reopened at $again"
echo "the reopened legend is where it was left: $again"
focus "$win"
xdotool key ctrl+q
echo "PASS"
