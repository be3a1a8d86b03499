#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=labels-session.sh, under openbox): every label, button and field text
# of the windows a user meets shows whole at the default interface font (the loop takes more fonts, set through
# GTK's settings). The program runs with PLEXMORA_CUT_LABELS=1, so each element of the accessible tree tells the
# labels drawn cut short in it; atspi-labels.py reads each window's tree and fails naming every one. Read in turn: the
# welcome map's window, with each inspector of the sidebar (its tabs clicked) and the note pane (Ctrl+Alt+T); the
# export sheet (Ctrl+E) with the options of each type (its buttons clicked); Search & Replace (Ctrl+F); Preferences
# (Ctrl+,); the alert that a picture export has completed; the Gantt chart's Task Info (a double click on a task
# bar). Each dialog is closed by Escape. At the default font the Word import's chooser (File > Import > Word
# Document...) names its file filter.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
export PLEXMORA_CUT_LABELS=1
mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
failures=0

# Reads the labels of the window titled $1 (the font in $font); a cut label counts as a failure, the session goes on.
labels() {
    /usr/bin/python3 "$here/atspi-labels.py" plexmora "$1" "$font"
    case $? in
    0) ;;
    1) failures=$((failures + 1)) ;;
    *) fail "the window $1 could not be read" ;;
    esac
}
# Waits for a visible window of the program titled exactly $1; prints its id.
titled() {
    local since=
    while :; do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
        done
        waited since && return 1
        sleep 0.1
    done
}
# Escape in the window $1 (named $2) closes it and gives the map the keyboard back.
escape() {
    wait_for is_active "$1" || fail "$2 did not get the keyboard"
    xdotool key Escape
    wait_for window_gone "$1" || fail "Escape left $2 open"
    wait_for is_active "$win" || fail "the map did not get the keyboard back after $2"
}
# Clicks the element named $1 (of the role $2) in the window titled $3 with the pointer, in the X window $4.
click_named() {
    ext=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora "$3" "$1" ${2:+"$2"}) || fail "no $1 in $3"
    set -- "$4" $ext
    repainted "$1" xdotool mousemove --window "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2)) click 1 ||
        fail "clicking $1 changed nothing"
}

for font in default 14; do
    if [ $font = 14 ]; then
        printf '[Settings]\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
    else
        rm -f "$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
    fi
    rm -rf "$XDG_CONFIG_HOME/plexmora"
    cp tests/data/model/welcome.zvd "$work/welcome.zvd"
    "$program" "$work/welcome.zvd" 2>"$work/err" &
    app=$!
    win=$(window_named "welcome.zvd") || fail "no document window"
    gone '^Plexmora$' || fail "the splash stayed on the screen"
    wait_for is_active "$win" || fail "the document window did not get the keyboard"
    click_root "$win"
    labels welcome.zvd

    # The sidebar's inspectors and each of their tabs: the first tab is selected in a new session, filled dark blue;
    # the tabs are of one width side by side, each next one clicked until the window's edge.
    for inspector in "Mind Map" Format Document Pictures; do
        click_named "$inspector" "push button" welcome.zvd "$win"
        labels welcome.zvd
        eval "$(xdotool getwindowgeometry --shell "$win")"
        while tab=$("$shot" "$win" --bounds 073d82 8 $((WIDTH / 2)) 60 $((WIDTH / 2)) 120); do
            set -- $tab
            x=$(($3 + ($3 - $1) / 2))
            [ $x -lt $WIDTH ] || break
            xdotool mousemove --window "$win" $x $((($2 + $4) / 2)) click 1
            wait_for sh -c '[ "$("$1" "$2" --bounds 073d82 8 $3 60 $3 120)" != "$4" ]' sh "$shot" "$win" \
                $((WIDTH / 2)) "$tab" || fail "the $inspector inspector's tab right of $tab was not selected"
            labels welcome.zvd
        done
    done

    # The note pane.
    repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
    labels welcome.zvd
    repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T left the note pane"

    # The export sheet with the options of each type.
    xdotool key ctrl+e
    sheet=$(titled Export) || fail "Ctrl+E opened no export sheet"
    labels Export
    # The type buttons: one row of five, 20 points in from the left and down from the top, each 100.8 wide with 4
    # between; placed from the Cancel button (340 across, 440 down).
    set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora Export Cancel) || fail "no Cancel in Export"
    for type in 0 1 2 3 4; do
        repainted "$sheet" xdotool mousemove --window "$sheet" $(($1 - 340 + 20 + type * 1048 / 10 + 50)) \
            $(($2 - 440 + 40)) click 1 || fail "the export sheet's type button $type changed nothing"
        labels Export
    done
    escape "$sheet" "the export sheet"

    # Search & Replace and Preferences.
    xdotool key ctrl+f
    find=$(titled "Search & Replace") || fail "Ctrl+F opened no Search & Replace"
    labels "Search & Replace"
    escape "$find" "Search & Replace"
    xdotool key ctrl+comma
    preferences=$(titled Preferences) || fail "Ctrl+, opened no Preferences"
    labels Preferences
    escape "$preferences" Preferences

    # The alert after a picture export.
    menu_pick File Export "Picture..."
    sheet=$(titled Export) || fail "File > Export > Picture... opened no export sheet"
    wait_for is_active "$sheet" || fail "the export sheet did not get the keyboard"
    xdotool key Return
    wait_for sh -c 'a=$(xdotool getactivewindow 2>/dev/null) && [ "$a" != "$1" ] && [ "$a" != "$2" ]' sh "$win" "$sheet" ||
        fail "the export sheet's default button opened no save chooser"
    xdotool key ctrl+a
    xdotool type --delay 20 "$work/picture-$font"
    xdotool key Return
    alert=$(titled "Picture Export has completed successfully") || fail "the picture export said nothing"
    labels "Picture Export has completed successfully"
    escape "$alert" "the export alert"

    # The Word import's chooser names its filter (GTK's own window: its labels are GTK's).
    if [ $font = default ]; then
        menu_pick File Import "Word Document..."
        chooser=$(window_named "^Import Word Document\$") || fail "File > Import > Word Document... opened no chooser"
        /usr/bin/python3 "$here/atspi-labels.py" --filters plexmora "Import Word Document" "*.docx, *.docm, *.doc" ||
            fail "the Word import's chooser does not name its filter"
        focus "$chooser"
        xdotool key Escape
        gone "^Import Word Document\$" || fail "Escape left the Word import's chooser open"
    fi

    # Task Info, from a double click on a task bar of the Gantt chart (after its question, answered Return).
    focus "$win"
    xdotool key ctrl+alt+8
    since=
    until question=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$win" | head -n 1) &&
        [ -n "$question" ]; do
        waited since && fail "Ctrl+Alt+8 asked nothing"
        sleep 0.1
    done
    wait_for is_active "$question" || fail "the Gantt question did not get the keyboard"
    xdotool key Return
    wait_for window_gone "$question" || fail "Return left the Gantt question open"
    double_click_task
    info=$(titled "Task Info") || fail "a double click on a task opened no Task Info"
    labels "Task Info"
    escape "$info" "Task Info"

    grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
    kill "$app"
    wait "$app" 2>/dev/null
done
[ $failures -eq 0 ] || fail "$failures windows show labels cut short"
echo "PASS"
