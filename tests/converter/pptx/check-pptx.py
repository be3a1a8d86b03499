#!/usr/bin/env python3
"""Checks a presentation package from outside: every member intact, every XML part well-formed, every part
with a content type, every override and internal relationship target present. Prints "error: ..." per
problem, then "title: ..." per slide in presentation order (the text of its title placeholder)."""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


def rels_path(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


def main(path):
    errors = []
    package = zipfile.ZipFile(path)
    bad = package.testzip()
    if bad:
        errors.append("damaged member " + bad)
    names = {n for n in package.namelist() if not n.endswith("/")}
    parsed = {}
    for name in names:
        if name.endswith(".xml") or name.endswith(".rels"):
            try:
                parsed[name] = ET.fromstring(package.read(name))
            except ET.ParseError as error:
                errors.append("unparsable %s: %s" % (name, error))
    types = parsed.get("[Content_Types].xml")
    defaults, overrides = set(), set()
    if types is None:
        errors.append("no content types")
    else:
        defaults = {d.get("Extension").lower() for d in types.iter(CT + "Default")}
        overrides = {o.get("PartName").lstrip("/") for o in types.iter(CT + "Override")}
    for part in sorted(overrides - names):
        errors.append("override without part " + part)
    for name in sorted(names):
        if name == "[Content_Types].xml":
            continue
        if name not in overrides and name.rsplit(".", 1)[-1].lower() not in defaults:
            errors.append("no content type for " + name)
    for name in sorted(n for n in parsed if n.endswith(".rels")):
        folder = posixpath.dirname(posixpath.dirname(name))
        ids = set()
        for rel in parsed[name].iter(REL + "Relationship"):
            if rel.get("Id") in ids:
                errors.append("duplicate id %s in %s" % (rel.get("Id"), name))
            ids.add(rel.get("Id"))
            if rel.get("TargetMode") == "External":
                continue
            target = posixpath.normpath(posixpath.join(folder, rel.get("Target"))).lstrip("/")
            if target not in names:
                errors.append("relationship %s of %s to missing %s" % (rel.get("Id"), name, target))
    for error in errors:
        print("error: " + error)
    presentation = parsed.get("ppt/presentation.xml")
    if presentation is None:
        return
    rels = {r.get("Id"): r.get("Target") for r in parsed[rels_path("ppt/presentation.xml")].iter(REL + "Relationship")}
    for sld in presentation.iter(P + "sldId"):
        slide = parsed.get(posixpath.normpath(posixpath.join("ppt", rels.get(sld.get(R + "id"), ""))))
        if slide is None:
            print("title: (unreadable slide)")
            continue
        title = ""
        for sp in slide.iter(P + "sp"):
            ph = sp.find(P + "nvSpPr/" + P + "nvPr/" + P + "ph")
            if ph is not None and ph.get("type") in ("title", "ctrTitle"):
                title = "\n".join("".join(t.text or "" for t in p.iter(A + "t")) for p in sp.iter(A + "p"))
                break
        print("title: " + title)


main(sys.argv[1])
