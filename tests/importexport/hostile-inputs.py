#!/usr/bin/env python3
"""Oversized, lying and damaged inputs for every importer, through `plexmora FILE` and `plexmora-convert`.

Each case must end in a clear answer: the expected exit status, a message on standard error that names the
user's file (never a temporary copy) in words (no "EXCEPTION", no parser's "Internal error"), under 100 MB of
resident memory and within a bound of processor time (getrusage of the child). The bound stops runaway work (a
picture decoded, a file read whole, a parse gone quadratic), not a speed target: a refusal takes a few tenths of a
second on a quiet machine, and a machine loaded by other work can stretch that several times over. Files past the
import limit are sparse: their size is checked before anything is read. Also: `plexmora-convert -- -NAME` takes a
file whose name starts with '-', and opening a Project XML file creates no per-user folders.

Arguments: the plexmora and plexmora-convert programs. Run from the source tree (examples/welcome.zvd).
"""
import os
import resource
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

PLEXMORA, CONVERT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
LIMIT = 104857600  # the most bytes a file to import may have
MAX_SECONDS, MAX_MB = 5.0, 100
# libxml2's own wording, which never reaches the user.
PARSER_WORDS = ('XML_PARSE', 'Excessive depth', 'Premature end', 'Opening and ending tag', 'Extra content',
                'Start tag expected', 'Huge input', 'xmlParse', 'Couldn\'t find end')
failures = []
work = tempfile.mkdtemp(prefix='plexmora-hostile-')
home = os.path.join(work, 'home')
os.makedirs(home)
env = dict(os.environ, HOME=home, DISPLAY='', WAYLAND_DISPLAY='')
for variable in ('XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME'):
    env.pop(variable, None)


def path(name):
    return os.path.join(work, name)


