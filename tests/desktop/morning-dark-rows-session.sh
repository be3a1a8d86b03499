#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=morning-dark-rows-session.sh, under openbox): the welcome map on a
# dark desktop (GTK_THEME=Adwaita:dark) with a 14-point interface font. The root is selected through the
# accessibility service and the sidebar's Branch tab shows; each of its rows (found by name: a label and its field,
# or a check box) lies below the one before without overlapping it, and each label's text stands whole inside its
# frame on the screen.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
export GSK_RENDERER=cairo GTK_THEME=Adwaita:dark
mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
printf '[Settings]\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null
# The root selected: the window shows the Branch tab and stops repainting before its rows are read.
select_root() { /usr/bin/python3 "$here/atspi-map.py" press plexmora "Root branch" || fail "the root branch could not be selected"; }
repainted "$win" select_root || fail "the window did not settle after the root was selected"

# "NAME|ROLE X Y WIDTH HEIGHT" of the Branch tab's rows, top down: the first element of each role under each name.
/usr/bin/python3 - >"$work/rows" <<'PY' || fail "the Branch tab's rows are not in the accessible tree"
import os, sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
import atspi_tree  # noqa: F401

ROWS = ["Title", "Include in export", "Picture position", "Begin", "End", "Comment"]


def elements():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and "plexmora" in (app.get_name() or "").lower():
            app.clear_cache()
            stack = [app]
            while stack:
                node = stack.pop()
                yield node
                stack.extend(node.get_child_at_index(j) for j in range(node.get_child_count()))


def rows():
    found = {}
    for node in elements():
        name = node.get_name()
        if name in ROWS and node.get_role() != Atspi.Role.APPLICATION:
            e = node.get_extents(Atspi.CoordType.WINDOW)
            found.setdefault((name, node.get_role_name()), []).append((e.y, e.x, e.width, e.height))
    return found


# All the rows, at the same places at two reads in a row: the tab is laid out.
deadline = time.time() + float(os.environ["HANG_BOUND"])
last = None
while True:
    try:
        found = rows()
    except GLib.GError:
        found = {}
    if all(any(name == n for n, _ in found) for name in ROWS) and ("Begin", "text") in found and found == last:
        break
    last = found
    if time.time() > deadline:
        sys.exit("missing rows: %s" % [name for name in ROWS if not any(name == n for n, _ in found)])
    time.sleep(0.3)
for (name, role), places in sorted(found.items(), key=lambda item: min(item[1])):
    y, x, width, height = min(places)
    print("%s|%s %d %d %d %d" % (name, role, x, y, width, height))
PY
cat "$work/rows"

# No row reaches into the next: the rows' boxes (a label and its field together) follow each other down the tab.
/usr/bin/python3 - "$work/rows" <<'PY' || fail "rows of the Branch tab overlap"
import sys
boxes = {}
for line in open(sys.argv[1]):
    name, rest = line.rstrip("\n").split("|")
    x, y, w, h = map(int, rest.split()[-4:])
    top, bottom = boxes.get(name, (y, y + h))
    boxes[name] = (min(top, y), max(bottom, y + h))
order = sorted(boxes.items(), key=lambda item: item[1])
for (upper, (_, bottom)), (lower, (top, _)) in zip(order, order[1:]):
    if bottom > top:
        sys.exit("%s (to %d) overlaps %s (from %d)" % (upper, bottom, lower, top))
print("rows in order:", [name for name, _ in order])
PY

# The accessible frames are where the controls are drawn: the Title field's border, drawn on its frame, lies on its
# accessible frame within a pixel.
set -- $(grep '^Title|text' "$work/rows" | cut -d'|' -f2) || fail "no Title field"
[ $# -eq 5 ] || fail "no Title field"
set -- $("$shot" "$win" --bounds 808080 12 $(($2 - 8)) $(($3 - 8)) $(($4 + 16)) $(($5 + 16))) ||
    fail "no border of the Title field on the screen"
border_x=$1 border_y=$2
set -- $(grep '^Title|text' "$work/rows" | cut -d'|' -f2)
dx=$((border_x - $2)) dy=$((border_y - $3))
echo "frames lie ($dx, $dy) from the screen"
[ ${dx#-} -le 1 ] && [ ${dy#-} -le 1 ] || fail "the accessible frames lie ($dx, $dy) from the drawn controls"

# Each label's light text lies inside its frame with room above and below (a cut line touches the frame's edge),
# and is as tall as a 14-point line asks.
grep '|label ' "$work/rows" | while IFS='|' read -r name place; do
    set -- $place
    left=$2 top=$3 width=$4 height=$5
    set -- $("$shot" "$win" --bounds f2f2f2 40 "$left" "$top" "$width" "$height") ||
        fail "the label $name shows no text"
    [ "$2" -gt "$top" ] && [ "$4" -lt $((top + height - 1)) ] ||
        fail "the label $name is cut: text $2..$4, frame $top..$((top + height))"
    [ $(($4 - $2)) -ge 10 ] || fail "the label $name is too small for the font ($2..$4)"
    echo "$name: text $2..$4 inside $top..$((top + height))"
done || exit 1

# The date fields hold a line of the labels' text (the End field, disabled without a begin date, may be left out
# of the accessible tree).
grep -E '^(Begin|End)\|text' "$work/rows" | while IFS='|' read -r name place; do
    set -- $place
    [ "$5" -ge 22 ] || fail "the $name field is too low for the font ($5)"
done || exit 1
echo "the Branch tab's rows lie apart and whole with a 14-point font"
echo "PASS"
