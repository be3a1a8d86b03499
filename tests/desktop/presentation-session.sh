#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=presentation-session.sh): the presentation in a real window. A map of
# two root branches is opened, Ctrl+Alt+P starts the presentation (the window then covers the screen and the
# first root is selected), Space moves the selection to the second root, and Escape ends it: the window
# comes back to its size. The keys go where the keyboard is after Ctrl+Alt+P, without a click. A second
# presentation ends with Ctrl+W, which leaves the window open. Before that the window is made smaller and moved
# through the window manager, as a user drags its edge: it takes that size, and each presentation gives back that
# place and size.
program=$1
shot=$2
. "$(dirname "$0")/session-support.sh"
session_begin

# Two roots, far apart: the selection's outline shows which one is shown.
cat > "$work/two.opml" <<'OPML'
<?xml version="1.0" encoding="UTF-8"?>
<opml version="1.0"><head><title>two</title></head><body>
<outline text="First root"><outline text="Child"/></outline>
<outline text="Second root"/>
</body></opml>
OPML
"$program" "$work/two.opml" --save-as "$work/made.zvd" >/dev/null 2>&1 || fail "the test map could not be made"
# The second root is moved away from the first through its style in the package.
mkdir "$work/package"
(cd "$work/package" && unzip -q ../made.zvd) || fail "the test map is not a zip package"
uid=$(sed -n 's/.*<branch uid="\({[^}]*}\)" level="0"[^>]*><title[^>]*>Second root.*/\1/p' "$work/package/contents.xml")
[ -n "$uid" ] || fail "the second root has no identifier"
sed -i "s|</styles>|<style ref=\"$uid\"><a n=\"branch.parentOffset\" v=\"{500, 0}\"/></style></styles>|" \
    "$work/package/mindmap.styles.xml"
(cd "$work/package" && zip -q -r ../two.zvd .) || fail "the test map could not be packed"

# Keys go to whatever has the keyboard focus: after Ctrl+Alt+P that must be the presented map, not the panel.
press() {
    xdotool key "$@"
}
# Waits for the window to have the size given.
sized() { wait_for has_size "$1"; }
has_size() { [ "$(size_of "$win")" = "$1" ]; }
size_of() { "$shot" "$1" | sed 's/.*size=\([0-9x]*\).*/\1/'; }
# "X,Y WxH" of window $1 on the screen, as the X server has it.
geometry_of() {
    window_info "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x "," y " " w "x" h}'
}
placed() { [ "$(geometry_of "$win")" = "$1" ]; }
# The middle of the selection outline's colour, or nothing.
knobs() { "$shot" "$1" --find 0563dc || "$shot" "$1" --find 0564dc || "$shot" "$1" --find 0563db; }

"$program" "$work/two.zvd" &
app=$!
win=$(window_named "two.zvd") || fail "no window"
focus "$win"
steady "$win" || fail "the window did not settle"
# Smaller than it opened and elsewhere, through the window manager: the window no longer asks to be at least the
# size it has.
echo "window opened at $(geometry_of "$win")"
xdotool windowsize "$win" 700 500 windowmove "$win" 60 40
wait_for placed "60,40 700x500" || fail "the window manager could not make the window smaller ($(geometry_of "$win"))"
steady "$win" || fail "the smaller window did not settle"
before=$(size_of "$win")
placed_before=$(geometry_of "$win")
echo "window before: $placed_before"

press ctrl+alt+p
sized 1280x1024 || fail "the presentation does not fill the screen ($(size_of "$win"))"
echo "presenting: $(size_of "$win")"
steady "$win" || fail "the presentation did not settle"
first=$(knobs "$win") || fail "no branch is shown selected"
echo "first root shown at $first"

repainted "$win" press space || fail "Space did not repaint the presentation"
second=$(knobs "$win") || fail "no branch is selected after Space"
echo "after Space: $second"
[ "$second" != "$first" ] || fail "Space did not move the presentation"

press Escape
sized "$before" || fail "Escape did not end the presentation ($(size_of "$win"))"
wait_for placed "$placed_before" || fail "the window did not come back to its place ($(geometry_of "$win"))"
echo "after Escape: $(geometry_of "$win")"
kill -0 "$app" || fail "the application ended"

# Ctrl+W while presenting only ends the presentation: the window stays.
press ctrl+alt+p
sized 1280x1024 || fail "the second presentation does not fill the screen ($(size_of "$win"))"
steady "$win" || fail "the second presentation did not settle"
press ctrl+w
sized "$before" || fail "Ctrl+W did not end the presentation ($(size_of "$win"))"
wait_for placed "$placed_before" || fail "the window did not come back to its place ($(geometry_of "$win"))"
steady "$win" || fail "the window did not settle after Ctrl+W"
kill -0 "$app" || fail "Ctrl+W during the presentation ended the application"
xdotool search --onlyvisible --name "two.zvd" >/dev/null || fail "Ctrl+W during the presentation closed the window"
echo "after Ctrl+W: $(geometry_of "$win")"
echo "PASS"
