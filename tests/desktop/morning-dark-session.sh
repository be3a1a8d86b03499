#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=morning-dark-session.sh, under openbox): the welcome map on a dark
# desktop with a 14-point interface font, set in GTK's settings. The desktop is dark by the dark preference in GTK's
# settings, or with MORNING_DARK_BY=theme by GTK_THEME=Adwaita:dark. The drawn sidebar and zoom strip take the dark
# background and light text (the check boxes' labels show light on dark), the zoom strip grows with the font so
# that its labels stand whole inside it, and the map without a background of its own lies on a dark page.
program=$1
shot=$2
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
# GTK's own drawing (the header bar) by cairo: quicker to start on a virtual display than its GL renderer.
export GSK_RENDERER=cairo
mkdir -p "$HOME" "$XDG_CONFIG_HOME/gtk-4.0"
if [ "${MORNING_DARK_BY:-}" = theme ]; then
    export GTK_THEME=Adwaita:dark
    printf '[Settings]\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
else
    printf '[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-font-name=Sans 14\n' >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
fi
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
# The zoom strip along the bottom is dark, as high as the 14-point font asks (22 points at the usual 11), and its
# light labels lie whole inside it.
strip="4 $((HEIGHT - 60)) 300 60"
set -- $("$shot" "$win" --bounds 303030 3 $strip) || fail "the zoom strip is not dark"
top=$2 bottom=$4
[ $((bottom - top)) -ge 26 ] || fail "the zoom strip is too low for the font ($top..$bottom)"
set -- $("$shot" "$win" --bounds f2f2f2 30 4 "$top" 300 $((bottom - top + 1))) || fail "no light text in the zoom strip"
[ "$2" -gt "$top" ] && [ "$4" -lt "$bottom" ] || fail "the zoom strip's labels are cut ($*, strip $top..$bottom)"
[ $(($3 - $1)) -gt 60 ] || fail "too little light text in the zoom strip ($*)"
# The map lies on a dark page.
"$shot" "$win" --find 292929 2 20 80 300 200 >/dev/null || fail "the map's page is not dark"
echo "the sidebar, the zoom strip and the map's page follow the dark desktop and the large font"
echo "PASS"
