#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=accessibility-session.sh): the map of a real window read through the
# desktop's accessibility service (AT-SPI), as a screen reader reads it. The map and its root branch are found
# in the tree, a main branch and then the root are pressed through their accessible action, each becoming the
# only selected branch, as the mirrored selected state shows. The media library opens from its key; a category is
# chosen by pressing its row in the outline, then its thumbnails are read by name and one is pressed, becoming the
# only selected one. A main branch is pressed again, the toolbar's icons button opens the marker buttons, and pressing
# one sets that marker on the branch (as the saved document shows). Before them, the menu bar: a main branch is
# pressed, Edit is clicked, Delete is reached with the Down key and chosen with Return, and the branch is gone from
# the next save.
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
# Ctrl+S in the window, then waits for the file to be saved anew.
save() {
    stamp=$(stamp_of "$work/welcome.zvd")
    xdotool windowfocus --sync "$win" key --window "$win" ctrl+s
    saved_after "$work/welcome.zvd" "$stamp"
}

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
# The splash's accessible objects go with it: read the tree once it has gone.
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"

/usr/bin/python3 "$here/atspi-map.py" check plexmora || fail "the map is not in the accessible tree"
/usr/bin/python3 "$here/atspi-map.py" press plexmora "Main branch" || fail "pressing a main branch"
/usr/bin/python3 "$here/atspi-map.py" press plexmora "Root branch" || fail "pressing the root branch"

# Edit > Delete from the menu bar, opened by a click on its title.
gone=$(/usr/bin/python3 "$here/atspi-map.py" press plexmora "Main branch" | sed -n "s/^selected: '\(.*\)'\$/\1/p")
[ -n "$gone" ] || fail "pressing a main branch for the menu"
set -- $(/usr/bin/python3 "$here/atspi-map.py" extents plexmora Edit) || fail "the Edit menu is not in the menu bar"
xdotool windowfocus --sync "$win" mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
i=0
until /usr/bin/python3 "$here/atspi-map.py" focused plexmora Delete; do
    i=$((i + 1))
    [ $i -ge 25 ] && fail "Delete was not reached in the Edit menu"
    xdotool key Down
done
xdotool key Return
/usr/bin/python3 "$here/atspi-press.py" gone plexmora "" "$gone" >/dev/null || fail "Edit > Delete left $gone on the map"
save
/usr/bin/python3 - "$work/welcome.zvd" "$gone" <<'EOF_PY' || fail "Edit > Delete left the branch $gone"
import sys, zipfile
import xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
titles = [b.findtext("title") for b in root.iter("branch")]
print("branches after Edit > Delete:", titles)
sys.exit(1 if sys.argv[2] in titles or not titles else 0)
EOF_PY

# The media library opens with no category chosen, so its grid is empty: the first category is chosen by pressing its
# row in the outline of categories.
xdotool key ctrl+alt+m
window_named "Media Library" >/dev/null || fail "Ctrl+Alt+M did not open the media library"
/usr/bin/python3 "$here/atspi-map.py" category plexmora "Clip Art" || fail "choosing a category"
/usr/bin/python3 "$here/atspi-map.py" grid plexmora || fail "the media library's thumbnails"

# Marker buttons: a main branch selected, the icons button of the toolbar opens them; one pressed sets its marker.
branch=$(/usr/bin/python3 "$here/atspi-map.py" press plexmora "Main branch" | sed -n "s/^selected: '\(.*\)'\$/\1/p")
[ -n "$branch" ] || fail "pressing a main branch again"
/usr/bin/python3 "$here/atspi-map.py" activate plexmora Icons || fail "the icons button"
/usr/bin/python3 "$here/atspi-map.py" marker plexmora "Priority 1" || fail "pressing a marker button"
save
/usr/bin/python3 - "$work/welcome.zvd" "$branch" <<'EOF_PY' || fail "the marker is not on the branch $branch"
import sys, zipfile
import xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
branch = [b for b in root.iter("branch") if b.findtext("title") == sys.argv[2]]
icons = [i.get("name") for i in branch[0].findall("icon")] if branch else []
print("icons of", repr(sys.argv[2]), icons)
sys.exit(0 if icons else 1)
EOF_PY

echo "PASS"
