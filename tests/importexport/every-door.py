#!/usr/bin/env python3
"""Every door reads alike: `plexmora`, `plexmora-convert`, `plexmora-thumbnailer` and `plexmora-metadata` over files
that other programs wrote (shared/data's Word, PowerPoint, OPML, FreeMind and Project XML files) and hostile ones.

Each file has one row: for each program its exit status and what its first line on standard error says. A refusal
(status 1) is "PROGRAM: cannot open 'FILE': REASON" with the row's reason; an opening with losses (status 3) begins
with "PROGRAM: warning: 'FILE': " and names each loss of the row; a whole opening (status 0) warns of nothing.

Arguments: the four programs. Run from the source tree (examples/welcome.zvd).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zipfile

PLEXMORA, CONVERT, THUMBNAILER, METADATA = (os.path.abspath(program) for program in sys.argv[1:5])
SHARED = os.path.abspath(os.environ.get('PLEXMORA_SHARED_DATA', os.path.join('..', 'shared', 'data')))
if not os.path.isdir(os.path.join(SHARED, 'docx')):
    print('the shared samples are not present: skipped')
    sys.exit(77)
work = tempfile.mkdtemp(prefix='plexmora-doors-')
home = os.path.join(work, 'home')
os.makedirs(home)
env = dict(os.environ, HOME=home, DISPLAY='', WAYLAND_DISPLAY='')
for variable in ('XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME'):
    env.pop(variable, None)
failures = []


def path(name):
    return os.path.join(work, name)


def written(name, data):
    with open(path(name), 'wb') as out:
        out.write(data)
    return path(name)


def commands(file):
    """Each program's run over the file: plexmora prints the outline, the converter writes a native document (a
    cross-platform one from a native one), the thumbnailer a picture, the metadata reader JSON."""
    output = path('converted.zvdx' if file.endswith('.zvd') else 'converted.zvd')
    return {
        'plexmora': [PLEXMORA, '--', file],
        'plexmora-convert': [CONVERT, '--quiet', file, output],
        'plexmora-thumbnailer': [THUMBNAILER, '-s', '128', file, path('thumbnail.png')],
        'plexmora-metadata': [METADATA, file],
    }


def check(file, row):
    """Runs every program over the file and compares each with its part of the row: (status, words)."""
    for program, command in commands(file).items():
        status, words = row[program]
        process = subprocess.run(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 timeout=300)
        errors = process.stderr.decode('utf-8', 'replace')
        first = errors.splitlines()[0] if errors.strip() else ''
        problems = []
        if process.returncode != status:
            problems.append('exit status %d, not %d' % (process.returncode, status))
        if status == 1 and not first.startswith("%s: cannot open '%s': " % (program, file)):
            problems.append('the first line is no refusal of the file')
        if status == 3 and not first.startswith("%s: warning: '%s': " % (program, file)):
            problems.append('the first line is no warning about the file')
        if status == 0 and 'warning' in errors:
            problems.append('a warning')
        for word in [words] if isinstance(words, str) else words:
            if word not in (first if status == 1 else errors):
                problems.append('no "%s"' % word)
        label = '%s %s' % (program, os.path.relpath(file, work) if file.startswith(work) else file)
        if problems:
            failures.append('%s: %s\n  stderr: %s' % (label, '; '.join(problems), errors.strip()[:800]))
        else:
            print('ok   %-70s %d  %s' % (label, process.returncode, first[:100]))


def row(plexmora, convert, thumbnailer, metadata=None):
    return {'plexmora': plexmora, 'plexmora-convert': convert, 'plexmora-thumbnailer': thumbnailer,
            'plexmora-metadata': metadata or thumbnailer}


def refused_by_all(reason):
    return row((1, reason), (1, reason), (1, reason))


def not_a_document(description):
    return (1, 'The file is %s, not a Plexmora document.' % description)


def shared(name):
    return os.path.join(SHARED, name)


NOT_CONVERTED = 'the converter reads Plexmora documents (.zvd, .zvdx), Word (.docx) and PowerPoint (.pptx) files'
WORD, POWERPOINT, TEXT = 'a Word document', 'a PowerPoint presentation', 'a text file'

# Files of other programs: Word and PowerPoint through every program that reads them, the XML formats through the
# application alone.
ROWS = []
for folder in ('docx/python-docx', 'docx/pandoc'):
    for name in sorted(os.listdir(shared(folder))):
        if name.endswith('.docx'):
            ROWS.append((shared(folder + '/' + name), row((0, []), (0, []), not_a_document(WORD))))
for folder in ('pptx/python-pptx', 'pptx/pandoc', 'pptx/tika'):
    for name in sorted(os.listdir(shared(folder))):
        if name.endswith('.pptx'):
            ROWS.append((shared(folder + '/' + name), row((0, []), (0, []), not_a_document(POWERPOINT))))
for folder, extension in (('opml/pandoc', '.opml'), ('opml/holllo-opml', '.opml'), ('freemind/freeplane', '.mm'),
                          ('freemind/freemind-mmx', '.mm'), ('mspdi/mpxj', '.xml'), ('mspdi/ganttproject', '.xml')):
    for name in sorted(os.listdir(shared(folder))):
        if name.endswith(extension):
            ROWS.append((shared(folder + '/' + name), row((0, []), (1, NOT_CONVERTED), not_a_document(TEXT))))

# What the files of other programs hold that a map cannot: named, and the rest opens.
LOSSES = {
    'pptx/python-pptx/shp-shapes.pptx': ['The chart "Chart 2" on slide', 'The diagram "Diagram 7" on slide'],
    'pptx/pandoc/basic.pptx': ['The diagram "Diagram 3" on slide 4 was left out.'],
    'pptx/tika/testPPT_groups.pptx': ['The diagram "Diagram 17" on slide 2 was left out.'],
    'docx/pandoc/track_changes_move.docx': ['tracked changes were accepted'],
    'docx/pandoc/notes.docx': ['Footnotes were left out.', 'Endnotes were left out.'],
    'mspdi/mpxj/assignment-assignments-project2016-mspdi.xml': ['are scheduled manually in the file'],
    'mspdi/mpxj/task-textvalues-project2016-mspdi.xml': ['are scheduled manually in the file'],
    'mspdi/mpxj/mspdisplittask.xml': ['are split into parts in the file'],
}
# What outside files the application reads with a refusal of its own.
REFUSALS = {
    'opml/holllo-opml/invalid_xml.opml': 'it is not an XML text: it does not begin with an element',
    # A project with a calendar and no task.
    'mspdi/mpxj/PredecessorCalendar.xml': 'does not correspond to any of the formats tried',
}
for file, expected in ROWS:
    relative = os.path.relpath(file, SHARED)
    if relative in LOSSES:
        expected['plexmora'] = (3, LOSSES[relative])
        if relative.endswith(('.docx', '.pptx')):
            expected['plexmora-convert'] = (3, LOSSES[relative])
    if relative in REFUSALS:
        expected['plexmora'] = (1, REFUSALS[relative])

# Hostile files: each named as a file the converter would take.
welcome = os.path.abspath('examples/welcome.zvd')
with open(welcome, 'rb') as source:
    welcome_bytes = source.read()
with open(shared('docx/python-docx/par-hyperlinks.docx'), 'rb') as source:
    word_bytes = source.read()
random.seed(108)
ENTITY = b'<!DOCTYPE x [<!ENTITY secret SYSTEM "file:///etc/passwd">]>'


def with_entity(source, name, member):
    """The package with the member's prolog declaring an external entity."""
    with zipfile.ZipFile(source) as original, zipfile.ZipFile(path(name), 'w', zipfile.ZIP_DEFLATED) as copy:
        for item in original.infolist():
            content = original.read(item)
            if item.filename == member:
                prolog = content.index(b'?>') + 2 if content.startswith(b'<?xml') else 0
                content = content[:prolog] + ENTITY + content[prolog:]
            copy.writestr(item, content)
    return path(name)


