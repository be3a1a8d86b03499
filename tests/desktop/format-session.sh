#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=format-session.sh, under openbox): the Format inspector's choosers
# and the connection's pop-ups, as a user goes with the pointer and the menus.
# 1. View > Format Inspector with the Plan branch selected shows the branch shapes: "Cloud" is clicked; Resources
#    gets "Capsule"; the root branch shows the root shapes and gets "Bubble". The saved styles hold the shapes.
# 2. The connection clicked on the map shows its styles and pop-ups: Dash "Dotted", Start "None", End "Dot" are
#    picked from the pop-up menus and saved. The window's drawing of the connection is closer to the headless
#    drawing of the saved map than to that of the map with the connection's dash and arrows taken out, by more than
#    a fifth (the two drawings differ only there).
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
# Clicks at X Y of the window and waits until the window shows what the click changed.
click_at() {
    repainted "$win" xdotool mousemove --window "$win" "$1" "$2" click 1 || fail "the click at $1 $2 changed nothing"
}
windows() { xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort; }
new_window() { windows | comm -13 "$work/before-menu" - | head -n 1 | grep .; }
# Opens the pop-up at X Y of the window and picks the item named NAME from its menu, then waits for the menu to
# close and the window to settle.
pick() {
    windows > "$work/before-menu"
    xdotool mousemove --window "$win" "$1" "$2" click 1
    wait_for new_window >/dev/null || fail "no menu opened for $3"
    menu=$(new_window)
    at=$(centre_of --within GtkPopover "$3") || fail "no item $3 in the menu"
    set -- $at
    xdotool mousemove --window "$menu" "$1" "$2" click 1
    wait_for sh -c '[ -z "$1" ] || ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable' sh "$menu" || fail "the menu stayed open after $3"
    steady "$win" || fail "the window did not settle after $3"
}
save() { save_file "$work/welcome.zvd"; }
# Exits 1 unless every "KEY=VALUE" is a style attribute saved in the package for the style of the uid (any style
# when the uid is "*").
saved_style() {
    /usr/bin/python3 - "$work/welcome.zvd" "$@" <<'PY'
import re, sys, zipfile
package = zipfile.ZipFile(sys.argv[1])
text = "".join(package.read(n).decode("utf-8", "replace") for n in package.namelist() if n.endswith(".xml"))
ref, wanted = sys.argv[2], sys.argv[3:]
pattern = r'<style ref="%s">(.*?)</style>' % (r'[^"]*' if ref == "*" else re.escape(ref))
styles = re.findall(pattern, text)
for pair in wanted:
    key, value = pair.split("=")
    attribute = re.compile(r'<a n="%s"(?: t="i")? v="%s"/>' % (re.escape(key), re.escape(value)))
    if not any(attribute.search(style) for style in styles):
        sys.exit("%s is not %s in the styles of %s: %s" % (key, value, ref, styles))
PY
}

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null
steady "$win" || fail "the window did not settle"
plan=$(centre_of "Plan") || fail "no Plan branch"
resources=$(centre_of "Resources") || fail "no Resources branch"
root=$(centre_of "Welcome to Plexmora") || fail "no root branch"

# 1. Shapes from the Format inspector.
click_at $plan
view=$(centre_of "View") || fail "no View menu"
click_at $view
i=0
until /usr/bin/python3 "$here/atspi-map.py" focused plexmora "Format Inspector"; do
    i=$((i + 1))
    [ $i -ge 30 ] && fail "Format Inspector was not reached in the View menu"
    xdotool key Down
done
repainted "$win" xdotool key Return || fail "Format Inspector changed nothing"
cloud=$(centre_of "Cloud") || fail "the Format inspector shows no branch shapes"
click_at $cloud
click_at $resources
capsule=$(centre_of "Capsule") || fail "no Capsule shape for Resources"
click_at $capsule
# The root's title, below its picture.
set -- $root
click_at $1 $(($2 + 45))
# Bubble is on the chooser's second page: its right button sits at the sidebar's edge, between the two rows.
set -- $(centre_of "Rectangle") $(centre_of "Cut Corners") || fail "the root branch shows no root shapes"
eval "$(xdotool getwindowgeometry --shell "$win")"
click_at $((WIDTH - 11)) $((($2 + $4) / 2))
bubble=$(centre_of "Bubble") || fail "the root branch shows no root shapes"
click_at $bubble
save
saved_style "{75676D8C-FDBA-4FDE-A322-24C782AD3D9C}" branch.frame.type=12 || fail "Plan's cloud is not saved"
saved_style "{C7131332-F51E-4BC7-A8DB-CF97C72612A8}" branch.frame.type=13 || fail "Resources' capsule is not saved"
saved_style "*" branch.frame.type=5 || fail "the root's bubble is not saved"
echo "chose and saved branch and root shapes in the Format inspector"

