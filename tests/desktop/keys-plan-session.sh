#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=keys-plan-session.sh, under openbox): a map built from the keyboard as
# fast as a practised user types, with no pause between keys.
# 1. A saved one-branch map: an arrow selects its centre; Tab, "Research", Return, Return, "Design", ... gives the
#    centre with exactly those main branches. Insert > Sub-Branch from the menu bar, then typing: the new branch has
#    the typed title.
# 2. Ctrl+N: a new map, its centre in the middle of the canvas. The keys build the plan
#    (Tab adds a sub-branch, Return keeps a title or adds a sibling, the arrows move); the saved outline is the plan
#    and its main branches keep the sides they took. Done twice, the same keys give the same map, frame for frame.
# 3. Both branches of a two-branch map selected (Ctrl+A), Insert > Connection, save: one connection between them.
# 4. A branch made a sub-branch by mistake goes back beside its parent with Ctrl+[ (Map > Outdent), on its parent's
#    side; Map > Move Up moves it before that parent, and Ctrl+] (Map > Indent) puts it into the branch above.
# 5. The same keys in the Top-Down layout, chosen with Ctrl+Alt+2.
# 6. Ctrl+Alt+2 as a new map's first key: the title typed next names its centre, as without the switch.
# 7. The welcome map: Return on "Ideas" adds a main branch where the floating comment stood; the comment moves out of
#    its way and meets no branch. Ctrl+Z takes back the branch and the move in one step; the saved map keeps the
#    comment.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# The branch outline, without the count line after it.
outline() { "$program" --outline "$1" 2>/dev/null | sed "\$d"; }
# Each branch's title, level, side and laid-out frame, without the ids that differ from map to map.
layout() { "$program" --layout-json "$1" 2>/dev/null | sed 's/"id": "[^"]*", //'; }
t() { xdotool type --delay 20 "$1"; }
k() { xdotool key --delay 20 "$@"; }
# With a new sub-branch selected: names it and adds three siblings, each kept with Return.
main_branches() {
    t Research
    k Return Return
    t Design
    k Return Return
    t Marketing
    k Return Return
    t Sales
    k Return
}
# Ctrl+S in a new map's window: the save dialog writes it under the name $1 in the folder it offers; $win becomes
# the window titled after the file, $saved the file.
save_new() {
    focus "$win"
    xdotool key ctrl+s
    dialog=$(window_named "Save") || fail "Ctrl+S showed no save dialog"
    focus "$dialog"
    /usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null ||
        fail "the save dialog's name field has no keyboard"
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    win=$(window_named "$1") || fail "the map was not saved as $1"
    saved=$(find "$work" -name "$1" | head -n 1)
    [ -n "$saved" ] || fail "no file $1 after the save"
}

# 1. A saved one-branch map.
printf '<?xml version="1.0"?><opml version="2.0"><head/><body><outline text="Plan"/></body></opml>' >"$work/one.opml"
"$program" --save-as "$work/one.zvd" "$work/one.opml" >/dev/null 2>&1 || fail "could not write the one-branch map"
[ "$(outline "$work/one.zvd")" = "Plan" ] || fail "the one-branch map reads $(outline "$work/one.zvd")"
"$program" "$work/one.zvd" 2>"$work/err" &
app=$!
win=$(window_named "one.zvd") || fail "no window for one.zvd"
focus "$win"
# The keys go to the map once it is drawn: the central topic's blue frame.
wait_for "$shot" "$win" --find 3366b3 40 >/dev/null || fail "the map of one.zvd was not drawn"
k Down Tab
main_branches
save_file "$work/one.zvd" "Ctrl+S did not save one.zvd"
expected="Plan
  Research
  Design
  Marketing
  Sales"
[ "$(outline "$work/one.zvd")" = "$expected" ] || fail "keys on the saved map gave:
$(outline "$work/one.zvd")"
echo "Tab and Return on a saved map's centre add exactly the typed main branches"

