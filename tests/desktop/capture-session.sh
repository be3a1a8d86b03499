#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=capture-session.sh): capture from another program. While a map is
# open, a second process runs `plexmora --capture "..."`, which hands the text to the running instance and ends;
# the running instance opens its capture editor with the text.
program=$1
shot=$2
work=$(mktemp -d)
trap 'kill $first 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
. "$(dirname "$0")/session-support.sh"
cp tests/data/model/welcome.zvd "$work/target.zvd"
fail() { echo "FAIL: $*"; exit 1; }

# Clicks the root branch (found by the blue of its picture).
click_root() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    i=0
    until at=$("$shot" "$1" --find 3380e6); do
        i=$((i + 1))
        [ $i -ge 40 ] && fail "the root branch is not on the screen"
        sleep 0.5
    done
    set -- "$1" $at
    xdotool mousemove --window "$1" 15 450 click 1
    sleep 0.5
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 1
}
"$program" "$work/target.zvd" &
first=$!
window=$(window_named "target.zvd") || fail "no document window"
sleep 2
click_root "$window"

# The second process hands the text over and ends; the running instance opens its capture editor with it.
"$program" --capture "some text from elsewhere" || fail "plexmora --capture failed"
window_named "Capture" >/dev/null || fail "the capture editor did not open"
[ "$(xdotool search --onlyvisible --name "target.zvd" | wc -l)" -ge 1 ] || fail "the document window is gone"
kill -0 $first 2>/dev/null || fail "the first process ended"
# Without a display the option is refused.
env -u DISPLAY "$program" --capture "x" 2>/dev/null && fail "--capture ran without a display"
echo "PASS"
