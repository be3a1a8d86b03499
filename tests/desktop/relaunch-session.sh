#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=relaunch-session.sh, under PLEXMORA_WM=openbox) with the program and
# the relaunch helper: a restart through the helper, started with the command line the program gives it (the
# program's path and its process number). The helper waits while the program runs; Ctrl+Q in the map's window ends
# the program; the helper then starts it again and ends. The new process opens no document: after its splash the
# template chooser offers one.
program=$1
helper=$2
here=$(dirname "$0")
. "$here/session-support.sh"
session_begin app again

cp examples/welcome.zvd "$work/a.zvd"
"$program" "$work/a.zvd" 2>"$work/err" &
app=$!
win=$(window_named "a.zvd") || fail "no window for the map"
gone '^Plexmora$' || fail "the splash stayed on the screen"
"$helper" "$program" "$app" 2>>"$work/err" &
waiting=$!
wait_until 2 sh -c '! kill -0 "$1" 2>/dev/null' sh "$waiting" && fail "the helper ended while the program still ran"
kill -0 $app 2>/dev/null || fail "the program ended by itself"

focus "$win"
xdotool key ctrl+q
exited "$app" || fail "Ctrl+Q did not end the program"
wait $app
echo "the program ended with status $?"
wait $waiting
status=$?
[ $status -eq 0 ] || fail "the helper ended with status $status"

chooser=$(window_named "New Document") || fail "the helper did not start the program again"
again=$(xdotool getwindowpid "$chooser")
[ -n "$again" ] && [ "$again" != "$app" ] || fail "the template chooser is not of a new process"
[ "$(readlink "/proc/$again/exe")" = "$(readlink -f "$program")" ] || fail "the new process is another program"
xdotool search --onlyvisible --name "a.zvd" >/dev/null 2>&1 && fail "the new process opened the map again"
echo "process $app ended; the helper started $again, which shows the template chooser and no map"
exit 0
