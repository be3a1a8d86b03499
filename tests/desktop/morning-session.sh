#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=morning-session.sh, under openbox): a working morning as a user goes.
# 1. The chooser shows the Welcome template's preview; its blank map opens with its central topic selected; keys
#    alone build a central topic, four main branches and two sub-branches of each (typing names the selected
#    branch, Ctrl+Return adds a sub-branch, Return a sibling, an arrow goes back to the parent); Ctrl+S saves it
#    through the save dialog and the saved outline is the one typed. The Insert menu shows those keys. A new
#    window under a still pointer shows no tool tip until the pointer moves.
# 2. Ctrl+Alt+T shows the note pane: the text typed there shows in it (dark pixels where there were none).
# 3. The title in the header bar drags the window; a double click on it maximises the window: the map canvas
#    fills it up to the sidebar.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
here=$(dirname "$0")
need_atspi
session_begin
# The header's double click is two clicks 80 ms apart as xdotool sends them; on a loaded machine the second may reach
# the display server far later, so the session allows two seconds between them (GTK's default is 400 ms).
mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
printf '[Settings]\ngtk-double-click-time=2000\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
# Types a title and commits it with Return.
name() {
    xdotool type --delay 30 "$1"
    xdotool key Return
}
# The saved outline: one line per branch, indented by level.
outline() {
    /usr/bin/python3 - "$1" <<'PY'
import sys, zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
def walk(branch, depth):
    print("  " * depth + (branch.findtext("title") or ""))
    for child in branch.findall("branch"):
        walk(child, depth + 1)
for branch in root.findall("branch"):
    walk(branch, 0)
PY
}

"$program" &
app=$!
chooser=$(window_named "New Document") || fail "no template chooser"
# The Welcome template shows its preview: the yellow of its Ideas branch, not a placeholder.
wait_for "$shot" "$chooser" --find ffe599 20 >/dev/null || fail "the Welcome template shows no preview"
xdotool windowactivate --sync "$chooser" 2>/dev/null
# The pointer rests where the new window's first toolbar button appears: no tool tip covers the menus until the
# pointer moves (a tool tip is black, unlike anything else in the bar and the menu bar).
xdotool mousemove --sync 28 27
xdotool key Return
win=$(window_named "Untitled") || fail "no new map window"
# Until its first frame (late on a busy machine) the window is black all over the strip looked at.
drawn() { [ "$("$shot" "$win" --bounds 000000 0 0 40 400 40)" != "0 40 399 79" ]; }
wait_for drawn || fail "the new map window was not drawn"
tip_shows() { tip=$("$shot" "$win" --bounds 000000 0 0 40 400 40) && set -- $tip && [ $(($3 - $1)) -gt 60 ]; }
# A tool tip shows a moment after the pointer comes to rest on a button: two seconds of none under the still pointer.
wait_until 2 tip_shows && fail "a tool tip shows at launch ($tip)"
xdotool mousemove 30 28
wait_for tip_shows || fail "no tool tip once the pointer moved over the button"
echo "the tool tip waits for the pointer to move"
xdotool windowactivate --sync "$win" 2>/dev/null

# 1. The structure of a new map, by keys only.
name "Plan"
xdotool key ctrl+Return
name "Alpha"
xdotool key ctrl+Return
name "Alpha one"
xdotool key Return
name "Alpha two"
xdotool key Left Return
name "Beta"
xdotool key ctrl+Return
name "Beta one"
xdotool key Return
name "Beta two"
xdotool key Left Return
name "Gamma"
xdotool key ctrl+Return
name "Gamma one"
xdotool key Return
name "Gamma two"
xdotool key Right Return
name "Delta"
xdotool key ctrl+Return
name "Delta one"
xdotool key Return
name "Delta two"
xdotool key ctrl+s
dialog=$(window_named "Save") || fail "Ctrl+S showed no save dialog"
focus "$dialog"
/usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null || fail "the save dialog's name field has no keyboard"
xdotool key ctrl+a
xdotool type --delay 20 "$work/plan.zvd"
xdotool key Return
win=$(window_named "plan.zvd") || fail "the map was not saved as plan.zvd"
expected="Plan
  Alpha
    Alpha one
    Alpha two
  Beta
    Beta one
    Beta two
  Gamma
    Gamma one
    Gamma two
  Delta
    Delta one
    Delta two"
