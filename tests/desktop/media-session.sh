#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=media-session.sh, under openbox): sound notes, photos and the capture
# commands from the toolbar's popovers, and the media library's quick view, each the way a user goes, pressed
# through the desktop's accessibility service (AT-SPI) and the pointer. GStreamer's test sources stand in for the
# microphone and the camera (PLEXMORA_TEST_AUDIO_SOURCE, PLEXMORA_TEST_VIDEO_SOURCE).
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
export PLEXMORA_TEST_AUDIO_SOURCE=audiotestsrc PLEXMORA_TEST_VIDEO_SOURCE="videotestsrc pattern=ball"
mkdir -p "$XDG_CONFIG_HOME/plexmora"
cp tests/data/model/welcome.zvd "$work/map.zvd"
# The settings of the last folder connected: the Sounds kind, sub-folders off, and custom extensions of earlier.
cat > "$XDG_CONFIG_HOME/plexmora/preferences.plist" <<'EOF_PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>QXMCUserConnectFolderUseCustomFilter</key><false/>
<key>QXMCUserConnectFolderFilter</key><integer>1</integer>
<key>QXMCUserConnectFolderFilterExtensions</key><string>*.gif</string>
</dict></plist>
EOF_PLIST
press() { /usr/bin/python3 "$here/atspi-press.py" press plexmora "$@" || fail "pressing $2 in '$1'"; }
shows() { /usr/bin/python3 "$here/atspi-press.py" wait plexmora "$@" || fail "no $2 in '$1'"; }
# Ctrl+S in the window, then waits for the file to be saved anew.
save() { save_file "$work/map.zvd" "Ctrl+S did not save the map"; }
select_branch() {
    /usr/bin/python3 "$here/atspi-map.py" press plexmora "Main branch" | sed -n "s/^selected: '\(.*\)'\$/\1/p"
}
# The capture editor opened by a popover button, then closed by its button.
editor_then() {
    window_named "Capture" >/dev/null || fail "the capture editor did not open after $1"
    press Capture "$2"
    gone "Capture" || fail "the capture editor stayed open after $2"
}

"$program" "$work/map.zvd" &
app=$!
win=$(window_named "map.zvd") || fail "no document window"
focus "$win"

# MEDIA_PHOTO_ONLY=1 runs only the photo and the capture buttons (no recorder).
if [ -z "${MEDIA_PHOTO_ONLY:-}" ]; then
# A sound note: Attach in the toolbar, Sound Note in its popover; recorded, played back and attached with Done.
branch=$(select_branch)
[ -n "$branch" ] || fail "selecting a main branch"
press map.zvd Attach
press "" "Sound Note"
window_named "Audio Note" >/dev/null || fail "the recorder did not open"
press "Audio Note" Record
# Two seconds of sound: the recorder's time shows them.
/usr/bin/python3 "$here/atspi-press.py" match plexmora "Audio Note" "00:0[2-9]" >/dev/null ||
    fail "the recorder's time never reached two seconds"
press "Audio Note" Stop
press "Audio Note" Play
shows "Audio Note" playing
shows "Audio Note" ready
press "Audio Note" Done
gone "Audio Note" || fail "the recorder stayed open after Done"
save
/usr/bin/python3 - "$work/map.zvd" "$branch" "$work" <<'EOF_PY' || fail "the sound note is not on the branch $branch"
import os, subprocess, sys, zipfile
import xml.etree.ElementTree as ET
package = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(package.read("contents.xml"))
branch = [b for b in root.iter("branch") if b.findtext("title") == sys.argv[2]]
notes = [ET.tostring(a, encoding="unicode") for a in branch[0].iter() if "AudioNote" in ET.tostring(a, encoding="unicode")] if branch else []
print("sound note of", repr(sys.argv[2]), notes[:1] or (ET.tostring(branch[0], encoding="unicode")[:1500] if branch else "no branch"))
files = [n for n in package.namelist() if "AudioNote" in n]
outside = [os.path.join(sys.argv[3], n) for n in os.listdir(sys.argv[3]) if "AudioNote" in n]
print("in the package:", files, "beside it:", outside)
if not notes or not (files or outside):
    sys.exit(1)