# 2. The connection from Plan to Ideas: clicked where its arc comes down to Ideas, just before it.
eval "$(xdotool getwindowgeometry --shell "$win")"
set -- $("$shot" "$win" --bounds ffe599 12 0 60 $((WIDTH - 300)) $((HEIGHT - 60))) || fail "no Ideas branch on the map"
ideas_top=$2
ideas_left=$1
# The arc is thinner than a pixel at a fitted scale, so its pixels blend its colour (#3366cc) with the white paper
# by how much of each it covers: any blend of at least two fifths counts, whatever column it crosses where.
line=$("$shot" "$win" --find 7094db 62 $((ideas_left - 9)) $((ideas_top - 60)) 5 55) || fail "no connection by Ideas"
click_at $line
steady "$win" || fail "the window did not settle after the connection was clicked"
# The connection's pop-ups lie below its hover colour well (blue), one row each: Dash, Show label, Start, End.
set -- $("$shot" "$win" --find 0000ff 0 $((WIDTH - 280)) 60 280 $((HEIGHT - 60))) || fail "no connection inspector"
wx=$(($1 + 70))
wy=$2
pick $wx $((wy + 24)) "Dotted"
pick $wx $((wy + 72)) "None"
pick $wx $((wy + 96)) "Dot"
save
saved_style "{AB94DB42-BDA9-4DEF-83CE-F8E89F6C72B1}" connection.line.dash=2 connection.arrow.type.start=0 connection.arrow.type.end=4 ||
    fail "the connection's dash and arrows are not saved"
echo "chose and saved the connection's dash and arrow heads"

# The window against the headless drawing: both aligned on the Ideas branch, at actual size (View > Actual
# Size, Ctrl+0), since a fitted map's fractional scale smooths the dashes away.
click_at 30 $((HEIGHT - 120))
repainted "$win" xdotool key ctrl+0 || fail "Ctrl+0 changed nothing"
"$shot" "$win" --save "$work/window.ppm" || fail "cannot read the window's pixels"
"$program" --export "$work/scale1.png" "$work/welcome.zvd" >/dev/null || fail "no headless drawing"
/usr/bin/python3 - "$work" "$program" <<'PY' || fail "the window does not draw the connection as labelled"
import operator, re, subprocess, sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
work, program = sys.argv[1], sys.argv[2]
def load(path):
    p = GdkPixbuf.Pixbuf.new_from_file(path)
    return p.get_width(), p.get_height(), p.get_rowstride(), p.get_n_channels(), p.get_pixels()
def yellow(img, right=None, left=0):
    # The box of the branch's yellow, found by a byte pattern over each row (pixel-aligned matches only).
    w, h, stride, n, data = img
    data = bytes(data)
    near = re.compile(rb"(?=[\xf3-\xff][\xd9-\xf1][\x8d-\xa5])")
    xs, ys = [], []
    for y in range(h):
        row = data[y * stride:y * stride + w * n]
        for match in near.finditer(row):
            x, misaligned = divmod(match.start(), n)
            if not misaligned and left <= x < (right or w):
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs), max(ys)
window = load(work + "/window.ppm")
window = window[:4] + (bytes(window[4]),)
# Ideas, right of the root (Plan's icon at the left edge has pixels of the same yellow).
wbox = yellow(window, window[0] - 300, 300)
scale = (wbox[2] - wbox[0]) / (yellow(load(work + "/scale1.png"))[2] - yellow(load(work + "/scale1.png"))[0])
def drawing(document, name):
    subprocess.run([program, "--export", work + "/" + name, "--scale", "%.4f" % scale, document], check=True,
                   stdout=subprocess.DEVNULL)
    return load(work + "/" + name)
def patch(img, x0, y0, width, height):
    # The RGB bytes of a rectangle, white outside the picture.
    w, h, stride, n, data = img
    out = bytearray(b"\xff" * (width * height * 3))
    for row in range(height):
        y = y0 + row
        if not 0 <= y < h:
            continue
        for x in range(max(x0, 0), min(x0 + width, w)):
            o, p = y * stride + x * n, (row * width + x - x0) * 3
            out[p:p + 3] = data[o:o + 3]
    return bytes(out)
# The stretch of the connection above and beside Ideas, with its end.
def difference(img):
    box = yellow(img)
    img = img[:4] + (bytes(img[4]),)
    width = int(wbox[2] - wbox[0]) + 70
    mine = patch(window, wbox[0] - 60, wbox[1] - 45, width, 51)
    best = None
    for dx in range(-2, 3):
        for dy in range(-2, 3):
            theirs = patch(img, box[0] - 60 + dx, box[1] - 45 + dy, width, 51)
            total = sum(map(abs, map(operator.sub, mine, theirs)))
            best = total if best is None else min(best, total)
    return best
# The saved map with the connection's own dash and arrow heads taken out: the master's solid line and arrow.
import re, zipfile
with zipfile.ZipFile(work + "/welcome.zvd") as saved, zipfile.ZipFile(work + "/before.zvd", "w") as before:
    for item in saved.infolist():
        data = saved.read(item.filename)
        if item.filename == "document.styles.xml":
            data = re.sub(rb'<a n="connection\.(line\.dash|arrow\.type\.start|arrow\.type\.end)"[^>]*/>', b"", data)
        before.writestr(item, data)
now = difference(drawing(work + "/welcome.zvd", "now.png"))
before = difference(drawing(work + "/before.zvd", "before.png"))
print("difference from the saved map's drawing %d, from the drawing before %d (scale %.3f)" % (now, before, scale))
sys.exit(0 if now < before * 0.8 else 1)
PY
echo "the window draws the connection as the headless drawing of the saved map"
echo "PASS"
