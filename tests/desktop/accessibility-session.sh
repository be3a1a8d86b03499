#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=accessibility-session.sh): the map of a real window read through the
# desktop's accessibility service (AT-SPI), as a screen reader reads it. The map and its root branch are found
# in the tree, a main branch and then the root are pressed through their accessible action, each becoming the
# only selected branch, as the mirrored selected state shows.
program=$1
here=$(dirname "$0")
. "$here/session-support.sh"
command -v /usr/bin/python3 >/dev/null 2>&1 && /usr/bin/python3 -c "
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi" 2>/dev/null || { echo "python3-gi with Atspi is not installed: skipped"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
cp examples/welcome.zvd "$work/welcome.zvd"
fail() { echo "FAIL: $*"; exit 1; }
export GTK_A11Y=atspi NO_AT_BRIDGE=0

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"

/usr/bin/python3 "$here/atspi-map.py" check plexmora || fail "the map is not in the accessible tree"
/usr/bin/python3 "$here/atspi-map.py" press plexmora "Main branch" || fail "pressing a main branch"
/usr/bin/python3 "$here/atspi-map.py" press plexmora "Root branch" || fail "pressing the root branch"

echo "PASS"
