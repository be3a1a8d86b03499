#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=morning-dark-session.sh, under openbox): the welcome map on a dark
# desktop with a 14-point interface font, set in GTK's settings. The desktop is dark by the dark preference in GTK's
# settings, or with MORNING_DARK_BY=theme by GTK_THEME=Adwaita:dark. The drawn sidebar and zoom strip take the dark
# background and light text (the check boxes' labels show light on dark), the zoom strip grows with the font so
# that its labels stand whole inside it, and the map without a background of its own lies on a dark page. The format
# bar, shown by a click on View in the menu bar and one on "Show Format Bar", shows the labels of the controls of a
# branch, a comment and a picture readable: light on its dark background, whole inside the bar, clear of the sidebar
# and without "…".
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# GTK's own drawing (the header bar) by cairo: quicker to start on a virtual display than its GL renderer.
export GSK_RENDERER=cairo
mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
if [ "${MORNING_DARK_BY:-}" = theme ]; then
    export GTK_THEME=Adwaita:dark
    printf '[Settings]\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
else
    printf '[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
fi
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$win")"
sidebar="$((WIDTH - 270)) 120 260 $((HEIGHT - 160))"
# The sidebar's background is the dark window background, not the light grey (once the window's first frame, late
# on a busy machine, shows it); then the window is looked at once it has stopped repainting.
wait_for "$shot" "$win" --find 303030 3 $sidebar >/dev/null || fail "the sidebar is not dark"
steady "$win" || fail "the window kept repainting"
# Its check boxes' labels are light text (contrast with the dark background).
set -- $("$shot" "$win" --bounds f2f2f2 30 $sidebar) || fail "no light text in the sidebar"
[ $(($3 - $1)) -gt 60 ] || fail "too little light text in the sidebar ($*)"
# The zoom strip along the bottom is dark, as high as the 14-point font asks (22 points at the usual 11), and its
# light labels lie whole inside it.
strip="4 $((HEIGHT - 60)) 300 60"
set -- $("$shot" "$win" --bounds 303030 3 $strip) || fail "the zoom strip is not dark"
top=$2 bottom=$4
[ $((bottom - top)) -ge 26 ] || fail "the zoom strip is too low for the font ($top..$bottom)"
set -- $("$shot" "$win" --bounds f2f2f2 30 4 "$top" 300 $((bottom - top + 1))) || fail "no light text in the zoom strip"
[ "$2" -gt "$top" ] && [ "$4" -lt "$bottom" ] || fail "the zoom strip's labels are cut ($*, strip $top..$bottom)"
[ $(($3 - $1)) -gt 60 ] || fail "too little light text in the zoom strip ($*)"
# The map lies on a dark page.
"$shot" "$win" --find 292929 2 20 80 300 200 >/dev/null || fail "the map's page is not dark"
echo "the sidebar, the zoom strip and the map's page follow the dark desktop and the large font"

