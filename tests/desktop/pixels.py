#!/usr/bin/python3
# Reads a window's picture (as xwindowshot --save writes it) in a box X Y WIDTH HEIGHT of the window:
#   pixels.py contrast PICTURE X Y WIDTH HEIGHT [--dark]
#       the box's background (its commonest colour) and its text (the pixel farthest from it in luminance): exits 1
#       unless their contrast is 4.5 at least, nor (--dark) unless the background is dark; prints both and the text's
#       bounding box "LEFT TOP RIGHT BOTTOM"
#   pixels.py rows PICTURE X Y WIDTH HEIGHT
#       a text field's line (the box is the field): its text (pixels far from the commonest colour, between the
#       field's side edges) keeps at least one clear row from the field's top and bottom edges (rows mostly of edge
#       colour), as text too tall for its field does not
#   pixels.py faces PICTURE X Y WIDTH HEIGHT
#       no light-grey face in the dark look: exits 1 when light grey pixels (luminance above 0.35, channels within 24
#       of each other) joined side by side make a patch of 900 pixels or more, as a button's or a well's face would;
#       glyphs of light text are far smaller. Prints the largest patch's size and box
#   pixels.py whole PICTURE X Y WIDTH HEIGHT
#       a button's label: its text (pixels far from the commonest colour, 3 pixels in from the edges, past the
#       border) lies whole inside the box with room on both sides and does not end in an ellipsis (three small blobs
#       on one line)
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

command, picture = sys.argv[1], sys.argv[2]
left, top, width, height = map(int, sys.argv[3:7])
p = GdkPixbuf.Pixbuf.new_from_file(picture)
stride, n, data = p.get_rowstride(), p.get_n_channels(), p.get_pixels()
right, bottom = min(left + width, p.get_width()), min(top + height, p.get_height())
left, top = max(0, left), max(0, top)


def pixel(x, y):
    o = y * stride + x * n
    return data[o], data[o + 1], data[o + 2]


def luminance(c):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def commonest(points):
    counts = {}
    for x, y in points:
        c = pixel(x, y)
        counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def hexed(c):
    return "%02x%02x%02x" % c


box = [(x, y) for y in range(top, bottom) for x in range(left, right)]
if not box:
    sys.exit("the box lies outside the picture")
if command == "contrast":
    background = commonest(box)
    text = [(x, y) for x, y in box if contrast(pixel(x, y), background) >= 3]
    if not text:
        sys.exit("no text on %s in the box" % hexed(background))
    ink = max((pixel(x, y) for x, y in text), key=lambda c: abs(luminance(c) - luminance(background)))
    xs, ys = [x for x, _ in text], [y for _, y in text]
    print("background %s text %s contrast %.1f text box %d %d %d %d" %
          (hexed(background), hexed(ink), contrast(ink, background), min(xs), min(ys), max(xs), max(ys)))
    if "--dark" in sys.argv and luminance(background) > 0.05:
        sys.exit("the background %s is not dark" % hexed(background))
    if contrast(ink, background) < 4.5:
        sys.exit("the text %s has a contrast of %.1f on %s" % (hexed(ink), contrast(ink, background), hexed(background)))
elif command == "whole":
    inner = [(x, y) for x, y in box if left + 3 <= x < right - 3 and top + 3 <= y < bottom - 3]
    face = commonest(inner)
    text = {(x, y) for x, y in inner if contrast(pixel(x, y), face) >= 3}
    if not text:
        sys.exit("the label draws no text")
    x0, x1 = min(x for x, _ in text), max(x for x, _ in text)
    print("text %d..%d in the button %d..%d" % (x0, x1, left, right - 1))
    if x0 <= left + 4 or x1 >= right - 5:
        sys.exit("the label reaches the button's edge (text %d..%d, button %d..%d)" % (x0, x1, left, right - 1))
    points, blobs = set(text), []
    while points:
        stack = [min(points)]
        points.discard(stack[0])
        blob = []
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
    y0, y1 = min(y for _, y in text), max(y for _, y in text)
    small = max(3, (y1 - y0) // 5)

    def dot(b):
        return max(x for x, _ in b) - min(x for x, _ in b) < small and max(y for _, y in b) - min(y for _, y in b) < small
    if len(blobs) >= 3 and all(dot(b) for b in blobs[-3:]):
        sys.exit("the label ends in an ellipsis")
elif command == "rows":
    face = commonest(box)
    columns = range(left + 3, right - 3)
    inked = [sum(contrast(pixel(x, y), face) >= 3 for x in columns) for y in range(top, bottom)]
    if not any(inked[1:-1]):
        sys.exit("the field draws no text")
    edge = [n >= 0.6 * len(columns) for n in inked]

    def clearance(rows):
        # Rows of text ink past the edge rows before the first clear row: none when the text keeps clear.
        i = 0
        while i < len(rows) and edge[rows[i]]:
            i += 1
        return i < len(rows) and inked[rows[i]] == 0

    indexes = list(range(len(inked)))
    first = min(i for i in indexes if inked[i] and not edge[i])
    last = max(i for i in indexes if inked[i] and not edge[i])
    print("text rows %d..%d in the field %d..%d" % (top + first, top + last, top, bottom - 1))
    if not clearance(indexes) or not clearance(indexes[::-1]):
        sys.exit("the text reaches the field's edge (text rows %d..%d, field %d..%d)" %
                 (top + first, top + last, top, bottom - 1))
elif command == "faces":
    def light_grey(c):
        return max(c) - min(c) <= 24 and luminance(c) > 0.35
    points = {(x, y) for x, y in box if light_grey(pixel(x, y))}
    largest = []
    while points:
        stack = [points.pop()]
        patch = []
        while stack:
            x, y = stack.pop()
            patch.append((x, y))
            for near in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if near in points:
                    points.discard(near)
                    stack.append(near)
        if len(patch) > len(largest):
            largest = patch
    if largest:
        xs, ys = [x for x, _ in largest], [y for _, y in largest]
        print("largest light grey patch %d pixels in %d %d %d %d" % (len(largest), min(xs), min(ys), max(xs), max(ys)))
    else:
        print("no light grey")
    if len(largest) >= 900:
        sys.exit("a light grey face of %d pixels" % len(largest))
else:
    sys.exit("usage: pixels.py contrast|faces|whole|rows PICTURE X Y WIDTH HEIGHT [--dark]")
