#!/usr/bin/python3
# Walks the real menu bar of a Plexmora window the way a person does: every menu is opened by a click on its
# title, read through the desktop's accessibility service (AT-SPI), and every enabled item is chosen with the
# arrow keys and Return. What each choice dispatched is read from the application's action log
# (PLEXMORA_ACTION_LOG); windows, sheets and dialogs it opened are dismissed with Escape (or closed), and the map's
# state is put back before the next item.
#   menu-walk.py APP WINDOW-ID ACTION-LOG TABLE-OUT XWINDOWSHOT
#   menu-walk.py colours PICTURE.png   prints the picture's three commonest clearly coloured colours, "RRGGBB" each
#   menu-walk.py choose APP WINDOW-ID TITLE...   chooses the item at the path of titles (View Layout Gantt)
#   menu-walk.py shows APP NAME   waits up to 20 s for an element named NAME (the "Gantt View")
#   menu-walk.py hides APP NAME   waits up to 20 s until no element is named NAME
# Prints one line per item: "PATH<TAB>reached|disabled|skipped<TAB>what the log or the check says", writes the
# same table to TABLE-OUT, and exits 1 when an enabled item reached no handler.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

ITEM_ROLES = {"menu item", "check menu item", "radio menu item"}
# Items that open a submenu, where the accessible states do not say so.
SUBMENUS = {"Export", "Import", "Share", "Spelling", "Speech", "Layout", "Branch Information", "Attach", "Capture",
            "Remove", "Detach", "Branch Data"}

# Items not chosen, with the reason.
SKIPPED = {
    "Plexmora > Quit Plexmora": "ends the program under test (covered by the quit tests)",
    "Plexmora > Check for Updates...": "asks the maker's web server",
    "File > Close": "closes the window under test",
    "File > Share > Send by E-mail...": "hands the document to the desktop's mail program",
    "Help > Plexmora Help": "opens a web browser",
    "Help > Keyboard Shortcuts": "opens a web browser",
    "Insert > Capture > Screen Region": "waits for a region dragged on the screen (the capture tests drive it)",
    "Format > Detach > Branch as Document": "opens a second, edited document whose close asks to save",
    "File > Revert to Saved": "throws the walk's earlier edits away mid-walk (run last by the file tests)",
}


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and name.lower() in (app.get_name() or "").lower():
            return app
    return None


# Views whose many children (branches, rows, tasks) the menus never need: not walked into.
VIEWS = {"Mind Map", "Gantt View", "Outline", "Timeline"}


def walk(node, depth=0, prune=True):
    if node is None or depth > 40:
        return
    yield node
    if prune and (node.get_name() in VIEWS or node.get_role_name() in ("tree", "table", "tree table")):
        return
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1, prune)


