#!/usr/bin/env python3
"""Reads a bare object stream of the Windows edition from its byte layout, independently of the C++ reader,
and prints "<objects> objects" and each storage label with its count. Exits 1 when a record runs past the end
or bytes are left over."""
import struct
import sys
from collections import Counter

data = open(sys.argv[1], "rb").read()
at = 0


def take(count):
    global at
    if at + count > len(data):
        sys.exit("record runs past the end at offset %d" % at)
    chunk = data[at:at + count]
    at += count
    return chunk


def u32():
    return struct.unpack("<I", take(4))[0]


SIZES = {0: 4, 1: 8, 2: 1, 7: 4, 8: 8}
labels = Counter()
objects = u32()
for _ in range(objects):
    labels[take(u32()).decode("ascii")] += 1
    take(16)
    for _ in range(u32()):
        take(u32()).decode("ascii")
        kind = struct.unpack("<H", take(2))[0]
        if kind in SIZES:
            take(SIZES[kind])
        elif kind in (3, 6):
            units = u32()
            text = take(2 * units)
            if units == 0 or text[-2:] != b"\0\0":
                sys.exit("string without its terminating unit at offset %d" % at)
            text[:-2].decode("utf-16-le")
        elif kind == 5:
            take(u32())
        else:
            sys.exit("unknown property type %d" % kind)
if at != len(data):
    sys.exit("%d bytes left over" % (len(data) - at))
print("%d objects" % objects)
for label in sorted(labels):
    print("%s %d" % (label, labels[label]))
