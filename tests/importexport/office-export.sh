#!/bin/sh
# Exports the welcome map to Word, PowerPoint and the cross-platform package with `plexmora --export`, checks
# the packages with Python's zipfile and xmllint, and opens each again with plexmora: Word and the
# cross-platform package give the same tree, the presentation the same titles in order (its slides come back
# one level deep unless bullets are imported as sub-branches). LibreOffice, when installed, reads the Word
# file. A failed export leaves no file behind.
# Arguments: the plexmora program.
set -u
plexmora=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
map="$root/examples/welcome.zvd"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# outline FILE: the tree without trailing spaces of titles and without the picture count (pictures of the
# root branch do not travel through Office files).
outline() {
    "$plexmora" "$1" | sed -e 's/ *$//' -e 's/, [0-9]* pictures\{0,1\},/,/'
}

outline "$map" >"$work/expected.txt" || exit 1
for type in docx pptx zvdx; do
    out="$work/welcome.$type"
    "$plexmora" "$map" --export "$out" >/dev/null 2>"$work/export.log" || {
        cat "$work/export.log" >&2
        fail "export to $type"
        continue
    }
    python3 - "$out" "$work/parts-$type" <<'PY' || fail "$type is not a whole zip package"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    z.extractall(sys.argv[2])
PY
    find "$work/parts-$type" -name '*.xml' -o -name '*.rels' | while read -r part; do
        xmllint --noout "$part" || echo "$part" >>"$work/bad-xml.txt"
    done
    outline "$out" >"$work/actual-$type.txt" || { fail "$type does not open"; continue; }
done
[ -s "$work/bad-xml.txt" ] && fail "parts that are not XML: $(cat "$work/bad-xml.txt")"
grep -q "word/document.xml" "$work/parts-docx/[Content_Types].xml" 2>/dev/null ||
    fail "the Word package names no main document"
[ -f "$work/parts-pptx/ppt/presentation.xml" ] || fail "the presentation has no presentation part"
# Branch pictures sit on their slides, and no part links into a temporary folder that is gone after the export.
ls "$work/parts-pptx/ppt/media/"* >/dev/null 2>&1 || fail "the presentation holds no picture"
# The map picture follows the root heading (on by default in Word), drawn for the export.
grep -q 'title="MindMap Preview"' "$work/parts-docx/word/document.xml" || fail "the Word file holds no map picture"
ls "$work/parts-docx/word/media/"*.jpg >/dev/null 2>&1 || fail "the Word file's map picture is missing"
for type in docx pptx; do
    grep -rl "plexmora-export-" "$work/parts-$type" >/dev/null && fail "$type links into the export's temporary folder"
done
for type in docx zvdx; do
    diff -u "$work/expected.txt" "$work/actual-$type.txt" || fail "$type comes back as another tree"
done
sed 's/^ *//' "$work/expected.txt" >"$work/expected-titles.txt"
sed 's/^ *//' "$work/actual-pptx.txt" | sed 's/[0-9]* notes,/N notes,/' >"$work/actual-titles.txt"
sed 's/[0-9]* notes,/N notes,/' "$work/expected-titles.txt" | diff -u - "$work/actual-titles.txt" ||
    fail "the presentation's titles differ"

if command -v soffice >/dev/null 2>&1; then
    timeout 900 soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
        --convert-to txt:Text --outdir "$work/lo" "$work/welcome.docx" >/dev/null 2>&1
    for title in "Welcome to Plexmora" "Ideas" "Branches hold subbranches" "Plan"; do
        grep -q "$title" "$work/lo/welcome.txt" 2>/dev/null || fail "LibreOffice does not read '$title'"
    done
fi

# A destination in a folder that does not exist: status 1 with a reason, and no file anywhere.
if "$plexmora" "$map" --export "$work/none/out.docx" >/dev/null 2>"$work/err.txt"; then
    fail "an export into a missing folder succeeded"
fi
grep -q "cannot export" "$work/err.txt" || fail "no reason for the failed export"
[ -e "$work/none" ] && fail "the failed export left a folder"
exit $failures
