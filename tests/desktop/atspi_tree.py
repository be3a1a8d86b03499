# Shared by the AT-SPI helpers: the program's accessible tree.
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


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
