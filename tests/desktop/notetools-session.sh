#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=notetools-session.sh): the note pane's tools and its divider in a real
# window under a window manager. With the note pane open and the root branch of the welcome map clicked, Insert >
# Text Note is chosen with the pointer: the pane shows a new note, into which the typing goes. In the note, the
# caption's Table button opens the Table panel, whose Insert Table button puts a 2 by 2 table at the caret and gives
# the keyboard back to the note: the cells are typed into at once, Tab going from one cell to the next and from the
# first row's last cell to the second row's first. The Link button opens the Link panel: an address typed there and
# Apply Link insert it as a link. Ctrl+S saves: the note's RTF in the package holds the table's cells and the link,
# the branch keeps its title. The document is opened again and typed into: the second save still holds both, so they
# were read back. Last, the divider above the pane is dragged down to the window's bottom edge (the pane shuts) and
# up again (the pane opens where the drag ends).
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
package_text() { unzip -p "$work/welcome.zvd" | tr -d '\r\n'; }
save() { save_file "$work/welcome.zvd"; }
# Where a named element of a window is: "X Y WIDTH HEIGHT" in that window.
extents() { /usr/bin/python3 "$here/atspi-press.py" extents plexmora "$1" "$2"; }
# Clicks the middle of a named element with the pointer: click_named WINDOW TITLE NAME [CHANGED]; with CHANGED (a
# window), waits until that window shows what the click changed.
click_named() {
    at=$(extents "$2" "$3") || fail "no $3 in $2"
    changed=$4
    set -- "$1" $at
    if [ -n "$changed" ]; then
        repainted "$changed" xdotool mousemove --window "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2)) click 1 ||
            fail "the click changed nothing"
    else
        xdotool mousemove --window "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2)) click 1
    fi
}
open_and_select_root() {
    "$program" "$work/welcome.zvd" &
    app=$!
    win=$(window_named "welcome.zvd") || fail "no window"
    focus "$win"
    click_root "$win"
}
click_note_text() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    repainted "$win" xdotool mousemove --window "$win" $((WIDTH / 2 - 140)) $((HEIGHT - 60)) click 1 ||
        fail "the click into the note changed nothing"
}
close_window() {
    kill $app 2>/dev/null
    wait $app 2>/dev/null
    gone "welcome.zvd" || fail "the window did not close"
}

open_and_select_root
# The pane is open and the map has the keyboard: Ctrl+Alt+T, then a click on an empty place of the map and one on
# the root branch. Insert > Text Note chosen with the pointer adds a note, which has the keyboard once the menu has
# closed: the typing goes into it, not into the selected branch's title.
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
repainted "$win" xdotool mousemove --window "$win" 60 480 click 1 || fail "the click on the map changed nothing"
click_root "$win"
menu_click Insert "Text Note" || fail "Insert > Text Note was not reached with the pointer"
/usr/bin/python3 "$here/atspi-press.py" wait plexmora welcome.zvd Table >/dev/null ||
    fail "Insert > Text Note showed no note pane"
/usr/bin/python3 "$here/atspi-press.py" gone plexmora "" "Text Note" "menu item" >/dev/null ||
    fail "the Insert menu stayed open"
repainted "$win" xdotool type --delay 40 "Plan" || fail "the typed \"Plan\" does not show"
xdotool key Return

# The table: the caption's Table button, then the panel's Insert Table; the caret waits in the first cell.
click_named "$win" welcome.zvd Table
panel=$(window_named "Table") || fail "the Table button opened no Table panel"
click_named "$panel" Table "Insert Table" "$win"
# The keyboard comes back to the note by itself: the typing fills the cells, not the panel's fields.
wait_for is_active "$win" || fail "the keyboard did not come back to the map's window after Insert Table"
repainted "$win" xdotool type --delay 40 "First cell" || fail "the first cell does not show what was typed"
xdotool key Tab
repainted "$win" xdotool type --delay 40 "Second cell" || fail "the second cell does not show what was typed"
xdotool key Tab
repainted "$win" xdotool type --delay 40 "Third cell" || fail "the third cell does not show what was typed"
xdotool key End

