#!/usr/bin/python3
# Reads a Plexmora window through the desktop's accessibility service (AT-SPI) and presses map elements.
#   atspi-map.py check APP          waits for the map ("Mind Map") and its root and main branches; prints them
#   atspi-map.py press APP KIND     performs the action of the first element described as KIND ("Main branch")
#                                   and waits until it, and no other branch, is selected
#   atspi-map.py grid APP           waits for the media library's thumbnail grid ("Grid"), prints its items' names,
#                                   presses the second item and waits until it alone is selected
#   atspi-map.py category APP NAME  waits for the row NAME in an outline of categories (a tree), presses it and waits
#                                   until it alone is selected
#   atspi-map.py extents APP NAME [ROLE]  prints "X Y WIDTH HEIGHT" of the first element named NAME (and of that
#                                   role: "label"), in its window
#   atspi-map.py activate APP NAME  performs the action of the first element named or described as NAME (a
#                                   toolbar button) once it is enabled
#   atspi-map.py focused APP NAME   exits 0 when a menu item named NAME has the keyboard focus, 1 when none has
#   atspi-map.py marker APP TITLE   waits for the marker button TITLE among the groups of markers, checks that its
#                                   group is labelled and its buttons named, checks its place and presses it
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import HANG_BOUND, Reader, application, walk  # noqa: E402


def elements(name):
    app = application(name)
    if app is None:
        return []
    app.clear_cache()
    return list(walk(app))


def selected(node):
    return node.get_state_set().contains(Atspi.StateType.SELECTED)


def wait_for(condition, what):
    deadline = time.time() + HANG_BOUND
    while time.time() < deadline:
        try:
            found = condition()
        except (GLib.GError, AttributeError, IndexError):
            found = None  # an element went away while the window was read: read it again
        if found:
            return found
        time.sleep(0.25)
    sys.exit("FAIL: " + what)


def branches(name):
    return [n for n in elements(name) if (n.get_description() or "").endswith("branch")]


def grid_items(name):
    grids = [n for n in elements(name) if n.get_name() == "Grid"]
    if not grids:
        return []
    grid = grids[0]
    return [grid.get_child_at_index(i) for i in range(grid.get_child_count())]


def check_grid(app):
    items = wait_for(lambda: [n for n in grid_items(app) if n.get_name()], "no named thumbnails in the grid")
    names = [n.get_name() for n in items]
    print("grid items:", names[:8], "of", len(names))
    if len(items) < 2:
        sys.exit("FAIL: fewer than two thumbnails")
    target = items[1]
    print("thumbnail:", target.get_role_name(), repr(target.get_name()), repr(target.get_description()))
    if target.get_description() != "layout item":
        sys.exit("FAIL: a thumbnail is not described as a layout item")
    extents = target.get_extents(Atspi.CoordType.WINDOW)
    if extents.width <= 0 or extents.height <= 0:
        sys.exit("FAIL: the thumbnail has no extent")
    if target.get_n_actions() < 1:
        sys.exit("FAIL: the thumbnail has no action")
    title = target.get_name()
    perform(lambda: [n for n in grid_items(app) if n.get_name() == title], "pressing the thumbnail %r" % title)

    def only_target_selected():
        return [n.get_name() for n in grid_items(app) if selected(n)] == [title]

    wait_for(only_target_selected, "pressing the thumbnail %r did not select it alone" % title)
    print("selected thumbnail:", repr(title))


def choose_category(app, name):
    def trees():
        return [n for n in elements(app) if n.get_role() == Atspi.Role.TREE]

    def rows():
        found = trees()
        if not found:
            return []
        tree = found[0]
        return [tree.get_child_at_index(i) for i in range(tree.get_child_count())]

    wait_for(lambda: [n for n in rows() if n.get_name()], "no named rows in an outline")
    print("categories:", [n.get_name() for n in rows()])
    target = wait_for(lambda: [n for n in rows() if n.get_name() == name], "no category %r" % name)[0]
    print("category:", target.get_role_name(), repr(target.get_name()), repr(target.get_description()))
    if target.get_role() != Atspi.Role.TREE_ITEM:
        sys.exit("FAIL: a category is not a tree item")
    if target.get_n_actions() < 1:
        sys.exit("FAIL: the category has no action")
    perform(lambda: [n for n in rows() if n.get_name() == name], "pressing the category %r" % name)
    wait_for(lambda: [n.get_name() for n in rows() if selected(n)] == [name],
             "pressing the category %r did not select it alone" % name)
    print("selected category:", repr(name))


def named(app, name):
    return wait_for(lambda: [n for n in elements(app) if n.get_name() == name], "nothing named %r" % name)[0]


# The toolbar's buttons and the marker popover are read and pressed over the bus (Reader): libatspi's own cache of
# the popover's buttons, rebuilt while it reads them, crashed the reading process now and then.
def enabled_on_bus(reader, element):
    states = reader.states([element])[0] or set()
    return Atspi.StateType.ENABLED in states or Atspi.StateType.SENSITIVE in states


