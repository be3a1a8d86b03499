#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=menukeys-session.sh, PLEXMORA_WM=openbox): the whole menu bar of
# examples/welcome.zvd walked by F10 and the arrow keys (menu-keys.py: every menu and submenu entered and left,
# never stuck), then Escape; the keyboard is back in the map: a title typed then renames the selected branch.
# First, F10 typed the moment the window has the keyboard, while the program is still starting: the first menu opens,
# is walked and closed by Escape, and a title typed then renames the clicked branch.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp examples/welcome.zvd "$work/"
# Types the title $1 and Return; fails unless the map shows a branch of that title.
rename_to() {
    xdotool type --delay 30 "$1"
    xdotool key Return
    /usr/bin/python3 "$here/atspi-map.py" extents plexmora "$1" "list item" >/dev/null ||
        fail "the title typed after Escape did not rename the selected branch"
}

# The pointer out of the way: an entry of a menu that opens under it takes the focus.
xdotool mousemove 0 0
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no document window"
wait_for is_active "$win" || fail "the document window did not get the keyboard"
xdotool key F10
/usr/bin/python3 "$here/menu-keys.py" plexmora first || fail "F10 typed as the window showed left the menu bar stuck"
gone '^Plexmora$' || fail "the splash stayed on the screen"
is_active "$win" || fail "the document window lost the keyboard"
click_element "Welcome to Plexmora" "list item"
/usr/bin/python3 "$here/atspi-press.py" selected plexmora "" "Root branch" >/dev/null || fail "the click selected no branch"
rename_to "Early keys"
grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
kill $app
wait $app
echo "F10 as the window first shows: the first menu walked, the keyboard back in the map"

cp examples/welcome.zvd "$work/"
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no document window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
wait_for is_active "$win" || fail "the document window did not get the keyboard"
click_element "Welcome to Plexmora" "list item"
/usr/bin/python3 "$here/atspi-press.py" selected plexmora "" "Root branch" >/dev/null || fail "the click selected no branch"
xdotool mousemove 0 0
/usr/bin/python3 "$here/menu-keys.py" plexmora || fail "the menu bar could not be walked by the keys"
is_active "$win" || fail "the document window lost the keyboard"
rename_to "Walked by keys"
grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
kill -0 $app 2>/dev/null || fail "the program ended"
echo "PASS"
