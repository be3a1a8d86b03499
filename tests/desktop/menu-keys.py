#!/usr/bin/python3
# Walks the whole menu bar of a Plexmora window by the keys alone, as a keyboard user does, reading after each key
# where the keyboard focus is through the desktop's accessibility service (AT-SPI).
#   menu-keys.py APP [first]
# F10 opens the first menu. In each menu Down moves through every enabled item; on an item that opens a submenu,
# Right enters it (its first enabled item has the focus), the submenu is walked the same way and Left leaves it (the
# focus is back on its item, the menu still open). At the end of a menu Right goes on to the next one; in a menu with
# submenus, from inside its last submenu. Right on the last menu comes back to the first and Left goes to the last;
# Escape then closes the menus and the keyboard leaves the menu bar. Each key is typed once the one before has shown
# its effect; a key whose effect does not come within 5 s fails the walk, naming the key and where the focus was.
# With "first", F10 has been typed already (as the window first showed): its menu, the first, is waited for (up to
# 20 s), walked, then closed by Escape as above.
# Prints each step; exits 1 at the first failure.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from Xlib import X, XK, display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import Reader  # noqa: E402

ITEM_ROLES = {Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM}
# Views whose many children the menus never need: not read.
VIEWS = {"Mind Map", "Gantt View", "Outline", "Timeline"}
PRUNED = {Atspi.Role.TREE, Atspi.Role.TABLE, Atspi.Role.TREE_TABLE}


class Item:
    def __init__(self, element, enabled, submenu):
        self.name = element["name"]
        self.path = element["path"]
        self.enabled = enabled
        self.submenu = submenu  # whether it opens a submenu

    def __repr__(self):
        return self.name


class State:
    """Where the keyboard is, read once: the bar's titles, the title whose menu is open (expanded), the item that has
    the focus with the titles of the menus it sits in (the bar's title first) and the items of its menu."""

    def __init__(self, reader):
        elements = reader.elements(lambda e: e["name"] not in VIEWS and e["role"] not in PRUNED)
        by_path = {e["path"]: e for e in elements}
        bar = next((e for e in elements if e["role"] == Atspi.Role.MENU_BAR), None)
        self.titles = [by_path[c]["name"] for c in bar["children"] if c in by_path] if bar else []
        self.bar_focus = None
        self.expanded = None
        self.focus = None
        self.chain = []
        self.items = []
        self.elsewhere = None  # an element outside the menu bar that has the focus
        if bar is None:
            return
        inside = {bar["path"]}
        for e in elements:
            if e["parent"] in inside:
                inside.add(e["path"])
        items = [e for e in elements if e["path"] in inside and e["role"] in ITEM_ROLES]
        focusable = [e for e in elements if e["role"] not in (Atspi.Role.FRAME, Atspi.Role.WINDOW)]
        states = dict(zip((e["path"] for e in focusable), reader.states(focusable)))
        for e in items:
            s = states.get(e["path"]) or set()
            if e["parent"] == bar["path"]:
                if Atspi.StateType.EXPANDED in s:
                    self.expanded = e["name"]
                if Atspi.StateType.FOCUSED in s:
                    self.bar_focus = e["name"]
            elif Atspi.StateType.FOCUSED in s:
                self.focus = e
        for e in focusable:
            s = states.get(e["path"]) or set()
            if e["path"] not in inside and Atspi.StateType.FOCUSED in s:
                self.elsewhere = e
        if self.focus is None:
            return
        # The menu the focused item is in, and the items whose submenus hold it.
        menu = None
        path = self.focus["parent"]
        while path is not None and path != bar["path"]:
            e = by_path[path]
            if e["role"] == Atspi.Role.MENU and menu is None:
                menu = e
            if e["role"] in ITEM_ROLES:
                self.chain.insert(0, e["name"])
            path = e["parent"]
        if menu is None:
            return

        def own(node):
            for child in node["children"]:
                c = by_path.get(child)
                if c is None or c["role"] == Atspi.Role.MENU:
                    continue
                if c["role"] in ITEM_ROLES:
                    s = states.get(c["path"]) or set()
                    sub = Atspi.StateType.EXPANDABLE in s or any(
                        k in by_path and by_path[k]["role"] == Atspi.Role.MENU for k in c["children"])
                    self.items.append(Item(c, Atspi.StateType.SENSITIVE in s, sub))
                own(c)
        own(menu)

    def focused(self):
        """The name of the focused item once its menu is on the screen (laid out: a key typed before would move the
        focus among items of no size yet), else None."""
        if self.focus is None or not self.focus["extents"] or self.focus["extents"][2] <= 0:
            return None
        return self.focus["name"]

    def __str__(self):
        if self.focus:
            return " > ".join(self.chain + [self.focused()])
        if self.bar_focus:
            return "the bar's title %s" % self.bar_focus
        if self.elsewhere:
            return "%s %r outside the menus%s" % (self.elsewhere["role"].value_nick, self.elsewhere["name"],
                                                 " (%s open)" % self.expanded if self.expanded else "")
        return "nothing"


