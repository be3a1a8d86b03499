#!/bin/sh
# plexmora FILE --schedule: one line a task, then the warnings; --save-as keeps the planned dates; a document
# that is no project is refused with status 1.
set -eu
plexmora="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$plexmora" examples/project.zvd --schedule >"$out/first.txt" 2>/dev/null
test "$(grep -c "$(printf '\t')" "$out/first.txt")" -eq 10
grep -q "^1$(printf '\t')Website relaunch$(printf '\t')43d$(printf '\t')2026-03-02 08:00$(printf '\t')2026-04-30 17:00" "$out/first.txt"
grep -q '^warning: Task "Implement"' "$out/first.txt"

"$plexmora" examples/project.zvd --schedule --save-as "$out/planned.zvd" >/dev/null 2>&1
"$plexmora" "$out/planned.zvd" --schedule >"$out/again.txt" 2>/dev/null
cmp "$out/first.txt" "$out/again.txt"
python3 -c "import zipfile,sys; zipfile.ZipFile(sys.argv[1]).testzip()" "$out/planned.zvd"

if "$plexmora" examples/welcome.zvd --schedule >/dev/null 2>"$out/error.txt"; then exit 1; fi
grep -q "not a project" "$out/error.txt"
