#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=morning-edit-session.sh, under openbox): editing the welcome map as a
# user goes, with the pointer and the menus.
# 1. The connection tool: the toolbar toggle, then a drag from one branch to another, twice; both connections are
#    saved.
# 2. View > Format Inspector shows the branch's colour well; the Colors panel colours one branch, then, after
#    another branch is clicked, that one: both fills are saved.
# 3. The branch's context menu: Icons opens its submenu, whose Add Icon… opens the icons picker beside the branch; a
#    marker pressed there is saved on the branch.
# 4. The Outline layout (Ctrl+Alt+6) keeps the whole sidebar inside the window.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
contents() { unzip -p "$work/welcome.zvd" contents.xml; }
click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# A drag from X1 Y1 to X2 Y2 by way of the middle, as a hand drags; waits until the window has shown its outcome.
drag() {
    repainted "$win" xdotool mousemove --window "$win" "$1" "$2" mousedown 1 \
        mousemove --window "$win" $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
        mousemove --window "$win" "$3" "$4" mouseup 1 || fail "the drag from $1,$2 to $3,$4 changed nothing"
}
press() { /usr/bin/python3 "$here/atspi-press.py" "$@" >/dev/null; }
save() { save_file "$work/welcome.zvd"; }

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null
root_at "$win" >/dev/null || fail "the map was not drawn"
plan=$(centre_of "Plan") || fail "no Plan branch"
resources=$(centre_of "Resources") || fail "no Resources branch"
ideas=$(centre_of "Ideas") || fail "no Ideas branch"
notes=$(centre_of "Notes and comments") || fail "no Notes and comments branch"

# 1. Two connections, each with the toolbar toggle and a drag.
connections=$(contents | grep -o '<connection ' | wc -l)
tool=$(centre_of "QXBranchCnct" "Connect" "Connection" "Make Connection") || fail "no connection button in the toolbar"
click_at $tool
drag $plan $resources
# The new connection's curve may have moved the branches.
ideas=$(centre_of "Ideas") || fail "no Ideas branch"
notes=$(centre_of "Notes and comments") || fail "no Notes and comments branch"
click_at $tool
drag $ideas $notes
save
[ "$(contents | grep -o '<connection ' | wc -l)" -eq $((connections + 2)) ] ||
    fail "the tool did not make two connections ($(contents | grep -o '<connection ' | wc -l) after $connections)"
echo "made two connections with the tool"

# 2. Two branches coloured one after the other from the Colors panel. The connections' curves widened the map,
# which stays centred in the window, so its branches are found again where they are now shown.
ideas=$(centre_of "Ideas") || fail "no Ideas branch"
resources=$(centre_of "Resources") || fail "no Resources branch"
# Left of the middle, where the connection made above leaves Ideas.
set -- $ideas
click_at $(($1 - 20)) $2
press selected plexmora welcome.zvd Ideas || fail "the click did not select Ideas"
view=$(centre_of "View") || fail "no View menu"
click_at $view
press menu plexmora welcome.zvd "Format Inspector" || fail "Format Inspector was not reached in the View menu"
xdotool key Return
eval "$(xdotool getwindowgeometry --shell "$win")"
# The fill well of the selected branch shows its yellow, in the sidebar.
well=$(wait_for "$shot" "$win" --find ffe599 8 $((WIDTH - 280)) 60 280 $((HEIGHT - 60))) ||
    fail "no fill colour well in the sidebar"
