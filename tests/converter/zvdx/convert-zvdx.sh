#!/bin/sh
# Converts the welcome document to the cross-platform package and back with plexmora-convert, checks
# the package with outside tools (Python's zipfile, xmllint), that the outline survives, and that the
# bundled export template is the one the packager builds.
# Arguments: the plexmora-convert, plexmora and makezvdxtemplate programs.
set -u
convert=$1
plexmora=$2
maketemplate=$3
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$convert" --quiet --resources "$root/resources/converter" "$root/examples/welcome.zvd" "$work/w.zvdx" ||
    { echo "FAIL: export" >&2; exit 1; }
"$convert" --quiet --resources "$root/resources/converter" "$work/w.zvdx" "$work/back.zvd" ||
    { echo "FAIL: import" >&2; exit 1; }
# A native document named like a cross-platform one is refused, not converted as what it is.
cp "$root/examples/welcome.zvd" "$work/mislabelled.zvdx"
if "$convert" --quiet --resources "$root/resources/converter" "$work/mislabelled.zvdx" "$work/m.zvd" 2>"$work/m.txt"; then
    echo "FAIL: a mislabelled input was converted" >&2; failures=$((failures + 1))
fi
grep -qi "is a native Plexmora document, not ZVDX" "$work/m.txt" || { cat "$work/m.txt" >&2; failures=$((failures + 1)); }
# A package holding an attached file converts; the file lands beside the output, where its link points.
"$convert" --quiet --resources "$root/resources/converter" "$root/tests/fuzz/corpus/zvdx_import/attachment.zvdx" \
    "$work/attached.zvd" || { echo "FAIL: a package with an attachment" >&2; failures=$((failures + 1)); }
[ "$(cat "$work/attached files/notes.txt" 2>/dev/null)" = "attached text" ] ||
    { echo "FAIL: the attached file is not beside the output" >&2; failures=$((failures + 1)); }
"$plexmora" "$root/examples/welcome.zvd" >"$work/expected.txt" || exit 1
"$plexmora" "$work/back.zvd" >"$work/actual.txt" || { echo "FAIL: the result does not open" >&2; exit 1; }
diff -u "$work/expected.txt" "$work/actual.txt" || failures=$((failures + 1))

mkdir "$work/parts"
python3 -m zipfile -e "$work/w.zvdx" "$work/parts" || exit 1
for part in PlexmoraData common.styles mindmap.styles user.styles legend; do
    xmllint --noout "$work/parts/$part" || failures=$((failures + 1))
done
for entry in Resources/welcome.png; do
    [ -f "$work/parts/$entry" ] || { echo "FAIL: no $entry" >&2; failures=$((failures + 1)); }
done
ls "$work/parts/text/"*.rtf >/dev/null 2>&1 || { echo "FAIL: no note streams" >&2; failures=$((failures + 1)); }

# The bundled template and a freshly built one differ only in their random identifiers.
"$maketemplate" "$work/fresh.zvdx" || exit 1
python3 - "$root/resources/converter/zvdx/template.zvdx" "$work/fresh.zvdx" <<'PY' || failures=$((failures + 1))
import re, sys, zipfile
def parts(path):
    with zipfile.ZipFile(path) as z:
        return {n: re.sub(r'\{[0-9A-F-]{36}\}', '{ID}', z.read(n).decode()) for n in z.namelist()}
bundled, fresh = parts(sys.argv[1]), parts(sys.argv[2])
if bundled != fresh:
    print("FAIL: resources/converter/zvdx/template.zvdx is not what makezvdxtemplate writes", file=sys.stderr)
    sys.exit(1)
PY
exit $failures