class Walker:
    def __init__(self, app_name, window, log, shot):
        self.shot = shot
        self.bar_path = None
        self.app_name = app_name
        self.window = window
        self.log = log
        self.rows = []

    def elements(self):
        app = application(self.app_name)
        if app is None:
            return []
        app.clear_cache()
        return list(walk(app))

    @staticmethod
    def state(node, name):
        return node.get_state_set().contains(getattr(Atspi.StateType, name))

    def menu_bar(self):
        """The parent of the menu bar's titles: the shallowest menu items."""
        best, depth = None, 1000
        for n in self.elements():
            if n.get_role_name() != "menu item":
                continue
            d = len(self.path(n))
            if d < depth:
                best, depth = n.get_parent(), d
        return best

    def titles(self):
        bar = self.menu_bar()
        if bar is None:
            return []
        return [bar.get_child_at_index(i).get_name() for i in range(bar.get_child_count())]

    def shown_items(self):
        """The items of the open menus, grouped by the menu that shows them, in order of the tree."""
        groups = {}
        order = []
        for n in self.elements():
            if n.get_role_name() not in ITEM_ROLES or not self.state(n, "VISIBLE"):
                continue
            parent = n.get_parent()
            if parent is not None and self.bar_path is not None and self.path(parent) == self.bar_path:
                continue
            key = self.path(parent)
            if key not in groups:
                groups[key] = []
                order.append(key)
            groups[key].append(n)
        return [groups[k] for k in order]

    @staticmethod
    def path(node):
        steps = []
        while node is not None and len(steps) < 60:
            steps.append(node.get_index_in_parent())
            node = node.get_parent()
        return tuple(steps)

    def key(self, *keys):
        run("xdotool", "key", "--delay", "40", *keys)

    def focus_window(self):
        run("xdotool", "windowactivate", "--sync", self.window)
        run("xdotool", "windowfocus", "--sync", self.window)

    def escape_all(self):
        for _ in range(3):
            if not self.shown_items():
                return
            self.key("Escape")
            time.sleep(0.15)

    def open_top(self, title):
        bar = self.menu_bar()
        for i in range(bar.get_child_count()):
            child = bar.get_child_at_index(i)
            if child.get_name() != title:
                continue
            e = child.get_extents(Atspi.CoordType.WINDOW)
            run("xdotool", "mousemove", "--window", self.window, str(e.x + e.width // 2), str(e.y + e.height // 2),
                "click", "1")
            break
        return self.wait(lambda: self.shown_items(), 5)

    @staticmethod
    def wait(condition, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = condition()
            if found:
                return found
            time.sleep(0.1)
        return None

    def group_after(self, known):
        """The items of the menu that opened after the groups `known` (their first items' paths)."""
        def fresh():
            groups = self.shown_items()
            new = [g for g in groups if self.path(g[0]) not in known]
            return new[-1] if new else None
        return self.wait(fresh, 4)

    def focus_item(self, group, index):
        """Moves the keyboard focus to group[index] with Down and Up; whether it got there."""
        want = group[index].get_name()
        for _ in range(5):
            items = [n for n in self.current(group)]
            names = [n.get_name() for n in items]
            focused = [i for i, n in enumerate(items) if self.state(n, "FOCUSED")]
            if focused and names[focused[0]] == want:
                return True
            enabled = [i for i, n in enumerate(items) if self.state(n, "SENSITIVE")]
            if index not in enabled:
                return False
            here = enabled.index(focused[0]) if focused and focused[0] in enabled else -1
            steps = enabled.index(index) - here
            self.key(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
            time.sleep(0.1)
        return False

    def current(self, group):
        key = self.path(group[0].get_parent())
        for g in self.shown_items():
            if self.path(g[0].get_parent()) == key:
                return g
        return group

    def log_lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def windows(self):
        return set(run("xdotool", "search", "--onlyvisible", "--name", ".").split())

    def dismiss(self, before):
        for _ in range(3):
            extra = self.windows() - before
            if not extra:
                return
            for wid in extra:
                run("xdotool", "windowactivate", "--sync", wid)
                run("xdotool", "key", "--window", wid, "Escape")
            time.sleep(0.5)
        for wid in self.windows() - before:
            run(self.shot, wid, "--close")
            time.sleep(0.5)

    def restore(self):
        """The map as the walk needs it: the mind map shown and a main branch selected."""
        self.escape_all()
        self.focus_window()
        maps = [n for n in self.elements() if n.get_name() == "Mind Map"]
        branches = [n for m in maps[:1] for n in walk(m, prune=False) if (n.get_description() or "") == "Main branch"]
        if branches:
            try:
                branches[0].do_action(0)
            except Exception:  # noqa: BLE001
                pass
            time.sleep(0.2)

    def items_named(self, name):
        return [n for n in self.elements() if n.get_name() == name and n.get_role_name() in ITEM_ROLES]

    def choose(self, steps):
        """Opens the menus along `steps` (titles) and chooses the last; the item's enabled state, or None."""
        self.escape_all()
        self.focus_window()
        group = self.open_top(steps[0])
        if not group:
            return None
        group = group[-1]
        known = {self.path(group[0])}
        for depth, title in enumerate(steps[1:], start=1):
            group = self.current(group)
            names = [n.get_name() for n in group]
            if title not in names:
                return None
            index = names.index(title)
            if not self.state(group[index], "SENSITIVE"):
                self.escape_all()
                return False
            if not self.focus_item(group, index):
                self.escape_all()
                return None
            if depth == len(steps) - 1:
                self.key("Return")
                return True
            self.key("Right")
            sub = self.group_after(known)
            if not sub:
                self.key("Return")
                sub = self.group_after(known)
            if not sub:
                return None
            known.add(self.path(sub[0]))
            group = sub
        return None

    def read_menu(self, steps):
        """The items of the menu at `steps`: (title, enabled, has submenu)."""
        self.escape_all()
        self.focus_window()
        group = self.open_top(steps[0])
        if not group:
            return []
        group = group[-1]
        known = {self.path(group[0])}
        for title in steps[1:]:
            group = self.current(group)
            names = [n.get_name() for n in group]
            if title not in names or not self.focus_item(group, names.index(title)):
                self.escape_all()
                return []
            self.key("Right")
            sub = self.group_after(known)
            if not sub:
                self.escape_all()
                return []
            known.add(self.path(sub[0]))
            group = sub
        group = self.current(group)
        items = [(n.get_name(), self.state(n, "SENSITIVE"),
                  self.state(n, "HAS_POPUP") or self.state(n, "EXPANDABLE") or n.get_name() in SUBMENUS)
                 for n in group]
        self.escape_all()
        return items

    def visit(self, steps):
        items = self.read_menu(steps)
        for title, enabled, submenu in items:
            if not title:
                continue
            path = steps + [title]
            label = " > ".join(path)
            if submenu:
                self.visit(path)
                continue
            if label in SKIPPED:
                self.rows.append((label, "skipped", SKIPPED[label]))
                continue
            if not enabled:
                self.rows.append((label, "disabled", ""))
                continue
            self.restore()
            before_windows = self.windows()
            before_log = len(self.log_lines())
            chosen = self.choose(path)
            time.sleep(0.6)
            new = self.log_lines()[before_log:]
            handled = [line for line in new if line.endswith("\t1")]
            if chosen is False:
                self.rows.append((label, "disabled", "disabled when chosen"))
            elif chosen is None:
                self.rows.append((label, "not reached", "the item could not be chosen with the keys"))
            elif handled:
                action, receiver = handled[0].split("\t")[:2]
                self.rows.append((label, "reached", "%s -> %s" % (action, receiver.lstrip("0123456789"))))
            else:
                self.rows.append((label, "not reached", "no handler took it: %s" % (new or "nothing dispatched")))
            self.dismiss(before_windows)
            if title in ("Show Print View", "Hide Print View"):
                self.choose(["View", "Hide Print View"])
                time.sleep(0.4)
            if path[:2] == ["View", "Layout"] and title != "Mind Map":
                self.key("ctrl+alt+1")
                time.sleep(0.4)
            if title in ("Full Screen", "Presentation", "Brainstorm Mode", "Focus Mode", "Branch Focus",
                         "Compact Map", "Automatic Layout"):
                # Toggles are put back by choosing them again.
                self.choose(path)
                time.sleep(0.4)
                self.dismiss(before_windows)


def png_colours(path):
    """The three commonest clearly coloured colours of an 8-bit RGB or RGBA PNG without interlacing."""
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
    counts = {}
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
        for x in range(0, stride, step):
            r, g, bl = line[x], line[x + 1], line[x + 2]
            if step == 4 and line[x + 3] < 250:
                continue
            if max(r, g, bl) - min(r, g, bl) > 40:
                counts[(r, g, bl)] = counts.get((r, g, bl), 0) + 1
        previous = line
    best = sorted(counts.items(), key=lambda kv: -kv[1])[:3]
    for (r, g, bl), _ in best:
        print("%02x%02x%02x" % (r, g, bl))


def main():
    if sys.argv[1] == "colours":
        png_colours(sys.argv[2])
        return
    Atspi.init()
    if sys.argv[1] == "choose":
        walker = Walker(sys.argv[2], sys.argv[3], "", "")
        walker.bar_path = walker.path(walker.wait(walker.menu_bar, 20))
        sys.exit(0 if walker.choose(sys.argv[4:]) else 1)
    if sys.argv[1] == "shows":
        walker = Walker(sys.argv[2], "", "", "")
        sys.exit(0 if walker.wait(lambda: [n for n in walker.elements() if n.get_name() == sys.argv[3]], 20) else 1)
    if sys.argv[1] == "hides":
        walker = Walker(sys.argv[2], "", "", "")
        sys.exit(0 if walker.wait(lambda: not [n for n in walker.elements() if n.get_name() == sys.argv[3]], 20)
                 else 1)
    app, window, log, table, shot = sys.argv[1:6]
    walker = Walker(app, window, log, shot)
    bar = walker.wait(walker.menu_bar, 20)
    if not bar:
        sys.exit("FAIL: no menu bar in the accessible tree")
    walker.bar_path = walker.path(bar)
    if len(sys.argv) > 6:
        titles = sys.argv[6:]
    else:
        titles = walker.titles()
    for title in titles:
        walker.visit([title])
    failed = [r for r in walker.rows if r[1] == "not reached"]
    with open(table, "w") as out:
        for row in walker.rows:
            out.write("\t".join(row) + "\n")
    for row in walker.rows:
        print("\t".join(row))
    counts = {}
    for row in walker.rows:
        counts[row[1]] = counts.get(row[1], 0) + 1
    print("items:", counts)
    if not any(r[1] == "reached" for r in walker.rows):
        sys.exit("FAIL: no item reached a handler")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
