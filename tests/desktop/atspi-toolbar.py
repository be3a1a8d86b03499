#!/usr/bin/python3
# Reads the toolbar of a Plexmora window and the elements of its sheets through the desktop's accessibility
# service (AT-SPI), in the coordinates of the window (GTK knows no others).
#   atspi-toolbar.py items APP WINDOW        prints the buttons shown in the header bar of the visible window whose
#                                            title holds WINDOW, left to right, one "X Y NAME" (their middle) a line;
#                                            waits for the bar
#   atspi-toolbar.py center APP WINDOW NAME  prints "X Y", the middle of the first element named NAME in that
#                                            window (a check box of a sheet); waits for it
# The trees are read over the bus a level at a time (Reader): read node by node through libatspi, a window with a
# toolbar took seconds a reading on a loaded machine.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import HANG_BOUND, Reader  # noqa: E402

BUTTONS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX)


def middle(element):
    x, y, w, h = element["extents"]
    return x + w // 2, y + h // 2, w, h


def header_items(reader, title):
    # The header bar lies above the menu bar; a button's own inner button is not an item of its own.
    found = reader.window_elements(title, lambda e: e["role"] not in BUTTONS)
    bar = next((e for e in found if e["role"] == Atspi.Role.MENU_BAR and e["extents"]), None)
    if bar is None:
        return []
    top = bar["extents"][1]
    items = []
    for element in found:
        if element["role"] in BUTTONS and element["extents"]:
            x, y, w, h = middle(element)
            if w > 0 and h > 0 and y < top:
                items.append((x, y, element["name"]))
    return sorted(items)


def named(reader, title, name):
    return next((e for e in reader.window_elements(title) if e["name"] == name and e["extents"]), None)


def retry(read, what):
    deadline = time.time() + HANG_BOUND
    while time.time() < deadline:
        found = read()
        if found:
            return found
        time.sleep(0.1)
    sys.exit("FAIL: " + what)


def main():
    command, app, title = sys.argv[1:4]
    reader = Reader(app)
    if command == "items":
        for x, y, name in retry(lambda: header_items(reader, title), "no header bar in a window titled %r" % title):
            print(x, y, name)
    elif command == "center":
        name = sys.argv[4]
        element = retry(lambda: named(reader, title, name), "nothing named %r in a window titled %r" % (name, title))
        x, y, _, _ = middle(element)
        print(x, y)
    else:
        sys.exit("unknown command " + command)


main()
