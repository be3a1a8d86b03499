#!/bin/sh
# Runs inside window-xvfb.sh: the outline layout in a real window. Switches to it, edits a row's title with the
# keyboard, sees the window change, saves, and reads the title back from the file.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin first
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

"$program" "$work/welcome.zvd" &
first=$!
window=$(window_named "welcome.zvd") || fail "no window"
# The keys go to the map's window once the start's splash has gone.
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$window"
root_at "$window" >/dev/null || fail "the map was not drawn"
steady "$window" || fail "the map kept changing"
map=$("$shot" "$window") || fail "the window could not be read back"
# Ctrl+Alt+6: the outline layout.
repainted "$window" xdotool key --window "$window" ctrl+alt+6 || fail "Ctrl+Alt+6 changed nothing"
outline=$("$shot" "$window")
echo "map: $map; outline: $outline"
[ "$outline" != "$map" ] || fail "the window did not change to the outline"
# Down selects the first row; typing a letter edits its title from that letter; Return ends the edit.
xdotool key --window "$window" Down
xdotool type --window "$window" --delay 80 "Zebra row"
repainted "$window" xdotool key --window "$window" Return || fail "Return changed nothing"
edited=$("$shot" "$window")
echo "edited: $edited"
win=$window
save_file "$work/welcome.zvd"
"$program" --outline "$work/welcome.zvd" > "$work/outline.txt" 2>/dev/null
head -n 3 "$work/outline.txt"
grep -q "^Zebra row" "$work/outline.txt" || fail "the edited title is not in the saved document"
echo "PASS"
