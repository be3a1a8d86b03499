#!/usr/bin/python3
# Presses and reads named elements of a Plexmora window through the desktop's accessibility service (AT-SPI).
#   atspi-press.py press APP WINDOW NAME   performs the action of the first enabled element named NAME in the
#                                          visible top-level window whose title holds WINDOW (a toolbar button, a
#                                          button of a popover or a panel); waits up to 20 s for it
#   atspi-press.py wait APP WINDOW NAME    waits up to 20 s for an element named NAME (a label's text) in that window
#   atspi-press.py extents APP WINDOW NAME prints "X Y WIDTH HEIGHT" of that element in its window
#   atspi-press.py gone APP WINDOW NAME    waits up to 20 s until no element named NAME shows in that window
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import walk, windows  # noqa: E402


def named(app, title, name, usable):
    def candidates():
        return [n for w in windows(app, title) for n in walk(w) if n.get_name() == name and usable(n)]

    deadline = time.time() + 20
    while time.time() < deadline:
        try:
            found = candidates()
        except GLib.GError:
            found = []  # an element went away while the window was read: read it again
        if found:
            return found[0]
        time.sleep(0.25)
    sys.exit("FAIL: nothing named %r in a window titled %r" % (name, title))


def enabled(node):
    states = node.get_state_set()
    return node.get_n_actions() > 0 and (states.contains(Atspi.StateType.ENABLED)
                                         or states.contains(Atspi.StateType.SENSITIVE))


def main():
    Atspi.init()
    command, app, title, name = sys.argv[1:5]
    if command == "press":
        named(app, title, name, enabled).do_action(0)
        print("pressed:", repr(name), "in", repr(title))
    elif command == "extents":
        extents = named(app, title, name, lambda n: True).get_extents(Atspi.CoordType.WINDOW)
        print(extents.x, extents.y, extents.width, extents.height)
    elif command == "gone":
        deadline = time.time() + 20
        while any(n.get_name() == name for w in windows(app, title) for n in walk(w)):
            if time.time() > deadline:
                sys.exit("FAIL: %r still in a window titled %r" % (name, title))
            time.sleep(0.25)
        print("gone:", repr(name), "from", repr(title))
    elif command == "wait":
        named(app, title, name, lambda n: True)
        print("found:", repr(name), "in", repr(title))
    else:
        sys.exit("unknown command " + command)


main()
