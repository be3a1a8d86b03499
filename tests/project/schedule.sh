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

# The same project starting at midnight: its tasks still begin with the working day.
python3 - examples/project.zvd "$out/midnight.zvd" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as target:
    for item in source.infolist():
        data = source.read(item)
        if item.filename == "contents.xml":
            changed = data.replace(b'startdate="2026-03-02T08:00:00"', b'startdate="2026-03-02T00:00:00"')
            assert changed != data
            data = changed
        target.writestr(item, data)
EOF
"$plexmora" "$out/midnight.zvd" --schedule >"$out/midnight.txt" 2>/dev/null
cmp "$out/first.txt" "$out/midnight.txt"

if "$plexmora" examples/welcome.zvd --schedule >/dev/null 2>"$out/error.txt"; then exit 1; fi
grep -q "not a project" "$out/error.txt"
