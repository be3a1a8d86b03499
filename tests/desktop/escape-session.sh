#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=escape-session.sh, under openbox): Escape closes every dialog, panel
# and alert of a map as its Cancel or close box would, and the keyboard goes back to the map. Each row of the table
# is opened from its key or its menu, from the map with its root branch selected; Escape alone closes it, and the
# title typed next renames the root branch. The last row exports a picture (File > Export > Picture..., the sheet's
# default button, a typed path in the save chooser) and closes the alert that follows. The program's standard error
# holds no GTK critical message at the end.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/map.zvd"
# The desktop's opener is never needed: a stand-in notes what would have been opened.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened.log"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Waits for a visible window of the program titled exactly $1; prints its id.
titled() {
    local since=
    until waited since; do
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
shown() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$1"; }
# Escape in the window $1 (named $2): it closes, the document window gets the keyboard back, and a title typed then
# renames the root branch.
escape_closes() {
    wait_for is_active "$1" || fail "$2 did not get the keyboard"
    xdotool key Escape
    wait_for window_gone "$1" || fail "Escape left $2 open"
    wait_for is_active "$win" || fail "the map did not get the keyboard back after $2"
    typed="After $2"
    xdotool type --delay 30 "$typed"
    xdotool key Return
    /usr/bin/python3 "$here/atspi-map.py" extents plexmora "$typed" "list item" >/dev/null ||
        fail "the title typed after closing $2 did not rename the root branch"
    echo "ok: $2"
}

"$program" "$work/map.zvd" 2>"$work/err" &
app=$!
win=$(window_named "map.zvd") || fail "no document window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
wait_for is_active "$win" || fail "the document window did not get the keyboard"
root_at "$win" >/dev/null || fail "the map is not on the screen"
click_root "$win"

# TITLE|HOW: "key KEYS" or "menu MENU ITEM [SUBITEM]".
while IFS='|' read -r title how; do
    [ -n "$title" ] || continue
    set -- $how
    case $1 in
    key) xdotool key "$2" ;;
    menu) menu_pick "$2" "$(echo "$3" | tr _ ' ')" "$(echo "${4:-}" | tr _ ' ')" ;;
    esac
    dialog=$(titled "$title") || fail "$how opened no window titled $title"
    escape_closes "$dialog" "$title"
done <<'TABLE'
Fonts|key ctrl+t
Search & Replace|key ctrl+f
Media Library|key ctrl+alt+m
Preferences|key ctrl+comma
Audio Note|menu Insert Capture Sound_Note
Pack Document|menu File Pack...
TABLE

# A picture export: its sheet, the save chooser, then the alert that says it is done.
menu_pick File Export "Picture..."
sheet=$(titled Export) || fail "File > Export > Picture... opened no export sheet"
wait_for is_active "$sheet" || fail "the export sheet did not get the keyboard"
xdotool key Return
# The save chooser takes the keyboard: a path typed over the offered name, then Return.
wait_for sh -c 'a=$(xdotool getactivewindow 2>/dev/null) && [ "$a" != "$1" ] && [ "$a" != "$2" ]' sh "$win" "$sheet" ||
    fail "the export sheet's default button opened no save chooser"
xdotool key ctrl+a
xdotool type --delay 20 "$work/picture"
xdotool key Return
alert=$(titled "Picture Export has completed successfully") || fail "the picture export said nothing"
ls "$work"/picture.* >/dev/null 2>&1 || fail "the picture was not written"
escape_closes "$alert" "the export alert"
[ -f "$work/opened.log" ] && fail "Escape on the export alert opened the picture"

grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
kill -0 $app 2>/dev/null || fail "the program ended"
echo "PASS"
