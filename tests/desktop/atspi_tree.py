# Shared by the AT-SPI helpers: the program's accessible tree, and how long a wait for a state may last.
import os

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# The sessions' hang bound (session-support.sh): a wait fails only for a state that never comes.
HANG_BOUND = float(os.environ.get("HANG_BOUND", "120"))
# libatspi gives up on a call the program has not answered in 800 ms, which a busy machine's program overruns: a call
# waits up to the hang bound instead. Inline scripts of the sessions import this module for that alone.
Atspi.set_timeout(int(HANG_BOUND * 1000), int(HANG_BOUND * 1000))

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = "/org/a11y/atspi/accessible/root"


def application(name):
    """The first application whose name holds `name` (case aside), or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and name.lower() in (app.get_name() or "").lower():
            return app
    return None


def windows(app_name, title):
    """The top-level windows whose title holds `title` of the applications named `app_name`, read afresh."""
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app_name.lower() not in (app.get_name() or "").lower():
            continue
        app.clear_cache()
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and title in (window.get_name() or ""):
                found.append(window)
    return found


def walk(node, depth=0):
    """The node and every node below it, depth first, 40 levels at the most."""
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def role_of(number):
    """The Atspi.Role of a role's number on the bus (the number itself where libatspi knows no such role)."""
    try:
        return Atspi.Role(number)
    except ValueError:
        return number


class Reader:
    """The accessible trees of the program's windows, read over the accessibility bus with every request of a level of
    the tree sent at once. Each request costs a round trip through the bus daemon and the program's main loop: read
    one at a time (as libatspi reads them) a window of a hundred elements costs hundreds of round trips, read level by
    level it costs one a level."""

    def __init__(self, app_name):
        self.app_name = app_name.lower()
        self.connection = None
        self.bus = None

    def connect(self):
        """The connection to the accessibility bus (asked of the session bus once it runs), or None."""
        if self.connection is None:
            try:
                session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
                address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
                self.connection = Gio.DBusConnection.new_for_address_sync(
                    address,
                    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                    None, None)
            except GLib.GError:
                return None
        return self.connection

    def calls(self, requests):
        """Sends the requests [(bus name, path, interface, method, arguments or None)] at once and returns their
        answers in order, each unpacked, or None where the request failed (an element gone meanwhile)."""
        answers = [None] * len(requests)
        if self.connect() is None:
            return answers
        pending = [len(requests)]
        context = GLib.MainContext.new()
        context.push_thread_default()
        try:
            for index, (bus, path, interface, method, arguments) in enumerate(requests):
                def done(connection, result, index=index):
                    try:
                        answers[index] = connection.call_finish(result).unpack()
                    except GLib.GError:
                        pass
                    pending[0] -= 1
                self.connection.call(bus, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, 10000,
                                     None, done)
            while pending[0]:
                context.iteration(True)
        finally:
            context.pop_thread_default()
        return answers

    def application(self):
        """The program's bus name, found among the applications the registry knows (the first whose name holds
        the name asked for), or None."""
        if self.bus is not None:
            return self.bus
        apps = self.calls([("org.a11y.atspi.Registry", ROOT, ACCESSIBLE, "GetChildren", None)])[0]
        if not apps:
            return None
        names = self.calls([(bus, path, "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", (ACCESSIBLE, "Name"))) for bus, path in apps[0]])
        for (bus, _), name in zip(apps[0], names):
            if name and self.app_name in (name[0] or "").lower():
                self.bus = bus
                return bus
        return None

    def elements(self, descend=lambda element: True):
        """Every element of the program's windows (not the application itself), depth first, each a dict of path,
        role (Atspi.Role), name, description, extents ((x, y, width, height) in its window, None without), parent
        (its path, None for a window) and children (their paths); the children of an element are read only where
        descend(element). Empty when the program is not found."""
        bus = self.application()
        if bus is None:
            return []
        top = self.calls([(bus, ROOT, ACCESSIBLE, "GetChildren", None)])[0]
        if not top:
            self.bus = None  # a program that has ended: asked of the registry again next time
            return []
        order = []
        kids = {}
        level = [(path, 1, None) for _, path in top[0]]
        while level:
            requests = []
            for path, _, _ in level:
                requests += [(bus, path, ACCESSIBLE, "GetRole", None),
                             (bus, path, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ACCESSIBLE,))),
                             (bus, path, ACCESSIBLE, "GetChildren", None),
                             (bus, path, "org.a11y.atspi.Component", "GetExtents", GLib.Variant("(u)", (1,)))]
            answers = self.calls(requests)
            following = []
            for index, (path, depth, parent) in enumerate(level):
                role, properties, children, extents = answers[4 * index:4 * index + 4]
                if role is None or properties is None:
                    continue  # gone meanwhile
                element = {"path": path, "role": role_of(role[0]), "name": properties[0].get("Name", ""),
                           "description": properties[0].get("Description", ""),
                           "extents": tuple(extents[0]) if extents else None, "parent": parent, "children": []}
                order.append(element)
                kids[path] = element["children"]
                if children and depth < 40 and descend(element):
                    for _, child in children[0]:
                        kids[path].append(child)
                        following.append((child, depth + 1, path))
            level = following
        found = {element["path"]: element for element in order}
        result = []

        def visit(path):
            element = found.get(path)
            if element is None:
                return
            result.append(element)
            for child in kids[path]:
                visit(child)
        for _, path in top[0]:
            visit(path)
        return result

    def window_elements(self, title, descend=lambda element: True):
        """The elements of the program's windows whose title holds `title` (each window first), as elements() gives
        them; the other windows' trees are not read."""
        def inside(element):
            return (element["parent"] is not None or title in element["name"]) and descend(element)
        return [e for e in self.elements(inside) if e["parent"] is not None or title in e["name"]]

    def press(self, element):
        """The element's first action (a press): the answer, (True,) where the action went through, or None."""
        return self.calls([(self.bus, element["path"], "org.a11y.atspi.Action", "DoAction", GLib.Variant("(i)", (0,)))])[0]

    def states(self, elements):
        """The states of each element, a set of Atspi.StateType, or None where the element has gone."""
        answers = self.calls([(self.bus, element["path"], ACCESSIBLE, "GetState", None) for element in elements])
        result = []
        for answer in answers:
            if answer is None:
                result.append(None)
                continue
            words = answer[0]
            result.append({Atspi.StateType(bit) for bit in range(32 * len(words))
                           if words[bit // 32] >> (bit % 32) & 1 and bit < Atspi.StateType.LAST_DEFINED})
        return result
