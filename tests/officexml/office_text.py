#!/usr/bin/env python3
"""Reference readings of Office Open XML files, by zipfile and ElementTree only.

  office_text.py words FILE        every word (\\w+) of a .docx (body, footnotes, endnotes) or a .pptx
                                   (slides), one a line
  office_text.py first-line FILE   the first paragraph of a .docx body that has text
  office_text.py paragraphs FILE   the text of every paragraph with text of a .docx body or of the slides of a
                                   .pptx, one a line (text a tracked change removed is left out)
  office_text.py two-columns SRC DST
                                   copies the deck SRC to DST with a second bulleted body placeholder on its
                                   first slide, beside the first; both columns' paragraphs carry bullets
"""
import copy
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"


REMOVED = {W + "del", W + "moveFrom"}


def shown_text(element, text):
    if element.tag in REMOVED:
        return ""
    own = (element.text or "") if element.tag == text else ""
    return own + "".join(shown_text(child, text) for child in element)


def paragraphs(data, paragraph, text):
    root = ET.fromstring(data)
    for p in root.iter(paragraph):
        yield shown_text(p, text)


def texts(path, notes=True):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if "word/document.xml" in names:
            parts = ("word/document.xml", "word/footnotes.xml", "word/endnotes.xml") if notes else ("word/document.xml",)
            for part in parts:
                if part in names:
                    yield from paragraphs(z.read(part), W + "p", W + "t")
        else:
            slides = sorted((n for n in names if re.fullmatch(r"ppt/slides/slide\d+\.xml", n)),
                            key=lambda n: int(re.search(r"\d+", n).group()))
            for part in slides:
                yield from paragraphs(z.read(part), A + "p", A + "t")


def two_columns(source, target):
    for prefix, uri in (("a", A[1:-1]), ("p", P[1:-1]),
                        ("r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")):
        ET.register_namespace(prefix, uri)
    with zipfile.ZipFile(source) as z, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
        for item in z.infolist():
            data = z.read(item.filename)
            if item.filename == "ppt/slides/slide1.xml":
                root = ET.fromstring(data)
                tree = root.find(f"{P}cSld/{P}spTree")
                body = next(sp for sp in tree.findall(f"{P}sp") if sp.find(f".//{P}ph[@idx='1']") is not None)
                right = copy.deepcopy(body)
                right.find(f".//{P}ph").set("idx", "2")
                right.find(f".//{P}cNvPr").set("id", "90")
                right.find(f".//{P}cNvPr").set("name", "Right column")
                text_body = right.find(f"{P}txBody")
                for p in text_body.findall(f"{A}p"):
                    text_body.remove(p)
                for line in ("Orchard pruning schedule", "Meadow mowing rota"):
                    p = ET.SubElement(text_body, f"{A}p")
                    ET.SubElement(ET.SubElement(p, f"{A}r"), f"{A}t").text = line
                tree.append(right)
                for column in (body, right):
                    for p in column.find(f"{P}txBody").findall(f"{A}p"):
                        props = p.find(f"{A}pPr")
                        if props is None:
                            props = ET.Element(f"{A}pPr")
                            p.insert(0, props)
                        color = ET.SubElement(props, f"{A}buClr")
                        ET.SubElement(color, f"{A}srgbClr", {"val": "000000"})
                        ET.SubElement(props, f"{A}buChar", {"char": "\u2022"})
                data = ET.tostring(root, xml_declaration=True, encoding="UTF-8")
            out.writestr(item, data)


def main():
    if sys.argv[1] == "words":
        for text in texts(sys.argv[2]):
            for word in re.findall(r"\w+", text):
                print(word)
    elif sys.argv[1] == "first-line":
        print(next(t.strip() for t in texts(sys.argv[2]) if t.strip()))
    elif sys.argv[1] == "paragraphs":
        for text in texts(sys.argv[2], notes=False):
            if text.strip():
                print(text.strip())
    elif sys.argv[1] == "two-columns":
        two_columns(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
