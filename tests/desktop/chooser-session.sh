#!/bin/sh
# Runs inside window-xvfb.sh: a display and a session bus are there. The template chooser at start opens a new
# document from a template; the preferences window turns the chooser off, and the next start follows.
program=$1
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
fail() { echo "FAIL: $*"; exit 1; }

# Waits up to 15 s for a visible window whose title holds the text; prints its id.
window_named() {
    i=0
    while [ $i -lt 150 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
# Clicks COUNT times at X Y of the window's content.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) click --repeat "$4" --delay 120 1
}

# A start without files shows the chooser about 3 s later.
"$program" &
app=$!
chooser=$(window_named "New Document") || fail "no template chooser after the start"
echo "chooser $chooser is titled $(xdotool getwindowname "$chooser")"
sleep 1
# A double click on the first template (the blank map) opens a new untitled document.
click_in "$chooser" 266 129 2
document=$(window_named "Untitled") || fail "the template did not open a document"
echo "document window: $(xdotool getwindowname "$document")"
xdotool search --onlyvisible --name "New Document" >/dev/null 2>&1 && fail "the chooser stayed on screen"

# Ctrl+, shows the preferences; their first check box turns the chooser at start off.
xdotool windowactivate --sync "$document" 2>/dev/null || xdotool windowfocus --sync "$document"
xdotool key --window "$document" ctrl+comma
preferences=$(window_named "Preferences") || fail "Ctrl+, did not show the preferences"
sleep 1
click_in "$preferences" 186 113 1
sleep 0.5
# Quitting stores the preferences.
xdotool windowactivate --sync "$document" 2>/dev/null || xdotool windowfocus --sync "$document"
xdotool key --window "$document" ctrl+q
i=0
while kill -0 "$app" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.1
    # An unsaved-changes question would keep it alive: the new document is unchanged, so none comes.
    i=$((i + 1))
done
kill -0 "$app" 2>/dev/null && fail "Ctrl+Q did not end the application"
grep -A1 QXShowTemplateChooserOnStart "$XDG_CONFIG_HOME/plexmora/preferences.plist" | grep -q false ||
    fail "the check box did not turn the chooser at start off"

# The next start follows: no chooser, the Open dialog instead.
"$program" &
app=$!
window_named "Open" >/dev/null || fail "no Open dialog at the next start"
xdotool search --onlyvisible --name "New Document" >/dev/null 2>&1 && fail "the chooser came although it is off"
echo "PASS"
