#!/bin/sh
# Writes LibreOffice's own reading of the outside Office samples into tests/data/office-samples/, one paragraph a
# line: Word files as LibreOffice's plain text, PowerPoint decks as the slide paragraphs of the PPTX LibreOffice
# makes of them. Run once when samples are added; the tests compare imports with these files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${1:-$here/../../../shared/data}
out=$here/../data/office-samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lo() { soffice --headless --norestore -env:UserInstallation=file://$work/profile "$@" >/dev/null 2>&1; }
lo --convert-to 'txt:Text (encoded):UTF8' --outdir "$work/doc" "$data"/doc/tika/*.doc
lo --convert-to pptx --outdir "$work/ppt" "$data"/ppt/tika/*.ppt
for file in "$work"/doc/*.txt; do
    sed '1s/^\xEF\xBB\xBF//' "$file" | grep -v '^[[:space:]]*$' > "$out/$(basename "$file" .txt).doc.txt" || true
done
for file in "$work"/ppt/*.pptx; do
    python3 "$here/office_text.py" paragraphs "$file" > "$out/$(basename "$file" .pptx).ppt.txt"
done
for file in "$data"/pptx/tika/*.pptx "$data"/pptx/python-pptx/tbl-cell.pptx "$data"/pptx/pandoc/basic.pptx; do
    python3 "$here/office_text.py" paragraphs "$file" > "$out/$(basename "$file" .pptx).pptx.txt"
done
