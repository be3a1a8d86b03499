#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=menukeys-session.sh, PLEXMORA_WM=openbox): the whole menu bar of
# examples/welcome.zvd walked by F10 and the arrow keys (menu-keys.py: every menu and submenu entered and left,
# never stuck), then Escape; the keyboard is back in the map: a title typed then renames the selected branch.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp examples/welcome.zvd "$work/"
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no document window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
wait_until 10 is_active "$win" || fail "the document window did not get the keyboard"
click_element "Welcome to Plexmora" "list item"
/usr/bin/python3 "$here/atspi-press.py" selected plexmora "" "Root branch" >/dev/null || fail "the click selected no branch"
# The pointer out of the way: an entry of a menu that opens under it takes the focus.
xdotool mousemove 0 0
/usr/bin/python3 "$here/menu-keys.py" plexmora || fail "the menu bar could not be walked by the keys"
is_active "$win" || fail "the document window lost the keyboard"
xdotool type --delay 30 "Walked by keys"
xdotool key Return
/usr/bin/python3 "$here/atspi-map.py" extents plexmora "Walked by keys" "list item" >/dev/null ||
    fail "the title typed after Escape did not rename the selected branch"
grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
kill -0 $app 2>/dev/null || fail "the program ended"
echo "PASS"