[ "$(outline "$work/plan.zvd")" = "$expected" ] || fail "the saved outline differs:
$(outline "$work/plan.zvd")"
echo "built the map with keys"

# The Insert menu shows the keys that built it, Return and Tab, which the map (and the title fields above)
# still took.
xdotool windowactivate --sync "$win" 2>/dev/null
insert=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora plan.zvd Insert "menu item") || fail "no Insert menu"
set -- $insert
xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
# Waits until the menu items Branch and Sub-Branch show with the keys Return and Tab ("open") or until no menu item
# Branch shows ("closed").
insert_menu() {
    /usr/bin/python3 - "$here" "$1" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
sys.dont_write_bytecode = True
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
from atspi_tree import HANG_BOUND, Reader
reader = Reader("plexmora")
def keys():
    elements = reader.window_elements("plan.zvd")
    names = {e["path"]: e["name"] for e in elements}
    return {e["name"]: [names.get(child) for child in e["children"]] for e in elements
            if e["role"] == Atspi.Role.MENU_ITEM and e["name"] in ("Branch", "Sub-Branch")}
deadline = time.time() + HANG_BOUND
while time.time() < deadline:
    found = keys()
    if sys.argv[2] == "closed" and not found:
        sys.exit(0)
    if sys.argv[2] == "open" and "Return" in found.get("Branch", []) and "Tab" in found.get("Sub-Branch", []):
        sys.exit(0)
    time.sleep(0.2)
sys.exit("menu items: %r" % keys())
PY
}
insert_menu open || fail "the Insert menu shows no keys for Branch and Sub-Branch"
xdotool key Escape
insert_menu closed || fail "Escape left the Insert menu open"
echo "the Insert menu shows Return and Tab"

# 2. The note pane shows what is typed into it.
xdotool windowactivate --sync "$win" 2>/dev/null
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The note's text area: below the pane's caption, left of the sidebar.
area="0 $((HEIGHT - 205)) $((WIDTH - 300)) 195"
xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT - 80)) click 1
before=$("$shot" "$win" --bounds 000000 90 $area) && set -- $before && [ $(($3 - $1)) -gt 4 ] &&
    fail "the empty note pane already shows text ($before)"
xdotool type --delay 30 "Typed note text"
# Dark pixels wider than 60: the typed words.
note_shows() {
    after=$("$shot" "$win" --bounds 000000 90 $area) && set -- $after && [ $(($3 - $1)) -gt 60 ]
}
wait_for note_shows || fail "the typed note does not show in the pane (dark pixels $after)"
echo "the note pane shows the typed text"

# 3. The header bar's title drags the window and a double click on it maximises the window, with the toolbar
# in the bar; the canvas then fills the window up to the sidebar.
title=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora plan.zvd plan.zvd label) ||
    fail "no title in the header bar"
set -- $title
titleX=$(($1 + $3 / 2)) titleY=$(($2 + $4 / 2))
eval "$(xdotool getwindowgeometry --shell "$win")"
startX=$X startY=$Y
# The pointer goes on in steps, as a hand drags, until the window has followed it (the window manager takes the
# drag over once the pointer has left the press's spot).
moved() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ $((X - startX)) -ge 40 ] && [ $((Y - startY)) -ge 30 ]
}
xdotool mousemove --window "$win" $titleX $titleY mousedown 1
step=0 since=
until moved; do
    waited since && { xdotool mouseup 1; fail "dragging the title did not move the window ($startX,$startY to $X,$Y)"; }
    [ $step -lt 30 ] && xdotool mousemove_relative -- 10 8 && step=$((step + 1))
    sleep 0.1
done
xdotool mouseup 1
echo "the header bar drags the window"
xdotool mousemove --window "$win" $titleX $titleY click --repeat 2 --delay 80 1
since=
while :; do
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" -ge 1270 ] && break
    waited since && fail "the double click on the header did not maximise the window"
    sleep 0.1
done
# Just below the menu bar and just left of the sidebar's scroller: the canvas's white, not the window's grey (once
# the window has been laid out and painted at its new size).
wait_for "$shot" "$win" --find ffffff 0 $((WIDTH - 340)) 100 20 20 >/dev/null ||
    fail "the canvas does not reach the top right"
wait_for "$shot" "$win" --find ffffff 0 20 100 20 20 >/dev/null || fail "the canvas does not reach the top left"
echo "the canvas fills the maximised window"
echo "PASS"