EOF_PY
fi

# A photo: Capture in the toolbar, Photo in its popover; the camera window shows the camera live (the test source's
# moving ball: two looks at the window differ inside the preview and nowhere else), Take Photo opens the capture
# editor with the picture, and Done puts it in the map as a picture linked to the selected branch.
branch=$(select_branch)
[ -n "$branch" ] || fail "selecting a main branch"
press map.zvd Capture
press "" Photo
camera=$(window_named "^Photo\$") || fail "the camera window did not open"
set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora Photo "Camera preview") || fail "the preview has no place"
# Two looks half a second apart, again until the camera runs: they differ inside the preview only.
preview_moves() {
    "$shot" "$camera" --save "$work/frame1.ppm" || fail "reading the camera window"
    sleep 0.5
    "$shot" "$camera" --save "$work/frame2.ppm" || fail "reading the camera window again"
    /usr/bin/python3 - "$work/frame1.ppm" "$work/frame2.ppm" "$@" <<'EOF_PY'
import sys
def ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]
(width, height, first), (_, _, second) = ppm(sys.argv[1]), ppm(sys.argv[2])
x, y, w, h = map(int, sys.argv[3:7])
changed = [(i // 3 % width, i // 3 // width) for i in range(0, len(first), 3) if first[i:i + 3] != second[i:i + 3]]
inside = [p for p in changed if x <= p[0] < x + w and y <= p[1] < y + h]
print("preview", (x, y, w, h), "pixels changed inside:", len(inside), "outside:", len(changed) - len(inside))
sys.exit(0 if len(inside) > 50 and len(inside) == len(changed) else 1)
EOF_PY
}
wait_for preview_moves "$@" || fail "the preview does not change from frame to frame"
press Photo "Take Photo"
gone "^Photo\$" || fail "the camera window stayed open after Take Photo"
window_named "Capture" >/dev/null || fail "the capture editor did not open for the photo"
press Capture Done
gone "Capture" || fail "the capture editor stayed open after Done"
save
/usr/bin/python3 - "$work/map.zvd" "$branch" <<'EOF_PY' || fail "the photo is not the picture of $branch"
import struct, sys, zipfile
import xml.etree.ElementTree as ET
package = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(package.read("contents.xml"))
branch = [b.get("uid") for b in root.iter("branch") if b.findtext("title") == sys.argv[2]]
# The editor's first kind of target for a picture: a floating picture linked to the selected branch.
targets = [p.get("target") for p in root.iter("picture")
           if branch and any(c.get("target") == "branch:" + branch[0] for c in p.iter("connection"))]
print("pictures linked to", repr(sys.argv[2]), targets, "files:", package.namelist())
names = [n for n in package.namelist() if targets and n.endswith(str(targets[0]).split(":", 1)[-1])]
if not names:
    sys.exit(1)
# The shot is the camera's frame of 320 x 240 pixels (a TIFF or a PNG).
data = package.read(names[0])
size = {}
if data[:8] == b"\x89PNG\r\n\x1a\n":
    size = dict(zip((256, 257), struct.unpack(">II", data[16:24])))
elif data[:2] in (b"II", b"MM"):
    order = "<" if data[:2] == b"II" else ">"
    offset = struct.unpack(order + "I", data[4:8])[0]
    for i in range(struct.unpack(order + "H", data[offset:offset + 2])[0]):
        tag, kind, _, value = struct.unpack(order + "HHI4s", data[offset + 2 + 12 * i:offset + 14 + 12 * i])
        if tag in (256, 257):
            size[tag] = struct.unpack(order + ("H" if kind == 3 else "I"), value[:2 if kind == 3 else 4])[0]
print("picture", names[0], "size:", size)
sys.exit(0 if size == {256: 320, 257: 240} else 1)
EOF_PY

# The other buttons of the capture popover: the whole screen and the pasteboard open the editor (Cancel closes it);
# the screen region opens the region selection, a drag takes the region into the editor.
press map.zvd Capture
press "" Screen
editor_then Screen Cancel
# Text copied in another program.
command -v xclip >/dev/null 2>&1 || fail "xclip is not installed"
printf 'Copied from elsewhere' | xclip -selection clipboard
select_branch >/dev/null
press map.zvd Capture
press "" Pasteboard
editor_then Pasteboard Cancel
press map.zvd Capture
xdotool mousemove --sync 200 200
press "" "Screen Region"
# The selection's panel comes up under the pointer and takes the keyboard; the press and the drag go to it.
panel_under_pointer() {
    panel=$(xdotool getactivewindow 2>/dev/null) && [ "$panel" != "$win" ] &&
        eval "$(xdotool getwindowgeometry --shell "$panel")" &&
        [ "$X" -le 200 ] && [ $((X + WIDTH)) -gt 200 ] && [ "$Y" -le 200 ] && [ $((Y + HEIGHT)) -gt 200 ]
}
wait_for panel_under_pointer || fail "Screen Region showed no selection under the pointer"
drag="mousedown 1"
for step in 1 2 3 4 5 6 7 8 9 10; do drag="$drag mousemove --sync $((200 + 12 * step)) $((200 + 8 * step))"; done
xdotool $drag mouseup 1
editor_then "Screen Region" Cancel

[ -z "${MEDIA_PHOTO_ONLY:-}" ] || { echo "PASS"; exit 0; }

# The media library opens on a category; a double click on a picture shows it in the quick view.
focus "$win"
xdotool key ctrl+alt+m
library=$(window_named "Media Library") || fail "Ctrl+Alt+M did not open the media library"
/usr/bin/python3 "$here/atspi-map.py" grid plexmora > "$work/grid.txt" || { cat "$work/grid.txt"; fail "no thumbnails in the opened library"; }
cat "$work/grid.txt"
item=$(sed -n "s/^selected thumbnail: '\(.*\)'\$/\1/p" "$work/grid.txt")
set -- $(/usr/bin/python3 "$here/atspi-map.py" extents plexmora "$item") || fail "the thumbnail $item has no place"
xdotool windowactivate --sync "$library" 2>/dev/null
xdotool mousemove --window "$library" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click --repeat 2 --delay 80 1
shows "" "Show in Folder"
xdotool key Escape

# Connecting a folder: the User section's context menu, Connect Folder..., then the folder chooser, which offers the
# filter kind, the extensions and the sub-folders. The user picks the Extensions kind, types two extensions and
# includes the sub-folders: the connected folder shows at once exactly the files of those extensions, its
# sub-folder's too, before that was ever opened. The chooser of the next folder (the sub-folder) comes with those
# settings preset, so it too shows only the files of those extensions.
mkdir -p "$work/pictures/sub"
/usr/bin/python3 - "$work/pictures" <<'EOF_PY'
import struct, sys, zlib
def png(path, rgb):
    raw = b"".join(b"\0" + bytes(rgb) * 8 for _ in range(8))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png(sys.argv[1] + "/red.png", (255, 0, 0))
png(sys.argv[1] + "/blue.png", (0, 0, 255))
png(sys.argv[1] + "/sub/yellow.png", (255, 255, 0))
open(sys.argv[1] + "/sub/more.txt", "w").write("more")
open(sys.argv[1] + "/sub/orange.jpg", "wb").write(b"\xff\xd8\xff")
open(sys.argv[1] + "/notes.txt", "w").write("not a picture")
open(sys.argv[1] + "/green.jpg", "wb").write(b"\xff\xd8\xff")
open(sys.argv[1] + "/song.mp3", "wb").write(b"ID3")
EOF_PY
# Connect Folder... in the User section's context menu, the folder (under the pictures) typed into the chooser's
# location, Open; then the connected folder's files must be those named.
connect_folder() {
    folder=$1
    shift
    expected="$*"
    /usr/bin/python3 "$here/atspi-map.py" category plexmora User || fail "choosing the User section"
    set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora "Media Library" User) || fail "the User row has no place"
    xdotool windowactivate --sync "$library" 2>/dev/null
    xdotool mousemove --window "$library" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 3
    /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "Connect Folder..." >/dev/null ||
        fail "Connect Folder... was not reached in the context menu"
    xdotool key Return
    chooser=$(window_named "^Open\$") || fail "Connect Folder... opened no folder chooser"
    shows Open "Include sub-folders"
    xdotool windowactivate --sync "$chooser" 2>/dev/null
    $choose
    xdotool windowactivate --sync "$chooser" 2>/dev/null
    xdotool key ctrl+l
    /usr/bin/python3 "$here/atspi-press.py" typing plexmora Open >/dev/null || fail "Ctrl+L showed no location field"
    xdotool type --delay 20 "$work/pictures/$folder"
    # Return on the typed folder (its path ends in a slash) chooses it.
    xdotool key Return
    gone "^Open\$" || fail "the folder chooser stayed open after Return on the typed folder"
    /usr/bin/python3 "$here/atspi-map.py" grid plexmora > "$work/grid.txt" || { cat "$work/grid.txt"; fail "no thumbnails in the connected folder"; }
    cat "$work/grid.txt"
    /usr/bin/python3 - "$work/grid.txt" $expected <<'EOF_PY' || fail "the connected folder does not show just $expected"
import ast, re, sys
line = [l for l in open(sys.argv[1]) if l.startswith("grid items:")][0]
match = re.match(r"grid items: (\[.*\]) of (\d+)$", line.strip())
names, count = ast.literal_eval(match.group(1)), int(match.group(2))
sys.exit(0 if sorted(names) == sorted(sys.argv[2:]) and count == len(sys.argv) - 2 else 1)
EOF_PY
}
pick_extensions() {
    # The Filter pop-up shows the stored kind; the user opens it and picks Extensions.
    set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora Open "Filter:") || fail "no Filter: in the chooser"
    xdotool mousemove --window "$chooser" $(($1 + $3 + 40)) $(($2 + $4 / 2)) click 1
    /usr/bin/python3 "$here/atspi-press.py" listed plexmora Open Extensions >/dev/null ||
        fail "the Filter pop-up did not open its list with the keyboard"
    xdotool key End Return
    # The list closes and the pop-up shows the kind picked.
    /usr/bin/python3 "$here/atspi-press.py" gone plexmora Open Images >/dev/null || fail "the Filter pop-up's list stayed open"
    shows Open Extensions
    # The extensions field (a text field, beside the label and the pop-up of the same name).
    set -- $(/usr/bin/python3 - <<'EOF_PY'
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
import atspi_tree  # noqa: F401
def walk(node):
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i))
desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
fields = [n for a in apps if "plexmora" in (a.get_name() or "").lower() for w in walk(a)
          for n in [w] if n.get_role() == Atspi.Role.TEXT and n.get_name() == "Extensions:"]
extents = fields[0].get_extents(Atspi.CoordType.WINDOW)
print(extents.x, extents.y, extents.width, extents.height)
EOF_PY
    ) || fail "no extensions field in the chooser"
    xdotool mousemove --window "$chooser" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
    /usr/bin/python3 "$here/atspi-press.py" focused plexmora Open "Extensions:" text >/dev/null ||
        fail "the click did not give the extensions field the keyboard"
    xdotool key ctrl+a
    xdotool type --delay 20 "*.png *.txt"
    set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora Open "Include sub-folders") || fail "no sub-folders box"
    xdotool mousemove --window "$chooser" $(($1 + 8)) $(($2 + $4 / 2)) click 1
}
choose=pick_extensions connect_folder "" blue.png red.png notes.txt yellow.png more.txt
choose=true connect_folder sub/ yellow.png more.txt
echo "PASS"
