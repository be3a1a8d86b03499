#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=commands-session.sh, under openbox): commands reached the way a user
# reaches them, on the project example with the four outline items added to the toolbar (the user's saved bar).
# 1. A click on the zoom strip's Fit, then Ctrl+A: the map kept the keyboard and every branch is selected.
# 2. In the outline, a right click on a row selects it and opens the branch's menu; its Delete removes the branch.
# 3. The outline items land in the toolbar's "More Tools" menu: on a first child Indent and Move Up are insensitive;
#    Move Down moves the branch.
# 4. The Format inspector with Plan selected (an ellipse by its style, no shape of its own) frames the Oval tile.
# 5. The Pictures tab shows the media library's sources from the top and its fields inside the window.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp examples/project.zvd "$work/project.zvd"
export PLEXMORA_ACTION_LOG="$work/actions.log"
mkdir -p "$XDG_CONFIG_HOME/plexmora"
/usr/bin/python3 - "$XDG_CONFIG_HOME/plexmora/preferences.plist" <<'EOF'
import plistlib, sys
bar = ["QXViews", "NSToolbarSeparatorItem", "QXAddBranch", "QXAddSubBranch", "NSToolbarFlexibleSpaceItem",
       "QXTextEditor", "QXAddPicture", "QXIcons", "QXBranchCnct", "QXSuggestions", "QXCaptureItem",
       "NSToolbarFlexibleSpaceItem", "QXNarration", "QXShareDocument", "QXFocusMode", "QXFitToScreen", "QXFilter",
       "QXNumbering", "QXLevels", "QXIndentItem", "QXOutdentItem", "QXMoveupItem", "QXMovedownItem",
       "NSToolbarFlexibleSpaceItem", "QXInspector"]
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"NSToolbar Configuration QXToolbar": {"TB Item Identifiers": bar}}, f)
EOF
press() { /usr/bin/python3 "$here/atspi-press.py" "$@" >/dev/null; }
# Clicks the middle of the element named $1 with the button $2 (1 by default).
click_on() {
    at=$(centre_of "$1") || fail "no $1 on the screen"
    xdotool mousemove --window "$win" $at click "${2:-1}"
}
windows() { xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort; }
new_window() { windows | comm -13 "$work/before-menu" - | head -n 1 | grep .; }
# Clicks the element named $1 with the button $2, which opens a menu in a window of its own.
open_menu() {
    windows > "$work/before-menu"
    click_on "$1" "$2"
    wait_for new_window >/dev/null || fail "no menu opened for $1"
    menu=$(new_window)
}
# Chooses the entry named $1 of the menu open_menu opened, with the pointer.
choose() {
    at=$(centre_of --within GtkPopover "$1") || fail "no $1 in the menu"
    xdotool mousemove --window "$menu" $at click 1
}
# The outline of the saved project, after Ctrl+S.
saved_outline() {
    save_file "$work/project.zvd" "$1: Ctrl+S did not save"
    "$program" --outline "$work/project.zvd" 2>/dev/null
}
# Waits until the menu item named $1 of an open menu reads sensitive ($2 = yes) or insensitive (no).
menu_item() {
    /usr/bin/python3 - "$here" "$1" "$2" <<'EOF'
import sys, time
sys.path.insert(0, sys.argv[1])
sys.dont_write_bytecode = True
from atspi_tree import HANG_BOUND, Reader
from gi.repository import Atspi
name, wanted = sys.argv[2], sys.argv[3] == "yes"
reader = Reader("plexmora")
deadline = time.time() + HANG_BOUND
while time.time() < deadline:
    items = [e for e in reader.elements() if e["name"] == name and e["role"] == Atspi.Role.MENU_ITEM]
    states = [s for s in reader.states(items) if s]
    if states and all((Atspi.StateType.SENSITIVE in s) == wanted for s in states):
        sys.exit(0)
    time.sleep(0.2)
sys.exit("%s is not %s in the open menu" % (name, "sensitive" if wanted else "insensitive"))
EOF
}

"$program" "$work/project.zvd" 2>"$work/err" &
app=$!
win=$(window_named "project.zvd") || fail "no window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
wait_for is_active "$win" || fail "the window did not get the keyboard"
steady "$win" || fail "the window did not settle"

