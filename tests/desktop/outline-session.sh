#!/bin/sh
# Runs inside window-xvfb.sh: the outline layout in a real window. Switches to it, edits a row's title with the
# keyboard, sees the window change, saves, and reads the title back from the file.
program=$1
shot=$2
work=$(mktemp -d)
trap 'kill $first 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
fail() { echo "FAIL: $*"; exit 1; }

window_named() {
    i=0
    while [ $i -lt 100 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

"$program" "$work/welcome.zvd" &
first=$!
window=$(window_named "welcome.zvd") || fail "no window"
sleep 2
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
map=$("$shot" "$window") || fail "the window could not be read back"
# Ctrl+Alt+6: the outline layout.
xdotool key --window "$window" ctrl+alt+6
sleep 1.5
outline=$("$shot" "$window")
echo "map: $map; outline: $outline"
[ "$outline" != "$map" ] || fail "the window did not change to the outline"
# Down selects the first row; typing a letter edits its title from that letter; Return ends the edit.
xdotool key --window "$window" Down
sleep 0.3
xdotool type --window "$window" --delay 80 "Zebra row"
xdotool key --window "$window" Return
sleep 1
edited=$("$shot" "$window")
echo "edited: $edited"
xdotool key --window "$window" ctrl+s
sleep 1.5
"$program" --outline "$work/welcome.zvd" > "$work/outline.txt" 2>/dev/null
head -n 3 "$work/outline.txt"
grep -q "^Zebra row" "$work/outline.txt" || fail "the edited title is not in the saved document"
echo "PASS"
