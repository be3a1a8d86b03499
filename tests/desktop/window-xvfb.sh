#!/bin/sh
# The application's windows on a virtual X display with a session bus: plexmora PROGRAM XWINDOWSHOT, or the
# session script named by PLEXMORA_SESSION (default window-session.sh) with the arguments given.
# PLEXMORA_WM=openbox runs it under a window manager. Exits 77 (skipped) when Xvfb, xdotool or dbus-run-session
# is missing.
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export GSETTINGS_BACKEND=memory
# No accessibility bus for the program unless the session reads its accessible tree (need_atspi): the others would
# start one and send it every change for nothing.
export GTK_A11Y=none
exec sh "$(dirname "$0")/../platform/on-xvfb.sh" dbus-run-session -- \
    sh "$(dirname "$0")/../platform/with-wm.sh" sh "$(dirname "$0")/${PLEXMORA_SESSION:-window-session.sh}" "$@"
