#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=dark-panes-session.sh, under openbox) with a 14-point interface font
# in GTK's settings. With the dark preference, the template chooser that a start without files shows lists its
# categories light on a dark list. Then, with the dark theme (GTK_THEME=Adwaita:dark), the welcome map's root is
# clicked and the note pane shown with Ctrl+Alt+T: text typed into it shows light on a dark text area, and each
# label of the pane's tools is drawn whole inside its button (no "…", room on both sides).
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
# The chooser's category list: the 190 points left of the thumbnails, below its header, without the scroll bar.
"$program" &
app=$!
chooser=$(window_named "New Document") || fail "no template chooser after the start"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
pixels_pass "$chooser" contrast 4 $((HEIGHT - 540 + 50)) 170 200 --dark ||
    fail "the chooser's categories are not light on a dark list"
echo "the chooser's categories are legible with the dark preference"
kill "$app"
wait "$app" 2>/dev/null

# The note pane with the dark theme.
export GTK_THEME=Adwaita:dark
printf '[Settings]\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
focus "$win"
click_root "$win"
# The note pane grows into its place; the click goes to its text area once it has stopped moving.
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" $((WIDTH / 2 - 140)) $((HEIGHT - 60)) click 1
xdotool type --delay 30 "Dark notes stay legible"
# The text area: the band below the pane's tools, left of its scroll bar and the sidebar.
pixels_pass "$win" contrast 4 $((HEIGHT - 195)) $((WIDTH - 310)) 170 --dark ||
    fail "the note's text area is not dark with light text"
echo "the note's text area is dark and its text legible"
for label in Aa Table Picture Link Spelling Citations; do
    at=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora welcome.zvd "$label") || fail "no $label tool"
    set -- $at
    pixels_pass "$win" whole "$@" || fail "the $label tool's label is cut at a 14-point font"
    echo "$label: whole"
done
echo "PASS"
