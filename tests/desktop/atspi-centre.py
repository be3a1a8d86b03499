#!/usr/bin/python3
# Prints "X Y" of the middle of the first element of a Plexmora window named or described as one of the NAMEs, in
# its window's coordinates, or with --within relative to the element named or described as WITHIN before it (found
# only after such an element); read through the desktop's accessibility service (AT-SPI), waiting up to 15 s.
# Exits 1 when there is none.
#   atspi-centre.py [--within WITHIN] NAME...
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import walk  # noqa: E402

args = sys.argv[1:]
within = ""
if args[:1] == ["--within"]:
    within, args = args[1], args[2:]
names = set(args)


def extents(node):
    try:
        return node.get_extents(Atspi.CoordType.WINDOW)
    except Exception:
        return None


def centre():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or "plexmora" not in (app.get_name() or "").lower():
            continue
        app.clear_cache()
        origin = None
        for node in walk(app):
            labels = {node.get_name(), node.get_description()}
            if within and within in labels:
                e = extents(node)
                if e is not None:
                    origin = (e.x, e.y)
            if names & labels:
                e = extents(node)
                if e is None or e.width <= 0 or e.height <= 0 or (within and origin is None):
                    continue
                x, y = origin or (0, 0)
                return e.x - x + e.width // 2, e.y - y + e.height // 2
    return None


Atspi.init()
deadline = time.time() + 15
while time.time() < deadline:
    try:
        found = centre()
    except GLib.GError:
        found = None  # an element went away while the window was read: read it again
    if found:
        print(*found)
        sys.exit(0)
    time.sleep(0.25)
sys.exit(1)
