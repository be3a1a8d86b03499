#!/bin/sh
# Runs inside window-xvfb.sh: a display and a session bus are there.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin first
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
cp examples/project.zvd "$work/project.zvd"
cp tests/data/model/welcome.zvd "$work/welcome.orig"
cp examples/project.zvd "$work/project.orig"

"$program" "$work/welcome.zvd" &
first=$!
welcome=$(window_named "welcome.zvd") || fail "no window titled with the document's name"
# The windows of the program counted below come after the start's splash.
gone '^Plexmora$' || fail "the splash stayed on the screen"
echo "window $welcome is titled $(xdotool getwindowname "$welcome")"
# The first frame may take a while on a busy machine: look again until it shows, up to the hang bound.
since=
while :; do
    pixels=$("$shot" "$welcome") || fail "the window could not be read back"
    coloured=$(echo "$pixels" | sed 's/.*coloured=\([0-9]*\).*/\1/')
    distinct=$(echo "$pixels" | sed 's/.*distinct=\([0-9]*\).*/\1/')
    { [ "$distinct" -gt 20 ] && [ "$coloured" -gt 2000 ]; } || waited since && break
    sleep 0.5
done
echo "screenshot: $pixels"
[ "$distinct" -gt 20 ] || fail "the window looks blank"
[ "$coloured" -gt 2000 ] || fail "the map's colours are not on the screen"

# A second launch hands its file to the running process and ends.
"$program" "$work/project.zvd" || fail "the second launch failed"
project=$(window_named "project.zvd") || fail "the second file did not open"
[ "$(xdotool getwindowpid "$project")" = "$first" ] || fail "the second file opened in another process"
kill -0 "$first" || fail "the first process ended"

# Ctrl+W closes an unchanged window and leaves its file as it was. Keys go to the focused window: under a window
# manager, keys sent to a window id arrive as synthetic events, which GTK ignores.
# The second window takes the focus when it maps: wait until it has it and has settled before handing the focus
# back, and until the first one has it again.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
wait_for has_focus "$project" || fail "the second window did not take the focus"
steady "$project" || fail "the second window did not settle"
focus "$welcome"
wait_for has_focus "$welcome" || fail "the first window did not take the focus back (focus: $(xdotool getwindowfocus))"
xdotool key ctrl+w
gone "welcome.zvd" || fail "Ctrl+W did not close the window (focus: $(xdotool getwindowfocus))"
cmp -s "$work/welcome.zvd" "$work/welcome.orig" || fail "closing changed the unchanged file"

# With an unsaved change, closing asks.
focus "$project"
repainted "$project" xdotool key ctrl+alt+2 || fail "Ctrl+Alt+2 changed nothing"
xdotool key ctrl+w
asked() { [ "$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for asked || fail "no question was shown (windows: $(xdotool search --onlyvisible --pid "$first" | wc -l))"
xdotool search --onlyvisible --name "project.zvd" >/dev/null || fail "the changed window closed without asking"
cmp -s "$work/project.zvd" "$work/project.orig" || fail "the question saved the file"
echo "PASS"