def press_on_bus(reader, find, what):
    """Presses the first element find() gives, found afresh until the press goes through."""
    wait_for(lambda: (reader.press(find()[0]) or (False,))[0], what)


def activate(app, name):
    reader = Reader(app)

    def enabled_ones():
        return [e for e in reader.elements() if name in (e["name"], e["description"]) and enabled_on_bus(reader, e)]

    wait_for(enabled_ones, "no enabled %r to activate" % name)
    press_on_bus(reader, enabled_ones, "activating %r" % name)
    print("activated:", repr(name))


def press_marker(app, title):
    reader = Reader(app)

    def markers(found):
        groups = {e["path"]: e for e in found if e["description"] == "group"}
        return [(e, groups[e["parent"]]) for e in found
                if e["name"] == title and e["description"] == "button" and e["parent"] in groups]

    # The popover's buttons may be rebuilt while they are read: the marker, its group and its place are read
    # together, once it is enabled, again until one reading holds.
    def reading():
        found = reader.elements()
        marker, group = markers(found)[0]
        names = {e["path"]: e["name"] for e in found}
        if not enabled_on_bus(reader, marker) or any(child not in names for child in group["children"]):
            return None
        return group["name"], [names[child] for child in group["children"]], marker["role"], marker["extents"]

    label, names, role, extents = wait_for(reading, "no enabled marker button %r in a group" % title)
    print("marker group:", repr(label), names)
    if not label:
        sys.exit("FAIL: the group of markers has no label")
    if not all(names):
        sys.exit("FAIL: a marker button of the group has no name")
    print("marker:", role.value_nick if isinstance(role, Atspi.Role) else role, repr(title))
    if role != Atspi.Role.PUSH_BUTTON:
        sys.exit("FAIL: the marker is not a button")
    if extents is None or extents[2] <= 0 or extents[3] <= 0:
        sys.exit("FAIL: the marker has no extent")
    press_on_bus(reader, lambda: [marker for marker, _ in markers(reader.elements())], "pressing the marker %r" % title)
    print("pressed marker:", repr(title))


def perform(find, what):
    """Performs the action of the first element find() gives, found afresh until the action goes through (an
    element may go away between reading and pressing)."""
    wait_for(lambda: find()[0].do_action(0), what)


def main():
    command, app = sys.argv[1], sys.argv[2]
    if command == "activate":
        activate(app, sys.argv[3])
        return
    if command == "marker":
        press_marker(app, sys.argv[3])
        return
    Atspi.init()
    if command == "grid":
        check_grid(app)
        return
    if command == "category":
        choose_category(app, sys.argv[3])
        return
    if command == "extents":
        role = sys.argv[4] if len(sys.argv) > 4 else None
        found = wait_for(lambda: [n for n in elements(app) if n.get_name() == sys.argv[3] and
                                  (role is None or n.get_role_name() == role)], "nothing named %r" % sys.argv[3])[0]
        extents = found.get_extents(Atspi.CoordType.WINDOW)
        print(extents.x, extents.y, extents.width, extents.height)
        return
    if command == "focused":
        items = [n for n in elements(app) if n.get_name() == sys.argv[3] and n.get_role_name() == "menu item"]
        sys.exit(0 if any(n.get_state_set().contains(Atspi.StateType.FOCUSED) for n in items) else 1)
    if command == "check":
        area = wait_for(lambda: [n for n in elements(app) if n.get_name() == "Mind Map"], "no map in the tree")[0]
        print("map:", area.get_role_name(), area.get_child_count(), "children")
        found = wait_for(lambda: [n for n in branches(app) if n.get_description() == "Root branch"], "no root branch")
        root = found[0]
        print("root:", root.get_role_name(), repr(root.get_name()), "actions:",
              [root.get_action_name(i) for i in range(root.get_n_actions())])
        extents = root.get_extents(Atspi.CoordType.WINDOW)
        print("root extents:", extents.x, extents.y, extents.width, extents.height)
        if extents.width <= 0 or extents.height <= 0:
            sys.exit("FAIL: the root branch has no extent")
        mains = [n.get_name() for n in branches(app) if n.get_description() == "Main branch"]
        print("main branches:", mains)
        if not mains:
            sys.exit("FAIL: no main branch")
        return
    kind = sys.argv[3]
    target = wait_for(lambda: [n for n in branches(app) if n.get_description() == kind], "no " + kind)[0]
    title = target.get_name()
    if target.get_n_actions() < 1:
        sys.exit("FAIL: the %s has no action" % kind)
    perform(lambda: [n for n in branches(app) if n.get_description() == kind and n.get_name() == title],
            "pressing the %s %r" % (kind, title))

    def only_target_selected():
        now = [n for n in branches(app) if selected(n)]
        return [n.get_name() for n in now] == [title]

    wait_for(only_target_selected, "pressing the %s %r did not select it alone" % (kind, title))
    print("selected:", repr(title))


main()
