#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=startup-session.sh, under PLEXMORA_WM=openbox): the start of the
# program. A start without files shows the splash picture; it leaves the screen about 3 s after the start (fading
# out where a compositor shows translucent windows, as Xvfb does not), and only then does the template chooser
# appear. A start with a map shows the splash over the map's window, and clicks there reach the map. A second
# start that hands a map to the running program shows no splash, only the map's window.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
session_begin
now() { date +%s%N | cut -c1-13; } # milliseconds
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# The splash's central topic.
Orange=fa9e2e

"$program" 2>"$work/err" &
app=$!
splash=$(window_named '^Plexmora$') || fail "no splash at the start"
seen=$(now)
# The picture shows once the window is drawn; then the window goes.
shown=
while visible '^Plexmora$'; do
    visible "New Document" && fail "the template chooser appeared while the splash was still on the screen"
    if [ -z "$shown" ] && shown=$("$shot" "$splash" --find $Orange 6 2>/dev/null); then
        echo "splash $splash shows its picture (topic at $shown)"
    fi
    [ $(($(now) - seen)) -gt 15000 ] && fail "the splash stayed on the screen"
    sleep 0.05
done
echo "the splash left after $(($(now) - seen)) ms"
[ -n "$shown" ] || fail "the splash never showed its picture"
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
for i in $(seq 1 40); do
    visible '^Plexmora$' && fail "the running program showed a splash for the map handed over"
    sleep 0.1
done
kill -0 $app || fail "the running program ended"
echo "the second start opened a.zvd in the running program without a splash"
kill $app
wait $app 2>/dev/null

# A start with the map: the splash lies over the map's window but takes no clicks; the pointer over it is over
# the map's window. The pointer rests on the splash from its first moment; while the splash shows, the window under
# the pointer is read again and again: never the splash nor its frame (which has the splash's size), and the
# map's window once that shows. (On a loaded machine the map's window may come only after the splash has left.)
"$program" "$work/a.zvd" 2>>"$work/err" &
app=$!
splash=$(window_named '^Plexmora$') || fail "no splash at a start with a map"
eval $(xdotool getwindowgeometry --shell "$splash")
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
over_map=
seen=$(now)
while visible '^Plexmora$'; do
    map=$(xdotool search --onlyvisible --name "a.zvd" 2>/dev/null | head -n 1)
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    visible '^Plexmora$' || break
    [ "$under" != "$splash" ] || fail "the splash takes the pointer"
    size=$(xdotool getwindowgeometry "$under" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ "$size" != "${WIDTH}x$HEIGHT" ] || fail "the splash's frame takes the pointer"
    [ -n "$map" ] && [ "$size" = "$(xdotool getwindowgeometry "$map" | sed -n 's/.*Geometry: //p')" ] && over_map=$size
    [ $(($(now) - seen)) -gt 15000 ] && fail "the splash stayed over the map"
    sleep 0.05
done
window_named "a.zvd" >/dev/null || fail "no window for the map"
if [ -n "$over_map" ]; then
    echo "the pointer over the splash is over a window of $over_map, the map's"
else
    echo "the map's window came after the splash had left: the pointer over the splash was never the splash's"
fi
exit 0
