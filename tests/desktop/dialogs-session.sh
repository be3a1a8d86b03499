#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=dialogs-session.sh, under openbox): every dialog of a map opens where
# the user looks and takes input. One after the other: the Gantt question (Ctrl+Alt+8), the save-changes question
# (Ctrl+W after an edit), the export sheet (Ctrl+E), the capture editor with its Adjust panel (Shift+Ctrl+Alt+3,
# Insert > Capture > Screen), the bibliography's New Source window (Map > Bibliography Sources... > New Source...)
# and Task Info (a double click on a task of the Gantt chart). Each must lie within the screen, as the window
# manager placed it, and be centred over the document window (a sheet across it, just under its title bar; the
# Adjust panel beside the editor, at its right where the screen has room), within a few pixels; each is closed
# with a real click on its Cancel or Done, and the map still takes typing afterwards. In the New Source window a
# title is typed and Add clicked: the saved map holds the source.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/map.zvd"

# "X Y WIDTH HEIGHT" of the X window $1 on the screen, and of its window manager's frame around it.
client_of() {
    window_info "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2}
                             /Height:/{h=$2} END{print x, y, w, h}'
}
frame_of() {
    set -- "$1" $(client_of "$1") $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    echo $(($2 - ${6:-0})) $(($3 - ${8:-0})) $(($4 + ${6:-0} + ${7:-0})) $(($5 + ${8:-0} + ${9:-0}))
}
# Waits for a visible window of the program other than the document window; prints its id.
dialog() {
    local since=
    while :; do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            [ "$id" != "$win" ] && [ "$id" != "${2:-}" ] && xdotool getwindowname "$id" | grep -q "${1:-.}" &&
                { echo "$id"; return 0; }
        done
        waited since && return 1
        sleep 0.1
    done
}
# Waits for window $2 (named $1 in messages) to be placed against the window $4 (default: the document
# window): HOW ($3) is centred, sheet (centred across, its top at the top of the document's content) or beside (at
# its right). Prints the last places read.
placed() {
    wait_for placed_now "$@" >"$work/placed" 2>&1
    placed=$?
    tail -n 1 "$work/placed"
    [ $placed -eq 0 ] || fail "$1 is not where it belongs"
}
placed_now() {
    /usr/bin/python3 - "$1" "$3" $(frame_of "$2") $(client_of "$2") $(client_of "${4:-$win}") \
        $(xdotool getdisplaygeometry) <<'EOF_PY'
import sys
name, how = sys.argv[1:3]
fx, fy, fw, fh, x, y, w, h, px, py, pw, ph, sw, sh = map(int, sys.argv[3:])
print("%s: frame %d,%d %dx%d, window %d,%d %dx%d; over %d,%d %dx%d"
      % (name, fx, fy, fw, fh, x, y, w, h, px, py, pw, ph))
inside = fx >= 0 and fy >= 0 and fx + fw <= sw and fy + fh <= sh
across = abs((x + w / 2) - (px + pw / 2)) <= 4
if how == "centred":
    there = across and abs((y + h / 2) - (py + ph / 2)) <= 4
elif how == "sheet":
    there = across and py < y <= py + 120
else:
    # At its right where the screen has room for it, else at its left, else wherever the screen allows.
    border = x - fx
    if px + pw + fw - border <= sw:
        there = abs(x - (px + pw)) <= 4
    elif px - fw + border >= 0:
        there = abs(x + w - px) <= 4
    else:
        there = True
    there = there and abs(y - py) <= 4
sys.exit(0 if inside and there else 1)
EOF_PY
}
# Clicks the element named $2 in the window $1 (titled $3) where the accessibility service shows it.
click_in() {
    at=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora "$3" "$2") || fail "no $2 in $3"
    set -- "$1" $at
    xdotool mousemove --window "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2)) click 1
}
closed() { wait_for window_gone "$1"; }
# Clicks the root branch's title, found by the accessibility service near the bottom of the branch: a click on its
# picture would select the picture when the branch is selected already, and typing would then reach no title. Waits
# until the root branch is selected (the keys typed next reach the window after the click in any case).
root_title="Welcome to Plexmora"
click_root_title() {
    ext=$(/usr/bin/python3 "$here/atspi-map.py" extents plexmora "$root_title" "list item") ||
        fail "no root branch titled $root_title"
    set -- $ext
    xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 - 10)) click 1
    /usr/bin/python3 "$here/atspi-press.py" selected plexmora "" "Root branch" >/dev/null ||
        fail "the click on its title did not select the root branch"
}
# The map takes typing: a new title typed on the root branch shows in the saved map.
takes_typing() {
    focus "$win"
    click_root_title
    root_title=$1
    xdotool type --delay 30 "$1"
    repainted "$win" xdotool key Return || fail "Return did not end the title's editing"
    save_file "$work/map.zvd" "Ctrl+S did not save after $2"
    unzip -p "$work/map.zvd" contents.xml | grep -q "$1" || fail "the map took no typing after $2"
}

