#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=pack-session.sh, under PLEXMORA_WM=openbox): a map that links a file
# in its folder is packed from the menu bar. File > Pack..., Return (the alert's default button, OK): the file is
# packed; a branch added and Ctrl+S: the package saved anew still holds the file, and no link to it is left.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# The welcome map with an attachment of its root branch that links budget.txt beside the map.
printf 'Budget: 1200\n' >"$work/budget.txt"
/usr/bin/python3 - tests/data/model/welcome.zvd "$work/map.zvd" "$work/budget.txt" <<'PY'
import sys, zipfile
source, target, linked = sys.argv[1:4]
with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
    for entry in old.infolist():
        data = old.read(entry)
        if entry.filename == "contents.xml":
            start = data.index(b"<branch")
            start = data.index(b"</title>", start) + len(b"</title>")
            reference = ('<reference title="Budget" export="1" type="file" target="file:%s"/>' % linked).encode()
            data = data[:start] + reference + data[start:]
        new.writestr(entry, data)
PY
# Prints the targets of the saved map's references, one a line, and "packed=" with what the package holds at each
# "local:" target.
saved_references() {
    /usr/bin/python3 - "$work/map.zvd" <<'PY'
import sys, zipfile
import xml.etree.ElementTree as ET
with zipfile.ZipFile(sys.argv[1]) as package:
    contents = ET.fromstring(package.read("contents.xml"))
    for reference in contents.iter("reference"):
        target = reference.get("target", "")
        print("target=" + target)
        if target.startswith("local:") and target[6:] in package.namelist():
            print("packed=" + package.read(target[6:]).decode("utf-8", "replace").strip())
    for title in contents.iter("title"):
        print("title=" + (title.text or ""))
PY
}
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
focus "$win"
click_root "$win"
stamp=$(stamp_of "$work/map.zvd")
menu_pick File "Pack..."
alert=$(window_named "^Pack Document\$") || fail "File > Pack... showed no alert"
xdotool key Return
gone "^Pack Document\$" || fail "Return left the alert open"
saved_after "$work/map.zvd" "$stamp" || fail "OK on the alert did not pack the map"
wait_for is_active "$win" || fail "the keyboard did not come back to the map after packing"
repainted "$win" xdotool key Tab || fail "Tab added no sub-branch after packing"
repainted "$win" xdotool type --delay 40 "Added after packing" || fail "the typed title does not show"
save_file "$work/map.zvd" "Ctrl+S did not save the packed map"
saved=$(saved_references) || fail "the saved map could not be read"
holds() { printf "%s\n" "$saved" | grep -qx "$1" || fail "$2: $(printf "%s\n" "$saved" | tr '\n' '|')"; }
holds "title=Added after packing" "the title typed after packing is not in the saved map"
holds "packed=Budget: 1200" "the linked file is not inside the saved package"
printf "%s\n" "$saved" | grep -q "^target=file:$work/budget.txt\$" && fail "the saved map still links budget.txt"
echo "a map packed from File > Pack... keeps the linked file inside across Ctrl+S"
xdotool key ctrl+q
ended "Ctrl+Q"
echo "PASS"