# 1. Fit, then Ctrl+A.
click_on "Fit"
wait_for grep -q '^fitAction:' "$work/actions.log" || fail "Fit did nothing"
xdotool key ctrl+a
for branch in "Website relaunch" Plan Kick-off Requirements Build Design Implement "Night migration" Review Launch; do
    press selected plexmora project.zvd "$branch" || fail "Ctrl+A after Fit did not select $branch"
done
grep -q "^selectAll:.*1$" "$work/actions.log" || fail "Ctrl+A reached no Select All"
echo "Fit, then Ctrl+A selected every branch"

# 2. The outline's context menu.
repainted "$win" xdotool key ctrl+alt+6 || fail "Ctrl+Alt+6 changed nothing"
/usr/bin/python3 "$here/menu-walk.py" shows plexmora role:tree || fail "Ctrl+Alt+6 did not show the outline"
open_menu Launch 3
press selected plexmora project.zvd Launch || fail "the right click did not select the Launch row"
choose Delete
wait_for grep -q '^removeSelectedNodes:.*1$' "$work/actions.log" || fail "the menu's Delete did nothing"
saved_outline "Delete" | grep -q "Launch" && fail "the menu's Delete left Launch in the document"
echo "a right click on a row selected it and opened its menu; Delete removed the branch"

# 3. The overflow menu's outline items, on Plan (the root's first child).
click_on Plan
press selected plexmora project.zvd Plan || fail "the click did not select the Plan row"
open_menu "More Tools"
menu_item Indent no || fail "Indent applies to no first child"
menu_item "Move Up" no || fail "Move Up applies to no first child"
menu_item "Move Down" yes || fail "Move Down applies to Plan"
press menu plexmora project.zvd "Move Down" || fail "Move Down was not reached with the keys"
xdotool key Return
wait_for grep -q '^moveItemDown:.*1$' "$work/actions.log" || fail "Move Down did nothing"
saved_outline "Move Down" | sed -n '2,$p' | grep '^  [^ ]' | head -n 2 | tr '\n' '|' > "$work/order"
cat "$work/order"; echo
grep -q "^  Build.*|  Plan" "$work/order" || fail "Move Down did not move Plan below Build"
echo "More Tools: Indent and Move Up insensitive on a first child, Move Down moved it"

# 4. The Shapes chooser on Plan, whose ellipse comes from its style.
repainted "$win" xdotool key ctrl+alt+1 || fail "Ctrl+Alt+1 changed nothing"
/usr/bin/python3 "$here/menu-walk.py" hides plexmora role:tree || fail "Ctrl+Alt+1 did not leave the outline"
steady "$win" || fail "the map did not settle"
# Plan, chosen in the outline, is selected on the map too.
press selected plexmora project.zvd Plan || fail "Plan is not selected on the map"
/usr/bin/python3 "$here/menu-walk.py" choose plexmora "$win" View "Format Inspector" || fail "View > Format Inspector"
set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora project.zvd Oval) ||
    fail "the Format tab shows no branch shapes"
"$shot" "$win" --find 3584e4 8 "$1" "$2" "$3" "$4" >/dev/null || fail "the Oval tile is not marked"
set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora project.zvd Rectangle) || fail "no Rectangle tile"
"$shot" "$win" --find 3584e4 8 "$1" "$2" "$3" "$4" >/dev/null && fail "the Rectangle tile is marked too"
echo "the Shapes chooser marks Plan's oval"

# 5. The Pictures tab: the media library whole in the sidebar, its source list from the top.
click_on Pictures
eval "$(xdotool getwindowgeometry --shell "$win")"
for name in "Clip Art" User Keywords: i; do
    set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora project.zvd "$name") || fail "no $name in the Pictures tab"
    echo "$name: $*"
    # Below the header bar and the tabs, inside the window.
    [ "$2" -ge 100 ] && [ $(($1 + $3)) -le "$WIDTH" ] && [ $(($2 + $4)) -le "$HEIGHT" ] || fail "$name is out of sight"
done
echo "the Pictures tab shows its sources and fields whole"
echo "PASS"
