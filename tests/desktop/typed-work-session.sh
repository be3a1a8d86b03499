#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=typed-work-session.sh, under PLEXMORA_WM=openbox): what a user types
# or opens keeps its place in real windows.
# 1. A branch title being typed is committed by a click on the sidebar: the saved map holds it.
# 2. Spelling: the root is renamed to a misspelled word, Edit > Spelling > Show Spelling (pointer and keys in the
#    menu) shows the Spelling panel on it, a click on Change writes the first guess, and the saved map holds the guess.
# 3. A FreeMind map opened from the command line is titled after its file, not "Untitled".
# 4. Export (Ctrl+E), Word, a custom template left empty, Export...: the alert about the missing template closes on a
#    click on Close and, raised again by Return, on Escape; the sheet stays until Escape cancels it; Ctrl+Q quits.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
first_title() { "$program" --outline "$work/map.zvd" 2>/dev/null | head -n 1; }
# Opens the map, waits for its first frame and clicks the root branch (the blue of its picture).
open_and_select_root() {
    cp tests/data/model/welcome.zvd "$work/map.zvd"
    "$program" "$work/map.zvd" 2>>"$work/err" &
    app=$!
    win=$(window_named "map.zvd") || fail "no window for the map"
    focus "$win"
    click_root "$win"
    eval "$(xdotool getwindowgeometry --shell "$win")"
}
save() { save_file "$work/map.zvd"; }
# Clicks the middle of the first element named $1 in the accessible tree of the program (a menu item).
click_named() {
    ext=$(/usr/bin/python3 "$here/atspi-map.py" extents plexmora "$1") && [ -n "$ext" ] || fail "no element named $1"
    clicked=$1
    set -- $ext
    repainted "$win" xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1 ||
        fail "the click on $clicked changed nothing"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Exits 0 when the menu item named $1 has the keyboard focus.
focused() { /usr/bin/python3 "$here/atspi-map.py" focused plexmora "$1"; }
close_window() {
    kill $app 2>/dev/null
    wait $app 2>/dev/null
    gone "map.zvd" || fail "the window did not close"
}

# 1. A click on the sidebar commits the title being typed.
open_and_select_root
repainted "$win" xdotool type --delay 40 "Kept by a click" || fail "the typed title does not show"
repainted "$win" xdotool mousemove --window "$win" $((WIDTH - 140)) $((HEIGHT - 120)) click 1 ||
    fail "the click on the sidebar changed nothing"
save
[ "$(first_title)" = "Kept by a click" ] || fail "the typed title was not kept after a click on the sidebar: $(first_title)"
echo "a click on the sidebar commits the typed title"
close_window

# 2. Spelling > Change writes the chosen guess.
open_and_select_root
xdotool type --delay 40 "Recieve"
repainted "$win" xdotool key Return || fail "Return did not end the title's editing"
# Edit, then up from the bottom to Spelling, Right opens it on Show Spelling.
click_named Edit
xdotool key Up Up
wait_for focused Spelling || fail "Spelling was not reached from the bottom of the Edit menu"
xdotool key Right
wait_for focused "Show Spelling" || fail "Right did not open Spelling on Show Spelling"
xdotool key Return
panel=$(window_named "Spelling") || fail "Edit > Spelling > Show Spelling did not show the Spelling panel"
steady "$panel" || fail "the Spelling panel did not settle"
# The Change button: the panel's bottom-left button, 20 points from the left and bottom edges, 100 by 30.
height=$(xdotool getwindowgeometry "$panel" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
focus "$panel"
repainted "$win" xdotool mousemove --window "$panel" 70 $((height - 35)) click 1 || fail "Change changed nothing"
focus "$win"
save
[ "$(first_title)" = "Receive" ] || fail "Spelling > Change did not write the guess: $(first_title)"
echo "Spelling > Change writes the guess"
close_window

# 3. An opened FreeMind map is titled after its file.
cp "${PLEXMORA_SHARED_DATA:-../shared/data}/freemind/freemind-mmx/testmap.mm" "$work/Holiday plans.mm" 2>/dev/null ||
    fail "the FreeMind sample map is missing"
"$program" "$work/Holiday plans.mm" 2>>"$work/err" &
app=$!
win=$(window_named "Holiday plans") || fail "the opened FreeMind map is not titled after its file"
xdotool search --onlyvisible --name "Untitled" >/dev/null 2>&1 && fail "a window is titled Untitled"
echo "an opened FreeMind map is titled after its file"
close_window
# 4. The Word template alert over the export sheet answers a click and Escape; the sheet stays until cancelled.
# Places in the sheet (560 by 480): the Word button is the first of the type buttons along the top, the "Custom:"
# template box sits in the Word options, the Export... button at the bottom right.
open_and_select_root
focus "$win"
xdotool key ctrl+e
sheet=$(window_named "Export") || fail "Ctrl+E did not show the export sheet"
steady "$sheet" || fail "the export sheet did not settle"
focus "$sheet"
repainted "$sheet" xdotool mousemove --window "$sheet" 70 40 click 1 || fail "the Word button changed nothing"
repainted "$sheet" xdotool mousemove --window "$sheet" 262 374 click 1 || fail "the Custom box changed nothing"
xdotool mousemove --window "$sheet" 492 455 click 1
alert=$(window_named "Word Export") || fail "no alert about the missing Word template"
eval "$(xdotool getwindowgeometry --shell "$alert")"
focus "$alert"
xdotool mousemove --window "$alert" $((WIDTH - 60)) $((HEIGHT - 32)) click 1
gone "Word Export" || fail "a click on Close did not close the template alert"
xdotool search --onlyvisible --name "^Export$" >/dev/null || fail "the export sheet went with the alert"
focus "$sheet"
xdotool key Return
alert=$(window_named "Word Export") || fail "Return in the sheet did not raise the template alert again"
wait_for has_focus "$alert" || fail "the raised template alert did not take the keyboard"
xdotool key Escape
gone "Word Export" || fail "Escape did not close the template alert"
focus "$sheet"
xdotool key Escape
gone "^Export$" || fail "Escape did not cancel the export sheet"
focus "$win"
xdotool key ctrl+q
exited "$app" || fail "the program did not quit after the alerts"
wait "$app" || fail "the program ended badly after the alerts"
echo "the Word template alert answers a click and Escape"
echo "PASS"