def run(command):
    """Runs the command; its status, standard error, processor seconds and peak resident MB."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    process = subprocess.run(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             timeout=120)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    # ru_maxrss of the children is the largest of any child so far: each case's child is checked as it ends.
    return process.returncode, process.stderr.decode('utf-8', 'replace'), seconds, after.ru_maxrss / 1024


def check(label, command, status, words, names, max_seconds=MAX_SECONDS):
    """The run ends with the status, its standard error holding the words and naming the file."""
    code, errors, seconds, megabytes = run(command)
    problems = []
    if status == 3 and 'warning' not in errors:
        problems.append('no warning')
    if code != status:
        problems.append('exit status %d, not %d' % (code, status))
    if code < 0:
        problems.append('ended by signal %d' % -code)
    for word in words:
        if word not in errors:
            problems.append('no "%s" in the message' % word)
    if names not in errors:
        problems.append('the message does not name %s' % names)
    for banned in ('EXCEPTION', 'Internal error', '/plexmora-import-', 'CLZipFileException') + PARSER_WORDS:
        if banned in errors:
            problems.append('"%s" in the message' % banned)
    if seconds > max_seconds:
        problems.append('%.2f s of processor time' % seconds)
    if megabytes > MAX_MB:
        problems.append('%.0f MB resident' % megabytes)
    if problems:
        failures.append('%s: %s\n  stderr: %s' % (label, '; '.join(problems), errors.strip()[:600]))
    else:
        print('ok   %-44s %.2f s %4.0f MB  %s' % (label, seconds, megabytes, errors.strip().splitlines()[-1][:110]))


def sparse(name, head, size=LIMIT + 1):
    """A file of `size` bytes beginning with `head`, the rest a hole."""
    with open(path(name), 'wb') as out:
        out.write(head)
        out.truncate(size)
    return path(name)


def sparse_zip(name, members):
    """A zip whose directory lists the small members and then a stored member of LIMIT zero bytes kept as a hole."""
    with zipfile.ZipFile(path(name), 'w') as archive:
        for member, data in members.items():
            archive.writestr(member, data)
    with open(path(name), 'rb') as source:
        data = source.read()
    directory = data.find(b'PK\x01\x02')
    end = data.rfind(b'PK\x05\x06')
    count, = struct.unpack('<H', data[end + 10:end + 12])
    local = data[:directory]
    big_name = b'padding.bin'
    crc = 0  # of LIMIT zero bytes
    chunk = b'\0' * (1 << 20)
    for _ in range(LIMIT >> 20):
        crc = zlib.crc32(chunk, crc)
    offset = len(local)
    header = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0, crc, LIMIT, LIMIT, len(big_name), 0) + big_name
    entry = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 0, 0, 0, crc, LIMIT, LIMIT, len(big_name), 0,
                        0, 0, 0, 0, offset) + big_name
    with open(path(name), 'wb') as out:
        out.write(local)
        out.write(header)
        out.seek(offset + len(header) + LIMIT)
        directory_start = out.tell()
        old_directory = data[directory:end]
        out.write(old_directory + entry)
        size = len(old_directory) + len(entry)
        out.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count + 1, count + 1, size, directory_start, 0))
    return path(name)


def truncated(source, name):
    with open(source, 'rb') as whole:
        data = whole.read()
    with open(path(name), 'wb') as out:
        out.write(data[:len(data) // 2])
    return path(name)


def bmp_core_header(width, height):
    """26 bytes: the file header and a 12-byte core header claiming the size, no pixels."""
    return b'BM' + struct.pack('<IIIIHHHH', 26, 0, 26, 12, width, height, 1, 24)


def png_header(width, height):
    """The header chunk claiming the size and a first data chunk, where a reader announces the size."""
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(b'\0\0')))


def with_member_replaced(source, name, suffix, data):
    """The package with its first member of that suffix holding `data`."""
    with zipfile.ZipFile(source) as original, zipfile.ZipFile(path(name), 'w', zipfile.ZIP_DEFLATED) as copy:
        replaced = False
        for item in original.infolist():
            content = original.read(item)
            if not replaced and item.filename.lower().endswith(suffix):
                content, replaced = data, True
            copy.writestr(item, content)
    return path(name) if replaced else None


welcome = os.path.abspath('examples/welcome.zvd')
project_sample = os.path.abspath('tests/data/project-xml/edge-cases.xml')
# Real packages of each kind, converted from the welcome map by the converter itself.
packages = {}
for extension in ('docx', 'pptx', 'zvdx'):
    target = path('welcome.' + extension)
    code, errors, _, _ = run([CONVERT, '--quiet', welcome, target])
    if code != 0:
        failures.append('converting the welcome map to .%s failed: %s' % (extension, errors.strip()))
    packages[extension] = target

XML_HEADS = {
    'FreeMind': ('big.mm', b'<map version="1.0.1">\n<node TEXT="Root">\n'),
    'OPML': ('big.opml', b'<?xml version="1.0"?>\n<opml version="2.0"><head/><body>\n'),
    'Project XML': ('big-project.xml',
                    b'<?xml version="1.0"?>\n<Project xmlns="http://schemas.microsoft.com/project">\n'),
    'intermediate XML': ('big-intermediate.xml',
                         b'<?xml version="1.0"?>\n<ZV:Document xmlns:ZV="http://schemas.plexmora.com/zvxml">\n'),
    'Visual Mind': ('big-visualmind.xml', b'<?xml version="1.0"?>\n<VisualMind>\n'),
    'Windows edition': ('big.qxp', b'HLBLOWFISH' + b'\0' * 22),
}
for kind, (name, head) in XML_HEADS.items():
    check('%s past the limit' % kind, [PLEXMORA, '--', sparse(name, head)], 1, ['larger than 100 MB'], name)

ZIP_MEMBERS = {
    'Word': ('big.docx', {'[Content_Types].xml': '<Types/>', 'word/document.xml': '<w:document/>'}),
    'PowerPoint': ('big.pptx', {'[Content_Types].xml': '<Types/>', 'ppt/presentation.xml': '<p:presentation/>'}),
    'cross-platform': ('big.zvdx', {'PlexmoraData': 'x'}),
    'MindManager': ('big.mmap', {'Document.xml': '<ap:Map/>'}),
}
for kind, (name, members) in ZIP_MEMBERS.items():
    big = sparse_zip(name, members)
    check('%s past the limit' % kind, [PLEXMORA, '--', big], 1, ['larger than 100 MB'], name)
    if name.endswith(('.docx', '.pptx', '.zvdx')):
        check('%s past the limit, converted' % kind, [CONVERT, big, path('out.zvd')], 1, ['larger than 100 MB'],
              name)

for extension, source in packages.items():
    cut = truncated(source, 'cut.' + extension)
    check('truncated .%s' % extension, [PLEXMORA, '--', cut], 1, ['zip package'], 'cut.' + extension)
    check('truncated .%s, converted' % extension, [CONVERT, cut, path('out.zvd')], 1, ['zip package'],
          'cut.' + extension)

# Pictures whose headers lie about their size, inside a package and as the logo of a print.
BOMBS = {'26-byte BMP': (bmp_core_header(32767, 32767), '32767 by 32767'),
         'PNG header of 65535 x 65535': (png_header(65535, 65535), '65535 by 65535')}
for kind, (bomb, claim) in BOMBS.items():
    with open(path('bomb.bin'), 'wb') as out:
        out.write(bomb)
    check('%s as the print logo' % kind, [PLEXMORA, '--print', path('out.pdf'), '--logo', path('bomb.bin'), welcome],
          1, [claim], 'bomb.bin')
    for extension in ('docx', 'pptx'):
        name = 'bomb-%s.%s' % (kind.split()[0].lower(), extension)
        carrier = with_member_replaced(packages[extension], name, ('.png', '.jpeg', '.jpg', '.bmp', '.gif'), bomb)
        if not carrier:
            continue  # the converted map holds no picture to replace
        code, errors, seconds, megabytes = run([PLEXMORA, '--', carrier])
        if code < 0 or seconds > MAX_SECONDS or megabytes > MAX_MB or 'EXCEPTION' in errors:
            failures.append('%s in a .%s: status %d, %.2f s, %.0f MB: %s' % (kind, extension, code, seconds,
                                                                          megabytes, errors.strip()[:300]))
        else:
            print('ok   %-44s %.2f s %4.0f MB  status %d' % (kind + ' in .' + extension, seconds, megabytes, code))


# Hostile variants of one file per importer, real files of other programs where the shared samples are present:
# cut short, needing a repair, declaring an external entity, nested too deep. Each ends in exit 3 with a warning
# or exit 1 with a clear message (never the parser's own words), as the README's exit statuses say.
SHARED = os.environ.get('PLEXMORA_SHARED_DATA', os.path.join('..', 'shared', 'data'))


def sample(name, fallback):
    found = os.path.join(SHARED, name)
    return found if os.path.exists(found) else fallback


def written(name, data):
    with open(path(name), 'wb') as out:
        out.write(data)
    return path(name)


def root_end(data):
    """The offset just past the root element's start tag."""
    at = 0
    while True:
        at = data.index(b'<', at)
        if data[at + 1:at + 2] not in (b'?', b'!'):
            return data.index(b'>', at) + 1
        at += 1


