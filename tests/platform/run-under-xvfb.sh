#!/bin/sh
# Runs the ui layer's GTK tests on a virtual X display (under openbox with PLEXMORA_WM=openbox), with a home and
# settings folders of their own, so that several run at once (a display of its own from on-xvfb.sh). Exits 77
# (skipped) when Xvfb or xdotool is missing.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed: skipped"; exit 77; }
# GTK keeps allocations for the life of the process: leak checks of sanitized builds stay off here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
mkdir -p "$work/home"
# No session bus here: settings stay in memory.
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" GSETTINGS_BACKEND=memory \
    PLEXMORA_UI_DISPLAY_TEST=1 "$(dirname "$0")/on-xvfb.sh" "$(dirname "$0")/with-wm.sh" "$1" --gtest_filter=${GFILTER:-GtkBackendTest.*}
status=$?
rm -rf "$work"
exit $status
