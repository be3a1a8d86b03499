#!/usr/bin/env python3
"""Damaged Windows-edition documents are refused with their reason, each under 100 MB of memory and within a bound
of CPU time (the child's own resource usage, from wait4). The bound stops runaway work, not a speed target: a
refusal takes a few tenths of a second on a quiet machine, and other work on the machine can stretch that several
times over.

  damaged_qxp.py PLEXMORA WELCOME_ZVD [FUZZ_FINDINGS_FOLDER]

The welcome map is exported to .qxp by plexmora, wrapped in a compressed repository the way the Windows edition
stores documents, and then cut, bit-flipped and given lying sizes."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

CPU_SECONDS = 5.0
MEMORY_KB = 100 * 1024


def repository(payload, declared=None, compressed=True):
    body = zlib.compress(payload) if compressed else payload
    header = struct.pack("<I", 0) + b"HLRepository1.0" + bytes([1 if compressed else 0]) + bytes(33)
    return header + struct.pack("<I", len(payload) if declared is None else declared) + body


def section(name, data):
    return struct.pack("<h", len(name)) + name + struct.pack("<I", len(data)) + data


def measured(plexmora, path):
    # wait4 gives this child's own usage, not the sum over every child so far.
    read_out, write_out = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.dup2(write_out, 1)
        os.dup2(write_out, 2)
        os.close(read_out)
        os.execv(plexmora, [plexmora, path])
    os.close(write_out)
    output = b""
    while True:
        chunk = os.read(read_out, 65536)
        if not chunk:
            break
        output += chunk
    os.close(read_out)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), output.decode(errors="replace"), usage


def main():
    plexmora, welcome = sys.argv[1], sys.argv[2]
    fuzz = sys.argv[3] if len(sys.argv) > 3 else ""
    if os.environ.get("PLEXMORA_SHARED_DATA"):
        fuzz = os.path.join(os.environ["PLEXMORA_SHARED_DATA"], "fuzz-findings")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for variable, name in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                               ("XDG_DATA_HOME", "data")):
            os.environ[variable] = os.path.join(folder, name)
            os.makedirs(os.environ[variable])
        exported = os.path.join(folder, "welcome.qxp")
        result = subprocess.run([plexmora, welcome, "--export", exported], capture_output=True)
        if result.returncode != 0:
            print("export failed:", result.stderr.decode(errors="replace"))
            return 1
        stream = open(exported, "rb").read()
        whole = repository(section(b"QuennixData", stream))
        cases = {
            "cut in the header": whole[:40],
            "cut after the header": whole[:60],
            "cut in the payload": whole[: len(whole) // 2],
            "cut by one byte": whole[:-1],
            "bare stream cut": stream[: len(stream) // 2],
            "claims 1 GiB": whole[:53] + struct.pack("<I", 1 << 30) + whole[57:],
            "claims one byte more": whole[:53] + struct.pack("<I", len(section(b"QuennixData", stream)) + 1) + whole[57:],
            "claims 1 GiB in a 69-byte file": repository(b"\0" * 12, declared=1 << 30)[:69],
            "no QuennixData section": repository(section(b"Other", stream)),
        }
        payload_start = 57
        for index, offset in enumerate(range(payload_start + 2, len(whole), max(1, (len(whole) - payload_start) // 12))):
            flipped = bytearray(whole)
            flipped[offset] ^= 1 << (index % 8)
            cases[f"bit {index % 8} flipped at {offset}"] = bytes(flipped)
        if fuzz and os.path.isdir(fuzz):
            for name in sorted(os.listdir(fuzz)):
                if name.startswith("win_") or name.startswith("pse_"):
                    cases["fuzz finding " + name] = open(os.path.join(fuzz, name), "rb").read()
        for name, data in cases.items():
            path = os.path.join(folder, "damaged.qxp")
            with open(path, "wb") as file:
                file.write(data)
            status, output, usage = measured(plexmora, path)
            cpu = usage.ru_utime + usage.ru_stime
            problems = []
            if status != 1:
                problems.append(f"exit status {status}, not 1")
            if "failed to parse Windows document file (" not in output:
                problems.append("no reason given")
            if cpu >= CPU_SECONDS:
                problems.append(f"{cpu:.2f} s of CPU time")
            if usage.ru_maxrss >= MEMORY_KB:
                problems.append(f"{usage.ru_maxrss // 1024} MB of memory")
            line = f"{name}: {output.strip().splitlines()[-1] if output.strip() else '(no output)'}"
            line += f" [{cpu:.2f} s, {usage.ru_maxrss // 1024} MB]"
            print(line)
            if problems:
                failures.append(f"{name}: {', '.join(problems)}")
    for failure in failures:
        print("FAILED", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
