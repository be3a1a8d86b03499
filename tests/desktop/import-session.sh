#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=import-session.sh, under openbox): File > Import > Word Document...
# as a user goes with the pointer and the keys: the password-protected .doc typed into the chooser is refused at
# once by an alert that names the password. (The chooser's rows are not in the accessible tree; which files its
# filter offers is the shell test's.)
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
samples=${PLEXMORA_SHARED_DATA:-../shared/data}
[ -f "$samples/doc/tika/testWORD_protected_passtika.doc" ] || { echo "the shared samples are not present: skipped"; exit 77; }
mkdir "$work/docs"
cp "$samples/doc/tika/testWORD_protected_passtika.doc" "$work/docs/protected.doc"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
focused() { /usr/bin/python3 "$here/atspi-map.py" focused plexmora "$1"; }
# Presses Down in the open menu until the item named $1 has the keyboard focus.
down_to() {
    i=0
    until focused "$1"; do
        i=$((i + 1))
        [ $i -ge 30 ] && fail "$1 was not reached in the menu"
        xdotool key Down
        sleep 0.2
    done
}
shows() { /usr/bin/python3 "$here/atspi-press.py" wait plexmora "$@" || fail "no $2 in '$1'"; }

"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
focus "$win"
sleep 1
set -- $(centre_of "File") || fail "no File menu"
xdotool mousemove --window "$win" "$1" "$2" click 1
sleep 0.5
down_to "Import"
xdotool key Right
sleep 0.5
down_to "Word Document..."
xdotool key Return
chooser=$(window_named "^Open\$") || fail "Word Document... opened no file chooser"
focus "$chooser"
xdotool key --window "$chooser" ctrl+l
sleep 0.5
xdotool type --delay 20 "$work/docs/protected.doc"
sleep 0.5
xdotool key Return
alert=$(window_named "unable to open the protected.doc") || fail "no alert for the protected document"
shows "unable to open" "This Word document is protected by a password, so it cannot be read. Remove the password in the program that made it, then import it again."
echo "alert: $(xdotool getwindowname "$alert")"
kill -0 "$app" || fail "the application ended"
echo "PASS"
