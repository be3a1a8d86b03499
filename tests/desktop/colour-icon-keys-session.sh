#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=colour-icon-keys-session.sh, under openbox): a colour and an icon given
# to a branch with the keyboard alone, on a copy of the welcome example, from the user's first state.
# 1. F10 and the arrows: View > Show Format Bar. Right, Right selects Ideas.
# 2. Ctrl+Tab out of the map, past the sidebar's tabs, to the format bar's fill well; Space opens the Colors panel with
#    the keyboard; Shift+Tab to its swatches, Down, Down, Right, Right, Right and Return give Ideas that swatch's green.
#    Escape closes the panel and the title typed next renames Ideas.
# 3. Shift+F10 opens the branch's context menu; Icons > Add Icon… opens the icons popover with the keyboard on its
#    first icon; Right and Return put the second icon on the branch; Escape closes the popover and the title typed next
#    renames the branch again.
# 4. Ctrl+S; the saved package holds the branch with the icon, its fill in the map's styles.
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp examples/welcome.zvd "$work/welcome.zvd"
press() { /usr/bin/python3 "$here/atspi-press.py" "$@" >/dev/null; }
# The keys back in the document window after $1: the title typed then renames the selected branch.
renames() {
    wait_for is_active "$win" || fail "the map did not get the keyboard back after $1"
    xdotool type --delay 30 "$2"
    xdotool key Return
    /usr/bin/python3 "$here/atspi-map.py" extents plexmora "$2" "list item" >/dev/null ||
        fail "the title typed after $1 did not rename the branch"
}
other_window_active() { a=$(xdotool getactivewindow 2>/dev/null) && [ -n "$a" ] && [ "$a" != "$win" ]; }

"$program" "$work/welcome.zvd" 2>"$work/err" &
app=$!
win=$(window_named "welcome.zvd") || fail "no document window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
wait_for is_active "$win" || fail "the document window did not get the keyboard"
/usr/bin/python3 "$here/atspi-map.py" extents plexmora Ideas "list item" >/dev/null || fail "the map shows no Ideas branch"

# 1. The format bar from the menu bar, then Ideas.
xdotool key F10
press focused plexmora welcome.zvd "About Plexmora" || fail "F10 did not open the first menu"
xdotool key Right
press focused plexmora welcome.zvd New || fail "Right did not reach the File menu"
xdotool key Right
press focused plexmora welcome.zvd Cut || fail "Right did not reach the Edit menu"
xdotool key Right
press menu plexmora welcome.zvd "Show Format Bar" || fail "Show Format Bar was not reached in the View menu"
xdotool key Return
xdotool key Right Right
press selected plexmora welcome.zvd Ideas || fail "Right, Right did not select Ideas"

# 2. The fill well, the Colors panel's swatches, Escape.
xdotool key ctrl+Tab ctrl+Tab space
colors=$(window_named "^Colors\$") || fail "Space on the fill well opened no Colors panel"
wait_for is_active "$colors" || fail "the Colors panel did not get the keyboard"
xdotool key shift+Tab Down Down Right Right Right Return Escape
gone "^Colors\$" || fail "Escape left the Colors panel open"
renames "the Colors panel" "Green idea"
echo "coloured the branch from the format bar and the Colors panel"

# 3. The icons popover from the context menu.
xdotool key shift+F10
press menu plexmora welcome.zvd Icons || fail "Shift+F10 opened no context menu with Icons"
xdotool key Return
press menu plexmora welcome.zvd "Add Icon…" || fail "the Icons submenu did not reach Add Icon…"
xdotool key Return
wait_for other_window_active || fail "Add Icon… showed no icons popover with the keyboard"
xdotool key Right Return Escape
renames "the icons popover" "Marked idea"
echo "gave the branch an icon from the icons popover"

# 4. Saved and read back.
save_file "$work/welcome.zvd"
/usr/bin/python3 - "$work/welcome.zvd" <<'PY' || fail "the saved map lacks the colour or the icon"
import re, sys, zipfile
import xml.etree.ElementTree as ET
package = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(package.read("contents.xml"))
branch = [b for b in root.iter("branch") if b.findtext("title") == "Marked idea"]
if not branch:
    sys.exit("no branch titled Marked idea")
icons = branch[0].findall("icon")
if not icons:
    sys.exit("the branch has no icon")
uid = branch[0].get("uid")
styles = "".join(package.read(n).decode("utf-8", "replace") for n in package.namelist() if n.endswith(".xml"))
# The swatch two rows down and three right: a green of 0.25, 1, 0.25, in one of the branch's styles.
fills = [re.findall(r'<a n="branch\.frame\.fill\.bgcolor1" t="c" v="([^"]*)"/>', style)
         for style in re.findall(r'<style ref="%s">(.*?)</style>' % re.escape(uid), styles)]
fills = [fill for found in fills for fill in found]
green = [fill for fill in fills if [round(float(v), 2) for v in fill.split(",")[:3]] == [0.25, 1.0, 0.25]]
if not green:
    sys.exit("the branch's fills are %s" % fills)
fill = green[0]
print("saved: %d icon(s), fill %s" % (len(icons), fill))
PY

grep -i "critical" "$work/err" && fail "GTK criticals on standard error"
echo "PASS"