# Waits until the well shows the colour $1 (the selected branch's fill).
well_shows() {
    set -- "$1" $well
    wait_for "$shot" "$win" --find "$1" 8 $(($2 - 3)) $(($3 - 3)) 6 6 >/dev/null
}
click_at $well
colors=$(window_named "Colors") || fail "the Colors panel did not open"
set -- $(wait_for "$shot" "$colors" --find 00d900) || fail "no green in the Colors panel"
xdotool mousemove --window "$colors" "$1" "$2" click 1
well_shows 00d900 || fail "the green of the Colors panel did not reach the selected branch"
click_at $resources
press selected plexmora welcome.zvd Resources || fail "the click did not select Resources"
set -- $("$shot" "$colors" --find d90000) || fail "no red in the Colors panel"
xdotool mousemove --window "$colors" "$1" "$2" click 1
well_shows d90000 || fail "the red of the Colors panel did not reach the selected branch"
save
/usr/bin/python3 - "$work/welcome.zvd" <<'PY' || fail "the two fills are not saved"
import sys, zipfile
package = zipfile.ZipFile(sys.argv[1])
text = "".join(package.read(name).decode("utf-8", "replace") for name in package.namelist() if name.endswith(".xml"))
# Green (00D900) on Ideas, red (D90000) on Resources, as the style sheets write colours.
fills = {"0,0.85,0": "{38FECEAA-1501-479D-A721-4F2E93FB090D}", "0.85,0,0": "{C7131332-F51E-4BC7-A8DB-CF97C72612A8}"}
missing = [colour for colour, ref in fills.items()
           if '<style ref="%s"><a n="branch.frame.fill.bgcolor1" t="c" v="%s"/>' % (ref, colour) not in text]
sys.exit("missing fills: %s" % missing if missing else 0)
PY
echo "coloured two branches from the Colors panel"

# 3. Icons > Add Icon… in the branch's context menu, by the keys of the pop-up menus: Icons is the fourth entry (the
# separator is skipped) and Add Icon… the first of its submenu.
xdotool windowactivate --sync "$win" 2>/dev/null
ideas=$(centre_of "Ideas") || fail "no Ideas branch"
xdotool mousemove --window "$win" $ideas click 3
press menu plexmora welcome.zvd Icons || fail "the context menu did not reach Icons"
xdotool key Return
press menu plexmora welcome.zvd "Add Icon…" || fail "the Icons submenu did not reach Add Icon…"
xdotool key Return
# The picker stands beside Ideas (touching its left or right side, level with it), not elsewhere on the screen.
eval "$(xdotool getwindowgeometry --shell "$win")"
set -- $ideas
ix=$((X + $1)) iy=$((Y + $2))
picker_beside() {
    beside= seen=
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        [ "$w" = "$win" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        seen="$seen ${WIDTH}x$HEIGHT+$X+$Y"
        [ "$WIDTH" -gt 100 ] && [ "$WIDTH" -lt 600 ] && [ "$Y" -le "$iy" ] && [ $((Y + HEIGHT)) -ge "$iy" ] || continue
        d1=$((X + WIDTH - ix)) d2=$((X - ix))
        [ ${d1#-} -lt 100 ] || [ ${d2#-} -lt 100 ] && beside=$w
    done
    [ -n "$beside" ]
}
wait_for picker_beside || fail "the icons picker is not beside Ideas (at $ix,$iy; windows:$seen)"
/usr/bin/python3 "$here/atspi-map.py" marker plexmora "Priority 1" || fail "the context menu's Add Icon… showed no markers"
save
/usr/bin/python3 - "$work/welcome.zvd" <<'PY' || fail "the marker is not on Ideas"
import sys, zipfile
import xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
branch = [b for b in root.iter("branch") if b.findtext("title") == "Ideas"]
sys.exit(0 if branch and branch[0].findall("icon") else 1)
PY
echo "added an icon from the context menu"

# 4. The Outline layout keeps the sidebar whole: its blue header lies inside the window, full width.
xdotool windowactivate --sync "$win" 2>/dev/null
repainted "$win" xdotool key ctrl+alt+6 || fail "Ctrl+Alt+6 changed nothing"
eval "$(xdotool getwindowgeometry --shell "$win")"
set -- $("$shot" "$win" --bounds 073d82 4) || fail "no sidebar header in the Outline layout"
[ "$3" -lt "$WIDTH" ] && [ $(($3 - $1)) -ge 260 ] || fail "the sidebar is cut in the Outline layout ($*, window $WIDTH)"
echo "the Outline layout keeps the sidebar whole"
echo "PASS"
