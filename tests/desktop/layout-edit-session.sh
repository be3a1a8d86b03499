#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=layout-edit-session.sh, under PLEXMORA_WM=openbox): what is being typed
# when the user switches the layout from the menu bar is kept.
# 1. The root clicked, Tab adds a sub-branch whose title is typed and not ended; View > Layout > Top-Down from the menu
#    bar, Ctrl+S: the saved map holds the title, and the new layout (the switch came before the save).
# 2. Ctrl+Alt+T opens the note pane of that branch, a note is typed; View > Layout > Left-Right, Ctrl+S: the saved
#    map holds the note, and the new layout.
# 3. The thumbnail saved in Left-Right is the mind map's picture; View > Layout > Outline, Insert > Sub-Branch, Ctrl+S:
#    it is the outline's picture.
# 4. View > Layout > Gantt: the question answered by Return (the map's bar sends nothing while it asks), a task
#    inserted and named, Ctrl+S: the saved map holds the task, the Gantt layout and the chart's picture.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# Prints, from the saved map read whole: "title=" and the title of each branch (its XML), one a line, "note=" and the
# text of each note's file, and "layout=" with the number of the layout the map was saved in (its interface state).
saved_map() {
    /usr/bin/python3 - "$work/map.zvd" "$work/thumbnail.png" <<'PY'
import plistlib, sys, zipfile
import xml.etree.ElementTree as ET
with zipfile.ZipFile(sys.argv[1]) as package:
    contents = ET.fromstring(package.read("contents.xml"))
    for branch in contents.iter("branch"):
        title = branch.find("title")
        print("title=" + (title.text or "" if title is not None else ""))
    for note in contents.iter("note"):
        target = note.get("target", "")
        if target.startswith("local:") and target[6:] in package.namelist():
            print("note=" + package.read(target[6:]).decode("utf-8", "replace").replace("\n", " "))
    print("layout=%s" % plistlib.loads(package.read("ui-state.plist")).get("view"))
    open(sys.argv[2], "wb").write(package.read("thumbnail"))
PY
}
# Saves with Ctrl+S and reads the saved map into $saved.
save_and_read() {
    save_file "$work/map.zvd" "Ctrl+S did not save after the layout switch"
    saved=$(saved_map) || fail "the saved map could not be read"
}
# Fails unless a line read from the saved map matches the basic regular expression $1 whole; $2 names what it holds.
saved_holds() {
    printf "%s\n" "$saved" | grep -qx "$1" || fail "$2 is not in the saved map: $(printf "%s\n" "$saved" | tr '\n' '|')"
}
# Picks View > Layout > $1 from the menu bar and waits until the map has been drawn anew and settled.
switch_layout() {
    menu_pick View Layout "$1"
    steady "$win" || fail "the map kept changing after View > Layout > $1"
}

cp tests/data/model/welcome.zvd "$work/map.zvd"
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
focus "$win"
click_root "$win"

# 1. A title being typed.
repainted "$win" xdotool key Tab || fail "Tab added no sub-branch"
repainted "$win" xdotool type --delay 40 "Typed before the switch" || fail "the typed title does not show"
switch_layout Top-Down
# The map shows the branch by its new title before anything saves.
/usr/bin/python3 "$here/atspi-press.py" wait plexmora map.zvd "Typed before the switch" >/dev/null ||
    fail "the map in the layout switched to does not show the title typed before the switch"
save_and_read
saved_holds "title=Typed before the switch" "the title typed before View > Layout > Top-Down"
saved_holds "layout=1" "Top-Down, the layout switched to,"
echo "a title typed before a layout switch from the menu bar is saved"

# 2. A note being typed.
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
repainted "$win" xdotool type --delay 40 "Noted before the switch" || fail "the typed note does not show"
switch_layout Left-Right
save_and_read
saved_holds "note=.*Noted before the switch.*" "the note typed before View > Layout > Left-Right"
saved_holds "layout=2" "Left-Right, the layout switched to,"
echo "a note typed before a layout switch from the menu bar is saved"

# 3. The saved thumbnail is the picture of the layout the map is saved in, pixel for pixel.
thumbnail_is() {
    /usr/bin/python3 tests/window/png-to-ppm.py "$work/thumbnail.png" >"$work/saved.ppm" &&
        /usr/bin/python3 tests/window/png-to-ppm.py "resources/images/doc_thumbnail_$1.png" >"$work/expected.ppm" &&
        cmp -s "$work/saved.ppm" "$work/expected.ppm"
}
thumbnail_is mindmap || fail "the thumbnail saved in Left-Right is not the mind map's picture"
switch_layout Outline
# The pictures saved last stay until the map is edited: a branch inserted from the menu bar.
repainted "$win" menu_pick Insert Sub-Branch || fail "Insert > Sub-Branch changed nothing in the outline"
xdotool key Return
save_and_read
saved_holds "layout=3" "Outline, the layout switched to,"
thumbnail_is outline || fail "the thumbnail saved after View > Layout > Outline is not the outline's picture"
echo "the saved thumbnail is the picture of the layout chosen from the menu bar"

# 4. View > Layout > Gantt from the menu bar asks first whether the map becomes a project. While it asks, the map's
#    bar sends no command (File > Save saves nothing); Return answers it, even typed before the question has the
#    keyboard. Insert > Sub-Branch, a task name typed and not ended, Ctrl+S: the saved map holds the task, the Gantt
#    layout and the chart's picture.
menu_pick View Layout Gantt
question=$(window_named "^Show this map as a Gantt chart") || fail "View > Layout > Gantt asked nothing"
stamp=$(stamp_of "$work/map.zvd")
menu_pick File Save
changed() { [ "$(stamp_of "$work/map.zvd")" != "$stamp" ]; }
wait_until 3 changed && fail "File > Save of the map's bar saved while the question was open"
xdotool key Return
gone "^Show this map as a Gantt chart" || fail "Return did not answer the question"
wait_for is_active "$win" || fail "the keyboard did not come back to the map after the question"
steady "$win" || fail "the chart kept changing after View > Layout > Gantt"
repainted "$win" menu_pick Insert Sub-Branch || fail "Insert > Sub-Branch changed nothing in the chart"
repainted "$win" xdotool type --delay 40 "Task typed in the chart" || fail "the typed task name does not show"
save_file "$work/map.zvd" "Ctrl+S did not save in the Gantt layout after Insert > Sub-Branch"
saved=$(saved_map) || fail "the saved map could not be read"
saved_holds "title=Task typed in the chart" "the task inserted and named in the Gantt layout"
saved_holds "layout=7" "Gantt, the layout switched to,"
thumbnail_is gantt || fail "the thumbnail saved in the Gantt layout is not the chart's picture"
echo "a task inserted and named in the Gantt layout is saved by Ctrl+S"
xdotool key ctrl+q
ended "Ctrl+Q"
echo "PASS"