# The link: the caption's Link button, an address typed into the Link panel, Apply Link.
click_named "$win" welcome.zvd Link
panel=$(window_named "Link") || fail "the Link button opened no Link panel"
at=$(extents Link Address) || fail "no Address in the Link panel"
set -- $at
xdotool mousemove --window "$panel" $(($1 + $3 + 60)) $(($2 + $4 / 2)) click 1
repainted "$panel" xdotool type --delay 30 "https://example.org/plexmora" || fail "the address does not show"
click_named "$panel" Link "Apply Link" "$win"
save

text=$(package_text)
printf "%s" "$text" | grep -aqF '\trowd' || fail "the saved note has no table row"
printf "%s" "$text" | grep -aqE 'First cell\\cell .{0,40}Second cell\\cell \\row' ||
    fail "the saved note's first row does not hold the first and second cells"
printf "%s" "$text" | grep -aqF 'Third cell\cell \cell \row' ||
    fail "the saved note's second row does not start with the third cell"
printf "%s" "$text" | grep -aqF 'HYPERLINK "https://example.org/plexmora"' || fail "the saved note lacks the link"
contents=$(unzip -p "$work/welcome.zvd" contents.xml)
printf "%s" "$contents" | grep -qE '<branch [^>]*level="0"[^>]*><title xml:space="preserve">Welcome to Plexmora<' ||
    fail "the typing after Insert > Text Note renamed the branch"
printf "%s" "$contents" | grep -qE '<note [^>]*><title xml:space="preserve">Plan' ||
    fail "the new note is not titled Plan"
echo "saved a table and a link inserted through the note's tools"
close_window

# Read back: typing into the reopened note writes it again from what was read.
open_and_select_root
click_note_text
xdotool key Home
xdotool type --delay 40 "Again "
save
text=$(package_text)
printf "%s" "$text" | grep -aq "Again" || fail "the second typing is not saved"
printf "%s" "$text" | grep -aqE 'First cell.{0,40}\\cell ' || fail "the reopened note lost its table"
printf "%s" "$text" | grep -aqF 'HYPERLINK "https://example.org/plexmora"' || fail "the reopened note lost its link"
echo "the table and the link were read back"

# The divider above the pane, dragged to the bottom edge and back up. It is found by its grey (E0E0E0) near the
# left of the window between the rows given: prints the middle of its band.
divider_between() {
    set -- $("$shot" "$win" --bounds e0e0e0 2 200 "$1" 6 $(($2 - $1))) || return 1
    echo $((($2 + $4) / 2))
}
# Drags with the pointer from one row to another along the column, in steps.
drag_divider() {
    xdotool mousemove --window "$win" $divider_x "$1" mousedown 1
    y=$1
    while [ $(((y - $2) * (y - $2))) -gt 400 ]; do
        [ "$y" -lt "$2" ] && y=$((y + 20)) || y=$((y - 20))
        xdotool mousemove --window "$win" $divider_x $y
        sleep 0.05
    done
    xdotool mousemove --window "$win" $divider_x "$2" mouseup 1
    steady "$win" || fail "the window did not settle after the drag"
}
at=$(extents welcome.zvd Table) || fail "no Table button"
set -- $at
table_y=$2
divider_x=203
eval "$(xdotool getwindowgeometry --shell "$win")"
divider_y=$(divider_between $((table_y - 40)) $((table_y + 2))) || fail "no divider above the note pane"
drag_divider $divider_y $((HEIGHT - 1))
/usr/bin/python3 "$here/atspi-press.py" gone plexmora welcome.zvd Table || fail "the note pane did not shut"
echo "the divider dragged down shut the note pane"
bottom=$(divider_between $((HEIGHT - 40)) $HEIGHT) || fail "no divider at the bottom edge"
drag_divider $bottom $divider_y
at=$(extents welcome.zvd Table) || fail "the note pane did not open again"
set -- $at
[ "$2" -ge $((table_y - 4)) ] && [ "$2" -le $((table_y + 4)) ] ||
    fail "the note pane did not open again where the drag ended (its tools at $2, first at $table_y)"
echo "the divider dragged up opened the note pane again"
# Opened by the drag, the pane has the keyboard.
xdotool type --delay 40 "Reopened"
save
package_text | grep -aq "Reopened" || fail "the reopened pane does not take typing"
echo "PASS"
