#!/usr/bin/env python3
"""The files the package gives the desktop are read by strict parsers that drop a file whole on one
fault (shared-mime-info ignores a MIME description that is not well-formed XML, and with it the
.vmbook glob). Each XML file in desktop/ must parse, and the MIME description must name the book
archive's glob; the desktop entry must name that MIME type.

    desktop_files.py SOURCE_DIR
"""

import configparser
import glob
import os
import sys
import xml.etree.ElementTree as ET

MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"
BOOK_TYPE = "application/x-vellumark-book"


def main():
    desktop = os.path.join(sys.argv[1], "desktop")
    faults = []
    trees = {}
    for path in sorted(glob.glob(os.path.join(desktop, "*.xml")) + glob.glob(os.path.join(desktop, "*.svg"))):
        try:
            trees[os.path.basename(path)] = ET.parse(path)
        except ET.ParseError as error:
            faults.append(f"{path}: not well-formed: {error}")
    mime = trees.get("vellumark.xml")
    if mime is not None:
        globs = [g.get("pattern") for t in mime.getroot().iter(f"{MIME_NS}mime-type") if t.get("type") == BOOK_TYPE
                 for g in t.iter(f"{MIME_NS}glob")]
        if "*.vmbook" not in globs:
            faults.append(f"vellumark.xml: {BOOK_TYPE} has no *.vmbook glob (globs: {globs})")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(desktop, "org.vellumark.Vellumark.desktop"), encoding="utf-8")
    types = entry.get("Desktop Entry", "MimeType", fallback="").split(";")
    if BOOK_TYPE not in types:
        faults.append(f"the desktop entry does not name {BOOK_TYPE} (MimeType: {types})")
    for fault in faults:
        print(fault)
    print("desktop files: " + ("FAILED" if faults else "well-formed"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