# Insert > Sub-Branch from the menu bar, then typing at once (Sales is selected).
menu_item Insert Sub-Branch
t "From the menu"
k Return
save_file "$work/one.zvd" "Ctrl+S did not save one.zvd after the menu command"
[ "$(outline "$work/one.zvd")" = "$expected
    From the menu" ] || fail "typing after Insert > Sub-Branch gave:
$(outline "$work/one.zvd")"
echo "typing after Insert > Sub-Branch names the new branch"

# 2. The plan, from a new map, twice.
plan() {
    name=$1
    new_map
    # The central topic (its light blue fill) is in the middle of the canvas (the window less the sidebar).
    eval "$(xdotool getwindowgeometry --shell "$win")"
    # Measured once the window has settled: two looks in a row see it at the same place.
    since= last=
    while :; do
        now=$("$shot" "$win" --bounds dbebff 6 0 80 $((WIDTH - 290)) $((HEIGHT - 120))) ||
            fail "no central topic on the new map"
        [ "$now" = "$last" ] && break
        waited since && fail "the new map's centre kept moving"
        last=$now
        sleep 0.3
    done
    set -- $now
    middle=$((($1 + $3) / 2)) canvas=$((WIDTH - 280))
    [ $((middle - canvas / 2)) -le 60 ] && [ $((canvas / 2 - middle)) -le 60 ] ||
        fail "the new map's centre is at x $middle, the canvas's middle at $((canvas / 2))"
    [ $((($2 + $4) / 2 - HEIGHT / 2)) -le 80 ] && [ $((HEIGHT / 2 - ($2 + $4) / 2)) -le 80 ] ||
        fail "the new map's centre is at y $((($2 + $4) / 2)) in a window $HEIGHT high"
    t Launch
    k Return Tab
    main_branches
    k Right Right Tab
    t Interviews
    k Return Return
    t Surveys
    k Return Left Down Tab
    t Sketches
    k Return Return
    t Prototype
    k Return Return
    t Review
    k Return Left Left Left Down Tab
    t Campaign
    k Return Return
    t Press
    k Return Return
    t Events
    k Return Right Up Tab
    t Pricing
    k Return Return
    t Partners
    k Return
    save_new "$name"
}
expected="Launch
  Research
    Interviews
    Surveys
  Design
    Sketches
    Prototype
    Review
  Marketing
    Campaign
    Press
    Events
  Sales
    Pricing
    Partners"
plan plan1.zvd
plan1=$saved
[ "$(outline "$plan1")" = "$expected" ] || fail "the keys built:
$(outline "$plan1")"
sides=$(layout "$plan1" | grep '"level": 1' | sed 's/.*"title": "\([^"]*\)".*"side": "\([a-z]*\)".*/\1 \2/')
[ "$sides" = "Research right
Design right
Marketing left
Sales left" ] || fail "the main branches' sides are:
$sides"
echo "the keys build the plan, its main branches on the sides they took"
plan plan2.zvd
plan2=$saved
[ "$(layout "$plan2")" = "$(layout "$plan1")" ] || fail "the same keys built another map:
$(layout "$plan2")"
echo "the same keys build the same map"

# 3. Insert > Connection with both branches of a map selected.
new_map
t Start
k Return Tab
t End
k Return ctrl+a
menu_item Insert Connection
save_new joined.zvd
joined=$saved
connections=$(/usr/bin/python3 - "$joined" <<'PY'
import sys, zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
ids = {b.get("uid"): b.findtext("title") for b in root.iter("branch")}
for branch in root.iter("branch"):
    for c in branch.findall("connection"):
        print(branch.findtext("title"), "->", ids.get(c.get("target", "").replace("branch:", ""), c.get("target")))
PY
)
[ "$connections" = "Start -> End" ] || fail "Insert > Connection on two selected branches made: ${connections:-nothing}"
echo "Insert > Connection joins the two selected branches"

# 4. Outdent, Move Up and Indent on the mind map.
new_map
t Hub
k Return Tab
t First
k Return Return
t Second
k Return Tab
t Third
k Return ctrl+bracketleft
save_new moves.zvd
moves=$saved
[ "$(outline "$moves")" = "Hub
  First
  Second
  Third" ] || fail "Ctrl+[ on a sub-branch gave:
$(outline "$moves")"
sides=$(layout "$moves" | grep '"level": 1' | sed 's/.*"title": "\([^"]*\)".*"side": "\([a-z]*\)".*/\1 \2/')
[ "$sides" = "First right
Second right
Third right" ] || fail "after Ctrl+[ the main branches' sides are:
$sides"
echo "Ctrl+[ takes a sub-branch out beside its parent, on its parent's side"
menu_item Map "Move Up"
k ctrl+bracketright
save_file "$moves" "Ctrl+S did not save moves.zvd after Move Up and Ctrl+]"
[ "$(outline "$moves")" = "Hub
  First
    Third
  Second" ] || fail "Map > Move Up and Ctrl+] gave:
$(outline "$moves")"
sides=$(layout "$moves" | grep '"level": 1' | sed 's/.*"title": "\([^"]*\)".*"side": "\([a-z]*\)".*/\1 \2/')
[ "$sides" = "First right
Second right" ] || fail "after Move Up and Ctrl+] the main branches' sides are:
$sides"
echo "Map > Move Up and Ctrl+] move the branch up and into the branch above"

# 5. Outdent, Move Up and Indent in the Top-Down layout.
new_map
t Hub
k Return ctrl+alt+2 Tab
t First
k Return Return
t Second
k Return Tab
t Third
k Return ctrl+bracketleft
save_new tree.zvd
tree=$saved
layout "$tree" | grep -q '^{"layout": "topdown"' || fail "Ctrl+Alt+2 did not choose the Top-Down layout"
[ "$(outline "$tree")" = "Hub
  First
  Second
  Third" ] || fail "Ctrl+[ in the Top-Down layout gave:
$(outline "$tree")"
menu_item Map "Move Up"
k ctrl+bracketright
save_file "$tree" "Ctrl+S did not save tree.zvd after Move Up and Ctrl+]"
[ "$(outline "$tree")" = "Hub
  First
    Third
  Second" ] || fail "Map > Move Up and Ctrl+] in the Top-Down layout gave:
$(outline "$tree")"
echo "Ctrl+[, Map > Move Up and Ctrl+] move branches in the Top-Down layout"

# 6. The Top-Down layout chosen before the new map's centre is named.
new_map
k ctrl+alt+2
t Roadmap
k Return Tab
t Now
k Return Return
t Later
k Return
save_new first.zvd
first=$saved
layout "$first" | grep -q '^{"layout": "topdown"' || fail "Ctrl+Alt+2 on a new map did not choose the Top-Down layout"
[ "$(outline "$first")" = "Roadmap
  Now
  Later" ] || fail "typing after Ctrl+Alt+2 on a new map gave:
$(outline "$first")"
echo "typing after Ctrl+Alt+2 names a new map's centre"

# 7. A floating comment in the way of a new branch.
kill "$app"
wait "$app" 2>/dev/null
cp examples/welcome.zvd "$work/welcome.zvd"
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window for welcome.zvd"
focus "$win"
# Prints the window frame of the floating comment, then the names of the branches it meets, or of the new branch
# "Idea" when that meets it; with "Idea" as $1, waits for that branch first, and without it, for it to be gone.
comment_place() {
    /usr/bin/python3 - "$here" "$1" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
sys.dont_write_bytecode = True
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
from atspi_tree import HANG_BOUND, Reader
reader = Reader("plexmora")
def items():
    found = {}
    for e in reader.elements():
        if e["role"] == Atspi.Role.LIST_ITEM and e["name"] not in found and e["extents"]:
            found[e["name"]] = e["extents"]
    return found
deadline = time.time() + HANG_BOUND
while time.time() < deadline:
    found = items()
    if "Drag me anywhere" in found and ("Idea" in found) == (sys.argv[2] == "Idea"):
        break
    time.sleep(0.2)
else:
    sys.exit("the map never showed the comment%s" % (" and a branch Idea" if sys.argv[2] else " without Idea"))
x, y, w, h = found.pop("Drag me anywhere")
print(x, y, w, h)
for name, (a, b, c, d) in found.items():
    if a < x + w and x < a + c and b < y + h and y < b + d:
        print(name)
PY
}
before=$(comment_place "") || fail "$before"
[ "$(echo "$before" | wc -l)" = 1 ] || fail "on the welcome map the comment meets: $before"
click_element Ideas "list item"
k Return
after=$(comment_place Idea) || fail "$after"
[ "$(echo "$after" | wc -l)" = 1 ] || fail "after Return on Ideas the comment meets: $(echo "$after" | sed 1d)"
[ "$after" != "$before" ] || fail "the new branch did not land where the comment stood"
k ctrl+z
undone=$(comment_place "") || fail "$undone"
[ "$undone" = "$before" ] || fail "Ctrl+Z left the comment at $undone, not at $before"
k Return
after=$(comment_place Idea) || fail "$after"
save_file "$work/welcome.zvd" "Ctrl+S did not save welcome.zvd"
kept=$(/usr/bin/python3 - "$work/welcome.zvd" <<'PY'
import sys, zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
print(" ".join(c.findtext("title") for c in root.findall("comment")))
PY
)
[ "$kept" = "Drag me anywhere" ] || fail "the saved map's floating comments are: ${kept:-none}"
echo "a branch added where a floating comment stood moves it aside, in one undo step"

echo "PASS"
