#!/bin/sh
# Runs inside window-xvfb.sh: a display and a session bus are there. The template chooser at start opens a new
# document from a template, Ctrl+, shows the preferences, and with the chooser at start turned off the next
# start shows the Open dialog instead.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin

# A start without files shows the chooser about 3 s later.
"$program" &
app=$!
chooser=$(window_named "New Document") || fail "no template chooser after the start"
echo "chooser $chooser is titled $(xdotool getwindowname "$chooser")"
# Return chooses the selected template (the blank map) once the chooser has the keyboard and shows its templates:
# a new untitled document opens.
focus "$chooser"
steady "$chooser" || fail "the chooser kept changing"
xdotool key Return
document=$(window_named "Untitled") || fail "the template did not open a document"
echo "document window: $(xdotool getwindowname "$document")"
gone "New Document" || fail "the chooser stayed on screen"

# Ctrl+, shows the preferences; their first check box turns the chooser at start off.
focus "$document"
xdotool key --window "$document" ctrl+comma
preferences=$(window_named "Preferences") || fail "Ctrl+, did not show the preferences"
kill "$app"
wait "$app" 2>/dev/null
mkdir -p "$XDG_CONFIG_HOME/plexmora"
cat >"$XDG_CONFIG_HOME/plexmora/preferences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>QXShowTemplateChooserOnStart</key><false/></dict></plist>
PLIST

# The next start follows: no chooser, the Open dialog instead.
"$program" &
app=$!
window_named "Open" >/dev/null || fail "no Open dialog at the next start"
xdotool search --onlyvisible --name "New Document" >/dev/null 2>&1 && fail "the chooser came although it is off"
echo "PASS"
