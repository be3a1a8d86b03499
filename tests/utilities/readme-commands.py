#!/usr/bin/env python3
"""Runs every command of README.md's command-line table in a scratch copy of examples/, without a display.

The commands are read from the table, so a command changed or added there is run without editing this test.
Placeholders (FILE, OUT.png, SITE, ...) become scratch files; inputs the table names but does not ship (map.mm,
map.zvd, -odd-name.zvd) are made first. Each command must exit 0, print nothing that talks of a window, and
leave every file it names that did not exist before readable by its type (zip packages, XML, PNG, PDF, RTF, a
site folder with index.htm). Commands that need a display must refuse clearly without one; scripts/ commands
(builds, fuzzing) are skipped with the reason. Arguments: the plexmora program, then plexmora-convert,
plexmora-metadata, plexmora-thumbnailer and plexmora-relaunch. Run from the top of the source tree.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom
import zipfile

programs = dict(zip(['plexmora', 'plexmora-convert', 'plexmora-metadata', 'plexmora-thumbnailer',
                     'plexmora-relaunch'], [os.path.abspath(p) for p in sys.argv[1:6]]))
failures = []

OUTPUT_OPTIONS = ('--save-as', '--export', '--print', '--pack-and-go', '--pack', '--unpack')
FREEMIND = '<map version="1.0.1"><node TEXT="Trip"><node TEXT="Tickets"/><node TEXT="Bags"/></node></map>\n'


def commands_of_readme():
    """(task, command) for each command of the code blocks and the command-line table."""
    text = open('README.md', encoding='utf-8').read()
    rows = []
    for block in re.findall(r'```sh\n(.*?)```', text, re.S):
        for line in block.splitlines():
            command = line.split('#')[0].strip()
            if command:
                rows.append(('code block', command))
    section = text.split('## The command line', 1)[1].split('\n## ', 1)[0]
    for line in section.splitlines():
        cells = [c.strip() for c in re.split(r'(?<!\\)\|', line.strip())[1:-1]]
        if len(cells) != 2 or cells[0] in ('Task', '---'):
            continue
        for command in re.findall(r'`([^`]+)`', cells[1]):
            if command.split()[0] in programs or command.startswith('scripts/'):
                rows.append((cells[0], command.replace('\\|', '|')))
    return rows


def concrete(command):
    """The command's words with placeholders filled in; optional [...] parts are left out."""
    command = re.sub(r'\s*\[[^\]]*\]', '', command)
    words = []
    for word in shlex.split(command.replace('|', '\\|')):
        word = word.replace('\\|', '|')
        if '|' in word:  # a choice of words: the first one
            word = word.split('|')[0]
        words.append({'FILE': 'examples/welcome.zvd', 'IN': 'examples/welcome.zvd', 'OUT': 'out.zvdx',
                      'SITE': 'site', 'TEXT': 'a note'}.get(word, word))
    words = [w.replace('SITE.', 'site.').replace('OUT.', 'out.') for w in words]
    return words


def check_file(path):
    """None when the file reads as its type says, else what is wrong."""
    if os.path.isdir(path):
        return None if os.path.isfile(os.path.join(path, 'index.htm')) else 'site without index.htm'
    data = open(path, 'rb').read()
    ext = os.path.splitext(path)[1].lower()
    if not data:
        return 'empty'
    try:
        if ext in ('.zvd', '.zvdx', '.docx', '.pptx', '.zip'):
            bad = zipfile.ZipFile(path).testzip()
            return bad and 'damaged zip member ' + bad
        if ext in ('.opml', '.xml', '.svg', '.html', '.htm'):
            xml.dom.minidom.parseString(data)
            return None
        signatures = {'.png': b'\x89PNG\r\n\x1a\n', '.pdf': b'%PDF-', '.rtf': b'{\\rtf', '.jpg': b'\xff\xd8\xff'}
        if ext in signatures:
            return None if data.startswith(signatures[ext]) else 'no %s signature' % ext
        if ext == '.tiff':
            return None if data[:4] in (b'II*\0', b'MM\0*') else 'no TIFF signature'
        if ext == '.qxp':  # read back: the Windows edition's import always warns (status 3)
            back = subprocess.run([programs['plexmora'], '--outline', path], capture_output=True, text=True,
                                  timeout=120)
            return None if back.returncode == 3 and back.stdout.strip() else 'not read back: ' + back.stderr
    except Exception as error:  # noqa: BLE001 (any reader error is the finding)
        return str(error)
    return 'unknown type %s' % ext