# Clicks the middle of the map element named NAME.
click_named() {
    set -- $(/usr/bin/python3 "$here/atspi-press.py" extents plexmora "" "$1") || fail "no $1 on the map"
    xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
    # Away from the controls, so that none is drawn hovered.
    xdotool mousemove --window "$win" 3 3
}
# Exits 1 unless each label named is drawn readable in the format bar, in the window's picture FILE: the bar is the
# band of its background colour below the menu bar; each label's text (right of a check box's box) lies whole
# inside it, left of the sidebar, with a contrast of at least 4.5 against its background, and does not end in "…"
# (three dots on the baseline).
bar_labels_readable() {
    /usr/bin/python3 - "$@" <<'PY'
import sys
import gi
gi.require_version("Atspi", "2.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Atspi, GdkPixbuf
import atspi_tree  # noqa: F401
picture, sidebar, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
p = GdkPixbuf.Pixbuf.new_from_file(picture)
width, height, stride, n, data = p.get_width(), p.get_height(), p.get_rowstride(), p.get_n_channels(), p.get_pixels()
def pixel(x, y):
    o = y * stride + x * n
    return data[o], data[o + 1], data[o + 2]
def luminance(c):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b
def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)
desktop = Atspi.get_desktop(0)
app = next(desktop.get_child_at_index(i) for i in range(desktop.get_child_count())
           if "plexmora" in (desktop.get_child_at_index(i).get_name() or "").lower())
app.clear_cache()
nodes = list(walk(app))
menu_bar = next(n for n in nodes if n.get_role_name() == "menu bar").get_extents(Atspi.CoordType.WINDOW)
# The bar: below the menu bar's rows (from the middle of the bar as the service places it, its colour the commonest
# there), the rows where the bar's own colour covers a tenth of the document area's width at least.
def commonest(y):
    row = [pixel(x, y) for x in range(0, sidebar, 2)]
    return max(set(row), key=row.count)
def row_share(y, colour):
    return sum(pixel(x, y) == colour for x in range(0, sidebar, 2)) / len(range(0, sidebar, 2))
y = menu_bar.y + menu_bar.height // 2
menu_colour = commonest(y)
while y + 1 < height and row_share(y, menu_colour) > 0.33:
    y += 1
background = commonest(y)
top = bottom = y
while bottom + 1 < height and row_share(bottom + 1, background) > 0.1:
    bottom += 1
if bottom - top < 16:
    sys.exit("no format bar below the menu bar (rows %d..%d)" % (top, bottom))
def ink(x, y):
    c = pixel(x, y)
    return max(abs(a - b) for a, b in zip(c, background)) > 60
def accent(x, y):
    r, g, b = pixel(x, y)
    return b - r > 50
# Each label named: a label's own element, else the control it names (a check box), in the bar.
places = []
for label in labels:
    found = [n for n in nodes if n.get_name() == label]
    found = [n for n in found if n.get_role_name() == "label"] or found
    found = [n.get_extents(Atspi.CoordType.WINDOW) for n in found]
    found = [e for e in found if e.width > 0 and e.x + e.width // 2 < sidebar]
    if not found:
        sys.exit("no control labelled %r in the format bar" % label)
    places += [(label, e) for e in found]
# The service's places lie a few pixels off the drawn ones: the first check box's box (drawn a pixel inside it)
# tells by how much across.
boxes = [e for label, e in places if label == "Include in export"]
box = [x for x in range(max(0, boxes[0].x - 12), boxes[0].x + 30) if any(accent(x, y) for y in range(top, bottom + 1))]
if not box:
    sys.exit("no check box in the format bar")
shift = min(box) - (boxes[0].x + 1)
for label, e in places:
    left, right = max(0, e.x + shift - 1), min(sidebar, e.x + shift + e.width + 1)
    columns = [x for x in range(left, right) if any(ink(x, y) for y in range(top, bottom + 1))]
    # A check box's box (the accent colour, or its border before the first gap) comes first.
    boxed = [x for x in columns if any(accent(x, y) for y in range(top, bottom + 1))]
    if boxed:
        columns = [x for x in columns if x > max(boxed) + 1]
    if not columns:
        sys.exit("the label %r draws no text in the bar" % label)
    text = [(x, y) for x in columns for y in range(top, bottom + 1) if ink(x, y)]
    x0, x1 = min(x for x, _ in text), max(x for x, _ in text)
    y0, y1 = min(y for _, y in text), max(y for _, y in text)
    if y0 <= top or y1 >= bottom:
        sys.exit("the label %r is cut by the bar's edge (text rows %d..%d, bar %d..%d)" % (label, y0, y1, top, bottom))
    if x1 >= sidebar - 1:
        sys.exit("the label %r runs under the sidebar (text to %d)" % (label, x1))
    colour = max((pixel(x, y) for x, y in text), key=lambda c: abs(luminance(c) - luminance(background)))
    lighter, darker = sorted((luminance(colour), luminance(background)), reverse=True)
    contrast = (lighter + 0.05) / (darker + 0.05)
    if contrast < 4.5:
        sys.exit("the label %r has a contrast of %.1f against the bar" % (label, contrast))
    # The glyphs' blobs from the left; an ellipsis ends in three small ones on one line.
    points, blobs = set(text), []
    while points:
        stack, blob = [min(points)], []
        points.discard(stack[0])
        while stack:
            x, y = stack.pop()
            blob.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in points:
                        points.discard((x + dx, y + dy))
                        stack.append((x + dx, y + dy))
        blobs.append(blob)
    blobs.sort(key=lambda b: min(x for x, _ in b))
    small = max(3, (y1 - y0) // 5)
    def dot(b):
        return max(x for x, _ in b) - min(x for x, _ in b) < small and max(y for _, y in b) - min(y for _, y in b) < small
    if len(blobs) >= 3 and all(dot(b) for b in blobs[-3:]):
        sys.exit("the label %r ends in an ellipsis" % label)
    print("%s: text %d..%d x %d..%d in the bar %d..%d, contrast %.1f" % (label, x0, x1, y0, y1, top, bottom, contrast))
PY
}
menu_click View "Show Format Bar" || fail "View > Show Format Bar was not reached with the pointer"
# A branch, a comment, and the root's picture (the middle of the root) with the root: the picture's name and size
# fields and both check boxes.
for object in "Plan:Include in export" "Drag me anywhere:Include in export" \
    "Welcome to Plexmora:Include in export:Name:Width:Height"; do
    IFS=:
    set -- $object
    unset IFS
    click_named "$1"
    shift
    # Looked at again until the bar shows the selected object's labels, drawn and still.
    bar_shown() {
        steady "$win" && "$shot" "$win" --save "$work/bar.ppm" &&
            bar_labels_readable "$work/bar.ppm" $((WIDTH - 273)) "$@" >"$work/bar.txt" 2>&1
    }
    wait_for bar_shown "$@" || { cat "$work/bar.txt"; fail "the format bar's labels are not readable with ${object%%:*} selected"; }
    cat "$work/bar.txt"
done
echo "the format bar's labels are readable on the dark desktop with the large font"
