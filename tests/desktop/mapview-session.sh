#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=mapview-session.sh): editing a map in a real window. The root branch of
# the welcome map is clicked (found by the blue of its picture), renamed by typing and Return, the rename is
# undone with Ctrl+Z and saved with Ctrl+S; then renamed again and saved. The command line's outline shows
# what each save wrote. Last, the root's comment is opened as a note, retyped and saved.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
outline() { "$program" --outline "$work/welcome.zvd" 2>/dev/null || "$program" "$work/welcome.zvd" --outline; }

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
focus "$win"
at=$(root_at "$win") || fail "the map's root branch is not on the screen"
echo "root branch at $at"
set -- $at
repainted "$win" xdotool mousemove --window "$win" "$1" "$2" click 1 || fail "the click on the root branch showed nothing"

# Rename, then undo before saving: the saved file keeps the old title.
xdotool type --delay 40 "Temporary"
repainted "$win" xdotool key Return || fail "Return showed nothing"
repainted "$win" xdotool key ctrl+z || fail "Ctrl+Z showed nothing"
save_file "$work/welcome.zvd"
text=$(outline)
echo "$text" | head -n 3
echo "$text" | grep -q "Temporary" && fail "the undone title was saved"
echo "$text" | grep -q "^Welcome to Plexmora" || fail "the old title did not come back"

# Rename for good: the root is still selected, typing starts the editor.
xdotool type --delay 40 "Renamed map"
repainted "$win" xdotool key Return || fail "Return showed nothing"
save_file "$work/welcome.zvd" "the second Ctrl+S did not save"
text=$(outline)
echo "$text" | head -n 3
echo "$text" | grep -q "^Renamed map" || fail "the typed title was not saved"

# The root's comment opens as a note from its indicator (pale yellow, right of the root's title: searched below
# and right of its picture, clear of the floating comment on its left); a click into the note, typing and Escape
# store the text, which the next save writes.
set -- $("$shot" "$win" --find 3380e6)
at=$("$shot" "$win" --find fffac8 5 "$1" "$2" 160 90) ||
    fail "the root's comment indicator is not on the screen"
echo "comment indicator at $at"
set -- $at
xdotool mousemove --window "$win" "$1" "$2" click 1
# The paper's top-left corner is its purest yellow.
note_corner() { note=$("$shot" "$win" --find ffff80 1); }
wait_for note_corner || fail "the note did not open"
echo "note corner at $note"
set -- $note
xdotool mousemove --window "$win" $(($1 + 40)) $(($2 + 45)) click 1
xdotool key ctrl+a
xdotool type --delay 40 "Typed note"
xdotool key Escape
save_file "$work/welcome.zvd" "the save after the note did not save"
unzip -p "$work/welcome.zvd" contents.xml | grep -q "Typed note" || fail "the note's text was not saved"
unzip -p "$work/welcome.zvd" contents.xml | grep -q "Start here" && fail "the old comment text is still saved"
echo "PASS"
