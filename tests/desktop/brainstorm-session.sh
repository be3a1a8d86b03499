#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=brainstorm-session.sh, under openbox): Edit > Brainstorm Mode by its
# keys on the welcome map's "Ideas", two ideas typed, each ended with Return, then Escape three times: the mode ends
# and drops the empty idea it had opened. One Ctrl+Z takes the last idea away and brings no empty one back: the saved
# map holds the first idea alone. Then a click on the empty canvas and a click on "Ideas": the program must still run
# and answer, and its standard error hold no sanitizer report (run it with a program built by scripts/build
# --sanitize to check memory too).
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
alive() { kill -0 "$app" 2>/dev/null || fail "the program ended"; }
outline() { "$program" --outline "$work/welcome.zvd" 2>/dev/null | sed "\$d"; }
branches=$(outline | wc -l)
report() { grep -qE 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' "$work/err"; }

# Waits for the window to show something else than the picture whose sum is $1.
changed_from() { wait_for sh -c '[ "$("$1" "$2")" != "$3" ]' sh "$shot" "$win" "$1"; }
"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"
ideas=$(centre_of "Ideas") || fail "no Ideas branch"
set -- $ideas
now=$("$shot" "$win")
xdotool mousemove --window "$win" "$1" "$2" click 1
changed_from "$now" || fail "a click on Ideas did not select it"

# Edit > Brainstorm Mode (Shift+Ctrl+B) adds a branch under Ideas and opens its title for typing; Return keeps the
# title and opens the next one.
selected=$("$shot" "$win")
xdotool key shift+ctrl+b
changed_from "$selected" || fail "Brainstorm Mode changed nothing"
alive
for idea in "First idea" "Second idea"; do
    now=$("$shot" "$win")
    xdotool type --delay 40 "$idea"
    changed_from "$now" || fail "the typed $idea does not show"
    now=$("$shot" "$win")
    xdotool key Return
    changed_from "$now" || fail "Return after $idea changed nothing"
done
# The first Escape ends the title's editing and the mode; the other two find nothing to end.
now=$("$shot" "$win")
xdotool key Escape
changed_from "$now" || fail "Escape changed nothing"
xdotool key Escape Escape
alive
save_file "$work/welcome.zvd" "Ctrl+S did not save the ideas"
[ "$(outline | wc -l)" -eq $((branches + 2)) ] || fail "the brainstorm left other than its two ideas:
$(outline)"
# Ctrl+Z takes the last idea back, and nothing else.
now=$("$shot" "$win")
xdotool key ctrl+z
changed_from "$now" || fail "Ctrl+Z changed nothing"
alive
save_file "$work/welcome.zvd" "Ctrl+S did not save after Ctrl+Z"
outline | grep -q '^ *First idea$' || fail "one Ctrl+Z took the first idea too:
$(outline)"
[ "$(outline | wc -l)" -eq $((branches + 1)) ] || fail "one Ctrl+Z did not leave just the first idea:
$(outline)"
# The empty canvas: the top left corner of the map, below the toolbar.
xdotool mousemove --window "$win" 30 140 click 1
alive
ideas=$(centre_of "Ideas") || fail "no Ideas branch after the undo"
set -- $ideas
xdotool mousemove --window "$win" "$1" "$2" click 1
alive
# The program still answers: its accessible tree is read again, the click above selected Ideas.
centre_of "Ideas" >/dev/null || fail "the program does not answer"
alive
report && fail "the sanitizer reported an error"
echo "PASS"
