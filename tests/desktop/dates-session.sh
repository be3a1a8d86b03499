#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=dates-session.sh, under PLEXMORA_WM=openbox): dates typed and picked
# in the sidebar's date fields reach the map and its file.
# 1. The root is clicked; a begin date is typed into the sidebar's Begin field and Tab leaves it (the date is applied
#    as the field is left); an end date is typed into the End field and Ctrl+S pressed while it is still edited: the
#    saved root holds both.
#    The save ends the edit: the picker goes.
# 2. A click on the End field shows the date picker under it; a click on the upper arrow of its Year stepper moves
#    the year on (the picker shows it), Return ends the edit; Ctrl+S: the saved root's end date is a year later.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# The saved root branch's date attribute $1 ("start", "end"), empty when it has none.
saved_date() {
    /usr/bin/python3 - "$work/map.zvd" "$1" <<'PY'
import sys, zipfile
import xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml")).find("branch")
print(root.get(sys.argv[2], ""))
PY
}
save() { save_file "$work/map.zvd"; }
# Prints "X Y WIDTH HEIGHT" of the first element named $1 with the role $2, in its window.
extents() { /usr/bin/python3 "$here/atspi-press.py" extents plexmora "" "$1" "$2" || fail "no $2 named $1"; }
# The window of the program other than the map's: the date picker; none when it is not shown.
picker_shown() {
    picker=
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" != "$win" ] && picker=$id
    done
    [ -n "$picker" ]
}
picker_gone() { ! picker_shown; }
# Clicks the middle of the sidebar's date field $1 ("Begin", "End"); waits until the click has shown the date picker.
click_field() {
    field=$1
    at=$(extents "$field" text) || fail "no date field $field in the accessible tree"
    set -- $at
    xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
    wait_for picker_shown || fail "a click on the $field field did not show the date picker"
}

cp tests/data/model/welcome.zvd "$work/map.zvd"
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
# The other windows of the program counted below come after the start's splash.
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"
click_root "$win"

# 1. Typed dates, each field left by Tab.
click_field Begin
xdotool key ctrl+a
xdotool type --delay 40 "2027/3/1"
xdotool key Tab
click_field End
xdotool key ctrl+a
xdotool type --delay 40 "2027/3/15"
save
[ "$(saved_date start)" = "Y2027/3/1" ] || fail "the typed begin date was not saved: '$(saved_date start)'"
[ "$(saved_date end)" = "Y2027/3/15" ] || fail "the typed end date was not saved: '$(saved_date end)'"
echo "typed begin and end dates are saved"
# The picker is one window, shown again by the next click on a field: that click is awaited from its being gone.
wait_for picker_gone || fail "the save left the date picker up"

# 2. A date picked with the picker's Year stepper.
click_field End
set -- $(extents Year "spin button")
repainted "$picker" xdotool mousemove --window "$picker" $(($1 + $3 / 2)) $(($2 + $4 / 4)) click 1 ||
    fail "the click on the Year stepper changed nothing in the picker"
xdotool key Return
save
[ "$(saved_date end)" = "Y2028/3/15" ] || fail "the date picked with the Year stepper was not saved: '$(saved_date end)'"
echo "a date picked in the date picker is saved"
focus "$win"
xdotool key ctrl+q
exited "$app" || fail "the program did not quit"
echo "PASS"
