#!/usr/bin/python3
# Walks the real menu bar of a Plexmora window the way a person does. Every menu is opened once by a click on its
# title (submenus with the arrow keys) and read through the desktop's accessibility service (AT-SPI); the items'
# places are kept, so choosing one later opens its menus the same way and moves to it with the arrow keys and
# Return. The window builds its menu bar again when its commands change (another layout): the walk then finds the
# bar again and reads the menu afresh. What each choice dispatched is read from the application's action log
# (PLEXMORA_ACTION_LOG), which notes a command once it has returned: a command that runs a dialog of its own (a file
# chooser, a question) shows its window first, which is dismissed before the note is read. The items of the table
# below must also show what they say they do (a window, sheet or panel appeared or the window changed, a view is
# shown, the file was written); for every other item the table says whether the window changed. Windows and sheets
# an item opened are dismissed with Escape (or closed), and the map's state is put back.
#   menu-walk.py APP WINDOW-ID ACTION-LOG DOCUMENT TABLE-OUT XWINDOWSHOT [MENU,MENU...]
#       reads every menu (or those named), chooses the items of the table below, then every other enabled item;
#       with the single name Toolbar, clicks every enabled button of the window's toolbar instead (a button that
#       opens a menu is read: its entries and whether each is enabled)
#   menu-walk.py chart HEADLESS.png WINDOW.ppm X Y WIDTH HEIGHT   whether the window's picture shows, inside the
#       rectangle, the bars of the headless chart at the same places (exits 1 when not)
#   menu-walk.py extents APP NAME   prints "X Y WIDTH HEIGHT" of the element named NAME in its window
#   menu-walk.py choose APP WINDOW-ID TITLE...   chooses the item at the path of titles (View Layout Gantt)
#   menu-walk.py shows APP NAME   waits for an element named NAME (the "Gantt View"; "role:tree" for
#       an element of that role)
#   menu-walk.py hides APP NAME   waits until no element is named NAME (or has the role)
# Prints one line per item as it goes: "PATH<TAB>reached|not reached|disabled|skipped<TAB>what the log or the check
# says", writes the same table to TABLE-OUT, and exits 1 when a chosen item reached no handler or missed its effect.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
from Xlib import X, XK, display as xdisplay, error as xerror  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import HANG_BOUND, Reader, application  # noqa: E402

ITEM_ROLES = {"menu item", "check menu item", "radio menu item"}
BUTTONS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX)
# Toolbar buttons that turn a state on or off: clicked again once walked.
TOGGLING_ACTIONS = {"toggleTextEditor:", "toggleFocusMode:", "toggleFilter:", "toggleSuggestions:",
                    "toggleCompactMap:", "toggleLegend:", "togglePrintView:", "toggleFullScreenMode:"}
# Items that open a submenu, where the accessible states do not say so.
SUBMENUS = {"Export", "Import", "Share", "Spelling", "Speech", "Layout", "Branch Information", "Attach", "Capture",
            "Remove", "Detach", "Branch Data"}

# Items not chosen, with the reason.
SKIPPED = {
    "Plexmora > Quit Plexmora": "ends the program under test (covered by the quit tests)",
    "Plexmora > Check for Updates...": "asks the maker's web server",
    "File > Close": "closes the window under test",
    "File > Share > Send by E-mail...": "hands the document to the desktop's mail program",
    "Insert > Capture > Screen Region": "waits for a region dragged on the screen (the capture tests drive it)",
    "Format > Detach > Branch as Document": "opens a second, edited document whose close asks to save",
    "File > Revert to Saved": "throws the walk's earlier edits away mid-walk (run last by the file tests)",
}

# Toggles whose title turns into the other once chosen: put back by choosing the other.
TOGGLED_TITLES = {"Show Print View": "Hide Print View", "Hide Print View": "Show Print View",
                  "Show Format Bar": "Hide Format Bar", "Hide Format Bar": "Show Format Bar",
                  "Collapse": "Expand", "Expand": "Collapse"}

# The representative table: each item with the effect it must have. "shown": a window, sheet or panel appeared or
# the window's elements changed; "view NAME": an element NAME is in the accessible tree; "role ROLE": an element of
# that role is; "written": the document's file changed. Items of the table missing from the walked menus are not
# chosen.
EFFECTS = [
    ("Plexmora > About Plexmora", "shown"),
    ("Plexmora > Preferences...", "shown"),
    ("Insert > Sub-Branch", "log"),
    ("File > Save", "written"),
    ("Edit > Undo", "log"),
    ("File > Save As...", "shown"),
    ("File > Export > Export...", "shown"),
    ("File > Document Settings...", "shown"),
    ("View > Layout > Outline", "role tree"),
    ("View > Layout > Gantt", "view Gantt View"),
    ("View > Inspector", "shown"),
    ("View > Text Notes", "shown"),
    ("View > Media Library", "shown"),
    ("Format > Show Fonts", "shown"),
    ("Map > Statistics", "shown"),
    ("Map > Bibliography...", "shown"),
]


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def say(*parts):
    print(*parts, flush=True)


