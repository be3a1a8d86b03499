# Shared by the session scripts: the session's folders, failing, focus, waits for windows and saves.

# How long a wait for a state may last before the session calls it a hang. A loaded machine may take many seconds to
# reach a state, so the waits below fail only for a state that never comes. The accessibility helpers read it too.
hang_bound=120
export HANG_BOUND=$hang_bound
# Whether the hang bound has passed since the wait that set $1 (a variable's name) began: waited VAR.
waited() {
    local now=$(date +%s)
    eval "[ -n \"\${$1:-}\" ] || $1=\$now; [ \$((now - \$$1)) -ge $hang_bound ]"
}

# Makes the work folder $work with a home and settings folders of its own (HOME and the XDG folders, exported). When
# the script ends the folder is removed and the processes whose ids the variables named hold are ended (default:
# app).
session_begin() {
    session_processes=${*:-app}
    work=$(mktemp -d) || exit 1
    trap session_end EXIT
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
    mkdir -p "$HOME"
}
session_end() {
    for name in $session_processes; do
        eval "kill \$$name 2>/dev/null"
    done
    rm -rf "$work"
}

# For a session that reads the accessible tree: the program offers it to the desktop's accessibility service
# (window-xvfb.sh turns it off for the others). Exits 77 (skipped) unless the service and its Python binding are
# installed.
need_atspi() {
    export GTK_A11Y=atspi NO_AT_BRIDGE=0
    # Inline Python scripts import atspi_tree from here.
    export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
    command -v /usr/bin/python3 >/dev/null 2>&1 && /usr/bin/python3 -c "
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi" 2>/dev/null || { echo "python3-gi with Atspi is not installed: skipped"; exit 77; }
    [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed: skipped"; exit 77; }
}

# Ends the script with the message, after the end of the program's standard error when it went to $work/err.
fail() {
    echo "FAIL: $*"
    [ -f "$work/err" ] && tail -n 30 "$work/err"
    exit 1
}

# Gives the window the keyboard (through the window manager where there is one), up to the hang bound: xdotool's
# --sync waits without end for a window that never becomes active.
focus() {
    timeout "$hang_bound" xdotool windowactivate --sync "$1" 2>/dev/null ||
        timeout "$hang_bound" xdotool windowfocus --sync "$1"
}
# xwininfo's description of window $1, or nothing: given no id, xwininfo waits for a click on a window.
window_info() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null; }
# Whether the window manager has the window $1 active: keys typed now reach it.
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Whether the X window $1 of the program ($app) is off the screen.
window_gone() { ! xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$1"; }

# Prints "X Y" of the middle of an element of the program's windows, read through the accessibility service:
# atspi-centre.py [--within WITHIN] NAME...
centre_of() { /usr/bin/python3 "$(dirname "$0")/atspi-centre.py" "$@"; }

# Types the path into the file chooser that the last command opened ("Open", or an import's "Import <format>"): its
# location field (Ctrl+L), then Return. choose_file PATH WHAT (what opened the chooser, for the failure).
choose_file() {
    chooser=$(window_named "^(Open|Import .+)\$") || fail "$2 opened no file chooser"
    focus "$chooser"
    xdotool key ctrl+l
    /usr/bin/python3 "$(dirname "$0")/atspi-press.py" typing plexmora "$(xdotool getwindowname "$chooser")" >/dev/null ||
        fail "Ctrl+L showed no location field"
    # The field may hold what was typed into the last chooser.
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# Waits for a visible window whose title holds the text; prints its id.
window_named() {
    local since=
    until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
        waited since && return 1
        sleep 0.1
    done
    echo "$id"
}
# Waits until no visible window's title holds the text.
gone() { wait_for sh -c '! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1' sh "$1"; }

# Runs the command every tenth of a second until it succeeds (up to the hang bound): wait_for COMMAND...
wait_for() {
    local since=
    until "$@"; do
        waited since && return 1
        sleep 0.1
    done
}
# Runs the command every tenth of a second until it succeeds, for $1 seconds at most: for what must not happen
# within a time (wait_for tip_shows && fail ...). To wait for a state, use wait_for.
wait_until() {
    limit=$(($1 * 10))
    shift
    i=0
    until "$@"; do
        i=$((i + 1))
        [ $i -ge $limit ] && return 1
        sleep 0.1
    done
}

# Waits until two pictures of window $1 a moment apart are the same: the window has stopped repainting. Needs $shot
# (xwindowshot).
steady() {
    local since=
    "$shot" "$1" --save "$work/steady.a" >/dev/null 2>&1
    until waited since; do
        sleep 0.1
        "$shot" "$1" --save "$work/steady.b" >/dev/null 2>&1 && cmp -s "$work/steady.a" "$work/steady.b" && return 0
        mv "$work/steady.b" "$work/steady.a"
    done
    return 1
}
# Runs the command (a key, a click) and waits until window $1 shows something else and has stopped repainting:
# repainted WINDOW COMMAND... Needs $shot.
repainted() {
    window=$1
    shift
    "$shot" "$window" --save "$work/repainted.before" >/dev/null 2>&1
    "$@"
    local since=
    until waited since; do
        "$shot" "$window" --save "$work/repainted.now" >/dev/null 2>&1
        cmp -s "$work/repainted.before" "$work/repainted.now" || { steady "$window"; return; }
        sleep 0.1
    done
    return 1
}

# Waits until the picture of window $1 passes `pixels.py` with the other arguments; shows the last answer. Needs
# $shot and $here (the scripts' folder).
pixels_pass() {
    window=$1
    shift
    local since=
    while :; do
        "$shot" "$window" --save "$work/shot.ppm" >/dev/null && answer=$(/usr/bin/python3 "$here/pixels.py" "$1" \
            "$work/shot.ppm" "$2" "$3" "$4" "$5" $6 2>&1) && { echo "$answer"; return 0; }
        waited since && { echo "$answer"; return 1; }
        sleep 0.5
    done
}

# Opens the menu $1 of the bar of window $win with a click on its title and picks $2 (and $3 of its submenu) with the
# keys. Needs the accessibility service (need_atspi), $here and $shot.
menu_pick() {
    focus "$win"
    # "Map" names the map view too: the Map menu is found as the title left of Tools.
    if [ "$1" = Map ]; then
        at=$(centre_of Tools) || fail "no Tools menu"
        set -- "$1" "$2" "$3" $at
        set -- "$1" "$2" "$3" $(($4 - 47)) "$5"
    else
        at=$(centre_of "$1") || fail "no $1 menu"
        set -- "$1" "$2" "$3" $at
    fi
    repainted "$win" xdotool mousemove --window "$win" "$4" "$5" click 1 || fail "the $1 menu did not open"
    i=0
    until /usr/bin/python3 "$here/atspi-map.py" focused plexmora "$2"; do
        i=$((i + 1))
        [ $i -ge 40 ] && fail "$2 was not reached in the $1 menu"
        xdotool key Down
    done
    if [ -n "$3" ]; then
        xdotool key Right
        i=0
        until /usr/bin/python3 "$here/atspi-map.py" focused plexmora "$3"; do
            i=$((i + 1))
            [ $i -ge 20 ] && fail "$3 was not reached in $2"
            xdotool key Down
        done
    fi
    xdotool key Return
}
# Prints "X Y" of the root branch of the welcome map in window $1, found by the blue of its picture; waits for the
# first frame to show it. Needs $shot (xwindowshot).
root_at() {
    local since=
    until "$shot" "$1" --find 3380e6; do
        waited since && return 1
        sleep 0.5
    done
}
# Clicks the root branch of the welcome map in window $1 once two looks a moment apart find it at the same place (a
# window laid out anew after its first frame moves the map); where the session reads the accessible tree, waits until
# the root branch is selected, else until the window has stopped repainting.
click_root() {
    local since= last=
    until at=$(root_at "$1") && [ "$at" = "$last" ]; do
        [ -n "$at" ] || fail "the map's root branch is not on the screen"
        waited since && fail "the map's root branch kept moving"
        last=$at
        sleep 0.2
    done
    set -- "$1" $at
    xdotool mousemove --window "$1" "$2" "$3" click 1
    if [ "${GTK_A11Y:-}" = atspi ]; then
        /usr/bin/python3 "$(dirname "$0")/atspi-press.py" selected plexmora "" "Root branch" >/dev/null ||
            fail "the click did not select the map's root branch"
    else
        steady "$1" || fail "the map kept changing after the click on its root branch"
    fi
}

# Double-clicks the first task bar (not a summary task's) of the Gantt chart in window $win, found through the
# accessible tree: the bar is there once the chart shows and has laid it out (pixels of its grey are in the map view
# too, and a slow program still shows the map after the question that leads to the chart). Clicked once two readings
# agree. Needs need_atspi and $here.
double_click_task() {
    local since= last= at=
    until at=$(/usr/bin/python3 "$here/atspi-press.py" task plexmora "") && [ "$at" = "$last" ]; do
        [ -n "$at" ] || fail "the Gantt chart shows no task bar"
        waited since && fail "the Gantt chart's first task bar kept moving"
        last=$at
    done
    set -- $at
    xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click --repeat 2 --delay 80 1
}

# The stamp of the file $1: its inode, modification time to the nanosecond and size. A save writes a new file whole
# and renames it over the old one, so the stamp changes the moment the saved file is complete.
stamp_of() { stat -c %i.%y.%s "$1"; }
# Waits for the file $1 to change from the stamp $2 (stamp_of).
saved_after() { wait_for sh -c '[ "$(stat -c %i.%y.%s "$1")" != "$2" ]' sh "$1" "$2"; }
# Ctrl+S in window $win; fails (saying $2, when given) unless the file $1 is saved anew.
save_file() {
    stamp=$(stamp_of "$1")
    focus "$win"
    xdotool key ctrl+s
    saved_after "$1" "$stamp" || fail "${2:-Ctrl+S did not save}"
}

# Clicks the middle of the first element named $1 (of the role $2, when given) in window $win with the pointer.
click_element() {
    ext=$(/usr/bin/python3 "$(dirname "$0")/atspi-press.py" extents plexmora "" "$1" ${2:+"$2"}) || fail "no element named $1"
    set -- $ext
    xdotool mousemove --window "$win" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
# Opens the menu $1 of the menu bar of window $win with a click and chooses its item $2 with the arrow keys and
# Return.
menu_item() {
    click_element "$1" "menu item"
    /usr/bin/python3 "$(dirname "$0")/atspi-press.py" menu plexmora "" "$2" >/dev/null ||
        fail "the $1 menu never reached $2"
    xdotool key Return
    /usr/bin/python3 "$(dirname "$0")/atspi-press.py" gone plexmora "" "$2" "menu item" >/dev/null ||
        fail "Return left the $1 menu open"
}
# Clicks the title $1 of the menu bar of window $win, then its item $2, with the pointer; positions are read
# through the accessibility service (an open menu's items lie in its own window, a popover with a margin around
# the menu). Needs need_atspi.
menu_click() {
    /usr/bin/python3 - "$win" "$1" "$2" <<'PY'
import os, subprocess, sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
import atspi_tree  # noqa: F401
window, title, item = sys.argv[1:4]
def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)
def wait(find):
    deadline = time.time() + float(os.environ["HANG_BOUND"])
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    sys.exit("%s: not found" % find.__doc__)
def app():
    "the program"
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        node = desktop.get_child_at_index(i)
        if node is not None and "plexmora" in (node.get_name() or "").lower():
            node.clear_cache()
            return node
def windows():
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip().startswith("0x")}
def title_node():
    "the menu title"
    return next((n for n in walk(app()) if n.get_role_name() == "menu item" and n.get_name() == title and
                 n.get_parent() is not None and n.get_parent().get_role_name() == "menu bar"), None)
before = windows()
e = wait(title_node).get_extents(Atspi.CoordType.WINDOW)
subprocess.run(["xdotool", "mousemove", "--window", window, str(e.x + e.width // 2), str(e.y + e.height // 2),
                "click", "1"], check=True)
def popover():
    "the menu's window"
    new = windows() - before
    return sorted(new)[0] if new else None
def item_at():
    "the menu item's place"
    node = next((n for n in walk(app()) if n.get_name() == item and n.get_role_name() == "menu item" and
                 n.get_extents(Atspi.CoordType.WINDOW).width > 0), None)
    if node is None:
        return None
    panel = node
    while panel.get_parent() is not None and panel.get_parent().get_role_name() == "panel":
        panel = panel.get_parent()
    p, i = panel.get_extents(Atspi.CoordType.WINDOW), node.get_extents(Atspi.CoordType.WINDOW)
    geometry = dict(pair.split("=") for pair in subprocess.run(["xdotool", "getwindowgeometry", "--shell", menu],
                                                                capture_output=True, text=True).stdout.split())
    return (i.x - p.x + (int(geometry["WIDTH"]) - p.width) // 2 + i.width // 2,
            i.y - p.y + (int(geometry["HEIGHT"]) - p.height) // 2 + i.height // 2)
menu = wait(popover)
# The popover grows into its place: the item is clicked once two readings a moment apart agree.
last = [None]
def placed():
    "the menu item, laid out"
    now = item_at()
    steady, last[0] = now is not None and now == last[0], now
    return now if steady else None
x, y = wait(placed)
subprocess.run(["xdotool", "mousemove", "--window", menu, str(x), str(y), "click", "1"], check=True)
PY
}

# Waits for the process $1 to end.
exited() { wait_for sh -c '! kill -0 "$1" 2>/dev/null' sh "$1"; }
# Waits for the program ($app) to end; fails unless it ended well and without a sanitizer's report.
ended() {
    exited "$app" || fail "the program did not end after $1"
    wait "$app"
    rc=$?
    [ $rc -eq 0 ] || fail "the program ended with status $rc after $1"
    grep -q "Sanitizer\|runtime error" "$work/err" && fail "a sanitizer reported a fault after $1"
    return 0
}
# Ctrl+N in window $win: $win becomes the new map's window, which has the keyboard and is drawn.
new_map() {
    before=$(xdotool search --onlyvisible --name "^Untitled" 2>/dev/null)
    focus "$win"
    xdotool key ctrl+n
    local since=
    while :; do
        win=$(xdotool search --onlyvisible --name "^Untitled" 2>/dev/null | grep -vxF "$before" | head -n 1)
        [ -n "$win" ] && break
        waited since && fail "Ctrl+N opened no new map"
        sleep 0.1
    done
    focus "$win"
    # Its first frame (late on a busy machine) shows the central topic's blue frame.
    wait_for sh -c '"$1" "$2" --find 3366b3 40 >/dev/null' sh "$shot" "$win" || fail "the new map was not drawn"
}
