#!/bin/sh
# WebKit comes with the web view module alone (loaded with the first web view): the program does not link it, and a
# run of its command line (here the refusal of a missing file) loads GTK but never WebKit.
# Usage: webkit-on-demand.sh PROGRAM MODULE
program="$1"
module="$2"
status=0
fail() { echo "FAIL: $*"; status=1; }

[ -f "$module" ] || fail "no web view module at $module"
ldd "$module" | grep -q 'libwebkitgtk-6\.0' || fail "the module $module does not link WebKit"
ldd "$program" | grep -q 'libwebkitgtk' && fail "$program links WebKit"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
LD_DEBUG=files "$program" "$folder/missing.zvd" --export "$folder/map.png" >/dev/null 2>"$folder/trace"
code=$?
[ "$code" -ne 0 ] || fail "the missing file was not refused"
grep -q 'missing.zvd' "$folder/trace" || fail "the refusal does not name the file"
# The trace lists every library loaded, those opened later too: GTK is there, WebKit is not.
grep -q 'file=libgtk-4' "$folder/trace" || fail "no loader trace (LD_DEBUG ignored?)"
if grep -q 'file=libwebkitgtk\|plexmora-webkit' "$folder/trace"; then
    fail "the command line loaded WebKit:"
    grep 'file=libwebkitgtk\|plexmora-webkit' "$folder/trace" | head -3
fi
[ "$status" -eq 0 ] && echo "ok: $program runs its command line without WebKit; $module brings it"
exit "$status"
