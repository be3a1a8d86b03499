#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=export-edit-session.sh, under PLEXMORA_WM=openbox): what is being typed
# when the user exports from the menu bar is in the exported file. All by keys: F10, Right to File, Export > RTF...,
# Return in the export sheet, Return in the save dialog, Escape in the chooser of a folder for the attached files,
# Return on the alert at the end.
# 1. The root clicked, Tab adds a sub-branch whose title is typed and not ended: the export holds the title.
# 2. Ctrl+Alt+T opens the note pane of that branch, a note is typed: the export holds the note.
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

# Waits until the window $1 has the keyboard; fails saying it is $2.
keyboard_in() { wait_for is_active "$1" || fail "$2 did not get the keyboard"; }
# F10, File > Export > RTF..., then Return through the sheet, the save dialog and the alert at the end; fails unless
# the export folder then holds an RTF file.
export_rtf() {
    rm -rf "$work/out" && mkdir "$work/out"
    keyboard_in "$win" "the map's window"
    # The pointer out of the way: an entry of a menu that opens under it takes the focus.
    xdotool mousemove 0 0
    xdotool key F10
    /usr/bin/python3 "$here/atspi-press.py" focused plexmora "" "About Plexmora" "menu item" >/dev/null ||
        fail "F10 opened no menu"
    xdotool key Right
    /usr/bin/python3 "$here/atspi-press.py" focused plexmora "" New "menu item" >/dev/null || fail "Right opened no File menu"
    /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" Export >/dev/null || fail "Export not reached in File"
    xdotool key Right
    /usr/bin/python3 "$here/atspi-press.py" focused plexmora "" "Export..." "menu item" >/dev/null ||
        fail "Right opened no Export submenu"
    /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "RTF..." >/dev/null || fail "RTF... not reached in Export"
    xdotool key Return
    sheet=$(window_named "^Export$") || fail "File > Export > RTF... showed no export sheet"
    keyboard_in "$sheet" "the export sheet"
    xdotool key Return
    dialog=$(window_named "^Save$") || fail "Return in the export sheet showed no save dialog"
    keyboard_in "$dialog" "the save dialog"
    /usr/bin/python3 "$here/atspi-press.py" typing plexmora Save >/dev/null || fail "the save dialog's name has no keyboard"
    xdotool key Return
    # The map's attached files would go to a folder of their own: Escape declines.
    folder=$(window_named "Choose folder") || fail "the export did not ask for a folder for the attached files"
    keyboard_in "$folder" "the folder chooser"
    xdotool key Escape
    alert=$(window_named "completed successfully") || fail "the export did not say it was done; windows: $(
        for w in $(xdotool search --onlyvisible --name .); do xdotool getwindowname "$w"; done | tr '\n' '|'); files: $(
        find "$work/out" | tr '\n' ' ')"
    keyboard_in "$alert" "the export's alert"
    # The alert offers to open the file: Return answers No.
    xdotool key Return
    gone "completed successfully" || fail "Return did not close the export's alert"
    exported=$(find "$work/out" -name "*.rtf" | head -n 1)
    [ -n "$exported" ] || fail "no RTF file after the export: $(find "$work/out" | tr '\n' ' ')"
}
# Fails unless the exported RTF file holds the text $1; $2 names it.
exported_holds() { grep -q "$1" "$exported" || fail "$2 is not in the exported file"; }

cp tests/data/model/welcome.zvd "$work/map.zvd"
"$program" "$work/map.zvd" 2>>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no window for the map"
focus "$win"
click_root "$win"

# 1. A title being typed.
repainted "$win" xdotool key Tab || fail "Tab added no sub-branch"
repainted "$win" xdotool type --delay 40 "Typed before the export" || fail "the typed title does not show"
export_rtf
exported_holds "Typed before the export" "the title typed before the export"
echo "a title typed before an export from the menu bar is exported"

# 2. A note being typed.
keyboard_in "$win" "the map's window after the export"
repainted "$win" xdotool key ctrl+alt+t || fail "Ctrl+Alt+T showed no note pane"
repainted "$win" xdotool type --delay 40 "Noted before the export" || fail "the typed note does not show"
export_rtf
exported_holds "Noted before the export" "the note typed before the export"
echo "a note typed before an export from the menu bar is exported"
grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
echo "PASS"
