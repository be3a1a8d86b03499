#!/usr/bin/python3
# Every text the code looks up by a literal key (platform::localizedString, Bundle::localizedString and the files'
# own localized() helpers) is in the string table it is looked up in, so nothing a user reads is a bare key.
# With --list it prints each missing key with its table and place instead of failing on the first.
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STRING = r'"((?:[^"\\]|\\.)*)"'
ENTRY = re.compile(STRING + r"\s*=\s*" + STRING + r"\s*;")
# localizedString("key"[, table]), Bundle's .localizedString("key", value[, table]), localized("key"[, table]); a
# key may be several literals in a row.
CALL = re.compile(r"(\.|->|\b)(localizedString|localized)\s*\(\s*(" + STRING + r"(?:\s*" + STRING + r")*)\s*(\)|,([^;]*?)\))")
# A helper's own table: std::string localized(...) { return ...localizedString(key, "Table"); }
HELPER = re.compile(r"std::string\s+(?:\w+::)?localized\s*\([^)]*\)\s*(?:const\s*)?\{[^}]*?localizedString\(\s*\w+\s*,"
                    r"\s*(?:\{\}\s*,\s*)?(\w+|\"\w*\"|\{\})", re.S)


def unescape(text):
    return re.sub(r"\\(u[0-9a-fA-F]{4}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "u" and len(m.group(1)) == 5
                  else {"n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)), text)


def tables():
    found = {}
    folder = os.path.join(ROOT, "resources", "strings")
    for name in os.listdir(folder):
        if name.endswith(".strings"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
            found[name[:-len(".strings")]] = {unescape(k) for k, _ in ENTRY.findall(text)}
    return found


def constants(source_path, text):
    # Table names given as constants in the file or its header (Table = "Name", Table[] = "Name").
    values = {}
    header = os.path.splitext(source_path)[0] + ".h"
    for part in (text, open(header, encoding="utf-8").read() if os.path.exists(header) else ""):
        for name, value in re.findall(r"\b(\w+)(?:\[\])?\s*=\s*\"(\w+)\"", part):
            values.setdefault(name, value)
    return values


def table_of(argument, known):
    argument = (argument or "").strip()
    if not argument or argument == "{}":
        return "Localizable"
    if argument.startswith('"'):
        return argument.strip('"') or "Localizable"
    return known.get(argument.split("::")[-1])


def missing_keys():
    strings = tables()
    missing = []
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            known = constants(path, text)
            helper = HELPER.search(text)
            helper_table = table_of(helper.group(1), known) if helper else "Localizable"
            for match in CALL.finditer(text):
                member, function, literals = match.group(1), match.group(2), match.group(3)
                arguments = [a.strip() for a in (match.group(7) or "").split(",") if a.strip()]
                if member in (".", "->"):  # Bundle::localizedString(key, value, table)
                    arguments = arguments[1:]
                if function == "localized" and not arguments:
                    table = helper_table
                else:
                    table = table_of(arguments[0] if arguments else "", known)
                if table is None:  # a table chosen at run time
                    continue
                key = "".join(unescape(part) for part in re.findall(STRING, literals))
                if key not in strings.get(table, set()):
                    line = text.count("\n", 0, match.start()) + 1
                    missing.append((table, key, os.path.relpath(path, ROOT), line))
    return missing


def main():
    missing = missing_keys()
    for table, key, path, line in missing:
        print(f"{path}:{line}: \"{key}\" is not in {table}.strings")
    if not missing:
        print("every literal key is in its string table")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
