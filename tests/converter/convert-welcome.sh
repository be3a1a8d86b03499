#!/bin/sh
# Converts the welcome document native to native with plexmora-convert, then checks that the output
# opens with plexmora to the same outline and that its XML parts validate against the bundled schemas.
# Arguments: the plexmora-convert and plexmora programs.
set -u
convert=$1
plexmora=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
schemas="$root/resources/XMLSchema"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$convert" --quiet "$root/examples/welcome.zvd" "$work/out.zvd" || { echo "FAIL: conversion" >&2; exit 1; }
"$plexmora" "$root/examples/welcome.zvd" >"$work/expected.txt" || exit 1
"$plexmora" "$work/out.zvd" >"$work/actual.txt" || { echo "FAIL: output does not open" >&2; exit 1; }
diff -u "$work/expected.txt" "$work/actual.txt" || { echo "FAIL: outlines differ" >&2; exit 1; }

mkdir "$work/parts"
python3 -m zipfile -e "$work/out.zvd" "$work/parts" || exit 1
failures=0
for part in "$work"/parts/*.xml; do
    case "$(basename "$part")" in
    *.styles.xml) schema=styles.xsd ;;
    *.filters.xml) schema=filters.xsd ;;
    contents.xml) schema=contents.xsd ;;
    *) schema="" ;;
    esac
    if [ -n "$schema" ]; then
        xmllint --noout --schema "$schemas/$schema" "$part" || failures=$((failures + 1))
    else
        xmllint --noout "$part" || failures=$((failures + 1))
    fi
done

# A missing input and an unknown format fail with the job's message and status 1.
if "$convert" --quiet "$work/none.zvd" "$work/x.zvd" 2>"$work/err.txt"; then
    echo "FAIL: a missing input converted" >&2
    failures=$((failures + 1))
fi
if ! "$convert" --quiet --to NOPE "$root/examples/welcome.zvd" "$work/x.nope" 2>"$work/err.txt" &&
    grep -q "packager has not been registered for format NOPE" "$work/err.txt"; then
    :
else
    echo "FAIL: an unknown format" >&2
    failures=$((failures + 1))
fi

# A failed write names the system's reason and leaves nothing behind; a device at the output path stays.
# expect_failure NAME TEXT ARGUMENTS...: the conversion fails with TEXT in its message.
expect_failure() {
    name=$1 text=$2
    shift 2
    if "$convert" --quiet "$@" 2>"$work/err.txt" || ! grep -qF "$text" "$work/err.txt"; then
        echo "FAIL: $name: $(cat "$work/err.txt")" >&2
        failures=$((failures + 1))
    fi
}
: >"$work/plain"
for to in zvd docx zvdx; do
    expect_failure "output below a file ($to)" "Not a directory" "$root/examples/welcome.zvd" "$work/plain/out.$to"
done
expect_failure "output on a device" "/dev/null: it is not a regular file" --to ZVD "$root/examples/welcome.zvd" /dev/null
[ -c /dev/null ] || { echo "FAIL: /dev/null was replaced" >&2; exit 1; }
leftovers=$(find "$work" -name '*.tmp*')
[ -z "$leftovers" ] || { echo "FAIL: left behind: $leftovers" >&2; failures=$((failures + 1)); }

# A zip bomb is named one, not a cut-short file: 400 MB of spaces in 400 KB.
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("contents.xml", b"<document>" + b" " * (400 << 20) + b"</document>")' "$work/bomb.zvd" || exit 1
expect_failure "zip bomb" "it is refused as a zip bomb: the members would inflate to more than 256 MB" \
    "$work/bomb.zvd" "$work/bomb.docx"
if grep -q "cut short" "$work/err.txt"; then
    echo "FAIL: a zip bomb is called cut short" >&2
    failures=$((failures + 1))
fi
[ ! -e "$work/bomb.docx" ] || { echo "FAIL: a refused package left an output" >&2; failures=$((failures + 1)); }

# A site export that fails (here: files may not grow past 20 KB) says why and leaves no folder behind.
mkdir "$work/sites"
if (trap '' XFSZ; ulimit -f 20; "$plexmora" "$root/examples/welcome.zvd" --export "$work/sites/new/site.html" \
    --type html) >/dev/null 2>"$work/err.txt" || ! grep -q "File too large" "$work/err.txt"; then
    echo "FAIL: a failed site export: $(cat "$work/err.txt")" >&2
    failures=$((failures + 1))
fi
[ -z "$(ls -A "$work/sites")" ] || { echo "FAIL: a failed site export left $(ls -A "$work/sites")" >&2; failures=$((failures + 1)); }
exit $failures
