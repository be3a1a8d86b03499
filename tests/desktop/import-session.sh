#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=import-session.sh, under openbox): File > Import > Word Document...
# as a user goes with the pointer and the keys: the password-protected .doc typed into the chooser is refused at
# once by an alert that names the password. Then a Word document goes through the LibreOffice kept for the
# program's run, and when the program quits (Ctrl+Q) that LibreOffice, its folder and its sockets go with it.
# (The chooser's rows are not in the accessible tree; which files its filter offers is the shell test's.)
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
samples=${PLEXMORA_SHARED_DATA:-../shared/data}
[ -f "$samples/doc/tika/testWORD_protected_passtika.doc" ] || { echo "the shared samples are not present: skipped"; exit 77; }
mkdir "$work/docs"
cp "$samples/doc/tika/testWORD_protected_passtika.doc" "$work/docs/protected.doc"
cp "$samples/doc/tika/testWORD.doc" "$work/docs/report.doc"
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
# Presses Down in the open menu until the item named $1 has the keyboard focus.
down_to() { /usr/bin/python3 "$here/atspi-press.py" menu plexmora "" "$1" >/dev/null || fail "$1 was not reached in the menu"; }
shows() { /usr/bin/python3 "$here/atspi-press.py" wait plexmora "$@" || fail "no $2 in '$1'"; }

press() { /usr/bin/python3 "$here/atspi-press.py" press plexmora "$@" || fail "no $2 in '$1'"; }
# File > Import > Word Document..., the file typed into the chooser.
import_word() {
    focus "$win"
    set -- "$1" $(centre_of "File") || fail "no File menu"
    xdotool mousemove --window "$win" "$2" "$3" click 1
    down_to "Import"
    xdotool key Right
    down_to "Word Document..."
    xdotool key Return
    choose_file "$1" "Word Document..."
}
# The processes of the kept LibreOffice: those whose command line names a session folder in $TMPDIR.
kept_libreoffice() {
    /usr/bin/python3 -c '
import os, sys
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        line = open("/proc/%s/cmdline" % pid, "rb").read().decode(errors="replace")
    except OSError:
        continue
    if int(pid) != os.getpid() and sys.argv[1] + "/plexmora-office-session-" in line:
        print(pid)' "$TMPDIR"
}

"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
focus "$win"
import_word "$work/docs/protected.doc"
alert=$(window_named "unable to open the protected.doc") || fail "no alert for the protected document"
shows "unable to open" "This Word document is protected by a password, so it cannot be read. Remove the password in the program that made it, then import it again."
echo "alert: $(xdotool getwindowname "$alert")"
kill -0 "$app" || fail "the application ended"
press "unable to open" "OK"
gone "unable to open" || fail "the alert stayed"

import_word "$work/docs/report.doc"
# The first conversion of a run makes LibreOffice's profile and starts it: up to a minute on a busy machine.
report=$(window_named "^report") || fail "no window for the imported report.doc"
echo "imported: $(xdotool getwindowname "$report")"
kept=$(kept_libreoffice)
[ -n "$kept" ] || fail "no LibreOffice kept running after the import"
sockets=$(cat "$TMPDIR"/plexmora-office-session-*/sockets)
[ -n "$sockets" ] || fail "the kept LibreOffice's sockets are not listed"
for socket in $sockets; do [ -S "$socket" ] || fail "no socket $socket"; done
# Ctrl+Q quits (Don't Save, should the imported map be asked about).
focus "$report"
xdotool key ctrl+q
since=
while kill -0 "$app" 2>/dev/null; do
    waited since && fail "the program did not end after Ctrl+Q"
    xdotool search --onlyvisible --name "Do you want to save" >/dev/null 2>&1 && press "Do you want to save" "Don't Save"
    sleep 0.1
done
wait "$app" || fail "the program ended with status $?"
# What the kept LibreOffice was, and left, goes with the program.
since=
until [ -z "$(kept_libreoffice)" ] && [ -z "$(ls "$TMPDIR")" ]; do
    waited since && fail "LibreOffice ($(kept_libreoffice)) or its folder ($(ls "$TMPDIR")) outlived the program"
    sleep 0.1
done
for socket in $sockets; do [ -e "$socket" ] && fail "the socket $socket outlived the program"; done
echo "PASS"
