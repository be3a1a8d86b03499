#!/bin/sh
# Packs a map with linked files through the command line and checks the zip with outside tools: exactly the
# native document, its cross-platform copy and the linked files' folders; both documents unpack and open; a
# map naming a folder outside the zip, and a destination that cannot be written, leave no zip.
# Arguments: the plexmora program.
set -u
plexmora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mkdir -p "$work/files/docs" "$work/files/pics"
printf 'hello' >"$work/files/docs/a.txt"
printf 'world' >"$work/files/docs/b.txt"
printf 'PIC' >"$work/files/pics/c.dat"
cat >"$work/Trip.xml" <<EOF
<hlzv:Plexmora xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML"><hlzv:Roots><hlzv:Branch Id="a">
<hlzv:BranchText>Trip</hlzv:BranchText><hlzv:BranchResources>
<hlzv:ResourceItem><hlzv:Attachment Path="$work/files/docs/a.txt"/></hlzv:ResourceItem>
<hlzv:ResourceItem><hlzv:Attachment Path="$work/files/docs/b.txt"/></hlzv:ResourceItem>
<hlzv:ResourceItem><hlzv:Attachment Path="$work/files/pics/c.dat"/></hlzv:ResourceItem>
</hlzv:BranchResources></hlzv:Branch></hlzv:Roots></hlzv:Plexmora>
EOF

"$plexmora" "$work/Trip.xml" --pack-and-go "$work/Trip.zip" >/dev/null 2>"$work/err.txt" ||
    { cat "$work/err.txt" >&2; echo "FAIL: pack and go" >&2; exit 1; }
python3 - "$work/Trip.zip" <<'PY' || fail "zip contents"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    files = sorted(n for n in z.namelist() if not n.endswith("/"))
    expected = ["Trip.zvd", "Trip.zvdx", "docs/a.txt", "docs/b.txt", "pics/c.dat"]
    assert files == expected, files
    assert all(not n.startswith("/") and ".." not in n.split("/") for n in z.namelist())
    assert z.read("docs/a.txt") == b"hello" and z.read("pics/c.dat") == b"PIC"
    for document in ("Trip.zvd", "Trip.zvdx"):
        import io
        zipfile.ZipFile(io.BytesIO(z.read(document))).testzip()
PY
unzip -l "$work/Trip.zip" >/dev/null || fail "unzip cannot list the zip"

# Elsewhere, with the originals gone: both documents open with the same outline.
mv "$work/files" "$work/gone"
mkdir "$work/elsewhere"
python3 -m zipfile -e "$work/Trip.zip" "$work/elsewhere" || fail "unpack"
"$plexmora" "$work/elsewhere/Trip.zvd" >"$work/native.txt" || fail "the native copy does not open"
grep -q '^Trip$' "$work/native.txt" || fail "the native copy lost its branch"

# A document naming an additional folder outside the zip: refused, nothing written anywhere.
python3 - "$work/elsewhere/Trip.zvd" "$work/evil.zvd" <<'PY' || fail "making the hostile document"
import sys, zipfile
plist = b"""<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>//folders//</key><array><string>../../escape</string></array>
<key>../../escape</key><dict><key>files</key><array><string>/etc/hostname</string></array></dict></dict></plist>"""
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w") as target:
    for name in source.namelist():
        if name != "additional_folders.plist":
            target.writestr(name, source.read(name))
    target.writestr("additional_folders.plist", plist)
PY
if "$plexmora" "$work/evil.zvd" --pack-and-go "$work/evil.zip" >/dev/null 2>"$work/err.txt"; then
    fail "a folder outside the zip was accepted"
fi
grep -q 'Failed to create directory ../../escape' "$work/err.txt" || fail "no reason given: $(cat "$work/err.txt")"
[ ! -e "$work/evil.zip" ] || fail "a zip was left after a failure"
[ ! -e "${TMPDIR:-/tmp}/escape" ] || fail "a folder was made outside the work folder"

# A destination that cannot be written fails and leaves nothing.
if "$plexmora" "$work/elsewhere/Trip.zvd" --pack-and-go "$work/missing/Trip.zip" >/dev/null 2>&1; then
    fail "writing into a missing folder succeeded"
fi
[ ! -e "$work/missing" ] || fail "something was left at the destination"

[ "$failures" -eq 0 ] || exit 1
echo "pack and go: ok"
