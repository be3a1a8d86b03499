#!/usr/bin/python3
# Presses and reads named elements of a Plexmora window through the desktop's accessibility service (AT-SPI).
#   atspi-press.py press APP WINDOW NAME   performs the action of the first enabled element named NAME in the
#                                          visible top-level window whose title holds WINDOW (a toolbar button, a
#                                          button of a popover or a panel); waits up to 20 s for it
#   atspi-press.py wait APP WINDOW NAME    waits up to 20 s for an element named NAME (a label's text) in that window
#   atspi-press.py extents APP WINDOW NAME prints "X Y WIDTH HEIGHT" of that element in its window
#   atspi-press.py gone APP WINDOW NAME    waits up to 20 s until no element named NAME shows in that window
# The windows are read and pressed over the bus (Reader): libatspi's own cache of a window that closed while it was
# read crashed the reading process now and then.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import Reader  # noqa: E402


def until(condition, what):
    deadline = time.time() + 20
    while time.time() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    sys.exit("FAIL: " + what)


def main():
    command, app, title, name = sys.argv[1:5]
    reader = Reader(app)

    def named():
        return [e for e in reader.window_elements(title) if e["name"] == name]

    missing = "nothing named %r in a window titled %r" % (name, title)
    if command == "press":
        def pressed():
            found = named()
            for element, states in zip(found, reader.states(found)):
                if states and (Atspi.StateType.ENABLED in states or Atspi.StateType.SENSITIVE in states):
                    answer = reader.press(element)  # None where it has no action or went meanwhile
                    if answer and answer[0]:
                        return True
            return False
        until(pressed, "no enabled %r to press in a window titled %r" % (name, title))
        print("pressed:", repr(name), "in", repr(title))
    elif command == "extents":
        element = until(lambda: next((e for e in named() if e["extents"]), None), missing)
        print(*element["extents"])
    elif command == "gone":
        until(lambda: not named(), "%r still in a window titled %r" % (name, title))
        print("gone:", repr(name), "from", repr(title))
    elif command == "wait":
        until(named, missing)
        print("found:", repr(name), "in", repr(title))
    else:
        sys.exit("unknown command " + command)


main()
