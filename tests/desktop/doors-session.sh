#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=doors-session.sh, under openbox): File > Open... of three files no
# reader takes (a PDF, an empty file, a text that is no XML), typed into the chooser as a user does, each gives an
# alert whose message is the reason the command line gives for the same file; Escape closes it and the map window
# has the keyboard again.
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
mkdir "$work/files"
printf '%%PDF-1.4\n%%\342\343\317\323\n1 0 obj\n<< /Type /Catalog >>\nendobj\n' >"$work/files/report.pdf"
: >"$work/files/empty.docx"
printf 'x' >"$work/files/one-byte.opml"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"

shows() { /usr/bin/python3 "$here/atspi-press.py" wait plexmora "$@" || fail "no '$2' in '$1'"; }
# The reason the command line gives for the file: what follows "cannot open 'FILE': ".
reason_of() {
    DISPLAY= WAYLAND_DISPLAY= "$program" -- "$1" 2>&1 >/dev/null | head -n 1 | sed "s|^plexmora: cannot open '$1': ||"
}
# File > Open..., the file typed into the chooser.
open_file() {
    focus "$win"
    set -- "$1" $(centre_of "File") || fail "no File menu"
    xdotool mousemove --window "$win" "$2" "$3" click 1
    /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "Open..." >/dev/null || fail "Open... was not reached"
    xdotool key Return
    choose_file "$1" "Open..."
}

"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
for name in ${DOORS_FILES:-report.pdf empty.docx one-byte.opml}; do
    file="$work/files/$name"
    reason=$(reason_of "$file")
    [ -n "$reason" ] || fail "the command line gave no reason for $name"
    open_file "$file"
    alert=$(window_named "could not be opened") || fail "no alert for $name"
    shows "could not be opened" "The document “$name” could not be opened."
    shows "could not be opened" "$reason"
    echo "$name: $reason"
    xdotool key Escape
    gone "could not be opened" || fail "Escape left the alert of $name open"
    wait_for is_active "$win" || fail "the map window did not get the keyboard back after $name"
done
kill -0 "$app" || fail "the application ended"
echo "PASS"
