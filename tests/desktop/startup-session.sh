#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=startup-session.sh, under PLEXMORA_WM=openbox): the start of the
# program. A start without files shows the splash picture, which takes no clicks; it leaves the screen about 3 s
# after its picture shows (fading out where a compositor shows translucent windows, as Xvfb does not), and only then
# does the template chooser appear. A start with a map shows the splash until the map's window shows, never with it. A
# second start that hands a map to the running program shows no splash, only the map's window.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
session_begin
now() { date +%s%N | cut -c1-13; } # milliseconds
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Whether the window of that id is on the screen (a tool tip shown later is named as the splash is).
viewable() { window_info "$1" | grep -q IsViewable; }
# The splash's central topic.
Orange=fa9e2e

"$program" 2>"$work/err" &
app=$!
splash=$(window_named '^Plexmora$') || fail "no splash at the start"
seen=$(now)
# The picture shows once the window is drawn; then the window goes. It is looked for from the moment the window is
# found, beside the pointer's checks: on a busy machine those take most of the splash's few seconds.
(
    while viewable "$splash"; do
        if at=$("$shot" "$splash" --find $Orange 6 2>/dev/null); then
            echo "$at" >"$work/splash-shown"
            break
        fi
    done
) &
watcher=$!
# The pointer rests on the splash: the window under it is never the splash nor its frame (of the splash's size).
eval $(xdotool getwindowgeometry --shell "$splash")
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
while viewable "$splash"; do
    visible "New Document" && viewable "$splash" &&
        fail "the template chooser appeared while the splash was still on the screen"
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    viewable "$splash" || break
    [ "$under" != "$splash" ] || fail "the splash takes the pointer"
    size=$(xdotool getwindowgeometry "$under" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ "$size" != "${WIDTH}x$HEIGHT" ] || fail "the splash's frame takes the pointer"
    waited splash_since && fail "the splash stayed on the screen"
    sleep 0.05
done
echo "the splash left after $(($(now) - seen)) ms"
# Off the windows, where no tool tip (a window named as the program) shows under it.
xdotool mousemove 0 0
wait $watcher
[ -s "$work/splash-shown" ] || fail "the splash never showed its picture"
echo "splash $splash showed its picture (topic at $(cat "$work/splash-shown"))"
chooser=$(window_named "New Document") || fail "no template chooser after the splash"
echo "then the template chooser: $(xdotool getwindowname "$chooser")"

# A second start hands its map to the running program and ends; no splash shows.
cp examples/welcome.zvd "$work/a.zvd"
"$program" "$work/a.zvd" 2>>"$work/err" &
second=$!
for i in $(seq 1 100); do
    visible '^Plexmora$' && fail "the second start showed a splash"
    kill -0 $second 2>/dev/null || break
    sleep 0.1
done
wait $second || fail "the second start ended with status $?"
window_named "a.zvd" >/dev/null || fail "the running program did not open the map handed over"
wait_until 4 visible '^Plexmora$' && fail "the running program showed a splash for the map handed over"
kill -0 $app || fail "the running program ended"
echo "the second start opened a.zvd in the running program without a splash"
kill $app
wait $app 2>/dev/null

# A start with the map: the splash goes before the map's window shows. The map's window is looked for first, then
# the splash, again and again: once the map's window is there, the splash never is. (The splash of a small map lasts
# a moment only: it may come and go between two looks.)
"$program" "$work/a.zvd" 2>>"$work/err" &
app=$!
seen=$(now)
splash_seen=no
until xdotool search --onlyvisible --name "a.zvd" >/dev/null 2>&1; do
    visible '^Plexmora$' && splash_seen=yes
    waited window_since && fail "no window for the map"
    sleep 0.02
done
visible '^Plexmora$' && fail "the splash is over the map's window"
echo "the map's window came after $(($(now) - seen)) ms; the splash, seen before it: $splash_seen, had gone"
wait_until 4 visible '^Plexmora$' && fail "the splash came back over the map"
exit 0
