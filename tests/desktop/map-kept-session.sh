#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=map-kept-session.sh, under PLEXMORA_WM=openbox): new maps and exports
# leave the user's maps as they are.
# 1. Ctrl+N, a title typed, Ctrl+S under a name of the user's own, Ctrl+N: the saved map's window stays. Ctrl+N on the
#    untouched new map replaces it (one untitled window), and Ctrl+Q then asks nothing.
# 2. A saved map exported to Word (Ctrl+E, Word, Export..., the save dialog's name kept, the resources folder
#    declined, the alert at its end answered), then Ctrl+W: the window closes without a question. The same for a
#    picture.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
# Exports go to a folder of their own, where the export's save dialog opens.
mkdir -p "$work/out" "$XDG_CONFIG_HOME/plexmora"
cat >"$XDG_CONFIG_HOME/plexmora/preferences.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>QXLastExportFolder</key><string>$work/out</string></dict></plist>
PLIST

# The number of visible windows titled "Untitled...".
untitled_count() { xdotool search --onlyvisible --name "^Untitled" 2>/dev/null | wc -l; }
# Clicks the button of the export sheet $1 at $2 $3 (the type buttons along its top, Export... at the bottom right).
click_sheet() {
    focus "$1"
    repainted "$1" xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "the click at $2 $3 in the sheet showed nothing"
}
# Exports the map of $win with Ctrl+E as the type whose button is at $1 (x along the sheet's top row); waits for a
# file with an extension $2 matches (an extended regular expression) in the export folder. $3 "resources": the Word run's folder question is declined.
export_as() {
    focus "$win"
    xdotool key ctrl+e
    sheet=$(window_named "^Export$") || fail "Ctrl+E did not show the export sheet"
    steady "$sheet" || fail "the export sheet did not settle"
    click_sheet "$sheet" "$1" 40
    focus "$sheet"
    xdotool mousemove --window "$sheet" 492 455 click 1
    dialog=$(window_named "^Save$") || fail "Export... showed no save dialog"
    focus "$dialog"
    /usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null ||
        fail "the export's save dialog has no keyboard"
    xdotool key Return
    if [ "$3" = resources ]; then
        folder=$(window_named "Choose folder") || fail "the Word export did not ask for a resources folder"
        focus "$folder"
        xdotool key Escape
    fi
    wait_for sh -c 'ls "$1" | grep -Eq "\.($2)\$"' sh "$work/out/" "$2" || fail "no .$2 file after the export"
    gone "^Export$" || fail "the export sheet stayed"
    # The run ends with its alert, which offers to open the file: Return answers No.
    done_alert=$(window_named "completed successfully") || fail "the .$2 export did not say it was done"
    focus "$done_alert"
    xdotool key Return
    gone "completed successfully" || fail "Return did not close the export's alert"
}
# Ctrl+W in $win closes it at once: no question about unsaved changes.
closes_without_question() {
    focus "$win"
    xdotool key ctrl+w
    if ! gone "map.zvd"; then
        xdotool search --onlyvisible --name "Do you want to save" >/dev/null 2>&1 && fail "$1 left the map edited"
        fail "Ctrl+W did not close the window after $1; windows: $(for w in $(xdotool search --onlyvisible --name .); do
            xdotool getwindowname "$w"; done | tr '\n' '|')"
    fi
    ended "Ctrl+W after $1"
}

# 1. A new map saved under the user's own name keeps its window when the next new map comes.
cp tests/data/model/welcome.zvd "$work/map.zvd"
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
root_at "$win" >/dev/null || fail "the map was not drawn"
new_map
repainted "$win" xdotool type --delay 40 "My own map" || fail "the typed title does not show"
focus "$win"
xdotool key ctrl+s
dialog=$(window_named "^Save$") || fail "Ctrl+S showed no save dialog"
focus "$dialog"
/usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null || fail "the save dialog's name field has no keyboard"
xdotool key ctrl+a
xdotool type --delay 20 "u3.zvd"
xdotool key Return
win=$(window_named "u3.zvd") || fail "the new map was not saved as u3.zvd"
new_map
first_untitled=$win
xdotool search --onlyvisible --name "u3.zvd" >/dev/null 2>&1 || fail "Ctrl+N closed the window of the map saved as u3.zvd"
new_map
wait_for sh -c "! xdotool search --onlyvisible --name '^Untitled' | grep -qxF $first_untitled" ||
    fail "the untouched new map did not give way to the next one"
[ "$(untitled_count)" -eq 1 ] || fail "$(untitled_count) untitled windows after Ctrl+N on an untouched one"
xdotool search --onlyvisible --name "u3.zvd" >/dev/null 2>&1 || fail "the second Ctrl+N closed u3.zvd"
focus "$win"
xdotool key ctrl+q
ended "Ctrl+Q with nothing unsaved"
echo "a new map saved under the user's name keeps its window; an untouched one gives way"

# 2. Word and picture exports leave the map unedited.
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
root_at "$win" >/dev/null || fail "the map was not drawn"
export_as 70 docx resources
closes_without_question "a Word export"
echo "a Word export leaves the map unedited"
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
root_at "$win" >/dev/null || fail "the map was not drawn"
export_as 385 "tiff|png|jpg|pdf"
closes_without_question "a picture export"
echo "a picture export leaves the map unedited"
echo "PASS"