# Views whose many children (branches, rows, tasks) the menus never need: not walked into.
VIEWS = {"Mind Map", "Gantt View", "Outline", "Timeline"}
PRUNED_ROLES = {Atspi.Role.TREE, Atspi.Role.TABLE, Atspi.Role.TREE_TABLE}


def walk(node, depth=0, prune=True, menus=False):
    """The elements under `node`, itself first. With `prune`, not the inside of the views, nor that of the menu bar
    unless `menus` (its menus and their hundreds of items)."""
    if node is None or depth > 40:
        return
    try:
        role = node.get_role_name()
        pruned = prune and (node.get_name() in VIEWS or role in ("tree", "table", "tree table")
                            or (role == "menu bar" and not menus))
        count = node.get_child_count()
    except GLib.GError:
        return  # the object went while the tree was read (a window closed)
    yield node
    if pruned:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.GError:
            continue
        yield from walk(child, depth + 1, prune, menus)


def own_items(menu):
    """The items of a menu, not those of the submenus it holds."""
    for i in range(menu.get_child_count()):
        n = menu.get_child_at_index(i)
        if n is None or n.get_role_name() == "menu":
            continue
        if n.get_role_name() in ITEM_ROLES:
            yield n
        yield from own_items(n)


def states(node):
    try:
        node.clear_cache()
        return node.get_state_set()
    except Exception:  # noqa: BLE001 (gone from the tree)
        return None


def has(node, name):
    s = states(node)
    return s is not None and s.contains(getattr(Atspi.StateType, name))


def wait(condition, seconds, step=0.05):
    deadline = time.time() + seconds
    while True:
        try:
            found = condition()
        except GLib.GError:
            found = None  # an element went away while the tree was read (the window built it again): again
        if found or time.time() >= deadline:
            return found
        time.sleep(step)


class Menu:
    """One menu as read: its items in order, and for each the submenu it opens."""
    def __init__(self, popover, items, top):
        self.popover = popover
        self.items = items        # [(title, node, enabled, submenu)]
        self.subs = {}            # title -> Menu
        self.top = top            # the menu bar's item that opens it, or opens the menu holding it

    def node(self, title):
        return next((n for t, n, _, _ in self.items if t == title), None)

    def shown(self):
        # A closed menu's elements may still say they are visible (a submenu's page always does); the bar's item
        # is expanded exactly while its menu, or a submenu of it, is open.
        return has(self.top, "EXPANDED") and has(self.popover, "VISIBLE")


