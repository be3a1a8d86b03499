#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=morning-dark-session.sh, under openbox): the welcome map on a dark
# desktop with a 14-point interface font, set in GTK's settings. The drawn sidebar and zoom strip take the dark
# background and light text (the check boxes' labels show light on dark).
program=$1
shot=$2
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/gtk-4.0"
printf '[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
. "$(dirname "$0")/session-support.sh"
fail() { echo "FAIL: $*"; exit 1; }

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null
sleep 2
eval "$(xdotool getwindowgeometry --shell "$win")"
sidebar="$((WIDTH - 270)) 120 260 $((HEIGHT - 160))"
# The sidebar's background is the dark window background, not the light grey.
"$shot" "$win" --find 303030 3 $sidebar >/dev/null || fail "the sidebar is not dark"
# Its check boxes' labels are light text (contrast with the dark background).
set -- $("$shot" "$win" --bounds f2f2f2 30 $sidebar) || fail "no light text in the sidebar"
[ $(($3 - $1)) -gt 60 ] || fail "too little light text in the sidebar ($*)"
# The zoom strip along the bottom is dark too.
"$shot" "$win" --find 303030 3 4 $((HEIGHT - 20)) 300 16 >/dev/null || fail "the zoom strip is not dark"
echo "the sidebar and the zoom strip follow the dark desktop"
echo "PASS"
