#!/bin/sh
# Exports the example maps to every export format with `plexmora --export` and has outside readers check the
# results: LibreOffice (headless) converts the RTF, Word and PowerPoint files to PDF, xmllint parses the OPML
# and the XML, pdfinfo reads the PDFs and a PNG decoder of Python's zlib reads the pictures. A generated map of
# 10,000 branches exports as PNG. The RTF numbering follows `--option depth=2`.
# Exits 77 (skipped) when LibreOffice, pdfinfo, xmllint or python3 is missing. Argument: the plexmora program.
set -u
plexmora=$1
for tool in soffice pdfinfo xmllint python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A PNG read through: chunks with good checksums, and image data that inflates to the rows the header asks for.
cat >"$work/png.py" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'no PNG signature'
at, idat, size = 8, b'', None
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    crc, = struct.unpack('>I', data[at + 8 + length:at + 12 + length])
    assert zlib.crc32(kind + body) & 0xffffffff == crc, 'bad checksum of ' + kind.decode()
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
        size = (width, height, height * (1 + width * channels * depth // 8))
    if kind == b'IDAT':
        idat += body
    at += 12 + length
    if kind == b'IEND':
        break
assert size and len(zlib.decompress(idat)) == size[2], 'image data does not fill the picture'
print('%dx%d' % size[:2])
PY

office_pdf() { # office_pdf FILE...: LibreOffice converts them to PDF in one start; names each it did not read
    rm -rf "$work/out"
    timeout 900 soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
        --convert-to pdf --outdir "$work/out" "$@" >"$work/soffice.log" 2>&1 || cat "$work/soffice.log" >&2
    for file in "$@"; do
        base=$(basename "$file")
        pdfinfo "$work/out/${base%.*}.pdf" >/dev/null 2>&1 || fail "LibreOffice did not read $file"
    done
}

for map in examples/welcome.zvd examples/project.zvd; do
    name=$(basename "$map" .zvd)
    for ext in rtf docx pptx; do
        out="$work/$name.$ext"
        "$plexmora" "$map" --export "$out" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; fail "export of $out"; }
    done
    "$plexmora" "$map" --export "$work/$name.opml" >/dev/null 2>&1 || fail "export of $name.opml"
    xmllint --noout "$work/$name.opml" || fail "$name.opml is not XML"
    "$plexmora" "$map" --export "$work/$name.xml" --type xml >/dev/null 2>&1 || fail "export of $name.xml"
    xmllint --noout "$work/$name.xml" || fail "$name.xml is not XML"
    "$plexmora" "$map" --export "$work/$name.png" >/dev/null 2>&1 || fail "export of $name.png"
    python3 "$work/png.py" "$work/$name.png" >/dev/null || fail "$name.png does not decode"
    "$plexmora" "$map" --export "$work/$name.pdf" >/dev/null 2>&1 || fail "export of $name.pdf"
    pdfinfo "$work/$name.pdf" >/dev/null || fail "$name.pdf does not read"
    "$plexmora" "$map" --export "$work/$name.jpg" --option quality=50 >/dev/null 2>&1 || fail "export of $name.jpg"
    head -c 3 "$work/$name.jpg" | od -An -tx1 | grep -q "ff d8 ff" || fail "$name.jpg is no JPEG"
done
# Both maps' files of one format in one start of LibreOffice (the PDFs are named after the maps).
for ext in rtf docx pptx; do
    office_pdf "$work/welcome.$ext" "$work/project.$ext"
done
"$plexmora" examples/project.zvd --export "$work/project-plan.xml" --type project >/dev/null 2>&1 ||
    fail "Project XML export"
xmllint --noout "$work/project-plan.xml" || fail "the Project XML is not XML"

# Section numbers to depth 2, read back by LibreOffice as text.
cat >"$work/numbers.opml" <<'XML'
<?xml version="1.0"?>
<opml version="2.0"><head><title>Root</title></head><body>
<outline text="Root"><outline text="A"><outline text="A1"><outline text="Deep"/></outline><outline text="A2"/></outline><outline text="B"/></outline>
</body></opml>
XML
"$plexmora" "$work/numbers.opml" --export "$work/numbers.rtf" --option depth=2 --option map=no >/dev/null 2>&1 ||
    fail "RTF export with depth 2"
rm -rf "$work/out"
timeout 900 soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
    --convert-to txt:Text --outdir "$work/out" "$work/numbers.rtf" >/dev/null 2>&1 || fail "LibreOffice did not read numbers.rtf"
tr -d '\r' <"$work/out/numbers.txt" | sed 's/^\xef\xbb\xbf//' >"$work/numbers.txt"
printf 'Root\n1 A\n1.1 A1\nDeep\n1.2 A2\n2 B\n' >"$work/numbers.expected"
grep -v '^$' "$work/numbers.txt" | diff "$work/numbers.expected" - || fail "RTF headings"
# Connections of the welcome map become "See section" lines naming their target's number.
"$plexmora" examples/welcome.zvd --export "$work/sections.rtf" --option depth=2 >/dev/null 2>&1 ||
    fail "RTF export of the welcome map with depth 2"
grep -q 'See section: [0-9][0-9.]* ' "$work/sections.rtf" || fail "no numbered See section line"
if "$plexmora" "$work/numbers.opml" --export "$work/x.rtf" --option nosuch=1 >/dev/null 2>"$work/err"; then
    fail "an unknown option was accepted"
fi
grep -q "nosuch" "$work/err" || fail "the unknown option is not named"

# A generated map of 10,000 branches in the default layout.
python3 - "$work/big.opml" <<'PY'
import sys
with open(sys.argv[1], 'w') as out:
    out.write('<?xml version="1.0"?><opml version="2.0"><head><title>Big</title></head><body><outline text="Big">')
    for i in range(100):
        out.write('<outline text="Topic %d">' % i)
        for j in range(99):
            out.write('<outline text="Item %d.%d"/>' % (i, j))
        out.write('</outline>')
    out.write('</outline></body></opml>')
PY
"$plexmora" "$work/big.opml" --export "$work/big.png" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; fail "export of big.png"; }
python3 "$work/png.py" "$work/big.png" || fail "big.png does not decode"
[ "$failures" -eq 0 ] && echo PASS
exit "$failures"
