#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=toolbar-session.sh, under PLEXMORA_WM=openbox): the toolbar
# customized by dragging, as a user does it. Customize Toolbar… from the header bar's menu opens the sheet; the
# Legend check box dragged from the sheet onto the bar between Branch and Sub-Branch adds the item there;
# Sub-Branch dragged before Branch moves it; Picture dragged out of the bar onto the map removes it. Done ends the
# sheet; the order is saved in the user's defaults and the next start shows the same bar.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
fail() {
    echo "FAIL: $*"
    [ -f "$work/err" ] && grep -v "Screen coord\|^$" "$work/err" | tail -n 30
    exit 1
}
# The accessibility service gives places in their window: these add the window's place on the screen (the map's
# window has no frame).
origin() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p'; }
items() {
    set -- $(origin "$map")
    /usr/bin/python3 "$here/atspi-toolbar.py" items plexmora a.zvd | while read -r x y name; do
        echo "$((x + $1)) $((y + $2)) $name"
    done
}
# The middle of the element named $3 in window $2 titled $1, on the screen (the pointer goes there in the window's
# coordinates: the place xdotool gives a framed window is the frame's).
center() {
    at=$(/usr/bin/python3 "$here/atspi-toolbar.py" center plexmora "$1" "$3") || fail "no $3 in '$1'"
    xdotool mousemove --window "$2" $at
    xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' '
}
# The names on the bar, left to right, on one line.
names() { items | cut -d' ' -f3- | tr '\n' '|'; }
# The middle of the bar's button NAME: "X Y".
item() { items | while read -r x y name; do [ "$name" = "$1" ] && { echo "$x $y"; break; }; done; }
bar_changed() { [ "$(names)" != "$1" ]; }
# Drags with the left button pressed from one screen point to another in small steps, as a hand does; waits until
# the bar has changed.
drag() {
    bar=$(names)
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    steps=12
    i=1
    while [ $i -le $steps ]; do
        xdotool mousemove $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
        sleep 0.05
        i=$((i + 1))
    done
    sleep 0.3
    xdotool mouseup 1
    wait_for bar_changed "$bar" || fail "the drop left the bar as it was: $bar"
}
start() {
    "$program" "$work/a.zvd" 2>>"$work/err" &
    app=$!
    map=$(window_named "a.zvd") || fail "no window for the map"
    gone '^Plexmora$' || fail "the splash stayed"
    items >/dev/null
}

cp examples/welcome.zvd "$work/a.zvd"
start
before=$(names)
echo "the bar: $before"
case "$before" in *"|Branch|Sub-Branch|"*) ;; *) fail "Branch and Sub-Branch are not side by side on the bar" ;; esac
case "$before" in *"|Picture|"*) ;; *) fail "no Picture on the bar" ;; esac
case "$before" in *Legend*) fail "the bar shows Legend before it was added" ;; esac

# The header bar's menu: a right click on the layouts pop-up (which takes only the left button), then a click on
# the menu's one entry, in its middle, once the menu is drawn and shows the entry under the pointer (a click that
# came with the pointer's first move onto a menu shown for the first time was lost).
set -- $(item View)
xdotool mousemove "$1" "$2" click 3
menu=$(window_named '^Plexmora$') || fail "no menu on the header bar"
steady "$menu" || fail "the header bar's menu kept changing"
eval $(xdotool getwindowgeometry --shell "$menu")
repainted "$menu" xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) ||
    fail "the header bar's menu showed no entry under the pointer"
xdotool click 1
sheet=$(window_named "Customize Toolbar") || fail "Customize Toolbar… opened no sheet"
echo "the sheet is open"

# Legend from the sheet onto the bar, between Branch and Sub-Branch.
set -- $(center "Customize Toolbar" "$sheet" Legend) $(item Sub-Branch)
drag "$1" "$2" $(($3 - 14)) "$4"
after=$(names)
echo "after the drag from the sheet: $after"
case "$after" in *"|Branch|Legend|Sub-Branch|"*) ;; *) fail "Legend did not land between Branch and Sub-Branch" ;; esac

# Sub-Branch before Branch.
set -- $(item Sub-Branch) $(item Branch)
drag "$1" "$2" $(($3 - 8)) "$4"
after=$(names)
echo "after the drag within the bar: $after"
case "$after" in *"|Sub-Branch|Branch|Legend|"*) ;; *) fail "Sub-Branch did not move before Branch" ;; esac

# Picture off the bar, onto the map.
set -- $(item Picture)
drag "$1" "$2" 300 500
after=$(names)
echo "after the drag out of the bar: $after"
case "$after" in *"|Picture|"*) fail "Picture stayed on the bar" ;; esac

# Done ends the sheet; Ctrl+Q writes the defaults.
set -- $(center "Customize Toolbar" "$sheet" Done)
xdotool mousemove "$1" "$2" click 1
gone "Customize Toolbar" || fail "Done left the sheet open"
focus "$map"
xdotool key ctrl+q
exited "$app" || fail "Ctrl+Q did not end the program"
saved=$(/usr/bin/python3 - "$XDG_CONFIG_HOME/plexmora" <<'EOF'
import glob, plistlib, sys
for path in glob.glob(sys.argv[1] + "/*.plist"):
    with open(path, "rb") as f:
        values = plistlib.load(f)
    if "NSToolbar Configuration QXToolbar" in values:
        print("|".join(values["NSToolbar Configuration QXToolbar"]["TB Item Identifiers"]))
EOF
)
echo "saved: $saved"
case "$saved" in *"QXAddSubBranch|QXAddBranch|QXLegend|"*) ;; *) fail "the user's defaults do not hold the new order" ;; esac
case "$saved" in *QXAddPicture*) fail "the user's defaults still hold Picture" ;; esac

# The next start shows the bar as it was left.
start
again=$(names)
echo "the bar after a new start: $again"
[ "$again" = "$after" ] || fail "the new start shows another bar"
exit 0
