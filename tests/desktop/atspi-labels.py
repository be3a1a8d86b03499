"""The labels of a window of the program read through the accessibility service, for a program started with
PLEXMORA_CUT_LABELS=1 (each element's description then ends with the labels drawn cut short in it, as
`cut: "text" <width shown> of <width needed>`).

atspi-labels.py --filters APP TITLE NAME: exits 0 when the window (a file chooser) shows an element named NAME (its
filter) (waiting up to the sessions' hang bound), listing what it shows otherwise.

atspi-labels.py APP TITLE [CONTEXT]: waits (up to the hang bound) until the tree of the window whose title holds TITLE reads the
same twice in a row, prints every text it shows (labels, buttons, fields, tabs) and each cut label with the element
it stands in, and exits 1 when any is cut (2 when the window is not read). CONTEXT (the font, say) goes into each
line about a cut label."""
import sys
import time

from atspi_tree import HANG_BOUND, Reader

if sys.argv[1] == "--filters":
    reader = Reader(sys.argv[2])
    title, wanted = sys.argv[3], sys.argv[4]
    deadline = time.time() + HANG_BOUND
    while time.time() < deadline:
        names = [e["name"] for e in reader.window_elements(title)]
        if wanted in names:
            print("%s names its filter %r" % (title, wanted))
            sys.exit(0)
        time.sleep(0.3)
    print("%s shows %r" % (title, [n for n in names if n]))
    sys.exit(1)

app, title = sys.argv[1], sys.argv[2]
context = sys.argv[3] if len(sys.argv) > 3 else ""
reader = Reader(app)


def snapshot():
    elements = reader.window_elements(title)
    return [(e["role"], e["name"], e["description"], e["extents"]) for e in elements], elements


deadline = time.time() + HANG_BOUND
last, elements = None, []
while time.time() < deadline:
    now, elements = snapshot()
    if len(now) > 1 and now == last:
        break
    last = now
    time.sleep(0.3)
else:
    print("the window %r was not read steadily" % title)
    sys.exit(2)

cut = []
texts = 0
for element in elements:
    if element["parent"] is not None and element["name"]:
        texts += 1
    description = element["description"]
    if "cut: " not in description:
        continue
    told = description[description.index("cut: "):]
    for part in told.split("; "):
        cut.append("%s%s %s %r: %s" % (context + ": " if context else "", title, element["role"].value_nick
                                         if hasattr(element["role"], "value_nick") else element["role"],
                                         element["name"], part))
print("%s: %d texts read%s" % (title, texts, " (%s)" % context if context else ""))
for line in cut:
    print(line)
sys.exit(1 if cut else 0)