"$program" "$work/map.zvd" 2>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no document window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"
root_at "$win" >/dev/null || fail "the map is not on the screen"

# The Gantt question, answered Cancel.
xdotool key ctrl+alt+8
question=$(dialog) || fail "Ctrl+Alt+8 asked nothing"
title=$(xdotool getwindowname "$question")
placed "the Gantt question" "$question" centred
click_in "$question" Cancel "$title"
closed "$question" || fail "Cancel left the Gantt question open"

# The save-changes question after an edit, answered Cancel.
takes_typing "Edited" "the Gantt question"
click_root_title
root_title=Unsaved
xdotool type --delay 30 "Unsaved"
repainted "$win" xdotool key Return || fail "Return did not end the title's editing"
xdotool key ctrl+w
question=$(dialog "save") || fail "Ctrl+W did not ask to save"
placed "the save-changes question" "$question" centred
click_in "$question" Cancel "$(xdotool getwindowname "$question")"
closed "$question" || fail "Cancel left the save-changes question open"

# The export sheet, cancelled.
focus "$win"
xdotool key ctrl+e
sheet=$(dialog "Export") || fail "Ctrl+E did not open the export sheet"
placed "the export sheet" "$sheet" sheet
click_in "$sheet" Cancel Export
closed "$sheet" || fail "Cancel left the export sheet open"
takes_typing "Exported" "the export sheet"

# The capture editor with its Adjust panel; Done closes both.
click_root_title
xdotool key shift+ctrl+alt+3
editor=$(dialog "Capture") || fail "the capture editor did not open"
placed "the capture editor" "$editor" centred
click_in "$editor" Adjust Capture
adjust=$(dialog "Adjust" "$editor") || fail "the Adjust panel did not open"
placed "the Adjust panel" "$adjust" beside "$editor"
click_in "$editor" Done Capture
closed "$editor" || fail "Done left the capture editor open"
closed "$adjust" || fail "the Adjust panel stayed open after its editor closed"
takes_typing "Captured" "the capture editor"

# The bibliography: a first source from Map > Bibliography..., then Map > Bibliography Sources... > New Source...,
# which opens over the Sources sheet and takes clicks and keys. Their controls are clicked by their places: the
# buttons 120 x 32 at 408 points from the top (New Source... at 12, Add and Done at 548), the list of types from 48
# points down in the New Source window (its first row, Book, at 66), the attributes' values from 443 across (Title,
# the second row, at 94).
at_place() { xdotool mousemove --window "$1" "$2" "$3" click ${4:-1}; }
# The same, waiting until the window shows what the click changed.
edit_at() { repainted "$1" at_place "$@" || fail "the click at $2 $3 changed nothing"; }
add_source() {
    edit_at "$1" 60 66
    # On a loaded machine the two clicks can come too far apart to be a double click: the value is then not being
    # edited and the typed title shows nowhere; the double click goes again.
    attempt=1
    edit_at "$1" 548 94 "--repeat 2 --delay 40 1"
    until repainted "$1" xdotool type --delay 30 "$2"; do
        [ $attempt -lt 3 ] || fail "the typed title does not show"
        attempt=$((attempt + 1))
        repainted "$1" at_place "$1" 548 94 "--repeat 2 --delay 40 1"
    done
    at_place "$1" 608 424
    closed "$1" || fail "Add left the New Source window open"
}
menu_pick Map "Bibliography..."
creator=$(dialog "New Source") || fail "Map > Bibliography... opened nothing"
placed "the New Source sheet" "$creator" sheet
add_source "$creator" "First Book"
menu_pick Map "Bibliography Sources..."
sources=$(dialog "Sources") || fail "Map > Bibliography Sources... opened nothing"
placed "the Sources sheet" "$sources" sheet
at_place "$sources" 72 424
creator=$(dialog "New Source" "$sources") || fail "New Source... opened nothing"
placed "the New Source window" "$creator" centred
add_source "$creator" "Second Book"
at_place "$sources" 608 424
closed "$sources" || fail "Done left the Sources window open"
save_file "$work/map.zvd" "Ctrl+S did not save the sources"
for title in "First Book" "Second Book"; do
    unzip -p "$work/map.zvd" bibliographysources.xml | grep -q "$title" || fail "the saved map lacks the source $title"
done

# Task Info from the Gantt chart (after its question, answered Return), closed by its button.
focus "$win"
xdotool key ctrl+alt+8
question=$(dialog) || fail "Ctrl+Alt+8 asked nothing"
xdotool key Return
closed "$question" || fail "Return left the Gantt question open"
double_click_task
info=$(dialog "Task Info") || fail "a double click on a task opened no Task Info"
placed "Task Info" "$info" sheet
click_in "$info" Done "Task Info"
closed "$info" || fail "Done left Task Info open"
echo "PASS"
