#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=placement-session.sh, under openbox): the document windows that File >
# New, Format > New Style and Format > Detach > Branch as Document open, each chosen from the menu bar with the
# pointer and the keys, open over the map's window, a step down and right of its corner, never in the screen's corner
# where the window manager puts a window that overlaps others wherever it goes.
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

windows() { xdotool search --onlyvisible --name . 2>/dev/null | sort; }
new_window() { windows | comm -13 "$work/before" - | head -n 1 | grep .; }
# Whether window $1 is a normal window (not a menu's or a tip's, which come and go).
normal() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_NORMAL'; }
# Sets $opened to a normal window opened since $work/before that stands cascaded from the map's.
placed() {
    for opened in $(windows | comm -13 "$work/before" -); do
        normal "$opened" && cascaded "$opened" && return 0
    done
    return 1
}
# The windows opened since $work/before: "TITLE at X Y WIDTH HEIGHT".
new_windows() {
    for w in $(windows | comm -13 "$work/before" -); do
        echo "\"$(xdotool getwindowname "$w" 2>/dev/null)\" at $(corner_of "$w")" \
            "($(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | sed 's/.*= //'));"
    done
}
# "X Y WIDTH HEIGHT" of the window on the screen.
corner_of() {
    window_info "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
screen=$(xwininfo -root | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')
# Whether window $1 stands down and right of the map window's corner, wholly on the screen.
cascaded() {
    set -- $(corner_of "$1") $map_place $screen
    [ $# -eq 10 ] || return 1
    [ "$1" -gt "$5" ] && [ "$2" -gt "$6" ] && [ $(($1 + $3)) -le "$9" ] && [ $(($2 + $4)) -le "${10}" ]
}
# Opens the menu $1 of the map window's menu bar with the pointer and chooses the items that follow with the keys
# (Right enters a submenu), then Return.
choose() {
    focus "$win"
    set -- "$@" $(centre_of "$1") || fail "no $1 menu"
    eval "x=\${$(($# - 1))} y=\${$#}"
    xdotool mousemove --window "$win" "$x" "$y" click 1
    shift
    while [ $# -gt 2 ]; do
        /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "$1" >/dev/null || fail "$1 was not reached"
        [ $# -gt 3 ] && xdotool key Right
        shift
    done
    xdotool key Return
}

"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
map_place=$(corner_of "$win")
echo "the map's window: $map_place"
# Ideas, a main branch, selected: the branch that Branch as Document takes away.
set -- $(centre_of "Ideas") || fail "no Ideas branch"
focus "$win"
xdotool mousemove --window "$win" "$1" "$2" click 1
/usr/bin/python3 "$here/atspi-press.py" selected plexmora welcome.zvd "Ideas" >/dev/null || fail "a click did not select Ideas"

# Each command, the menu path that gives it, and whether its window is closed again (the detached branch's
# document is an edited one, left open at the end).
while IFS='|' read -r what path close; do
    windows >"$work/before"
    eval "choose $path"
    wait_for new_window >/dev/null || fail "$what opened no window"
    wait_for placed || fail "$what opened no window down and right of the map's at $map_place: $(new_windows)"
    echo "$what: $(xdotool getwindowname "$opened") at $(corner_of "$opened")"
    if [ "$close" = close ]; then
        focus "$opened"
        xdotool key ctrl+w
        wait_for sh -c '! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"' sh "$opened" ||
            fail "Ctrl+W left the window of $what open"
    fi
done <<'TABLE'
File > New|File New|close
Format > New Style|Format "New Style"|close
Format > Detach > Branch as Document|Format Detach "Branch as Document"|keep
TABLE
kill -0 "$app" || fail "the application ended"
echo "PASS"
