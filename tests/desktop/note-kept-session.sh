#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=note-kept-session.sh, under PLEXMORA_WM=openbox): text typed into the
# note pane and never left counts as a change when the window or the program is closed. Each time the question about
# unsaved changes comes, Return (Save) writes the note, read back from the saved file:
# 1. A new map from the template chooser: Ctrl+Alt+T, a note typed, Ctrl+Q; the save dialog names the file.
# 2. The same with Ctrl+W.
# 3. A saved map: its centre clicked, Ctrl+Alt+T, a note typed, Ctrl+Q.
# 4. That map opened again: its centre clicked, a click into its note, more text typed, Ctrl+W.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# Every entry of the package, as one text.
package_text() { unzip -p "$1" 2>/dev/null | tr -d '\r\n'; }

# A start without files shows the template chooser; Return opens the blank map: $win is its window, drawn.
start_new() {
    "$program" 2>>"$work/err" &
    app=$!
    chooser=$(window_named "New Document") || fail "no template chooser after the start"
    focus "$chooser"
    steady "$chooser" || fail "the chooser kept changing"
    xdotool key Return
    win=$(window_named "Untitled") || fail "the template did not open a new map"
    focus "$win"
    wait_for sh -c '"$1" "$2" --find 3366b3 40 >/dev/null' sh "$shot" "$win" || fail "the new map was not drawn"
}
# Starts the program on the saved map $1 (a file in $work), clicks its centre: $win is its window.
start_saved() {
    "$program" "$work/$1" 2>>"$work/err" &
    app=$!
    win=$(window_named "$1") || fail "no window for $1"
    focus "$win"
    click_root "$win"
}
# Ctrl+Alt+T opens the note pane, which takes the keyboard; the text typed shows.
type_new_note() {
    repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
    repainted "$win" xdotool type --delay 40 "$1" || fail "the typed note does not show"
}
# The key $1 (ctrl+q, ctrl+w) in the map's window must ask about unsaved changes; Return answers Save.
ask_and_save() {
    focus "$win"
    xdotool key "$1"
    asked=$(window_named "Do you want to save") || fail "$1 did not ask about the note typed"
    focus "$asked"
    xdotool key Return
}
# The save dialog of a new map writes it under the name $1: $saved is the file.
name_in_save_dialog() {
    dialog=$(window_named "^Save$") || fail "Save showed no save dialog for the new map"
    focus "$dialog"
    /usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null ||
        fail "the save dialog's name field has no keyboard"
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_for sh -c '[ -n "$(find "$1" -name "$2")" ]' sh "$work" "$1" || fail "no file $1 after the save"
    saved=$(find "$work" -name "$1" | head -n 1)
}

# 1. A new map, Ctrl+Q.
start_new
type_new_note "Only a note"
ask_and_save ctrl+q
name_in_save_dialog "quit-new.zvd"
ended "Ctrl+Q and Save"
package_text "$saved" | grep -aq "Only a note" || fail "the saved new map lacks the note typed before Ctrl+Q"
echo "a new map's note typed before Ctrl+Q is asked about and saved"

# 2. A new map, Ctrl+W.
start_new
type_new_note "Closed with the window"
ask_and_save ctrl+w
name_in_save_dialog "close-new.zvd"
gone "close-new.zvd" || fail "the window did not close after Save"
ended "Ctrl+W and Save"
package_text "$saved" | grep -aq "Closed with the window" ||
    fail "the saved new map lacks the note typed before Ctrl+W"
echo "a new map's note typed before Ctrl+W is asked about and saved"

# 3. A saved map, Ctrl+Q.
cp tests/data/model/welcome.zvd "$work/map.zvd"
start_saved map.zvd
type_new_note "Kept at quitting"
ask_and_save ctrl+q
ended "Ctrl+Q and Save on the saved map"
package_text "$work/map.zvd" | grep -aq "Kept at quitting" || fail "the saved map lacks the note typed before Ctrl+Q"
echo "a saved map's note typed before Ctrl+Q is asked about and saved"

# 4. The same map: more text typed into its note, Ctrl+W. The pane is shown as the map opens; a click into its text
# (80 points above the window's bottom) gives it the keyboard.
start_saved map.zvd
eval "$(xdotool getwindowgeometry --shell "$win")"
repainted "$win" xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT - 80)) click 1 ||
    fail "the click into the note changed nothing"
repainted "$win" xdotool type --delay 40 " and more" || fail "the typed text does not show"
ask_and_save ctrl+w
gone "map.zvd" || fail "the window did not close after Save"
ended "Ctrl+W and Save on the saved map"
text=$(package_text "$work/map.zvd")
echo "$text" | grep -aq "and more" || fail "the saved map lacks the text typed into its note before Ctrl+W"
echo "$text" | grep -aq "Kept at quitting" || fail "the note lost its earlier text"
echo "a saved map's note typed into before Ctrl+W is asked about and saved"
echo "PASS"
