#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=html-pane-session.sh, PLEXMORA_WM=openbox): WebKit comes with the first
# web view. The program shows a map without loading WebKit; File > Export > HTML... from the menu bar opens the sheet
# on the site pane, whose web preview loads the program's web view module and WebKit with it.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
webkit() { grep -q 'libwebkitgtk-6\.0\|plexmora-webkit' "/proc/$app/maps"; }

cp tests/data/model/welcome.zvd "$work/welcome.zvd"
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
focus "$win"
# The map is on the screen and the window has stopped repainting: the window is up and idle.
root_at "$win" >/dev/null || fail "the map did not show"
steady "$win" || fail "the map's window kept changing"
webkit && fail "the map's window loaded WebKit"
echo "a map's window runs without WebKit"

# File > Export > HTML..., the user's way through the menu bar.
set -- $(/usr/bin/python3 "$here/atspi-map.py" extents plexmora File) || fail "the File menu is not in the menu bar"
xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
# Down until the menu item has the keyboard, read over the bus by one reader (a walk of the whole tree after each
# Down took seconds on a loaded machine).
reach() { /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "$1" >/dev/null || fail "$1 was not reached in the menu"; }
reach Export
xdotool key Right
reach "HTML..."
xdotool key Return
window_named "Export" >/dev/null || fail "File > Export > HTML... showed no sheet"
wait_for webkit || fail "the site pane's web preview did not load WebKit"
grep -o '/[^ ]*plexmora-webkit[^ ]*' "/proc/$app/maps" | head -n 1
# The preview site the web view shows is written.
wait_for sh -c '[ -n "$(find "$1" -name index.htm 2>/dev/null)" ]' sh "$TMPDIR" || fail "no preview site written"
grep -q "web view.*cannot be used" "$work/err" && fail "the web view module was refused"
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "PASS"
