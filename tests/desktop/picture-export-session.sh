#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=picture-export-session.sh, PLEXMORA_WM=openbox): the same map exported
# from its window as a PDF picture and then as a PNG picture, twice over, the user's way: File > Export > Picture...
# from the menu bar, the format picked from the sheet's Format pop-up with the pointer, Export..., a path typed into
# the save dialog, the closing alert answered by Return. Each file is a whole picture of its format, the PNG of the
# map's size; the program lives on.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin

cp tests/data/model/welcome.zvd "$work/welcome.zvd"
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
focus "$win"
root_at "$win" >/dev/null || fail "the map did not show"
steady "$win" || fail "the map's window kept changing"

# The headless picture of the map, for the size the window's PNG must have.
"$program" --export "$work/headless.png" "$work/welcome.zvd" >/dev/null 2>&1 || fail "no headless picture"

windows() { xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort; }
new_window() { windows | comm -13 "$work/before-menu" - | head -n 1 | grep .; }
reach() { /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "$1" >/dev/null || fail "$1 was not reached in the menu"; }

# Exports the map as the format $1 (PDF or PNG) into the file named $2.
export_as() {
    focus "$win"
    set -- "$1" "$2" $(/usr/bin/python3 "$here/atspi-map.py" extents plexmora File) ||
        fail "the File menu is not in the menu bar"
    xdotool mousemove --window "$win" $(($3 + $5 / 2)) $(($4 + $6 / 2)) click 1
    reach Export
    xdotool key Right
    reach "Picture..."
    xdotool key Return
    sheet=$(window_named "Export") || fail "File > Export > Picture... showed no sheet"
    # The Format pop-up stands right of its label.
    label=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora Export "Format:") || fail "no Format: in the sheet"
    set -- "$1" "$2" $label
    windows >"$work/before-menu"
    xdotool mousemove --window "$sheet" $(($3 + 150)) $(($4 + $6 / 2)) click 1
    wait_for new_window >/dev/null || fail "the Format pop-up opened no menu"
    menu=$(new_window)
    at=$(centre_of --within GtkPopover "$1") || fail "no $1 in the Format menu"
    xdotool mousemove --window "$menu" $at click 1
    wait_for sh -c '[ -z "$1" ] || ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable' sh "$menu" || fail "the menu stayed open after $1"
    at=$(/usr/bin/python3 "$here/atspi-press.py" extents plexmora Export "Export...") || fail "no Export... in the sheet"
    set -- "$1" "$2" $at
    xdotool mousemove --window "$sheet" $(($3 + $5 / 2)) $(($4 + $6 / 2)) click 1
    dialog=$(window_named "Save") || fail "Export... showed no save dialog"
    focus "$dialog"
    /usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null || fail "the save dialog's name field has no keyboard"
    xdotool key ctrl+a
    # A whole path: the dialog may start in another folder than the map's.
    xdotool type --delay 20 "$work/$2"
    xdotool key Return
    wait_for sh -c 'find "$1" -name "$2" | grep -q .' sh "$work" "$2" || fail "no $2 written"
    # The alert that tells of the export: Return answers No to opening the picture.
    alert=$(window_named "Picture Export has completed") || fail "no alert told of the $1 export"
    focus "$alert"
    xdotool key Return
    gone "Export" || fail "the export sheet stayed open; windows shown: $(for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done | tr '\n' '|')"
    kill -0 "$app" 2>/dev/null || fail "the program ended after the $1 export"
}

for round in 1 2; do
    export_as PDF "map-$round.pdf"
    export_as PNG "map-$round.png"
    pdf=$(find "$work" -name "map-$round.pdf" | head -n 1)
    png=$(find "$work" -name "map-$round.png" | head -n 1)
    /usr/bin/python3 - "$pdf" "$png" "$work/headless.png" <<'EOF_PY' || fail "round $round: the pictures are not whole"
import struct, sys, zlib
pdf, png, headless = sys.argv[1:4]
data = open(pdf, "rb").read()
assert data.startswith(b"%PDF-") and b"%%EOF" in data[-64:], "not a whole PDF"
def size(path):
    """The PNG's width and height, once its chunks and pixel rows prove whole."""
    raw = open(path, "rb").read()
    assert raw.startswith(b"\x89PNG\r\n\x1a\n"), path + " is not a PNG"
    at, pixels, header = 8, b"", None
    while at < len(raw):
        length, kind = struct.unpack(">I4s", raw[at:at + 8])
        body = raw[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", raw[at + 8 + length:at + 12 + length])[0], path
        header = body if kind == b"IHDR" else header
        pixels += body if kind == b"IDAT" else b""
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", header[:10])
    assert depth == 8 and colour in (2, 6), path
    assert len(zlib.decompress(pixels)) == height * (1 + width * (3 if colour == 2 else 4)), path + " lacks rows"
    return width, height
width, height = size(png)
assert (width, height) == size(headless), "the window's PNG is %dx%d, the map %dx%d" % ((width, height) + size(headless))
assert width > 100 and height > 100, "a degenerate picture"
print("%s: PDF of %d bytes, PNG %dx%d" % (pdf.rsplit("/", 1)[1], len(data), width, height))
EOF_PY
done
echo "PASS"
