#!/usr/bin/env python3
"""Prints the branch tree of a native package, one branch per line indented by depth, followed by
" | comment" when the branch has one and " [N notes]" when it has text notes."""
import sys
import xml.etree.ElementTree as ET
import zipfile


def walk(branch, depth):
    title = branch.find("title")
    line = "  " * depth + (title.text or "" if title is not None else branch.get("title", ""))
    comment = branch.find("comment/title")
    if comment is not None:
        line += " | " + (comment.text or "").replace("\n", "/")
    notes = len(branch.findall("note"))
    if notes:
        line += " [%d notes]" % notes
    print(line)
    for child in branch.findall("branch"):
        walk(child, depth + 1)


root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("contents.xml"))
for branch in root.findall("branch"):
    walk(branch, 0)
