#!/usr/bin/python3
# Presses and reads named elements of a Plexmora window through the desktop's accessibility service (AT-SPI).
#   atspi-press.py press APP WINDOW NAME [ROLE]  performs the action of the first enabled element named NAME in the
#                                          visible top-level window whose title holds WINDOW (a toolbar button, a
#                                          button of a popover or a panel); waits for it
#   atspi-press.py wait APP WINDOW NAME    waits for an element named NAME (a label's text) in that window
#   atspi-press.py extents APP WINDOW NAME prints "X Y WIDTH HEIGHT" of that element in its window
#   atspi-press.py gone APP WINDOW NAME    waits until no element named NAME shows in that window
#   atspi-press.py match APP WINDOW REGEX  waits for an element whose name matches the regular expression whole
#   atspi-press.py typing APP WINDOW       waits until a text field of that window has the keyboard focus
#   atspi-press.py focused APP WINDOW NAME [ROLE]  waits until the element named NAME has the keyboard focus
#   atspi-press.py listed APP WINDOW NAME  waits until a list shows an item named NAME (or holding a label of
#                                          that name) and one of the list's items has the keyboard focus: an open
#                                          pop-up's list takes the keys
#   atspi-press.py selected APP WINDOW NAME  waits until the element named NAME is selected; with the
#                                          NAME "Root branch", the element so described (a map's root branch)
#   atspi-press.py task APP WINDOW         waits for the bar of a task (not a summary task) in the Gantt chart of
#                                          that window, laid out; prints "X Y WIDTH HEIGHT" of the first one
#   atspi-press.py menu APP WINDOW NAME    waits for the menu item NAME of an open menu, then presses Down
#                                          until it has the keyboard focus, each press once the last has moved it
# Each wait lasts up to the sessions' hang bound. With ROLE ("label", "menu item"), only elements of that role count;
# the window itself never does.
# The windows are read and pressed over the bus (Reader): libatspi's own cache of a window that closed while it was
# read crashed the reading process now and then.
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import HANG_BOUND, Reader  # noqa: E402


def until(condition, what, seconds=HANG_BOUND):
    """Waits for the condition; fails saying `what` when it does not come (returns None when `what` is None)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    if what is None:
        return None
    sys.exit("FAIL: " + (what() if callable(what) else what))


def main():
    command, app, title = sys.argv[1:4]
    name = sys.argv[4] if len(sys.argv) > 4 else None
    role = sys.argv[5] if len(sys.argv) > 5 else None
    reader = Reader(app)

    def role_named(element):
        nick = getattr(element["role"], "value_nick", str(element["role"]))
        return nick.replace("-", " ") == role

    def named():
        return [e for e in reader.window_elements(title)
                if e["name"] == name and e["parent"] is not None and (role is None or role_named(e))]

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
    elif command == "typing":
        def typing():
            fields = [e for e in reader.window_elements(title) if e["role"] in (Atspi.Role.TEXT, Atspi.Role.ENTRY)]
            return any(states and Atspi.StateType.FOCUSED in states for states in reader.states(fields))

        def fields():
            found = [e for e in reader.window_elements(title) if e["role"] in (Atspi.Role.TEXT, Atspi.Role.ENTRY)]
            return [(e["name"], sorted(int(s) for s in (states or ()))) for e, states in zip(found, reader.states(found))]
        until(typing, lambda: "no text field has the keyboard in a window titled %r (fields and their states: %r)"
              % (title, fields()))
        print("typing into", repr(title))
    elif command == "focused":
        def focused():
            found = named()
            return any(states and Atspi.StateType.FOCUSED in states for states in reader.states(found))
        until(focused, "%r has not the keyboard in a window titled %r" % (name, title))
        print("focused:", repr(name), "in", repr(title))
    elif command == "listed":
        def listed():
            elements = reader.window_elements(title)
            by_path = {e["path"]: e for e in elements}
            for element in elements:
                if element["name"] != name:
                    continue
                # The item holding the label (a row may hold it in a box of its own).
                item = element
                for _ in range(3):
                    if item is None or item["role"] == Atspi.Role.LIST_ITEM:
                        break
                    item = by_path.get(item["parent"])
                shown_in = by_path.get(item["parent"]) if item and item["role"] == Atspi.Role.LIST_ITEM else None
                if shown_in is None:
                    continue
                items = [by_path[child] for child in shown_in["children"] if child in by_path]
                if any(states and Atspi.StateType.FOCUSED in states for states in reader.states(items)):
                    return True
            return False
        until(listed, "no list with %r has the keyboard in a window titled %r" % (name, title))
        print("listed:", repr(name), "in", repr(title))
    elif command == "selected":
        def selected():
            found = named() if name != "Root branch" else [
                e for e in reader.window_elements(title) if e["description"] == "Root branch"]
            return any(states and Atspi.StateType.SELECTED in states for states in reader.states(found))
        until(selected, "%r is not selected in a window titled %r" % (name, title))
        print("selected:", repr(name), "in", repr(title))
    elif command == "menu":
        role = "menu item"

        # The focused elements with their states: a Down that only takes the selection off an item (onto a gap
        # between sections) changes them too.
        def focused():
            items = [e for e in reader.window_elements(title) if e["parent"] is not None]
            return tuple((element["path"], element["name"], tuple(sorted(int(s) for s in states)))
                         for element, states in zip(items, reader.states(items))
                         if states and Atspi.StateType.FOCUSED in states)
        until(named, "no menu item %r open in a window titled %r" % (name, title))
        for _ in range(40):
            now = focused()
            # Reached once focused, and selected where the menu selects its items.
            if any(n[1] == name and (int(Atspi.StateType.SELECTED) in n[2] or int(Atspi.StateType.SELECTABLE) not in n[2])
                   for n in now):
                print("focused:", repr(name), "in", repr(title))
                return
            subprocess.run(["xdotool", "key", "Down"], check=True)
            # A Down onto a section's gap between items shows nowhere: after a while without a change the next
            # press follows (one too many wraps round the menu to the item again).
            until(lambda: focused() != now, None, 2)
        sys.exit("FAIL: Down never reached %r in %r" % (name, title))
    elif command == "task":
        def bar():
            elements = reader.window_elements(title)
            charts = {e["path"] for e in elements if e["name"] == "Gantt View"}
            return next((e for e in elements if e["parent"] in charts and e["description"].split()[-1:] == ["Task"]
                         and "Summary" not in e["description"]
                         and e["extents"] and e["extents"][2] > 0 and e["extents"][3] > 0), None)
        print(*until(bar, "no task bar in a Gantt chart of a window titled %r" % title)["extents"])
    elif command == "match":
        found = until(lambda: [e for e in reader.window_elements(title)
                               if e["parent"] is not None and re.fullmatch(name, e["name"])], missing)
        print("found:", repr(found[0]["name"]), "in", repr(title))
    elif command == "wait":
        until(named, missing)
        print("found:", repr(name), "in", repr(title))
    else:
        sys.exit("unknown command " + command)


main()
