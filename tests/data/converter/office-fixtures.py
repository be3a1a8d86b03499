"""Writes a small Word and a small PowerPoint package, laid out as office programs write them.

Usage: office-fixtures.py OUT.docx OUT.pptx
"""
import sys
import zipfile

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
CORE = (DECL + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title></dc:title><dc:creator>Someone</dc:creator>'
        '<cp:revision>1</cp:revision><dcterms:modified xsi:type="dcterms:W3CDTF">2014-06-12T19:08:00Z</dcterms:modified>'
        '</cp:coreProperties>')
APP = DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"/>'


def rels(entries):
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (i, REL, t, target) for i, t, target in entries)
    return DECL + '<Relationships xmlns="%s">%s</Relationships>' % (PKG, body)


def types(overrides):
    body = ('<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>')
    body += "".join('<Override PartName="%s" ContentType="%s"/>' % o for o in overrides)
    return DECL + '<Types xmlns="%s">%s</Types>' % (CT, body)


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            z.writestr(name, text)


office = "application/vnd.openxmlformats-officedocument."
w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
word_parts = ["settings", "webSettings", "fontTable", "theme/theme1", "styles", "numbering"]
write(sys.argv[1], [
    ("[Content_Types].xml", types([("/word/document.xml", office + "wordprocessingml.document.main+xml"),
                                    ("/word/styles.xml", office + "wordprocessingml.styles+xml"),
                                    ("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"),
                                    ("/docProps/app.xml", office + "extended-properties+xml")])),
    ("_rels/.rels", rels([("rId1", "officeDocument", "word/document.xml"), ("rId2", "extended-properties", "docProps/app.xml")])),
    ("docProps/core.xml", CORE),
    ("docProps/app.xml", APP),
    ("word/document.xml", DECL + "<w:document %s><w:body><w:p/></w:body></w:document>" % w),
    ("word/_rels/document.xml.rels",
     rels([("rId%d" % (i + 1), name.split("/")[-1].rstrip("1"), name + ".xml") for i, name in enumerate(word_parts)])),
] + [("word/%s.xml" % name, DECL + "<w:x %s/>" % w) for name in word_parts])

p = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
slide_parts = [("slideMaster", "slideMasters/slideMaster1.xml"), ("slide", "slides/slide1.xml"),
               ("printerSettings", "printerSettings/printerSettings1.bin"), ("presProps", "presProps.xml"),
               ("viewProps", "viewProps.xml"), ("theme", "theme/theme1.xml"), ("tableStyles", "tableStyles.xml")]
write(sys.argv[2], [
    ("[Content_Types].xml", types([("/ppt/presentation.xml", office + "presentationml.presentation.main+xml")])),
    ("_rels/.rels", rels([("rId1", "officeDocument", "ppt/presentation.xml")])),
    ("docProps/core.xml", CORE),
    ("ppt/presentation.xml", DECL + "<p:presentation %s/>" % p),
    ("ppt/_rels/presentation.xml.rels", rels([("rId%d" % (i + 1), t, target) for i, (t, target) in enumerate(slide_parts)])),
] + [("ppt/" + target, DECL + "<p:x %s/>" % p) for _, target in slide_parts if target.endswith(".xml")])