def snapshot(folder):
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def run(task, command, work, env):
    words = concrete(command)
    program = words[0]
    if program.startswith('scripts/') or program in ('cmake', 'perf'):
        print('skipped (builds, fuzzes or profiles the tree): %s' % command)
        return
    if program == 'plexmora' and words[1:] == ['FILE...']:
        print('skipped (opens windows): %s' % command)
        return
    words[0] = programs[program]
    if program == 'plexmora-relaunch':  # PROGRAM PID: start true once a short process (not our child) has gone
        pid = subprocess.run(['sh', '-c', 'sleep 0.3 >/dev/null & echo $!'], capture_output=True, text=True)
        words[1:] = ['/bin/true', pid.stdout.strip()]
    for previous, word in zip(words, words[1:]):  # inputs the table names but does not ship
        target = os.path.join(work, word)
        if previous in OUTPUT_OPTIONS or os.path.exists(target):
            continue
        if word.endswith('.mm'):
            open(target, 'w').write(FREEMIND)
        if word.endswith('.zvd'):
            shutil.copy(os.path.join(work, 'examples/welcome.zvd'), target)
    before = snapshot(work)
    result = subprocess.run(words, cwd=work, env=env, capture_output=True, text=True, timeout=300)
    label = '%s  [%s]' % (command, task)
    talk = result.stdout + result.stderr
    if '--capture' in command:  # hands over to a running window: needs a display
        if result.returncode == 0 or 'display' not in talk.lower():
            failures.append('%s: without a display it should refuse naming the display, got %d: %s'
                            % (label, result.returncode, talk.strip()))
        else:
            print('ok (refused without a display): %s' % ' '.join(words[1:]))
        return
    if result.returncode != 0:
        failures.append('%s: exit %d: %s' % (label, result.returncode, result.stderr.strip()))
        return
    for sign in ('modal session', 'scripted responder'):
        if sign in result.stderr:
            failures.append('%s: talks of a window on standard error: %s' % (label, result.stderr.strip()))
            break
    outputs = [w for w in words[1:] if not w.startswith('-') and w not in before and w != '/bin/true'
               and not w.isdigit() and '=' not in w and ('.' in w or w == 'site')]
    for output in outputs:
        path = os.path.join(work, output)
        if output.endswith(('.html', '.htm')) and not os.path.exists(path):
            path = os.path.splitext(path)[0]  # a site goes into the folder of that name
        if not os.path.exists(path):
            failures.append('%s: wrote no %s' % (label, output))
            continue
        problem = check_file(path)
        if problem:
            failures.append('%s: %s: %s' % (label, output, problem))
    if not outputs and program != 'plexmora-relaunch':  # a command that answers on standard output
        if not result.stdout.strip():
            failures.append('%s: printed nothing' % label)
        elif '--layout-json' in words or program == 'plexmora-metadata':
            try:
                json.loads(result.stdout)
            except ValueError as error:
                failures.append('%s: standard output is not JSON: %s' % (label, error))
    print('ok: %s' % ' '.join(shlex.quote(w) for w in words[1:]))


def main():
    rows = commands_of_readme()
    if len(rows) < 10:
        print('FAIL: the command-line table of README.md was not found')
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        for name in ('DISPLAY', 'WAYLAND_DISPLAY'):
            os.environ.pop(name, None)
        env = dict(os.environ)
        env.update(HOME=os.path.join(scratch, 'home'), XDG_CONFIG_HOME=os.path.join(scratch, 'config'),
                   XDG_DATA_HOME=os.path.join(scratch, 'data'), XDG_CACHE_HOME=os.path.join(scratch, 'cache'),
                   XDG_RUNTIME_DIR=os.path.join(scratch, 'runtime'))
        os.makedirs(env['HOME'])
        os.makedirs(env['XDG_RUNTIME_DIR'], mode=0o700)
        for task, command in rows:
            work = os.path.join(scratch, 'work')  # a fresh copy of the examples for each command
            shutil.rmtree(work, ignore_errors=True)
            shutil.copytree('examples', os.path.join(work, 'examples'))
            run(task, command, work, env)
    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
