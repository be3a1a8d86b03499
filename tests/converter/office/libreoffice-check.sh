#!/bin/sh
# Exports maps to Word and presentation packages with plexmora-convert and has LibreOffice (headless) read
# them: documents convert to text and PDF, the text's headings are the map's titles in order, and a
# presentation's PDF has one page per slide. Exits 77 (skipped) when LibreOffice is not installed.
# Arguments: the plexmora-convert and plexmora programs.
set -u
convert=$1
plexmora=$2
command -v soffice >/dev/null 2>&1 || { echo "soffice not found: skipped"; exit 77; }
command -v pdfinfo >/dev/null 2>&1 || { echo "pdfinfo not found: skipped"; exit 77; }
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# soffice FORMAT FILE...: converts the files into $work/out in one start of LibreOffice, with a private profile;
# names each file without a result.
office() {
    format=$1
    shift
    timeout 900 soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
        --convert-to "$format" --outdir "$work/out" "$@" >"$work/soffice.log" 2>&1 || cat "$work/soffice.log" >&2
    for file in "$@"; do
        base=$(basename "$file")
        [ -s "$work/out/${base%.*}.${format%%:*}" ] || fail "$base to $format"
    done
}

export_map() { # export_map MAP OUTPUT [OPTION...]
    map=$1
    out=$2
    shift 2
    # 3: converted with losses, each named in a warning.
    "$convert" --quiet --resources "$root/resources/converter" "$@" "$map" "$out"
    status=$?
    [ $status -eq 0 ] || [ $status -eq 3 ] || fail "export of $out"
}

# The fixture map is stored as a folder; the outline reader wants the packed file.
(cd "$root/tests/data/converter/word/fixture.zvd" && python3 -m zipfile -c "$work/fixture.zvd" ./*) || exit 1

word_all="--option msword-table_of_contents=1"
for o in comments textnotes dates priority completion resources pictures floatingcomments floatingpictures \
    connections; do
    word_all="$word_all --option msword-branch-$o=1"
done
slides_all=""
for o in comments textnotes pictures floatingcomments floatingpictures connections; do
    slides_all="$slides_all --option powerpoint-branch-$o=1"
done
# shellcheck disable=SC2086
{
    export_map "$root/examples/welcome.zvd" "$work/welcome.docx"
    export_map "$root/examples/welcome.zvd" "$work/welcome.pptx"
    export_map "$work/fixture.zvd" "$work/fixture.docx"
    export_map "$work/fixture.zvd" "$work/fixture-all.docx" $word_all
    export_map "$work/fixture.zvd" "$work/fixture.pptx"
    export_map "$work/fixture.zvd" "$work/fixture-all.pptx" $slides_all --option powerpoint-mindmap_preview=1
}
[ $failures -eq 0 ] || exit 1

# Titles of a map in outline order (the outline's last line is its summary).
titles() { "$plexmora" "$1" | sed '$d' | sed 's/^ *//'; }

office txt:Text "$work/welcome.docx" "$work/fixture.docx" "$work/fixture-all.docx"
office pdf "$work/welcome.docx" "$work/fixture.docx" "$work/fixture-all.docx"
for doc in welcome fixture fixture-all; do
    [ -s "$work/out/$doc.pdf" ] && mv "$work/out/$doc.pdf" "$work/out/$doc-docx.pdf"
done

# The welcome document holds headings only: its text lines are the titles, in order and nothing else.
titles "$root/examples/welcome.zvd" >"$work/welcome-titles.txt"
sed '1s/^\xef\xbb\xbf//; s/\r$//; /^[[:space:]]*$/d' "$work/out/welcome.txt" >"$work/welcome-text.txt"
diff -u "$work/welcome-titles.txt" "$work/welcome-text.txt" || fail "welcome.docx headings differ from the titles"
# The fixture's plain export adds body text (citations, bibliography): its titles come in order among the lines.
titles "$work/fixture.zvd" >"$work/fixture-titles.txt"
python3 - "$work/fixture-titles.txt" "$work/out/fixture.txt" <<'PY' || fail "fixture.docx headings out of order"
import sys
titles = open(sys.argv[1], encoding="utf-8").read().split("\n")[:-1]
lines = [l.strip() for l in open(sys.argv[2], encoding="utf-8-sig").read().splitlines() if l.strip()]
at = 0
for title in titles:
    try:
        at = lines.index(title, at) + 1
    except ValueError:
        sys.exit(f"title {title!r} not found in order in {lines}")
PY

office pdf "$work/welcome.pptx" "$work/fixture.pptx" "$work/fixture-all.pptx"
for deck in welcome fixture fixture-all; do
    [ -s "$work/out/$deck.pdf" ] || continue
    slides=$(python3 -c 'import re, sys, zipfile
print(sum(bool(re.fullmatch(r"ppt/slides/slide\d+\.xml", n)) for n in zipfile.ZipFile(sys.argv[1]).namelist()))' \
        "$work/$deck.pptx")
    pages=$(pdfinfo "$work/out/$deck.pdf" | sed -n 's/^Pages: *//p')
    [ "$slides" -gt 0 ] && [ "$pages" = "$slides" ] || fail "$deck.pptx: $slides slides but $pages PDF pages"
done
# One slide per branch.
[ "$(python3 -c 'import sys, zipfile; print(sum(n.startswith("ppt/slides/slide") for n in zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/welcome.pptx")" = 6 ] ||
    fail "welcome.pptx should have six slides"
exit $failures
