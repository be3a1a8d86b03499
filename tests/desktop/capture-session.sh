#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=capture-session.sh): capture from another program. While a map is
# open, a second process runs `plexmora --capture "..."`, which hands the text to the running instance; its
# capture editor opens with the text, a real click on Done inserts it as the text note of the selected branch,
# and the saved package holds it. A file of text goes the same way.
program=$1
shot=$2
work=$(mktemp -d)
trap 'kill $first 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
. "$(dirname "$0")/session-support.sh"
cp examples/welcome.zvd "$work/target.zvd"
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
# Captures with the second process, clicks Done in the editor and saves; $1 is what --capture gets.
capture() {
    "$program" --capture "$1" || fail "plexmora --capture failed"
    editor=$(window_named "Capture") || fail "the capture editor did not open"
    sleep 1
    xdotool windowactivate --sync "$editor" 2>/dev/null
    # Done: the last button of the editor's bottom bar (760 by 520 points).
    xdotool mousemove --window "$editor" 707 498 click 1
    gone "Capture" || fail "Done did not close the capture editor"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    stamp=$(stat -c %Y.%s "$work/target.zvd")
    sleep 1.1
    xdotool key ctrl+s
    i=0
    while [ "$(stat -c %Y.%s "$work/target.zvd")" = "$stamp" ]; do
        i=$((i + 1))
        [ $i -ge 100 ] && fail "Ctrl+S did not save"
        sleep 0.1
    done
    sleep 0.5
}

"$program" "$work/target.zvd" &
first=$!
window=$(window_named "target.zvd") || fail "no document window"
sleep 2
click_root "$window"

capture "some text from elsewhere"
unzip -p "$work/target.zvd" contents.xml | grep -q "some text from elsewhere" || fail "the captured text is not in the map"
echo "captured text: inserted"

printf 'Lines of a file\nsecond line\n' > "$work/note.txt"
click_root "$window"
capture "$work/note.txt"
unzip -p "$work/target.zvd" contents.xml | grep -q "Lines of a file" || fail "the captured file is not in the map"
echo "captured file: inserted"
kill -0 $first 2>/dev/null || fail "the first process ended"
echo "PASS"
