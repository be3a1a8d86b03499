#!/usr/bin/python3
# Prints "X Y" of the middle of the first element of a Plexmora window named or described as one of the NAMEs, in
# its window's coordinates, or with --within relative to the element named or described as WITHIN before it (found
# only after such an element); read through the desktop's accessibility service (AT-SPI), waiting for it up to the
# sessions' hang bound. Exits 1 when there is none.
#   atspi-centre.py [--within WITHIN] NAME...
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
from atspi_tree import HANG_BOUND, Reader  # noqa: E402

args = sys.argv[1:]
within = ""
if args[:1] == ["--within"]:
    within, args = args[1], args[2:]
names = set(args)


def centre(reader):
    origin = None
    for element in reader.elements():
        labels = {element["name"], element["description"]}
        e = element["extents"]
        if within and within in labels and e is not None:
            origin = (e[0], e[1])
        if names & labels:
            if e is None or e[2] <= 0 or e[3] <= 0 or (within and origin is None):
                continue
            x, y = origin or (0, 0)
            return e[0] - x + e[2] // 2, e[1] - y + e[3] // 2
    return None


reader = Reader("plexmora")
deadline = time.time() + HANG_BOUND
while time.time() < deadline:
    found = centre(reader)
    if found:
        print(*found)
        sys.exit(0)
    time.sleep(0.25)
sys.exit(1)
