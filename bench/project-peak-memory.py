#!/usr/bin/env python3
"""Peak memory of a 100,000-task project: a generated Project XML file (the project of bench/BenchSupport.h's
generatedProject: chains of a summary task and 99 subtasks, links along each chain and between chains, a note on
every tenth task, a resource on every third) imported by the command-line program, and its native copy opened.
Each is read in a process of its own, whose peak resident size the kernel reports (targets: import within 500 MB,
native open within 400 MB).

    bench/project-peak-memory.py build/apps/plexmora/plexmora [TASKS]
"""

import os
import subprocess
import sys
import tempfile


def generated_project(task_count):
    parts = ['<?xml version="1.0" encoding="UTF-8"?><Project xmlns="http://schemas.microsoft.com/project">'
             '<Name>Generated</Name><StartDate>2026-03-02T08:00:00</StartDate><MinutesPerDay>480</MinutesPerDay>'
             '<MinutesPerWeek>2400</MinutesPerWeek><DaysPerMonth>20</DaysPerMonth><Tasks><Task><UID>0</UID><ID>0'
             '</ID><Name>Generated</Name><OutlineLevel>0</OutlineLevel></Task>']
    chain = 100
    for i in range(task_count):
        uid = str(i + 1)
        summary = i % chain == 0
        task = ('<Task><UID>%s</UID><ID>%s</ID><Name>Task %s</Name><OutlineLevel>%s</OutlineLevel>'
                '<Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00</Finish><Duration>PT8H0M0S</Duration>'
                '<DurationFormat>7</DurationFormat>' % (uid, uid, uid, '1' if summary else '2'))
        if not summary and i % chain > 1:
            task += '<PredecessorLink><PredecessorUID>%d</PredecessorUID><Type>1</Type></PredecessorLink>' % i
        if i % chain == 6 and i > chain:
            task += '<PredecessorLink><PredecessorUID>%d</PredecessorUID><Type>1</Type></PredecessorLink>' % (i - chain)
        if i % 10 == 0:
            task += '<Notes>Note on task %s</Notes>' % uid
        parts.append(task + '</Task>')
    parts.append('</Tasks><Resources><Resource><UID>1</UID><ID>1</ID><Name>Ann</Name></Resource><Resource><UID>2'
                 '</UID><ID>2</ID><Name>Bob</Name></Resource></Resources><Assignments>')
    for i in range(0, task_count, 3):
        parts.append('<Assignment><UID>%d</UID><TaskUID>%d</TaskUID><ResourceUID>%d</ResourceUID><Units>1</Units>'
                     '</Assignment>' % (i, i + 1, 1 + i % 2))
    parts.append('</Assignments></Project>')
    return ''.join(parts)


def peak_mb(command):
    """Runs the command, its output discarded; the peak resident size of its process in MB (10^6 bytes)."""
    with open(os.devnull, 'wb') as devnull:
        process = subprocess.Popen(command, stdout=devnull, stderr=devnull)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('failed: %s' % ' '.join(command))
    return usage.ru_maxrss * 1024 / 1e6


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    task_count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    with tempfile.TemporaryDirectory(prefix='plexmora-peak-') as folder:
        source = os.path.join(folder, 'project.xml')
        native = os.path.join(folder, 'project.zvd')
        with open(source, 'w', encoding='utf-8') as out:
            out.write(generated_project(task_count))
        subprocess.run([program, '--outline', '--save-as', native, source], check=True, stdout=subprocess.DEVNULL)
        imported = peak_mb([program, '--outline', source])
        opened = peak_mb([program, '--outline', native])
    print('tasks %d: Project XML import peak %.0f MB (target 500), native open peak %.0f MB (target 400)'
          % (task_count, imported, opened))


if __name__ == '__main__':
    main()
