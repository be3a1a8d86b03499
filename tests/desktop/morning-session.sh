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
need_atspi
session_begin
# Types a title and commits it with Return.
name() {
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 0.2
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
sleep 1
# The Welcome template shows its preview: the yellow of its Ideas branch, not a placeholder.
"$shot" "$chooser" --find ffe599 20 >/dev/null || fail "the Welcome template shows no preview"
xdotool windowactivate --sync "$chooser" 2>/dev/null
# The pointer rests where the new window's first toolbar button appears: no tool tip covers the menus until the
# pointer moves (a tool tip is black, unlike anything else in the bar and the menu bar).
xdotool mousemove 28 27
sleep 0.3
xdotool key Return
win=$(window_named "Untitled") || fail "no new map window"
sleep 2
# Until its first frame (late on a busy machine) the window is black all over the strip looked at.
i=0
while [ "$("$shot" "$win" --bounds 000000 0 0 40 400 40)" = "0 40 399 79" ]; do
    i=$((i + 1))
    [ $i -ge 20 ] && fail "the new map window was not drawn"
    sleep 0.5
done
tip=$("$shot" "$win" --bounds 000000 0 0 40 400 40) && set -- $tip && [ $(($3 - $1)) -gt 60 ] &&
    fail "a tool tip shows at launch ($tip)"
xdotool mousemove 30 28
i=0
until tip=$("$shot" "$win" --bounds 000000 0 0 40 400 40) && set -- $tip && [ $(($3 - $1)) -gt 60 ]; do
    i=$((i + 1))
    [ $i -ge 30 ] && fail "no tool tip once the pointer moved over the button"
    sleep 0.2
done
echo "the tool tip waits for the pointer to move"
xdotool windowactivate --sync "$win" 2>/dev/null
sleep 1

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
sleep 0.5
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
here=$(dirname "$0")
xdotool windowactivate --sync "$win" 2>/dev/null
insert=$(/usr/bin/python3 "$here/atspi-map.py" extents plexmora Insert) || fail "no Insert menu"
set -- $insert
xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
/usr/bin/python3 - <<'PY' || fail "the Insert menu shows no keys for Branch and Sub-Branch"
import sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)
def keys():
    desktop = Atspi.get_desktop(0)
    found = {}
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or "plexmora" not in (app.get_name() or "").lower():
            continue
        for node in walk(app):
            if node.get_role_name() == "menu item" and node.get_name() in ("Branch", "Sub-Branch"):
                found[node.get_name()] = [node.get_child_at_index(k).get_name() for k in range(node.get_child_count())]
    return found
deadline = time.time() + 10
while time.time() < deadline:
    found = keys()
    if "Return" in found.get("Branch", []) and "Tab" in found.get("Sub-Branch", []):
        sys.exit(0)
    time.sleep(0.25)
sys.exit("menu items: %r" % keys())
PY
xdotool key Escape
sleep 0.3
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
wait_until 20 note_shows || fail "the typed note does not show in the pane (dark pixels $after)"
echo "the note pane shows the typed text"

# 3. The header bar's title drags the window and a double click on it maximises the window, with the toolbar
# in the bar; the canvas then fills the window up to the sidebar.
title=$(/usr/bin/python3 "$here/atspi-map.py" extents plexmora plan.zvd label) || fail "no title in the header bar"
set -- $title
titleX=$(($1 + $3 / 2)) titleY=$(($2 + $4 / 2))
eval "$(xdotool getwindowgeometry --shell "$win")"
startX=$X startY=$Y
xdotool mousemove --window "$win" $titleX $titleY mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove_relative -- 10 8
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
[ $((X - startX)) -ge 40 ] && [ $((Y - startY)) -ge 30 ] ||
    fail "dragging the title did not move the window ($startX,$startY to $X,$Y)"
echo "the header bar drags the window"
xdotool mousemove --window "$win" $titleX $titleY click --repeat 2 --delay 80 1
i=0
while :; do
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" -ge 1270 ] && break
    i=$((i + 1))
    [ $i -ge 50 ] && fail "the double click on the header did not maximise the window"
    sleep 0.1
done
sleep 1
# Just below the menu bar and just left of the sidebar's scroller: the canvas's white, not the window's grey.
"$shot" "$win" --find ffffff 0 $((WIDTH - 340)) 100 20 20 >/dev/null || fail "the canvas does not reach the top right"
"$shot" "$win" --find ffffff 0 20 100 20 20 >/dev/null || fail "the canvas does not reach the top left"
echo "the canvas fills the maximised window"
echo "PASS"
