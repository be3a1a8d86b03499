#!/usr/bin/python3
# Reads the toolbar of a Plexmora window and the elements of its sheets through the desktop's accessibility
# service (AT-SPI), in the coordinates of the window (GTK knows no others).
#   atspi-toolbar.py items APP WINDOW        prints the buttons shown in the header bar of the visible window whose
#                                            title holds WINDOW, left to right, one "X Y NAME" (their middle) a line;
#                                            waits up to 20 s for the bar
#   atspi-toolbar.py center APP WINDOW NAME  prints "X Y", the middle of the first element named NAME in that
#                                            window (a check box of a sheet); waits up to 20 s for it
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import walk, windows  # noqa: E402

BUTTONS = ("push button", "toggle button", "check box")


def middle(node):
    e = node.get_extents(Atspi.CoordType.WINDOW)
    return e.x + e.width // 2, e.y + e.height // 2, e.width, e.height


def header_items(window):
    # The header bar lies above the menu bar; a button's own inner button is not an item of its own.
    bar = next((n for n in walk(window) if n.get_role_name() == "menu bar"), None)
    if bar is None:
        return []
    top = bar.get_extents(Atspi.CoordType.WINDOW).y
    items = []

    def visit(node, depth=0):
        if node is None or depth > 40:
            return
        if node.get_role_name() in BUTTONS:
            x, y, w, h = middle(node)
            if w > 0 and h > 0 and y < top:
                items.append((x, y, node.get_name()))
            return
        for i in range(node.get_child_count()):
            visit(node.get_child_at_index(i), depth + 1)

    visit(window)
    return sorted(items)


def retry(read, what):
    deadline = time.time() + 20
    while time.time() < deadline:
        try:
            found = read()
        except GLib.GError:
            found = None  # an element went away while the window was read: read it again
        if found:
            return found
        time.sleep(0.25)
    sys.exit("FAIL: " + what)


def main():
    Atspi.init()
    command, app, title = sys.argv[1:4]
    if command == "items":
        items = retry(lambda: next((i for w in windows(app, title) for i in [header_items(w)] if i), None),
                      "no header bar in a window titled %r" % title)
        for x, y, name in items:
            print(x, y, name)
    elif command == "center":
        name = sys.argv[4]
        node = retry(lambda: next((n for w in windows(app, title) for n in walk(w) if n.get_name() == name), None),
                     "nothing named %r in a window titled %r" % (name, title))
        x, y, _, _ = middle(node)
        print(x, y)
    else:
        sys.exit("unknown command " + command)


main()
