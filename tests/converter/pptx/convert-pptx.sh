#!/bin/sh
# Converts the welcome document to a presentation and back with plexmora-convert (the bundled template
# serves when none is given), checks the package from outside (Python's zipfile, xmllint) and that the
# outline comes back with the bullets option.
# Arguments: the plexmora-convert and plexmora programs.
set -u
convert=$1
plexmora=$2
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$convert" --quiet --resources "$root/resources/converter" --option powerpoint-branch-comments=1 \
    --option powerpoint-branch-pictures=2 --option powerpoint-branch-connections=1 \
    "$root/examples/welcome.zvd" "$work/w.pptx" || { echo "FAIL: export" >&2; exit 1; }
python3 "$root/tests/converter/pptx/check-pptx.py" "$work/w.pptx" >"$work/check.txt" || exit 1
printf 'title: %s\n' "Welcome to Plexmora" "Ideas" "Branches hold subbranches" "Notes and comments" "Resources" \
    "Plan" >"$work/titles.txt"
diff -u "$work/titles.txt" "$work/check.txt" || failures=$((failures + 1))
mkdir "$work/parts"
python3 -m zipfile -e "$work/w.pptx" "$work/parts" || exit 1
find "$work/parts" -name '*.xml' -o -name '*.rels' | while read -r part; do
    xmllint --noout "$part" || echo "$part" >>"$work/bad.txt"
done
[ -f "$work/bad.txt" ] && { echo "FAIL: unparsable parts" >&2; failures=$((failures + 1)); }

"$convert" --quiet --resources "$root/resources/converter" --option powerpoint-bullets-branches=1 "$work/w.pptx" \
    "$work/back.zvd" || { echo "FAIL: import" >&2; exit 1; }
"$plexmora" "$work/back.zvd" | head -6 >"$work/actual.txt" || { echo "FAIL: the result does not open" >&2; exit 1; }
"$plexmora" "$root/examples/welcome.zvd" | head -6 >"$work/expected.txt" || exit 1
diff -u "$work/expected.txt" "$work/actual.txt" || failures=$((failures + 1))
exit $failures
