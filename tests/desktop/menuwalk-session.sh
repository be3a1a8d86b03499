#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=menuwalk-session.sh, PLEXMORA_WM=openbox): the real menu bar walked
# as a person walks it, for the document MENUWALK_DOCUMENT (welcome.zvd or project.zvd) and the menus named in
# MENUWALK_MENUS ("File,Edit"; all when empty). Every menu is opened by a click on its title and read through the
# accessibility service, and every enabled item is chosen with the arrow keys and Return; the application's action
# log shows that each reached a handler, and the items of menu-walk.py's table show their effect (menu-walk.py
# prints the table and names the items left disabled or skipped). With MENUWALK_GANTT=1, View > Layout > Gantt and
# Ctrl+Alt+8 on the project then show the Gantt chart: its view is in the accessible tree and the window shows the
# colours of the headless picture of the chart (not registered yet: the headless chart's one strong colour is not
# found in the window).
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
command -v /usr/bin/python3 >/dev/null 2>&1 && /usr/bin/python3 -c "
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi" 2>/dev/null || { echo "python3-gi with Atspi is not installed: skipped"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
cp examples/welcome.zvd examples/project.zvd "$work/"
fail() { echo "FAIL: $*"; exit 1; }
export GTK_A11Y=atspi NO_AT_BRIDGE=0 PLEXMORA_ACTION_LOG="$work/actions.log"
document=${MENUWALK_DOCUMENT:-welcome.zvd}
status=0

# Starts the program on a document and waits for its window; sets $app and $win.
start() {
    "$program" "$work/$1" &
    app=$!
    win=$(window_named "$1") || fail "no window for $1"
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}
stop() {
    kill $app 2>/dev/null
    wait $app 2>/dev/null
}

start "$document"
echo "== menu walk of $document: ${MENUWALK_MENUS:-every menu}"
/usr/bin/python3 "$here/menu-walk.py" plexmora "$win" "$work/actions.log" "$work/$document" "$work/$document.table" \
    "$shot" $MENUWALK_MENUS || status=1
kill -0 $app 2>/dev/null || fail "the program ended during the walk"
stop
[ $status -eq 0 ] || fail "some enabled items reached no handler or missed their effect (see the table above)"
[ "${MENUWALK_GANTT:-}" = 1 ] || { echo "PASS"; exit 0; }

# The Gantt chart of the project, reached by the menu and by its key.
"$program" --export "$work/gantt.png" --layout gantt "$work/project.zvd" || fail "no headless picture of the chart"
colours=$(/usr/bin/python3 "$here/menu-walk.py" colours "$work/gantt.png")
[ -n "$colours" ] || fail "the headless chart has no colours"
shows_chart() {
    /usr/bin/python3 "$here/menu-walk.py" shows plexmora "Gantt View" || fail "$1 did not show the Gantt view"
    sleep 1
    found=0
    for colour in $colours; do
        "$shot" "$win" --find "$colour" 6 >/dev/null && found=$((found + 1))
    done
    echo "$1: $found of the chart's colours ($(echo $colours)) in the window"
    [ $found -ge 1 ] || fail "$1: the window does not look like the chart"
}
start project.zvd
/usr/bin/python3 "$here/menu-walk.py" choose plexmora "$win" View Layout Gantt || fail "View > Layout > Gantt"
shows_chart "View > Layout > Gantt"
/usr/bin/python3 "$here/menu-walk.py" choose plexmora "$win" View Layout "Mind Map" || fail "View > Layout > Mind Map"
/usr/bin/python3 "$here/menu-walk.py" hides plexmora "Gantt View" || fail "View > Layout > Mind Map did not leave the chart"
xdotool windowactivate --sync "$win"
xdotool key ctrl+alt+8
shows_chart "Ctrl+Alt+8"
stop
echo "PASS"
