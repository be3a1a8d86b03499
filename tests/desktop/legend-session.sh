#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=legend-session.sh, under PLEXMORA_WM=openbox): the legend opens at the
# top-left corner of its window's work area, titled "Legend", and keeps the place the user dragged it to across a save
# and a reopening.
# 1. Ctrl+Shift+L shows the legend at the corner; the pointer drags it by its header strip 120 right and 90 down.
# 2. Ctrl+S saves, Ctrl+Q quits; the map opened again shows the legend at the same place in its window.
# 3. A second map handed to the running program: View > Legend from its menu bar shows its own legend at its corner,
#    and the keys are back in the map.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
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
# Waits for a visible legend window other than those listed in $1; prints its id.
legend_window() {
    local since=
    while :; do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            [ "$id" != "$win" ] && ! echo "$1" | grep -qxF "$id" && { echo "$id"; return 0; }
        done
        waited since && return 1
        sleep 0.2
    done
}
# Prints "X Y" of the top-left corner of the work area of window $win on the screen: the left end of the bottom of
# its menu bar. The accessible tree places the bar within the window without the border its frame draws around it,
# which the X window's geometry holds.
work_area_corner() {
    /usr/bin/python3 - "$win" "$(xdotool getwindowname "$win")" <<'PY'
import subprocess, sys
sys.path.insert(0, "tests/desktop")
from atspi_tree import Reader
window, title = sys.argv[1:3]
geometry = dict(pair.split("=") for pair in subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                                            capture_output=True, text=True).stdout.split())
elements = Reader("plexmora").window_elements(title)
role = lambda e: getattr(e["role"], "value_nick", str(e["role"]))
frame = next(e["extents"] for e in elements if e["parent"] is None or role(e) == "frame")
bar = next(e["extents"] for e in elements if role(e) == "menu-bar" and e["extents"])
border_x = (int(geometry["WIDTH"]) - frame[2]) // 2
border_y = (int(geometry["HEIGHT"]) - frame[3]) // 2
print(int(geometry["X"]) + border_x + bar[0], int(geometry["Y"]) + border_y + bar[1] + bar[3])
PY
}
# Fails unless the legend $legend is titled "Legend" and lies inside window $win with its top-left corner at the
# corner of the work area ($1: what showed it).
at_work_area_corner() {
    [ "$(xdotool getwindowname "$legend")" = Legend ] || fail "$1 showed a legend titled \"$(xdotool getwindowname "$legend")\""
    corner=$(work_area_corner) || fail "the window's menu bar was not found"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    set -- "$1" $corner $X $Y $WIDTH $HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$legend")"
    dx=$((X - $2))
    dy=$((Y - $3))
    [ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] ||
        fail "$1 showed the legend at $X,$Y, not at the work area's top-left corner $2,$3"
    [ $((X + WIDTH)) -le $(($4 + $6)) ] && [ $((Y + HEIGHT)) -le $(($5 + $7)) ] ||
        fail "$1 showed the legend ($X,$Y ${WIDTH}x$HEIGHT) beyond its window ($4,$5 ${6}x$7)"
    echo "$1: the legend is at the work area's top-left corner $X,$Y"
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
wait_for legend_settled || fail "the legend kept moving"
at_work_area_corner "Ctrl+Shift+L"
before=$(legend_place)
eval "$(xdotool getwindowgeometry --shell "$legend")"
# Drag by the header strip along the top of the legend, in steps as a hand moves (20 at most), until the legend has
# followed.
moved_enough() {
    moved=$(legend_place)
    set -- $before $moved
    [ $(($3 - $1)) -ge 100 ] && [ $(($4 - $2)) -ge 70 ]
}
xdotool mousemove --sync --window "$legend" $((WIDTH / 2)) 6 mousedown 1
step=0 since=
until moved_enough; do
    waited since && { xdotool mouseup 1; fail "the legend was not dragged: from $before to $moved"; }
    [ $step -lt 20 ] && xdotool mousemove_relative --sync -- 20 15 && step=$((step + 1))
    sleep 0.1
done
xdotool mouseup 1
wait_for legend_settled || fail "the legend kept moving after the drag"
moved=$place
set -- $before $moved
[ $(($3 - $1)) -ge 100 ] && [ $(($4 - $2)) -ge 70 ] || fail "the legend went back after the drag: from $before to $moved"
echo "the legend was dragged from $before to $moved"

save_file "$work/map.zvd"
xdotool key ctrl+q
exited "$app" || fail "the program did not quit"

open_map
legend=$(legend_window) || fail "the reopened map does not show its legend"
wait_for legend_settled || fail "the reopened legend kept moving"
again=$(legend_place)
set -- $moved $again
dx=$(($3 - $1))
dy=$(($4 - $2))
[ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] || fail "the legend was at $moved, reopened at $again"
echo "the reopened legend is where it was left: $again"

# 3. Another map, handed over to the running program, opens in a window of its own.
cp tests/data/model/welcome.zvd "$work/other.zvd"
"$program" "$work/other.zvd" 2>>"$work/err"
shown_before="$win
$legend"
win=$(window_named "other.zvd") || fail "no window for the second map"
focus "$win"
root_at "$win" >/dev/null || fail "the second map is not on the screen"
menu_item View Legend
legend=$(legend_window "$shown_before") || fail "View > Legend did not show the second map's legend"
wait_for legend_settled || fail "the second map's legend kept moving"
at_work_area_corner "View > Legend"
wait_for is_active "$win" || fail "the keys did not come back to the map after View > Legend"
xdotool key ctrl+q
echo "PASS"