class KeyWalk:
    def __init__(self, app):
        self.reader = Reader(app)
        self.x = xdisplay.Display()
        self.state = None

    def key(self, name):
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def until(self, condition, seconds=5):
        deadline = time.time() + seconds
        while True:
            self.state = State(self.reader)
            if condition(self.state) or time.time() >= deadline:
                return condition(self.state)
            time.sleep(0.05)

    def press(self, name, chain, focus, what):
        """Types the key and waits until the item `focus` of the menus `chain` has the focus."""
        before = str(self.state)
        self.key(name)
        if not self.until(lambda s: s.chain == chain and s.focused() == focus and s.expanded == chain[0]):
            fail("%s at %s: %s expected, the focus is on %s" % (name, before, what, self.state))

    def walk_menu(self, chain):
        """Walks the open menu at `chain`, whose first enabled item has the focus; the focus ends on its last."""
        items = [i for i in self.state.items if i.enabled]
        if not items or self.state.focused() != items[0].name:
            fail("%s opened with the focus on %s, not on its first enabled item" % (" > ".join(chain), self.state))
        for index, item in enumerate(items):
            if index:
                self.press("Down", chain, item.name, "the next item " + item.name)
            say(" > ".join(chain + [item.name]))
            if not item.submenu:
                continue
            inner = chain + [item.name]
            self.key("Right")
            if not self.until(lambda s: s.chain == inner and s.items and s.focused() == first_enabled(s)):
                fail("Right on %s opened no submenu with its first item focused; the focus is on %s"
                     % (" > ".join(inner), self.state))
            self.walk_menu(inner)
            self.press("Left", chain, item.name, "back to " + item.name)
        return items

    def run(self, first_only=False):
        self.until(lambda s: s.titles, 20 if first_only else 5)
        titles = self.state.titles
        if not titles:
            fail("no menu bar")
        say("menus: " + ", ".join(titles))
        if not first_only:
            self.key("F10")
        if not self.until(lambda s: s.chain == [titles[0]] and s.focused() == first_enabled(s), 20 if first_only else 5):
            fail("F10 did not open the %s menu with its first item focused: the focus is on %s" % (titles[0], self.state))
        if first_only:
            self.walk_menu([titles[0]])
            self.escape()
            return
        for index, title in enumerate(titles):
            items = self.walk_menu([title])
            following = titles[(index + 1) % len(titles)]
            subs = [i for i in items if i.submenu]
            if subs:
                # Right from inside a submenu goes on to the next menu as from the menu itself.
                last = subs[-1]
                for above in reversed(items[items.index(last):-1]):
                    self.press("Up", [title], above.name, "the item above, " + above.name)
                self.key("Right")
                inner = [title, last.name]
                if not self.until(lambda s: s.chain == inner and s.focused() == first_enabled(s)):
                    fail("Right on %s opened no submenu; the focus is on %s" % (" > ".join(inner), self.state))
                where = "inside " + " > ".join(inner)
            else:
                where = "from " + items[-1].name
            self.key("Right")
            if not self.until(lambda s: s.chain == [following] and s.focused() == first_enabled(s)):
                fail("Right %s did not open the %s menu with its first item focused: the focus is on %s"
                     % (where, following, self.state))
            say("Right %s: %s" % (where, following))
        self.key("Left")
        if not self.until(lambda s: s.chain == [titles[-1]] and s.focused() == first_enabled(s)):
            fail("Left on the first menu did not open the last: the focus is on %s" % self.state)
        say("Left from %s: %s" % (titles[0], titles[-1]))
        self.escape()

    def escape(self):
        self.key("Escape")
        if not self.until(lambda s: s.expanded is None and s.focus is None and s.bar_focus is None):
            fail("Escape left the keyboard in the menus: the focus is on %s" % self.state)
        say("Escape: no menu open, the focus is on %s" % self.state)


def first_enabled(state):
    return next((i.name for i in state.items if i.enabled), None)


def say(text):
    print(text, flush=True)


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


if __name__ == "__main__":
    KeyWalk(sys.argv[1]).run(sys.argv[2:] == ["first"])
