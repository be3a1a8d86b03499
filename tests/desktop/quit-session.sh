#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=quit-session.sh, best under PLEXMORA_WM=openbox): quitting with
# unsaved work in real windows. Two maps are open, one renamed and unsaved, one saved. Ctrl+Q asks about the
# unsaved one: Escape (Cancel) and a click on Cancel keep both windows and the process; a click on Don't Save
# quits without writing; Return (Save) writes the title that was still being typed and quits. Then a map is
# edited, its window closed with Ctrl+W (Don't Save), which ends the process, the file opened again, a second launch
# without files shows the template chooser (and no new map), and Ctrl+Q quits without a question. Every run must end with status 0 and nothing from the sanitizers on standard error.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
session_begin
outline() { "$program" --outline "$1" 2>/dev/null; }

# Starts the program on the maps given, waits for their windows: $win_a (a.zvd), $win_b (b.zvd, when given), each
# drawn (b.zvd, shown last and on top, once its root branch shows: a window shown later takes the keyboard from
# one given it before).
start() {
    "$program" "$@" 2>"$work/err" &
    app=$!
    win_a=$(window_named "a.zvd") || fail "no window for a.zvd"
    win_b=
    [ $# -gt 1 ] && { win_b=$(window_named "b.zvd") || fail "no window for b.zvd"; }
    root_at "${win_b:-$win_a}" >/dev/null || fail "the last map's window was not drawn"
    return 0
}
# Brings the window to the front with the keyboard, clicks its root branch (the blue of its picture, once the
# window shows all of itself) and types a new title once the click has shown; Return when asked. Fails when the
# keys went to another window.
rename() {
    focus "$1"
    steady "$1" || fail "the map's window kept changing"
    at=$(root_at "$1") || fail "the map's root branch is not on the screen"
    set -- "$1" $at "$2" "$3"
    repainted "$1" xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "the click on the root branch showed nothing"
    xdotool type --delay 40 "$4"
    [ "$5" = return ] && xdotool key Return
    [ "$(xdotool getactivewindow)" = "$1" ] || fail "the map's window lost the keyboard while its title was typed"
    steady "$1" || fail "the map's window kept changing after the typing"
}
# "X Y WIDTH HEIGHT" of the X window $1 on the screen.
client_of() {
    window_info "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2}
                             /Height:/{h=$2} END{print x, y, w, h}'
}
# Whether the question $1 stands where the program places it: framed by the window manager (the program places a
# window again once it is framed) and centred over one of the maps' windows, within a few pixels.
question_placed() {
    xprop -id "$1" _NET_FRAME_EXTENTS | grep -q "= " || return 1
    set -- $(client_of "$1")
    for over in $win_a $win_b; do
        set -- "$1" "$2" "$3" "$4" $(client_of "$over")
        dx=$(($1 * 2 + $3 - $5 * 2 - $7)) dy=$(($2 * 2 + $4 - $6 * 2 - $8))
        [ ${dx#-} -le 8 ] && [ ${dy#-} -le 8 ] && return 0
        set -- "$1" "$2" "$3" "$4"
    done
    return 1
}
# Ctrl+Q in the window; waits for the question about a.zvd, placed where it stays, and prints its window (else why
# not, with a failing status).
ask_quit() {
    focus "$1"
    xdotool key ctrl+q
    asked=$(window_named "Do you want to save") || { echo "Ctrl+Q did not ask about the unsaved map"; return 1; }
    wait_for question_placed "$asked" || { echo "the question was not placed over a map's window"; return 1; }
    echo "$asked"
}
# Whether a map's window has the keyboard, as it has again once the question closes on Cancel.
map_active() {
    active=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$active" ] && { [ "$active" = "$win_a" ] || [ "$active" = "$win_b" ]; }
}
back_in_map() { wait_for map_active; }
# Clicks a button of the question window $1 by its place: the buttons sit right-aligned in the bottom row, 20
# points from the edges, 10 apart, each at least 80 wide: Save, Cancel, then Don't Save ($2: save, cancel, dont).
click_button() {
    height=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    [ -n "$height" ] || fail "the question has no size"
    case $2 in
    save) x=360 ;;
    cancel) x=270 ;;
    dont) x=200 ;;
    esac
    focus "$1"
    xdotool mousemove --window "$1" $x $((height - 32)) click 1
}

cp tests/data/model/welcome.zvd "$work/a.zvd"
cp tests/data/model/welcome.zvd "$work/b.zvd"
original=$(outline "$work/a.zvd" | head -n 1)
[ -n "$original" ] || fail "the example map cannot be read"

# 1. Cancel, by Escape and by a click, keeps both windows and the unsaved title.
start "$work/a.zvd" "$work/b.zvd"
rename "$win_a" "Unsaved title" return
question=$(ask_quit "$win_a") || fail "$question"
xdotool key Escape
gone "Do you want to save" || fail "Escape did not close the question"
back_in_map || fail "the keyboard did not come back to a map after Escape"
kill -0 "$app" 2>/dev/null || fail "Cancel (Escape) quit the program"
xdotool search --onlyvisible --name "a.zvd" >/dev/null || fail "the unsaved window went on Cancel"
xdotool search --onlyvisible --name "b.zvd" >/dev/null || fail "the saved window went on Cancel"
question=$(ask_quit "$win_a") || fail "$question"
click_button "$question" cancel
gone "Do you want to save" || fail "a click on Cancel did not close the question"
back_in_map || fail "the keyboard did not come back to a map after Cancel"
kill -0 "$app" 2>/dev/null || fail "Cancel (click) quit the program"
xdotool search --onlyvisible --name "b.zvd" >/dev/null || fail "the saved window went on Cancel"
echo "Cancel keeps both windows"

# 2. Don't Save quits and leaves the file as it was.
question=$(ask_quit "$win_b") || fail "$question"
click_button "$question" dont
ended "Don't Save"
[ "$(outline "$work/a.zvd" | head -n 1)" = "$original" ] || fail "Don't Save changed the file"
echo "Don't Save quits without writing"

# 3. Save writes the title still being typed, then quits.
start "$work/a.zvd" "$work/b.zvd"
rename "$win_a" "Saved title"
question=$(ask_quit "$win_a") || fail "$question"
xdotool key Return
ended "Save"
outline "$work/a.zvd" | head -n 1 | grep -q "^Saved title" || fail "Save did not write the typed title"
echo "Save writes the title being typed and quits"

# 4. Edit, close the window without saving (the process ends with it), open the file again, quit.
start "$work/a.zvd"
rename "$win_a" "Closed unsaved" return
focus "$win_a"
xdotool key ctrl+w
question=$(window_named "Do you want to save") || fail "Ctrl+W did not ask about the unsaved map"
wait_for question_placed "$question" || fail "the question was not placed over the map's window"
click_button "$question" dont
gone "a.zvd" || fail "the window did not close"
# The process ends with its last window; a new launch opens the file again.
ended "closing the last window"
"$program" "$work/a.zvd" 2>"$work/err" &
app=$!
win_a=$(window_named "a.zvd") || fail "the map did not open again"
# A second launch without files shows the template chooser and adds no empty map.
"$program" 2>>"$work/err2" || fail "the launch without files failed"
window_named "New Document" >/dev/null || fail "a launch without files did not show the template chooser"
xdotool search --onlyvisible --name "Untitled" >/dev/null 2>&1 && fail "a launch without files added an untitled map"
focus "$win_a"
xdotool key ctrl+q
ended "closing, opening again and quitting"
outline "$work/a.zvd" | head -n 1 | grep -q "^Saved title" || fail "closing without saving changed the file"
echo "PASS"