def with_entity(data):
    prolog = data.index(b'?>') + 2 if data.startswith(b'<?xml') else 0
    end = root_end(data)
    return (data[:prolog] + b'\n<!DOCTYPE x [<!ENTITY secret SYSTEM "file:///etc/passwd">]>' + data[prolog:end] +
            b'&secret;' + data[end:])


def inserted(data, text):
    end = root_end(data)
    return data[:end] + text + data[end:]


DEEP = 200001  # one level past what any XML reader takes
DEEP_SECONDS = 10.0  # 1.2 MB of tags to read before the refusal
VARIANTS = {
    'cut': lambda data: data[:len(data) // 2],
    'not UTF-8': lambda data: inserted(data, b'\xff'),
    'control character': lambda data: inserted(data, b'\x01'),
    'external entity': with_entity,
    'deep nesting': lambda data: inserted(data, b'<x>' * DEEP + b'</x>' * DEEP),
}

intermediate = path('welcome-intermediate.xml')
run([PLEXMORA, welcome, '--export', intermediate, '--type', 'xml'])
opml_sample = sample('opml/pandoc/writer.opml', None)
XML_FILES = {
    'OPML': (opml_sample or written('made.opml', b'<opml version="2.0"><body><outline text="A"><outline text="B"/>'
                                                 b'</outline></body></opml>'), '.opml'),
    'FreeMind': (sample('freemind/freemind-mmx/testmap.mm', written('made.mm', b'<map><node TEXT="A"/></map>')),
                 '.mm'),
    'Project XML': (sample('mspdi/mpxj/sample.xml', project_sample), '.xml'),
    'intermediate XML': (intermediate, '.xml'),
    'Visual Mind': (written('made-visualmind.xml', b'<?xml version="1.0"?>\n<Map><Node Text="Root"><Node Text="Idea">'
                                                   b'<Note>A note</Note></Node><Node Text="Plan"/></Node></Map>\n'),
                    '.xml'),
}
# What each importer does with each variant: the status and words of its message.
XML_EXPECTED = {
    'cut': (1, ['line']),
    'not UTF-8': (3, ['not UTF-8']),
    'control character': (1, ['line']),
    'external entity': (1, ['entities']),
    'deep nesting': (1, ['nested more than 200000 levels']),
}
for kind, (source, extension) in XML_FILES.items():
    with open(source, 'rb') as whole:
        data = whole.read()
    for variant, make in VARIANTS.items():
        status, words = XML_EXPECTED[variant]
        if kind == 'Visual Mind' and variant in ('cut', 'control character'):
            status, words = 3, ['repaired']  # read leniently: what the repair kept opens, with a warning
        name = 'hostile-%s-%s%s' % (kind.replace(' ', '-'), variant.replace(' ', '-'), extension)
        check('%s, %s' % (kind, variant), [PLEXMORA, '--', written(name, make(data))], status, words, name,
              DEEP_SECONDS if variant == 'deep nesting' else MAX_SECONDS)

# Packages: the part that holds the map or the text.
mindmanager = path('made.mmap')
with zipfile.ZipFile(mindmanager, 'w') as archive:
    archive.writestr('Document.xml', '<?xml version="1.0"?><ap:Map xmlns:ap="http://schemas.mindjet.com/MindManager/'
                                     'Application/2003"><ap:OneTopic><ap:Topic><ap:Text PlainText="Root"/></ap:Topic>'
                                     '</ap:OneTopic></ap:Map>')
PACKAGES = {
    'native': (welcome, 'contents.xml'),
    'Word': (sample('docx/python-docx/par-hyperlinks.docx', packages['docx']), 'word/document.xml'),
    'PowerPoint': (sample('pptx/python-pptx/txt-text.pptx', packages['pptx']), 'ppt/slides/slide1.xml'),
    'MindManager': (mindmanager, 'Document.xml'),
}
PACKAGE_EXPECTED = {
    'native': {'not UTF-8': (3, ['not UTF-8']), 'control character': (3, ['XML does not allow']),
               'external entity': (1, ['entities']), 'deep nesting': (1, ['nested more than 200000 levels'])},
    'Word': {'not UTF-8': (1, ['line 2: the text holds characters that XML does not allow']), 'control character': (3, ['XML does not allow']),
             'external entity': (3, ['entities']), 'deep nesting': (1, ['nested more than'])},
    'MindManager': {'not UTF-8': (3, ['not UTF-8']), 'control character': (1, ['line']),
                    'external entity': (1, ['entities']), 'deep nesting': (1, ['nested more than 200000 levels'])},
}
PACKAGE_EXPECTED['PowerPoint'] = PACKAGE_EXPECTED['Word']
for kind, (source, member) in PACKAGES.items():
    extension = os.path.splitext(source)[1]
    with zipfile.ZipFile(source) as original:
        if member not in original.namelist():
            failures.append('%s: %s holds no %s' % (kind, source, member))
            continue
    name = 'hostile-%s-cut%s' % (kind, extension)
    check('%s, cut' % kind, [PLEXMORA, '--', truncated(source, name)], 1, ['zip package'], name)
    for variant, (status, words) in PACKAGE_EXPECTED[kind].items():
        name = 'hostile-%s-%s%s' % (kind, variant.replace(' ', '-'), extension)
        with zipfile.ZipFile(source) as original, zipfile.ZipFile(path(name), 'w', zipfile.ZIP_DEFLATED) as copy:
            for item in original.infolist():
                content = original.read(item)
                copy.writestr(item, VARIANTS[variant](content) if item.filename == member else content)
        check('%s, %s' % (kind, variant), [PLEXMORA, '--', path(name)], status, words, name,
              DEEP_SECONDS if variant == 'deep nesting' else MAX_SECONDS)
        if kind == 'native' and variant == 'external entity':
            # The converter refuses the package the program refuses, rather than turn it into a .docx.
            check('native, external entity, converted', [CONVERT, path(name), path('out.docx')], 1, ['entities'],
                  name)

# "--" ends plexmora-convert's options: a file named with a leading '-'.
odd = path('-odd-name.zvd')
with open(welcome, 'rb') as source, open(odd, 'wb') as out:
    out.write(source.read())
code, errors, _, _ = run([CONVERT, '--quiet', '--', '-odd-name.zvd', 'odd.zvdx'])
if code != 0 or not os.path.exists(path('odd.zvdx')):
    failures.append('plexmora-convert -- -odd-name.zvd odd.zvdx: status %d: %s' % (code, errors.strip()))
else:
    print('ok   plexmora-convert -- -odd-name.zvd')

# Opening a Project XML file creates no per-user folders.
project = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'project-xml', 'edge-cases.xml')
code, errors, _, _ = run([PLEXMORA, '--', project])
made = [folder for folder in ('.config/plexmora', '.local/share/plexmora') if os.path.exists(os.path.join(home, folder))]
if code not in (0, 3) or made:
    failures.append('opening a Project XML file: status %d, folders made: %s: %s' % (code, made, errors.strip()))
else:
    print('ok   Project XML opened without making per-user folders')

subprocess.run(['rm', '-rf', work])
for failure in failures:
    print('FAIL: ' + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
