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
exit $failures
