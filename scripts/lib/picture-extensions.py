#!/usr/bin/env python3
r"""The file extensions that the program opens, read from its table of picture formats
(FORMATS[] in pictures/picture_formats.cpp), for the installer's "Open with" entries.

  picture-extensions.py SOURCE_DIR           the extensions, one a line, in the table's order
  picture-extensions.py SOURCE_DIR --wxi     a WiX include: one value each in $(var.AppKey)\SupportedTypes

scripts/package-windows builds the package with the include; scripts/test-msi compares what the
installation wrote with the extensions. A table that is not where it is looked for, or that lists no
extension, is an error: the installer must not come out with an empty or stale list.
"""

import os
import re
import sys
from xml.sax.saxutils import quoteattr

TABLE = os.path.join("pictures", "picture_formats.cpp")


def extensions(source_dir):
    path = os.path.join(source_dir, TABLE)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        sys.exit(f"picture-extensions: {e}")
    # constexpr PictureFormat FORMATS[] = { {u"JPEG", {u".jpg", u".jpeg"}, ...}, ... };
    m = re.search(r"PictureFormat\s+FORMATS\s*\[\s*\]\s*=\s*\{(.*?)\n\};", text, re.S)
    if not m:
        sys.exit(f"picture-extensions: no table PictureFormat FORMATS[] in {path}")
    found = []
    for group in re.findall(r'\{\s*(u"\.[^}]*)\}', m.group(1)):
        for ext in re.findall(r'u"([^"]*)"', group):
            if not re.fullmatch(r"\.[a-z0-9]+", ext):
                sys.exit(f"picture-extensions: {path} lists the extension \"{ext}\"")
            if ext not in found:
                found.append(ext)
    if not found:
        sys.exit(f"picture-extensions: the table in {path} lists no extension")
    return found


def main(argv):
    if len(argv) == 2:
        print("\n".join(extensions(argv[1])))
    elif len(argv) == 3 and argv[2] == "--wxi":
        print('<?xml version="1.0" encoding="utf-8"?>')
        print(f"<!-- Written by scripts/lib/picture-extensions.py from {TABLE}. -->")
        print("<Include>")
        for ext in extensions(argv[1]):
            print(f'  <RegistryValue Root="HKLM" Key="$(var.AppKey)\\SupportedTypes" Name={quoteattr(ext)}'
                  ' Type="string" Value=""/>')
        print("</Include>")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
