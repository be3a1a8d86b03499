#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=big-open-session.sh, under openbox): a start with a map of 100,000
# branches shows the "Opening" panel while the map is read on a worker, and the program stays live meanwhile.
# 1. The panel's Cancel takes a real click: the panel goes, no window for the map comes, and the program goes on
#    as a start without files (the template chooser).
# 2. Left alone, the panel goes when the map's window shows the map.
# The splash of the start has gone before the panel shows: it never lies over the panel's title bar.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin

# The style parts come from a small map of ours; the branches are written here, 20 x 50 x 100 under the centre.
printf '<?xml version="1.0"?><opml version="2.0"><body><outline text="Big plan"/></body></opml>' >"$work/small.opml"
"$program" "$work/small.opml" --save-as "$work/small.zvd" >/dev/null 2>&1 || fail "the small map was not written"
/usr/bin/python3 - "$work/small.zvd" "$work/big.zvd" <<'PY' || fail "the big map was not written"
import sys, uuid, zipfile
small = zipfile.ZipFile(sys.argv[1])
contents = small.read("contents.xml").decode("utf-8")
def branch(level, title, children=""):
    return '<branch uid="{%s}" level="%d" export="1"><title xml:space="preserve">%s</title>%s</branch>' % (
        str(uuid.uuid4()).upper(), level, title, children)
mains = "".join(branch(1, "Main %d" % i, "".join(
    branch(2, "Branch %d.%d" % (i, j), "".join(branch(3, "Leaf %d.%d.%d" % (i, j, k)) for k in range(100)))
    for j in range(50))) for i in range(20))
at = contents.index("</title>") + len("</title>")
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as big:
    for name in small.namelist():
        big.writestr(name, contents[:at] + mains + contents[at:] if name == "contents.xml" else small.read(name))
PY
[ "$(stat -c %s "$work/big.zvd")" -gt 2097152 ] || fail "the big map is smaller than a map read in the background"

# 1. Cancel. The panel is there only while the map is read: the look for its Cancel starts before the program, so
#    that on a busy machine the reader's own start does not take the panel's seconds.
/usr/bin/python3 "$here/atspi-press.py" extents plexmora Opening Cancel >"$work/cancel-at" 2>&1 &
looker=$!
"$program" "$work/big.zvd" 2>"$work/err" &
app=$!
panel=$(window_named '^Opening$') || fail "no Opening panel at the start with a big map"
xdotool search --onlyvisible --name '^Plexmora$' >/dev/null 2>&1 && fail "the splash is over the Opening panel"
wait $looker || fail "no Cancel in the Opening panel: $(cat "$work/cancel-at")"
set -- $(cat "$work/cancel-at")
xdotool mousemove --window "$panel" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
gone '^Opening$' || fail "Cancel left the Opening panel on the screen"
window_named "New Document" >/dev/null || fail "no template chooser after the opening was cancelled"
xdotool search --onlyvisible --name 'big\.zvd' >/dev/null 2>&1 && fail "the cancelled map opened"
kill -0 $app || fail "the program ended after Cancel"
echo "Cancel dropped the map; the template chooser came"
kill $app
wait $app 2>/dev/null

# 2. The whole read.
started=$(date +%s%N)
"$program" "$work/big.zvd" 2>"$work/err" &
app=$!
window_named '^Opening$' >/dev/null || fail "no Opening panel at the start with a big map"
win=$(window_named 'big\.zvd') || fail "the big map's window did not come"
centre_of "Big plan" >/dev/null || fail "the map's window does not show its centre"
gone '^Opening$' || fail "the Opening panel stayed after the map opened"
echo "the map's window came after $((($(date +%s%N) - started) / 1000000)) ms"
exit 0
