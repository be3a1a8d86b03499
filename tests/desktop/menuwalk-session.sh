#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=menuwalk-session.sh, PLEXMORA_WM=openbox): the real menu bar walked
# as a person walks it, for the document MENUWALK_DOCUMENT (welcome.zvd or project.zvd) and the menus named in
# MENUWALK_MENUS ("File,Edit"; all when empty). Every menu is opened by a click on its title and read through the
# accessibility service, and every enabled item is chosen with the arrow keys and Return; the application's action
# log shows that each reached a handler, and the items of menu-walk.py's table show their effect (menu-walk.py
# prints the table and names the items left disabled or skipped). MENUWALK_MENUS=Toolbar clicks every enabled
# button of the toolbar instead, reading the entries of those that open a menu. With MENUWALK_GANTT=1 the walk gives way to the
# layouts reached on the project: View > Layout > Gantt and Ctrl+Alt+8 show the Gantt chart, its view in the
# accessible tree and its bars where the headless picture of the same chart has them; Ctrl+Alt+6 shows the outline
# and Ctrl+Alt+1 the map again, also while a title is being typed in the outline.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp examples/welcome.zvd examples/project.zvd "$work/"
export PLEXMORA_ACTION_LOG="$work/actions.log"
# The desktop's opener hands addresses over at once: a stand-in notes them, so Help's pages and the support mail
# are dispatched without a browser or mail program (none is installed here) and without xdg-open's long search.
mkdir -p "$work/bin"
for opener in xdg-open xdg-email; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened.log"\n' "$work" > "$work/bin/$opener"
    chmod +x "$work/bin/$opener"
done
export PATH="$work/bin:$PATH"
document=${MENUWALK_DOCUMENT:-welcome.zvd}
status=0

# Starts the program on a document and waits for its window; sets $app and $win.
start() {
    "$program" "$work/$1" &
    app=$!
    win=$(window_named "$1") || fail "no window for $1"
    # The walk reads the program's accessible tree, which holds the start's splash until it has gone.
    gone '^Plexmora$' || fail "the splash stayed on the screen"
    # The window manager gives the new window the keyboard.
    wait_for is_active "$win" || fail "the window of $1 did not get the keyboard"
}
stop() {
    kill $app 2>/dev/null
    wait $app 2>/dev/null
}

if [ "${MENUWALK_GANTT:-}" != 1 ]; then
    start "$document"
    echo "== menu walk of $document: ${MENUWALK_MENUS:-every menu}"
    /usr/bin/python3 "$here/menu-walk.py" plexmora "$win" "$work/actions.log" "$work/$document" \
        "$work/$document.table" "$shot" $MENUWALK_MENUS || status=1
    kill -0 $app 2>/dev/null || fail "the program ended during the walk"
    stop
    [ $status -eq 0 ] || fail "some enabled items reached no handler or missed their effect (see the table above)"
    echo "PASS"
    exit 0
fi

# The Gantt chart of the project, reached by the menu and by its key, compared with the chart drawn headless.
"$program" --export "$work/gantt.png" --layout gantt "$work/project.zvd" >/dev/null || fail "no headless picture of the chart"
shows_chart() {
    /usr/bin/python3 "$here/menu-walk.py" shows plexmora "Gantt View" || fail "$1 did not show the Gantt view"
    # Compared once the chart has been laid out and painted: looked at again until it shows.
    chart_shown() {
        area=$(/usr/bin/python3 "$here/menu-walk.py" extents plexmora "Gantt View") || return 1
        "$shot" "$win" --save "$work/window.ppm" || return 1
        /usr/bin/python3 "$here/menu-walk.py" chart "$work/gantt.png" "$work/window.ppm" $area >"$work/chart.txt" 2>&1
    }
    wait_for chart_shown
    shown=$?
    echo "== $1: the chart at $area"
    cat "$work/chart.txt"
    [ $shown = 0 ] || fail "$1: the window does not show the chart"
}
# Types keys into the window as a person does, once it has the keyboard (back from the menu chosen before).
keys() {
    wait_for is_active "$win" || fail "the window does not have the keyboard for $*"
    xdotool key --delay 100 "$@"
}
start project.zvd
/usr/bin/python3 "$here/menu-walk.py" choose plexmora "$win" View Layout Gantt || fail "View > Layout > Gantt"
shows_chart "View > Layout > Gantt"
/usr/bin/python3 "$here/menu-walk.py" choose plexmora "$win" View Layout "Mind Map" || fail "View > Layout > Mind Map"
/usr/bin/python3 "$here/menu-walk.py" hides plexmora "Gantt View" || fail "View > Layout > Mind Map did not leave the chart"
keys ctrl+alt+8
shows_chart "Ctrl+Alt+8"
keys ctrl+alt+1
/usr/bin/python3 "$here/menu-walk.py" hides plexmora "Gantt View" || fail "Ctrl+Alt+1 did not leave the chart"

# The outline and back to the map with the keys, from the outline itself and from a title typed in it.
keys ctrl+alt+6
/usr/bin/python3 "$here/menu-walk.py" shows plexmora role:tree || fail "Ctrl+Alt+6 did not show the outline"
keys ctrl+alt+1
/usr/bin/python3 "$here/menu-walk.py" hides plexmora role:tree || fail "Ctrl+Alt+1 did not leave the outline"
keys ctrl+alt+6
/usr/bin/python3 "$here/menu-walk.py" shows plexmora role:tree || fail "Ctrl+Alt+6 did not show the outline again"
repainted "$win" keys Down F2 x || fail "Down, F2 and x showed nothing"
keys ctrl+alt+1
/usr/bin/python3 "$here/menu-walk.py" hides plexmora role:tree || fail "Ctrl+Alt+1 did not leave the outline while a title was typed"
kill -0 $app 2>/dev/null || fail "the program ended"
stop
echo "PASS"
