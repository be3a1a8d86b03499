#!/bin/sh
# Runs inside window-xvfb.sh: the outline of a task-management document in a real window. A click on the first
# row's priority cell pops up Low, Normal and High; the pointer picks High; the saved file holds priority 1000.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin first

# A task-management copy of the welcome map whose outline shows the title (200 points) and priority columns only.
python3 - "$work/tasks.zvd" <<'PY' || fail "the document could not be prepared"
import plistlib, sys, zipfile
source = zipfile.ZipFile("tests/data/model/welcome.zvd")
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as out:
    for info in source.infolist():
        data = source.read(info.filename)
        if info.filename == "contents.xml":
            data = data.replace(b'<timescale type="standard"/>', b'<timescale type="taskmanagement"/>')
            assert b"taskmanagement" in data
        out.writestr(info, data)
    state = {"QXOutlineDisabledColumns": ["picture", "comment", "attachment", "icons", "start", "end",
                                          "completion", "resources"],
             "QXOutlineColumnsWidth": {"title": 200.0, "priority": 100.0}}
    out.writestr("ui-state.plist", plistlib.dumps(state))
PY

"$program" "$work/tasks.zvd" &
first=$!
window=$(window_named "tasks.zvd") || fail "no window"
# The keys go to the map's window once the start's splash has gone.
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$window"
# Ctrl+Alt+6: the outline layout, typed into the focused window.
xdotool key ctrl+alt+6

# The rows are painted in the root branch's level colour: the first window row and column showing it give the
# outline's first row and left edge.
wait_for sh -c '"$1" "$2" --find f2f5fa 2 >/dev/null' sh "$shot" "$window" || fail "the rows do not show their level colour"
# Measured once the layout has settled.
steady "$window" || fail "the outline kept moving"
# The smallest extent from the window's top-left corner that holds the colour, along one axis; the rows' top is
# looked for left of the sidebar, whose white title is smoothed into its blue bar with pixels of about that colour.
edge() {
    low=0
    high=1200
    while [ $((high - low)) -gt 1 ]; do
        mid=$(((low + high) / 2))
        if [ "$1" = x ]; then area="0 0 $mid 1200"; else area="0 0 600 $mid"; fi
        if "$shot" "$window" --find f2f5fa 2 $area >/dev/null; then high=$mid; else low=$mid; fi
    done
    echo "$low"
}
left=$(edge x)
top=$(edge y)
# Title 200 points and the intercell space of 3 points; the middle of the 100-point priority cell.
x=$((left + 203 + 50))
y=$((top + 8))
echo "first row from y=$top, outline from x=$left, priority cell at $x,$y"

xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort > "$work/before"
xdotool mousemove --window "$window" "$x" "$y" click 1
# A new top-level window, shown: the pop-up menu.
menu_shown() {
    for menu in $(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort | comm -13 "$work/before" -); do
        window_info "$menu" | grep -q "Map State: IsViewable" && return 0
    done
    return 1
}
wait_for menu_shown || fail "no pop-up menu opened over the priority cell"
# Drawn at its place: two looks alike.
steady "$menu" || fail "the pop-up menu kept changing"
eval "$(xdotool getwindowgeometry --shell "$menu")"
echo "menu: ${WIDTH}x${HEIGHT} at $X,$Y"
# Three items, High the last: a point in the lowest sixth of the menu.
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT - HEIGHT / 6))" click 1
# The keys go to the window again once the menu has gone.
menu_gone() { ! window_info "$menu" | grep -q "Map State: IsViewable"; }
wait_for menu_gone || fail "the pop-up menu stayed after the click on High"
win=$window
save_file "$work/tasks.zvd" "Ctrl+S did not save tasks.zvd"
python3 - "$work/tasks.zvd" <<'PY' || fail "the saved document does not hold the chosen priority"
import re, sys, zipfile
contents = zipfile.ZipFile(sys.argv[1]).read("contents.xml").decode()
root = re.search(r'<branch[^>]*level="0"[^>]*>', contents).group(0)
print(root)
sys.exit(0 if 'priority="1000"' in root else 1)
PY
echo "PASS"
