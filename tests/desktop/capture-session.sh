#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=capture-session.sh): capture from another program. While a map is
# open, a second process runs `plexmora --capture "..."`, which hands the text to the running instance and ends;
# the running instance opens its capture editor with the text.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin first
cp tests/data/model/welcome.zvd "$work/target.zvd"

"$program" "$work/target.zvd" &
first=$!
window=$(window_named "target.zvd") || fail "no document window"
focus "$window"
click_root "$window"

# The second process hands the text over and ends; the running instance opens its capture editor with it.
"$program" --capture "some text from elsewhere" || fail "plexmora --capture failed"
window_named "Capture" >/dev/null || fail "the capture editor did not open"
[ "$(xdotool search --onlyvisible --name "target.zvd" | wc -l)" -ge 1 ] || fail "the document window is gone"
kill -0 $first 2>/dev/null || fail "the first process ended"
# Without a display the option is refused.
env -u DISPLAY "$program" --capture "x" 2>/dev/null && fail "--capture ran without a display"
echo "PASS"