class Walker:
    def __init__(self, app_name, window, log="", shot=""):
        self.app_name = app_name
        self.window = window
        self.log = log
        self.shot = shot
        self.app = wait(lambda: application(app_name), HANG_BOUND, 0.2)
        self.reader = Reader(app_name)  # whole trees, read a level at a time
        self.bar = None
        self.x = None             # the connection to the X server, once asked (display())
        self.menus = {}           # top title -> Menu
        self.rows = []

    # --- the tree, read once -------------------------------------------------------------------------------
    def find_bar(self):
        if self.app is None:
            return None
        self.app.clear_cache()
        for n in walk(self.app):
            try:
                role = n.get_role_name()
            except GLib.GError:
                continue
            if role == "menu bar":
                self.bar = n
                return n
        return None

    def title_node(self, title):
        self.fresh_bar()
        for i in range(self.bar.get_child_count()):
            child = self.bar.get_child_at_index(i)
            if child.get_name() == title:
                return child
        return None

    def fresh_bar(self):
        """The window builds its menu bar again when items or titles change (a layout with other commands, "Show"
        turned "Hide"): then the bar is found again and its menus are read again when next chosen."""
        old = self.bar
        if wait(self.find_bar, 10, 0.2) != old:
            self.menus.clear()

    def titles(self):
        return [self.bar.get_child_at_index(i).get_name() for i in range(self.bar.get_child_count())]

    def shown_group(self, roots, known):
        """The last visible menu (popover) under `roots` that is not known: (menu node, its items)."""
        found = None
        for root in roots:
            root.clear_cache()
            for n in walk(root, menus=True):
                if n.get_role_name() == "menu" and n.get_state_set().contains(Atspi.StateType.VISIBLE) \
                        and self.path(n) not in known:
                    found = n
        if found is None:
            return None
        items = list(own_items(found))
        return (found, items) if items else None

    @staticmethod
    def path(node):
        steps = []
        while node is not None and len(steps) < 60:
            steps.append(node.get_index_in_parent())
            node = node.get_parent()
        return tuple(steps)

    def read_group(self, group, top):
        popover, nodes = group
        items = []
        for n in nodes:
            s = n.get_state_set()
            title = n.get_name()
            sub = (s.contains(Atspi.StateType.HAS_POPUP) or s.contains(Atspi.StateType.EXPANDABLE)
                   or title in SUBMENUS)
            items.append((title, n, s.contains(Atspi.StateType.SENSITIVE), sub))
        return Menu(popover, items, top)

    def open_group(self, roots, known, seconds=4):
        """Waits for a menu under `roots` (then anywhere in the program) to show."""
        group = wait(lambda: self.shown_group(roots, known), seconds / 2, 0.1)
        if not group:
            group = wait(lambda: self.shown_group([self.app], known), seconds / 2, 0.1)
        return group

    def read(self, title, deep=True):
        """Opens the menu `title` and keeps what it holds; with `deep`, reads its submenus too (otherwise they are
        read when first opened)."""
        self.escape_all()
        node = self.title_node(title)
        # The click on the menu bar's title makes the window active (the window manager focuses on a click) too.
        self.click(node)
        group = self.open_group([node], set())
        if not group:
            return None
        menu = self.read_group(group, node)
        self.menus[title] = menu
        if deep:
            self.read_subs(menu, [title])
        self.escape_all()
        return menu

    def known(self, menu):
        """The places of the menus read in the tree of `menu`: a submenu's page, once opened, stays visible."""
        found = {self.path(menu.popover)}
        for sub in menu.subs.values():
            found |= self.known(sub)
        return found

    def open_sub(self, menu, index, top):
        """Opens the submenu of menu.items[index] (focused) with Right; reads it when not read yet."""
        title, node, _, _ = menu.items[index]
        sub = menu.subs.get(title)
        self.key("Right")
        if sub is None:
            group = self.open_group([node], self.known(top))
            if not group:
                return None
            sub = menu.subs[title] = self.read_group(group, menu.top)
        elif not wait(sub.shown, 2):
            return None
        return sub

    def read_subs(self, menu, steps):
        """Reads the submenus of `menu` (open at the path `steps`). Closing a submenu with Left or Escape may close
        the whole menu (the menu bar takes Left to move to the menu before), so after each submenu the menus are
        opened again along the path, and no key is typed while the menu is not shown."""
        for index, (title, _, enabled, submenu) in enumerate(menu.items):
            if not submenu or not enabled:
                continue
            if not menu.shown() and self.open_path(steps) is None:
                return
            if not self.focus_item(menu, index):
                continue
            sub = self.open_sub(menu, index, self.menus[steps[0]])
            if sub is None:
                continue
            self.read_subs(sub, steps + [title])
            if self.open_path(steps) is None:
                return

    def open_path(self, steps):
        """Opens the menus along `steps` (a menu's title, then submenus' titles) afresh from the bar with a click
        and the keys: the innermost menu, or None when one of them did not show."""
        self.escape_all()
        top = menu = self.menus.get(steps[0])
        node = self.title_node(steps[0])
        if menu is None or node is None:
            return None
        self.click(node)
        if not wait(menu.shown, 3):
            return None
        for title in steps[1:]:
            names = [t for t, _, _, _ in menu.items]
            if title not in names or not self.focus_item(menu, names.index(title)):
                self.escape_all()
                return None
            sub = self.open_sub(menu, names.index(title), top)
            if sub is None:
                self.escape_all()
                return None
            # The submenu slides in and takes the keyboard focus: no key before it has.
            wait(lambda: any(has(n, "FOCUSED") for _, n, _, _ in sub.items), 1)
            menu = sub
        return menu

    def rows_of(self, menu, steps):
        for title, _, enabled, submenu in menu.items:
            if not title:
                continue
            if submenu and title in menu.subs:
                yield from self.rows_of(menu.subs[title], steps + [title])
            elif not submenu:
                yield steps + [title], enabled

    # --- the user's way in: keys and the pointer through the X server's test extension, as xdotool types -----
    def display(self):
        """The walk's own connection to the X server: it types, clicks and looks at the windows often."""
        if self.x is None:
            self.x = xdisplay.Display()
        return self.x

    def key(self, *keys):
        """Types the keys (X key names) one after the other: X delivers them in order and the program takes them in
        order, so no pause between them is needed."""
        d = self.display()
        for name in keys:
            code = d.keysym_to_keycode(XK.string_to_keysym(name))
            xtest.fake_input(d, X.KeyPress, code)
            xtest.fake_input(d, X.KeyRelease, code)
        d.sync()

    def click(self, node):
        """Moves the pointer to the middle of the element and presses and releases the first button."""
        e = node.get_extents(Atspi.CoordType.WINDOW)
        self.click_at(e.x + e.width // 2, e.y + e.height // 2)

    def click_at(self, x, y):
        """Moves the pointer to a point of the window and presses and releases the first button."""
        d = self.display()
        root = d.screen().root
        place = root.translate_coords(d.create_resource_object("window", int(self.window)), x, y)
        xtest.fake_input(d, X.MotionNotify, x=place.x, y=place.y)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()

    def click_title_bar(self, window):
        """Clicks the middle of the title bar the window manager draws above the window: the window becomes the
        active one, and the click changes nothing in it."""
        d = self.display()
        target = d.create_resource_object("window", int(window))
        try:
            geometry = target.get_geometry()
            place = d.screen().root.translate_coords(target, 0, 0)
            extents = target.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), X.AnyPropertyType)
        except xerror.XError:
            return
        top = extents.value[2] if extents is not None and len(extents.value) == 4 else 0
        if top <= 0:
            return
        xtest.fake_input(d, X.MotionNotify, x=place.x + geometry.width // 2, y=place.y - top // 2)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()

        active = d.intern_atom("_NET_ACTIVE_WINDOW")

        def done():
            try:
                value = d.screen().root.get_full_property(active, X.AnyPropertyType)
            except xerror.XError:
                return False
            return value is not None and len(value.value) > 0 and value.value[0] == int(window)
        wait(done, 2, 0.02)

    def any_shown(self):
        return any(m.shown() for m in self.menus.values())

    def escape_all(self):
        for _ in range(4):
            if not self.any_shown():
                return
            self.key("Escape")
            time.sleep(0.1)

    def focus_item(self, menu, index):
        """Moves the keyboard focus to menu.items[index] with Down and Up; whether it got there. No key is typed
        while the menu is not shown: the window would take it (an arrow key moves the map's selection)."""
        target = menu.items[index][1]
        for _ in range(4):
            if not menu.shown():
                return False
            nodes = [n for _, n, _, _ in menu.items]
            sets = [states(n) for n in nodes]
            focused = [i for i, s in enumerate(sets) if s is not None and s.contains(Atspi.StateType.FOCUSED)]
            if focused and nodes[focused[0]] == target:
                return True
            enabled = [i for i, s in enumerate(sets) if s is not None and s.contains(Atspi.StateType.SENSITIVE)]
            if index not in enabled:
                return False
            here = enabled.index(focused[0]) if focused and focused[0] in enabled else -1
            steps = enabled.index(index) - here
            self.key(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
            if wait(lambda: has(target, "FOCUSED"), 0.5):
                return True
        return False

    def choose(self, steps):
        """Opens the menus along `steps` and chooses the last item: True, False when it is disabled, None when
        it could not be reached. A menu whose items changed since it was read (an item's title follows a mode)
        is read again once."""
        result = self.choose_once(steps)
        if result is None:
            self.escape_all()
            self.menus.pop(steps[0], None)
            result = self.choose_once(steps)
        return result

    def choose_once(self, steps):
        self.fresh_bar()
        self.escape_all()
        if steps[0] not in self.menus and self.read(steps[0], deep=False) is None:
            return None
        menu = self.open_path(steps[:-1])
        if menu is None:
            # Read afresh: the bar may have been built again since.
            self.menus.pop(steps[0], None)
            if self.read(steps[0], deep=False) is None:
                return None
            menu = self.open_path(steps[:-1])
            if menu is None:
                return None
        names = [t for t, _, _, _ in menu.items]
        if steps[-1] not in names:
            self.escape_all()
            return None
        index = names.index(steps[-1])
        if not has(menu.items[index][1], "SENSITIVE"):
            self.escape_all()
            return False
        if not self.focus_item(menu, index) or not menu.shown():
            self.escape_all()
            return None
        self.key("Return")
        return True

    # --- what an item did ---------------------------------------------------------------------------------
    def log_lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def windows(self):
        """The ids of the windows on the screen that have a class name (as "xdotool search --onlyvisible
        --classname ." prints them), read over a connection of the walk's own: the walk asks often."""
        d = self.display()
        found = set()

        def visit(window):
            try:
                children = window.query_tree().children
            except xerror.XError:
                return  # gone meanwhile
            for child in children:
                try:
                    if child.get_attributes().map_state != X.IsViewable:
                        continue
                    names = child.get_wm_class()
                except xerror.XError:
                    continue
                if names and names[0]:
                    found.add(str(child.id))
                visit(child)

        visit(d.screen().root)
        return found

    def elements(self, enter=()):
        """The elements of the program's windows as walk() finds them, and those inside the views named in `enter`,
        read at once."""
        def descend(element):
            if element["name"] in enter:
                return True
            return not (element["name"] in VIEWS or element["role"] in PRUNED_ROLES
                        or element["role"] == Atspi.Role.MENU_BAR)
        return self.reader.elements(descend)

    def has_element(self, name):
        return any(e["name"] == name for e in self.elements())

    def dismiss(self, before):
        for _ in range(3):
            extra = self.windows() - before
            if not extra:
                return
            for wid in extra:
                # Typed, not sent to the window: GTK takes no sent key events.
                self.click_title_bar(wid)
                self.key("Escape")
            if wait(lambda: not (self.windows() - before), 0.4, 0.1):
                return
            if self.windows() - before == extra:
                break  # Escape closes none of them: they are closed
        for wid in self.windows() - before:
            run(self.shot, wid, "--close")
            wait(lambda: not (self.windows() - before), 0.4, 0.1)

    def select_main_branch(self):
        """A main branch selected alone, as most items want: clicked with the pointer where the map shows it (after
        a click on the empty map when other things are selected), unless it is the selection already (a click on a
        selected branch edits its title). The map's elements are made anew when its selection changes: they are
        read again to see it."""
        def read():
            found = self.elements(enter={"Mind Map"})
            view = next((e for e in found if e["name"] == "Mind Map" and e["extents"]), None)
            if view is None:
                return None, None, []
            # The part of the map in sight: the map inside the scrolling area that holds it.
            holder = next((e for e in found if e["path"] == view["parent"] and e["extents"]), None)
            vx, vy, vwidth, vheight = view["extents"]
            if holder is not None:
                hx, hy, hwidth, hheight = holder["extents"]
                right, bottom = min(vx + vwidth, hx + hwidth), min(vy + vheight, hy + hheight)
                vx, vy = max(vx, hx), max(vy, hy)
                vwidth, vheight = right - vx, bottom - vy
            shown = [e for e in found if e is not view and e["extents"] and e["extents"][2] > 0 and
                     e["extents"][0] < vx + vwidth and vx < e["extents"][0] + e["extents"][2] and
                     e["extents"][1] < vy + vheight and vy < e["extents"][1] + e["extents"][3]]
            view = dict(view, extents=(vx, vy, vwidth, vheight))
            return view, next((e for e in shown if e["description"] == "Main branch"), None), shown

        def selection():
            _, _, shown = read()
            return [(e["description"], e["name"]) for e, now in zip(shown, self.reader.states(shown))
                    if now is not None and Atspi.StateType.SELECTED in now]

        def inside(x, y, extents):
            ex, ey, ewidth, eheight = extents
            return ex <= x < ex + ewidth and ey <= y < ey + eheight
        # The map and a main branch, found at the same places by two readings in a row: the window is laid out.
        last = [None]

        def placed():
            found = read()
            now = None if found[1] is None else (found[0]["extents"], found[1]["extents"])
            steady, last[0] = now is not None and now == last[0], now
            return found if steady else None
        found = wait(placed, HANG_BOUND, 0.2)
        if not found:
            say("no main branch shows in the map: none selected")
            return False
        view, branch, shown = found
        alone = [(branch["description"], branch["name"])]
        if selection() == alone:
            return True
        if selection():
            # A point of the map's window away from everything the map shows.
            vx, vy, vwidth, vheight = view["extents"]
            empty = next(((x, y) for y in range(vy + 12, vy + vheight - 12, 16)
                          for x in range(vx + 12, vx + vwidth - 12, 16)
                          if not any(inside(x + dx, y + dy, e["extents"]) for e in shown
                                     for dx in (-8, 0, 8) for dy in (-8, 0, 8))), None)
            if empty is None:
                return False
            self.click_at(*empty)
            if not wait(lambda: not selection(), HANG_BOUND, 0.1):
                return False
        x, y, width, height = branch["extents"]
        x, y = x + width // 2, y + height // 2
        if not inside(x, y, view["extents"]):
            return False  # scrolled out of sight
        self.click_at(x, y)
        return bool(wait(lambda: selection() == alone, HANG_BOUND, 0.1))

    def signature(self):
        """What the program shows, but for the inside of its views and its menu bar: every element's role, name and
        place in every window of the program, and the windows on the screen."""
        return [tuple(sorted(self.windows()))] + [(e["role"], e["name"]) + e["extents"] for e in self.elements()
                                                  if e["extents"] is not None]

    def has_role(self, role):
        return any(Atspi.role_get_name(e["role"]) == role for e in self.elements())

    def try_item(self, steps, effect, document, perform=None, opened=()):
        """Chooses the item at `steps` (or runs `perform`, which clicks it and answers as choose() does, filling
        `opened` with the entries of a menu the click opened) and notes what it did in a row; answers the action the
        program dispatched (None when none)."""
        label = " > ".join(steps)
        before_windows = self.windows()
        before = self.signature() if effect in ("shown", "changed") else None
        stamp = os.stat(document).st_mtime_ns if effect == "written" else None
        if effect == "written":
            time.sleep(1.05)  # a file system with whole-second stamps still shows the write
        before_log = len(self.log_lines())
        chosen = perform() if perform else self.choose(steps)

        def handled_lines():
            return [ln for ln in self.log_lines()[before_log:] if ln.endswith("\t1")]

        # A command that runs a dialog of its own (a file chooser, a question) notes its dispatch once the dialog
        # is answered: a window that appears first is looked at, dismissed, and the note read then.
        seen = ""
        # The menus are windows of their own until they have closed.
        wait(lambda: not self.any_shown(), 2)
        time.sleep(0.2)
        # A loaded machine can take seconds to dispatch: the limit only bounds an item that never does. An item not
        # chosen (disabled, out of reach) and a button whose menu was opened and closed dispatch nothing.
        new = None
        if chosen and not opened:
            new = wait(lambda: handled_lines() or (self.windows() - before_windows and ["window"]), 15)
        if new == ["window"]:
            time.sleep(0.5)
            seen = "a window appeared"
            self.dismiss(before_windows)
            new = wait(handled_lines, 15)
        # After a dialog its own buttons' notes come first and the command's last.
        handled = new[-1 if seen else 0].split("\t")[:2] if new else None
        if chosen and handled and not seen and effect != "log":
            if effect in ("shown", "changed"):
                def changed():
                    now = self.signature()
                    if now[0] != before[0]:
                        return "a window appeared"
                    return now != before and "the window changed"
                # Only an item of the table must show its effect: the others' changes are noted, waited for less.
                seen = wait(changed, 3 if effect == "shown" else 1, 0.2)
            elif effect == "written":
                seen = wait(lambda: os.stat(document).st_mtime_ns != stamp and "the file was written", 5, 0.2)
            elif effect.startswith("view "):
                name = effect[5:]
                seen = wait(lambda: self.has_element(name) and name + " shown", 5, 0.2)
            elif effect.startswith("role "):
                role = effect[5:]
                seen = wait(lambda: self.has_role(role) and "a " + role + " shown", 5, 0.2)
        if chosen is False:
            row = (label, "disabled", "disabled when chosen")
        elif chosen is None:
            row = (label, "not reached", "the item could not be chosen with the keys")
        elif not handled and opened:
            # A button's menu dispatches nothing until one of its entries is chosen.
            row = (label, "reached", "opens its menu: " + ", ".join(opened))
        elif not handled:
            row = (label, "not reached", "no handler took it: %s" % (self.log_lines()[before_log:]
                                                                       or "nothing dispatched"))
        else:
            what = "%s -> %s" % (handled[0], handled[1].lstrip("0123456789"))
            if effect == "changed":
                row = (label, "reached", what + "; " + (seen or "nothing seen changed"))
            elif effect != "log" and not seen:
                row = (label, "not reached", "%s, but %s" % (what, "no effect (%s)" % effect))
            else:
                row = (label, "reached", what + ("; " + seen if seen else ""))
        self.rows.append(row)
        say("\t".join(row))
        self.dismiss(before_windows)
        if not perform:
            self.put_back(steps)
        return handled[0] if chosen and handled else None

    # --- the toolbar ---------------------------------------------------------------------------------------
    def toolbar_buttons(self, title):
        """The buttons the header bar of the window titled `title` shows, left to right: (name, x, y, enabled, path),
        x and y their middle in the window. The bar lies above the menu bar; a button's own inner button is none."""
        found = self.reader.window_elements(title, lambda e: e["role"] not in BUTTONS)
        bar = next((e for e in found if e["role"] == Atspi.Role.MENU_BAR and e["extents"]), None)
        if bar is None:
            return []
        buttons = [e for e in found if e["role"] in BUTTONS and e["extents"] and e["extents"][2] > 0 and
                   e["extents"][3] > 0 and e["extents"][1] + e["extents"][3] // 2 < bar["extents"][1]]
        rows = []
        for e, now in zip(buttons, self.reader.states(buttons)):
            x, y, width, height = e["extents"]
            rows.append((e["name"], x + width // 2, y + height // 2,
                         now is not None and Atspi.StateType.SENSITIVE in now, e["path"]))
        return sorted(rows, key=lambda row: row[1])

    def menu_entries(self, button):
        """The entries of the menu the toolbar button at the path `button` holds (its popover, in the tree below it),
        those of its submenus too: "title" or "title (disabled)" each, in order."""
        found = self.reader.elements()
        below = {button}
        items = []
        for e in found:
            if e["parent"] in below:
                below.add(e["path"])
                if Atspi.role_get_name(e["role"]) in ITEM_ROLES:
                    items.append(e)
        return ["%s%s" % (e["name"], "" if s is not None and Atspi.StateType.SENSITIVE in s else " (disabled)")
                for e, s in zip(items, self.reader.states(items))]

    def walk_toolbar(self, document):
        title = run("xdotool", "getwindowname", self.window).strip()
        buttons = wait(lambda: self.toolbar_buttons(title), HANG_BOUND, 0.2) or []
        # The window's own buttons at the bar's end are the window manager's business.
        buttons = [b for b in buttons if b[0] not in ("Minimize", "Maximize", "Close")]
        say("toolbar:", ", ".join(b[0] for b in buttons))
        for name, x, y, enabled, path in buttons:
            label = "Toolbar > " + name
            if not enabled:
                row = (label, "disabled", "when the toolbar was read")
                self.rows.append(row)
                say("\t".join(row))
                continue
            self.select_main_branch()
            before = self.windows()
            shown = len(run("xwininfo", "-root", "-children").splitlines())
            entries = []

            def click():
                self.click_at(x, y)
                # A button that opens a menu dispatches nothing until an entry is chosen: once its menu shows (a
                # window of its own), the entries are read, and Escape closes it.
                if wait(lambda: len(run("xwininfo", "-root", "-children").splitlines()) > shown, 1.5, 0.1):
                    entries.extend(wait(lambda: self.menu_entries(path), 3, 0.2) or [])
                    self.key("Escape")
                return True
            if self.try_item(["Toolbar", name], "changed", document, click, entries) in TOGGLING_ACTIONS:
                self.select_main_branch()
                self.click_at(x, y)
                time.sleep(0.3)
                self.dismiss(before)

    def put_back(self, steps):
        title = steps[-1]
        if title in TOGGLED_TITLES:
            # The item has taken its other title.
            before = self.windows()
            self.choose(steps[:-1] + [TOGGLED_TITLES[title]])
            time.sleep(0.3)
            self.dismiss(before)
        elif steps[:2] == ["View", "Layout"] and title != "Mind Map":
            old = self.bar
            self.choose(["View", "Layout", "Mind Map"])
            if self.bar != old:
                # The layout had a menu bar of its own: the map's is built again.
                layouts = self.bar
                wait(lambda: self.find_bar() not in (None, layouts), 1.5, 0.1)
        elif title == "Edit Title":
            # The title's editor ends with Escape, the title unchanged; the map's branches show again.
            self.key("Escape")
        elif title == "Presentation":
            # The map alone fills the screen, without its menus: Escape in the map ends the presentation.
            self.key("Escape")

            def bar_shown():
                bar = self.find_bar()
                return bar is not None and bar.get_state_set().contains(Atspi.StateType.SHOWING)
            wait(bar_shown, 5, 0.1)
        elif title in ("Full Screen", "Brainstorm Mode", "Focus Mode", "Branch Focus", "Compact Map",
                       "Automatic Layout", "Mind Map Inspector", "Text Notes", "Overview", "Legend", "Object List",
                       "Format Inspector"):
            # Toggles are put back by choosing them again.
            before = self.windows()
            self.choose(steps)
            time.sleep(0.3)
            self.dismiss(before)


def png_pixels(path):
    """An 8-bit RGB or RGBA PNG without interlacing: (width, height, rows of RGB bytes)."""
    import struct
    import zlib
    data = open(path, "rb").read()
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour = header[0], header[1], header[2], header[3]
    if depth != 8 or colour not in (2, 6):
        sys.exit("unsupported PNG")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    previous = bytearray(stride)
    rows = []
    offset = 0
    for _ in range(height):
        kind = raw[offset]
        line = bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        rows.append(bytes(line) if step == 3 else bytes(v for x in range(0, stride, 4) for v in line[x:x + 3]))
    return width, height, rows


def ppm_pixels(path):
    """A binary PPM picture (xwindowshot --save): (width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def chart_bars(picture, area=None, colours=None):
    """The chart's bars: rectangles of one colour, at least 8 pixels wide and 4 high, that are neither white nor
    light grey (the grid, the week-ends), inside `area` (x, y, width, height) when given and of one of `colours`
    (within 6 per channel) when given. Returns [(colour, left, top, right, bottom)] in the area's coordinates."""
    width, height, rows = picture
    ax, ay, aw, ah = area or (0, 0, width, height)
    ax, ay = max(ax, 0), max(ay, 0)
    aw, ah = min(aw, width - ax), min(ah, height - ay)

    def wanted(colour):
        if min(colour) >= 190:
            return False
        return colours is None or any(max(abs(a - b) for a, b in zip(colour, c)) <= 6 for c in colours)

    open_runs = {}   # (colour, left, right) -> top
    bars = []
    for y in range(ay, ay + ah + 1):
        runs = set()
        if y < ay + ah:
            line = rows[y]
            x = ax
            while x < ax + aw:
                colour = tuple(line[3 * x:3 * x + 3])
                end = x + 1
                while end < ax + aw and tuple(line[3 * end:3 * end + 3]) == colour:
                    end += 1
                if end - x >= 8 and wanted(colour):
                    runs.add((colour, x - ax, end - ax))
                x = end
        for run in list(open_runs):
            if run not in runs:
                top = open_runs.pop(run)
                if y - ay - top >= 4:
                    bars.append((run[0], run[1], top, run[2], y - ay))
        for run in runs:
            open_runs.setdefault(run, y - ay)
    return sorted(bars, key=lambda b: (b[2], b[1]))


def compare_charts(headless, window, area):
    """Whether the window's chart area shows the headless chart: the bars of the headless picture's colours at the
    same places relative to the first bar (the whole project's), each of the same length, and every headless bar
    that starts inside the part shown present. The window shows the chart up to its right edge, which is where its
    bars reach furthest: a bar reaching there may be cut. Prints what it compared."""
    expected = chart_bars(png_pixels(headless))
    if not expected:
        say("the headless chart has no bars")
        return False
    colours = sorted({b[0] for b in expected})
    shown = chart_bars(ppm_pixels(window), area, colours)
    say("bar colours of the headless chart:", " ".join("%02x%02x%02x" % c for c in colours))
    if not shown:
        say("the window shows no bar of these colours")
        return False

    def relative(bars):
        left = min(b[1] for b in bars)
        top = min(b[2] for b in bars)
        return [(b[0], b[1] - left, b[2] - top, b[3] - left, b[4] - top) for b in bars]

    def same(a, b, cut):
        return (max(abs(x - y) for x, y in zip(a[0], b[0])) <= 6 and abs(a[1] - b[1]) <= 2 and abs(a[2] - b[2]) <= 2
                and (abs(a[3] - b[3]) <= 2 or (cut and b[3] >= a[3])))

    expected, seen = relative(expected), relative(shown)
    edge = max(b[3] for b in seen)
    good = True
    for bar in seen:
        cut = bar[3] >= edge - 2
        found = any(same(bar, e, cut) for e in expected)
        say("window bar %02x%02x%02x at %d,%d to %d%s: %s" % (bar[0] + (bar[1], bar[2], bar[3],
                                                               " (at the edge)" if cut else "",
                                                               "as in the headless chart" if found else "NOT in it")))
        good = good and found
    for bar in expected:
        if bar[1] < edge - 2 and not any(same(b, bar, b[3] >= edge - 2) for b in seen):
            say("headless bar %02x%02x%02x at %d,%d to %d: missing in the window" % (bar[0] + (bar[1], bar[2], bar[3])))
            good = False
    return good


def main():
    if sys.argv[1] == "chart":
        area = tuple(int(v) for v in sys.argv[4:8])
        sys.exit(0 if compare_charts(sys.argv[2], sys.argv[3], area) else 1)
    Atspi.init()
    if sys.argv[1] == "extents":
        walker = Walker(sys.argv[2], "")
        node = wait(lambda: walker.app and next((n for n in walk(walker.app) if n.get_name() == sys.argv[3]), None), HANG_BOUND, 0.2)
        if node is None:
            sys.exit(1)
        # What shows of it: its rectangle cut by those of the elements holding it (the scroll view's).
        e = node.get_extents(Atspi.CoordType.WINDOW)
        left, top, right, bottom = e.x, e.y, e.x + e.width, e.y + e.height
        holder = node.get_parent()
        while holder is not None and holder.get_role_name() not in ("frame", "window", "application"):
            h = holder.get_extents(Atspi.CoordType.WINDOW)
            if h.width > 0 and h.height > 0:
                left, top = max(left, h.x), max(top, h.y)
                right, bottom = min(right, h.x + h.width), min(bottom, h.y + h.height)
            holder = holder.get_parent()
        say(left, top, max(right - left, 0), max(bottom - top, 0))
        return
    if sys.argv[1] in ("shows", "hides"):
        walker = Walker(sys.argv[2], "")
        want = sys.argv[1] == "shows"
        name = sys.argv[3]
        present = (lambda: walker.has_role(name[5:])) if name.startswith("role:") else lambda: walker.has_element(name)
        sys.exit(0 if wait(lambda: present() == want, HANG_BOUND, 0.2) else 1)
    if sys.argv[1] == "choose":
        walker = Walker(sys.argv[2], sys.argv[3])
        if not wait(walker.find_bar, HANG_BOUND, 0.2):
            sys.exit("FAIL: no menu bar in the accessible tree")
        sys.exit(0 if walker.choose(sys.argv[4:]) else 1)
    app, window, log, document, table, shot = sys.argv[1:7]
    wanted = sys.argv[7].split(",") if len(sys.argv) > 7 else None
    walker = Walker(app, window, log, shot)
    started = time.time()
    if not wait(walker.find_bar, HANG_BOUND, 0.2):
        sys.exit("FAIL: no menu bar in the accessible tree")
    say("menu bar:", ", ".join(walker.titles()))
    # The menus are read as they offer themselves with a main branch selected, as most items want (the click on the
    # map makes its window the active one).
    if not walker.select_main_branch():
        sys.exit("FAIL: no main branch could be selected with a click on the map")
    rows = []
    titles = walker.titles()
    if wanted == ["Toolbar"]:
        walker.walk_toolbar(document)
        titles = []
    for title in titles:
        if wanted and title not in wanted:
            continue
        menu = walker.read(title)
        if menu is None:
            say("%s\tnot reached\tthe menu did not open" % title)
            walker.rows.append((title, "not reached", "the menu did not open"))
            continue
        found = list(walker.rows_of(menu, [title]))
        say("read %s: %d items, %d enabled (%.1f s)" % (title, len(found), sum(1 for _, e in found if e),
                                                        time.time() - started))
        rows += found
    effects = dict(EFFECTS)
    enabled = {" > ".join(s): e for s, e in rows}
    walker.select_main_branch()
    for label, effect in EFFECTS:
        if label in enabled:
            walker.select_main_branch()
            walker.try_item(label.split(" > "), effect, document)
    for steps, _ in rows:
        label = " > ".join(steps)
        if label in effects:
            continue
        if label in SKIPPED:
            row = (label, "skipped", SKIPPED[label])
        elif not enabled[label]:
            row = (label, "disabled", "when the menus were read")
        else:
            walker.select_main_branch()
            walker.try_item(steps, "changed", document)
            continue
        walker.rows.append(row)
        say("\t".join(row))
    with open(table, "w") as out:
        for row in walker.rows:
            out.write("\t".join(row) + "\n")
    counts = {}
    for row in walker.rows:
        counts[row[1]] = counts.get(row[1], 0) + 1
    say("items:", counts, "in %.0f s" % (time.time() - started))
    if not any(r[1] == "reached" for r in walker.rows):
        sys.exit("FAIL: no item reached a handler")
    sys.exit(1 if any(r[1] == "not reached" for r in walker.rows) else 0)


if __name__ == "__main__":
    main()
