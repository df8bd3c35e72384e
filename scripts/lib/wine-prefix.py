#!/usr/bin/env python3
"""What a Wine prefix holds, read from its files (no Wine process needed), for scripts/test-msi.

  snapshot PREFIX OUT.json        the files below drive_c and every registry key and value
  diff BEFORE.json AFTER.json     what AFTER adds, changes or lacks compared with BEFORE, one per line
  values PREFIX KEY               the values of one key, "name<TAB>data" per line (@ is the default)
  keys PREFIX KEY                 the subkeys of one key, one per line
                                  (for both, PREFIX may be a snapshot's .json instead)
  shortcut FILE.lnk               the shortcut's target, arguments and icon, "field<TAB>text" per line

KEY starts with HKLM\\ (the 64-bit view) or HKCU\\. Wine writes its registry to system.reg and user.reg
when the last program of the prefix ends: run `wineserver -w` first.
"""

import json
import os
import re
import struct
import sys

HIVES = {"HKLM": "system.reg", "HKCU": "user.reg"}


def unescape(text):
    """A string of Wine's registry files: \\\\, \\", \\n, \\r, \\t, \\0 and \\xXXXX escapes."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 == len(text):
            out.append(c)
            i += 1
            continue
        n = text[i + 1]
        if n == "x":
            m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2 :])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
            continue
        out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
        i += 2
    # The escapes are UTF-16 code units: a character beyond the BMP comes as a surrogate pair.
    return "".join(out).encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")


def read_hive(path, root):
    """{key: {value name: data text}} of one registry file; keys as ROOT\\path."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        # Continued lines (long hex data) end with a backslash.
        while line.endswith("\\") and i < len(lines):
            line = line[:-1] + lines[i].strip()
            i += 1
        if line.startswith("["):
            end = line.rindex("]")
            current = root + "\\" + unescape(line[1:end])
            keys[current] = {}
        elif current is not None and (line.startswith('"') or line.startswith("@=")):
            if line.startswith("@="):
                name, data = "@", line[2:]
            else:
                m = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
                if not m:
                    continue
                name, data = unescape(m.group(1)), m.group(2)
            if data.startswith('"') and data.endswith('"'):
                data = unescape(data[1:-1])
            keys[current][name] = data
    return keys


def registry(prefix):
    if prefix.endswith(".json"):
        with open(prefix, encoding="utf-8") as f:
            return json.load(f)["registry"]
    keys = {}
    for root, name in HIVES.items():
        keys.update(read_hive(os.path.join(prefix, name), root))
    return keys


def files(prefix):
    drive = os.path.join(prefix, "drive_c")
    found = {}
    for folder, dirs, names in os.walk(drive):
        for name in dirs + names:
            path = os.path.join(folder, name)
            rel = "C:\\" + os.path.relpath(path, drive).replace("/", "\\")
            if os.path.islink(path):
                found[rel] = "link"
            elif os.path.isdir(path):
                found[rel] = "folder"
            else:
                found[rel] = str(os.path.getsize(path))
        # A link to a folder outside the prefix (Wine's Desktop, Documents...) is not followed.
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(folder, d))]
    return found


def snapshot(prefix, out):
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"files": files(prefix), "registry": registry(prefix)}, f, ensure_ascii=False)


def diff(before_path, after_path):
    with open(before_path, encoding="utf-8") as f:
        before = json.load(f)
    with open(after_path, encoding="utf-8") as f:
        after = json.load(f)
    lines = []
    for path in sorted(set(after["files"]) | set(before["files"])):
        if path not in before["files"]:
            lines.append(f"file added\t{path}")
        elif path not in after["files"]:
            lines.append(f"file removed\t{path}")
    for key in sorted(set(after["registry"]) | set(before["registry"])):
        old, new = before["registry"].get(key), after["registry"].get(key)
        if old is None:
            lines.append(f"key added\t{key}")
            old = {}
        elif new is None:
            lines.append(f"key removed\t{key}")
            continue
        for name in sorted(set(old) | set(new)):
            if name not in old:
                lines.append(f"value added\t{key}\t{name}\t{new[name]}")
            elif name not in new:
                lines.append(f"value removed\t{key}\t{name}")
            elif old[name] != new[name]:
                lines.append(f"value changed\t{key}\t{name}\t{new[name]}")
    print("\n".join(lines))


def values(prefix, key):
    keys = registry(prefix)
    found = [k for k in keys if k.lower() == key.lower()]
    if not found:
        sys.exit(f"wine-prefix: no key {key}")
    for name, data in sorted(keys[found[0]].items()):
        print(f"{name}\t{data}")


def subkeys(prefix, key):
    """The names of the key's subkeys (the file lists only keys with values or without subkeys)."""
    start = key.lower() + "\\"
    names = {k[len(start) :].split("\\")[0] for k in registry(prefix) if k.lower().startswith(start)}
    for name in sorted(names):
        print(name)


def shortcut(path):
    """The fields of a shell link (.lnk) that say what it starts: [MS-SHLLINK]."""
    data = open(path, "rb").read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit(f"wine-prefix: {path} is no shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    fields = {}
    if flags & 0x2:  # HasLinkInfo
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, at)
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                start = at + struct.unpack_from("<I", data, at + 0x1C)[0]
                end = start
                while data[end : end + 2] != b"\0\0":
                    end += 2
                fields["target"] = data[start:end].decode("utf-16-le")
            else:
                end = data.index(b"\0", at + base)
                fields["target"] = data[at + base : end].decode("mbcs" if os.name == "nt" else "latin-1")
        at += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "description"), (0x8, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            width = 2 if unicode else 1
            raw = data[at : at + count * width]
            # Wine counts the terminating null in; the format does not.
            fields[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            at += count * width
    for name, text in fields.items():
        print(f"{name}\t{text}")


def main(argv):
    commands = {"snapshot": (snapshot, 2), "diff": (diff, 2), "values": (values, 2), "keys": (subkeys, 2),
                "shortcut": (shortcut, 1)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        sys.exit(__doc__)
    commands[argv[1]][0](*argv[2:])


if __name__ == "__main__":
    main(sys.argv)
