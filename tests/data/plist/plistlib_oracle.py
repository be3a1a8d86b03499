"""Checks XML property lists against Python's plistlib.

  plistlib_oracle.py write DIR          writes DIR/theirs-N.plist for every expression of DIR/cases.txt
  plistlib_oracle.py check DIR PREFIX   reads DIR/PREFIX-N.plist and compares it with expression N

cases.txt holds one Python expression a line. `check` prints one line a case: "N ok" or what differs.
"""
import datetime
import plistlib
import sys


def canonical(value):
    # bool before int: True == 1 in Python, but not in a property list.
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, int):
        return ("integer", value)
    if isinstance(value, float):
        return ("real", repr(value))
    if isinstance(value, str):
        return ("string", value)
    if isinstance(value, bytes):
        return ("data", value.hex())
    if isinstance(value, datetime.datetime):
        return ("date", value.replace(tzinfo=None).isoformat())
    if isinstance(value, list):
        return ("array", [canonical(item) for item in value])
    if isinstance(value, dict):
        return ("dict", sorted((key, canonical(item)) for key, item in value.items()))
    return ("unknown", repr(value))


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    with open(f"{folder}/cases.txt", encoding="utf-8") as cases:
        expressions = [line.rstrip("\n") for line in cases if line.strip()]
    for index, expression in enumerate(expressions):
        expected = eval(expression, {"datetime": datetime.datetime})
        if mode == "write":
            with open(f"{folder}/theirs-{index}.plist", "wb") as out:
                plistlib.dump(expected, out, fmt=plistlib.FMT_XML)
            continue
        try:
            with open(f"{folder}/{sys.argv[3]}-{index}.plist", "rb") as stream:
                got = plistlib.load(stream)
        except Exception as error:  # noqa: BLE001 - the message is the answer
            print(f"{index} unreadable: {error!r}")
            continue
        if canonical(got) == canonical(expected):
            print(f"{index} ok")
        else:
            print(f"{index} got {canonical(got)!r} want {canonical(expected)!r}")


main()
