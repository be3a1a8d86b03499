#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=textnote-session.sh): writing a text note in a real window. The root
# branch of the welcome map is clicked, the note pane is shown with Ctrl+Alt+T, a note is typed into it at once and
# saved with Ctrl+S: the package holds the note. The document is opened again: the pane shows the note (typing adds to
# its text rather than starting another note), and the second save holds both texts in one note; Ctrl+Alt+T then
# closes the pane and a title typed renames the selected root. First, a note typed and left by a click on the map is
# one undo step: Ctrl+Z takes it away whole and Ctrl+Shift+Z brings it back.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
contents() { unzip -p "$work/welcome.zvd" contents.xml; }
notes() { contents | grep -o '<note ' | wc -l; }
# Opens the document, waits for its first frame and clicks the root branch (the blue of its picture).
open_and_select_root() {
    "$program" "$work/welcome.zvd" &
    app=$!
    win=$(window_named "welcome.zvd") || fail "no window"
    focus "$win"
    click_root "$win"
}
# Clicks into the note pane's text, 80 points above the window's bottom edge, and waits until it shows its caret
# (a pane shown as the document opens leaves the keyboard in the map).
click_note_text() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    repainted "$win" xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT - 80)) click 1 ||
        fail "the click into the note changed nothing"
}
# Types the text and waits until the window shows it.
type_text() { repainted "$win" xdotool type --delay 40 "$1" || fail "the typed \"$1\" does not show"; }
save() { save_file "$work/welcome.zvd"; }

# Clicks an empty place of the map, left of the branches: the note pane's text gives up the keyboard.
click_map() {
    repainted "$win" xdotool mousemove --window "$win" 60 300 click 1 || fail "the click on the map changed nothing"
}
close_window() {
    kill $app 2>/dev/null
    wait $app 2>/dev/null
    gone "welcome.zvd" || fail "the window did not close"
}

[ "$(notes)" -eq 2 ] || fail "the welcome map should start with two notes"
open_and_select_root
# The pane takes the keyboard as it opens: the typing goes into the note without a click.
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
type_text "One step"
click_map
repainted "$win" xdotool key ctrl+z || fail "Ctrl+Z changed nothing"
save
[ "$(notes)" -eq 2 ] || fail "one Ctrl+Z did not take the new note away ($(notes) notes)"
repainted "$win" xdotool key ctrl+shift+z || fail "Ctrl+Shift+Z changed nothing"
save
[ "$(notes)" -eq 3 ] || fail "Ctrl+Shift+Z did not bring the note back ($(notes) notes)"
unzip -p "$work/welcome.zvd" | grep -aq "One step" || fail "the note came back without its text"
echo "a new note is one undo step"
close_window
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

open_and_select_root
# The pane takes the keyboard as it opens: the typing goes into the note without a click.
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
type_text "Typed note text"
save
[ "$(notes)" -eq 3 ] || fail "the saved package does not hold a third note ($(notes))"
contents | grep -q '<title xml:space="preserve">Typed note text</title></note>' || fail "the note's title is not saved"
unzip -p "$work/welcome.zvd" | grep -aq "Typed note text" || fail "the note's text is not in the package"
echo "saved the note"

close_window

open_and_select_root
steady "$win" || fail "the window did not settle"
click_note_text
type_text "Again "
save
[ "$(notes)" -eq 3 ] || fail "typing after reopening made another note ($(notes) notes)"
text=$(unzip -p "$work/welcome.zvd" | tr -d '\r\n')
echo "$text" | grep -aq "Again" || fail "the second typing is not saved"
echo "$text" | grep -aq "Typed note text" || fail "the reopened note lost its text"
echo "typing into the reopened note adds to it"

# Ctrl+Alt+T closes the pane that has the keyboard: the keys are back in the map, and typing renames the root.
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T did not close the note pane"
type_text "Renamed after the note"
xdotool key Return
save
first_title=$("$program" --outline "$work/welcome.zvd" 2>/dev/null | head -n 1)
[ "$first_title" = "Renamed after the note" ] ||
    fail "typing after the note pane closed did not rename the selected branch: $first_title"
echo "the keys go back to the map as the note pane closes"
echo "PASS"