# A FreeMind map of 12 MB with one element left open in its middle: refused with its line, as a small one is not.
nodes = [b'<node TEXT="Branch %d of a long map"/>\n' % i for i in range(300000)]
nodes.insert(150000, b'<node TEXT="Left open">\n')
damaged = written('damaged.mm', b'<map version="1.0.1">\n<node TEXT="Root">\n' + b''.join(nodes) + b'</node>\n</map>\n')
assert os.path.getsize(damaged) > 12 << 20
PDF = b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n'
PNG = b'\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89'
WORD1 = b'\x9b\xa5\x21\0' + bytes(124)
WORD2 = b'\xdb\xa5\x2d\0' + bytes(124)
CUT = 'it is not a complete zip package: the file is damaged or was cut short'
ROWS += [
    (written('empty.docx', b''), refused_by_all('The file is empty.')),
    (written('one-byte.opml', b'x'),
     row((1, 'it is not an XML text: it does not begin with an element'), (1, NOT_CONVERTED), not_a_document(TEXT))),
    (written('random.docx', bytes(random.randrange(256) for _ in range(4096))),
     refused_by_all('The file is binary data of an unknown kind, which Plexmora cannot open.')),
    (written('report.pdf', PDF), refused_by_all('The file is a PDF document, which Plexmora cannot open.')),
    (written('picture.png', PNG), refused_by_all('The file is a PNG picture, which Plexmora cannot open.')),
    (written('word1.doc', WORD1), refused_by_all('The file is a Word for Windows 1 document, a version too old to '
                                                 'read, which Plexmora cannot open.')),
    (written('word2.doc', WORD2),
     # LibreOffice reads the header alone as a Word 2 document without text.
     row((0, []) if shutil.which('soffice') else (1, []), (1, NOT_CONVERTED),
         not_a_document('an older Word or PowerPoint document'))),
    (with_entity(shared('docx/python-docx/par-hyperlinks.docx'), 'entity.docx', 'word/document.xml'),
     row((3, 'declares XML entities'), (3, 'declares XML entities'), not_a_document(WORD))),
    (with_entity(welcome, 'entity.zvd', 'contents.xml'),
     # The thumbnailer draws the picture the document holds, which the entity does not touch.
     row((1, 'entities'), (1, 'entities'), (0, []), (1, 'the document could not be read'))),
    (written('cut.docx', word_bytes[:len(word_bytes) // 2]), row((1, CUT), (1, CUT), not_a_document(WORD))),
    (written('cut.zvd', welcome_bytes[:len(welcome_bytes) // 2]), refused_by_all(CUT)),
    (damaged, row((1, 'line 300005: an end tag does not match its start tag'), (1, NOT_CONVERTED),
                  not_a_document(TEXT))),
]

for file, expected in ROWS:
    check(file, expected)

subprocess.run(['rm', '-rf', work])
for failure in failures:
    print('FAIL: ' + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
