#!/bin/sh
# Runs a command on a virtual X display of its own (1280x1024): the X server takes a free display number itself
# (-displayfd), so sessions starting at once never share one. The keys do not repeat (-r): a typing tool kept from
# running between a key's press and its release on a loaded machine would otherwise type it twice. Exits 77
# (skipped) when Xvfb is missing.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -r 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$dir"; exit 143' HUP INT TERM
# The number is written once the server takes connections; nothing (end of file) if it fails to start.
read display < "$dir/display"
if [ -z "$display" ]; then
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    kill $server 2>/dev/null
    rm -rf "$dir"
    exit 1
fi
DISPLAY=:$display "$@"
status=$?
# A failure with the server gone is the server's: its own words.
if [ $status -ne 0 ] && ! grep -qs '^[0-9]* ([^)]*) [^Z]' /proc/$server/stat; then
    echo "the X server :$display ended during the run:"
    cat "$dir/xvfb.log"
fi
kill $server 2>/dev/null
wait $server 2>/dev/null
rm -rf "$dir"
exit $status
