#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=dark-controls-session.sh, under openbox) with the dark preference and
# a 14-point interface font in GTK's settings: the controls the program draws itself show no light grey face (a
# patch of light grey as large as a button's face) and their labels stand out from their backgrounds.
# 1. The welcome map's root is clicked: the sidebar's Branch tab and the zoom strip hold no light face, and the
#    names of the tabs not chosen are readable on the dark tab bar.
# 2. A click on the Begin field shows the date picker (sliders, a stepper, check boxes): dark, with readable labels
#    that stand whole.
# 3. A click on the header bar's Pictures shows the picture library: its grid of pictures is dark and the
#    pictures' names readable; with a picture chosen, the property pane's labels stand whole and the picture's name
#    whole within the height of its field.
# 4. Ctrl+E shows the export sheet (buttons, check boxes, pop-up buttons): no light face.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
export GSK_RENDERER=cairo
mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
printf '[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

# Prints "X Y WIDTH HEIGHT" of the first element named $1 with the role $2 in its window, once it shows.
extents() {
    wait_for sh -c '/usr/bin/python3 "$0/atspi-map.py" extents plexmora "$1" "$2" >"$3" 2>/dev/null && [ -s "$3" ]' \
        "$here" "$1" "$2" "$work/extents" || return 1
    cat "$work/extents"
}
# Prints the id of a visible window of the program other than the document window; waits for it.
other_window() {
    local since=
    while :; do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            [ "$id" != "$win" ] && { echo "$id"; return 0; }
        done
        waited since && return 1
        sleep 0.1
    done
}

"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"
click_root "$win"
eval "$(xdotool getwindowgeometry --shell "$win")"

# 1. The sidebar (right of the map's scroll bar, below the menu bar) and the zoom strip along the bottom.
pixels_pass "$win" faces $((WIDTH - 275)) 84 275 $((HEIGHT - 84)) || fail "a light face in the sidebar"
pixels_pass "$win" faces 0 $((HEIGHT - 50)) 300 50 || fail "a light face in the zoom strip"
# The tab bar lies above the Branch tab's first row; the chosen tab (Branch) takes its first third.
set -- $(extents Title label) || fail "no Title row in the sidebar"
pixels_pass "$win" contrast $((WIDTH - 180)) $(($2 - 44)) 170 38 --dark ||
    fail "the names of the tabs not chosen are not readable on the tab bar"
echo "the sidebar and the zoom strip are dark, the tabs' names readable"

# 2. The date picker under the Begin field.
set -- $(extents Begin text) || fail "no Begin field in the sidebar"
xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
picker=$(other_window) || fail "a click on the Begin field did not show the date picker"
eval "$(xdotool getwindowgeometry --shell --prefix PICKER_ "$picker")"
pixels_pass "$picker" faces 0 0 "$PICKER_WIDTH" "$PICKER_HEIGHT" || fail "a light face in the date picker"
# The labels' column, left of the sliders.
pixels_pass "$picker" contrast 0 0 80 "$PICKER_HEIGHT" --dark || fail "the date picker's labels are not readable"
# The labels of the indented rows, narrower than the others, stand whole at the large font: no "…" (the box reaches a
# few points left of the label and not as far as its slider).
for label in Minute Second; do
    set -- $(extents "$label" label) || fail "no $label label in the date picker"
    pixels_pass "$picker" whole $(($1 - 6)) "$2" $(($3 + 8)) "$4" || fail "the date picker's $label label is cut"
done
echo "the date picker is dark and its labels readable and whole"
focus "$win"
xdotool key Escape
xdotool mousemove --window "$win" 150 150 click 1
wait_for window_gone "$picker" || fail "the date picker stayed open"

# 3. The picture library, by a click on its button in the header bar.
set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora welcome.zvd Pictures) || fail "no Pictures button"
xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
# The grid of pictures fills the sidebar's middle.
pixels_pass "$win" contrast $((WIDTH - 270)) $((HEIGHT / 2 - 20)) 250 120 --dark ||
    fail "the picture library's grid is not dark with readable names"
pixels_pass "$win" faces $((WIDTH - 275)) 84 275 $((HEIGHT - 84)) || fail "a light face in the picture library"
echo "the picture library is dark and its pictures' names readable"
/usr/bin/python3 "$here/atspi-map.py" grid plexmora >"$work/grid.txt" || { cat "$work/grid.txt"; fail "no pictures to choose"; }
# Each label from a few points left of it to just short of its field.
for label in Name: Keywords:; do
    set -- $(extents "$label" label) || fail "no $label label in the picture library"
    pixels_pass "$win" whole $(($1 - 6)) "$2" $(($3 + 7)) "$4" || fail "the picture library's $label label is cut"
done
set -- $(extents Name: text) || fail "no Name field in the picture library"
pixels_pass "$win" rows "$@" || fail "the chosen picture's name is cut by its field"
echo "the picture library's labels and the chosen picture's name stand whole"

# 4. The export sheet.
focus "$win"
xdotool key ctrl+e
sheet=$(other_window) || fail "Ctrl+E did not show the export sheet"
eval "$(xdotool getwindowgeometry --shell --prefix SHEET_ "$sheet")"
pixels_pass "$sheet" faces 0 0 "$SHEET_WIDTH" "$SHEET_HEIGHT" || fail "a light face in the export sheet"
echo "the export sheet has no light face"
echo "PASS"
