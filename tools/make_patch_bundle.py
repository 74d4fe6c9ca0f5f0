#!/usr/bin/env python3
"""Writes a patch bundle from files.

    make_patch_bundle.py OUT [--form 1.0|2|3] FILE[:TYPE]... [-- FILE[:TYPE]...]

Each record is named after its file name without the extension; files before "--" form the
first section (the first file names the bundle: its main patch), files after it the second.
TYPE ("pd", "grp", "snr", "sns") is written only in form 3; it defaults to "pd" in the first
section and "snr" in the second. Numbers are 32-bit little-endian.
"""
import os
import struct
import sys


def record(form, name, tag, data):
    raw = name.encode()
    if form == "1.0":
        if len(raw) > 24 or b" " in raw:
            sys.exit(f"{name}: a padded name holds at most 24 bytes and no space")
        head = raw.ljust(25, b" ")
    elif form == "2":
        head = raw + b"\0"
    else:
        if len(tag) > 3:
            sys.exit(f"{tag}: a type tag has at most 3 letters")
        head = struct.pack("<I", len(raw) + 1) + raw + b"\0" + tag.encode().ljust(4, b"\0")
    return head + struct.pack("<I", len(data)) + data


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    out, args = argv[0], argv[1:]
    form = "2"
    if args[0] == "--form":
        form, args = args[1], args[2:]
    if form not in ("1.0", "2", "3"):
        sys.exit("the form is 1.0, 2 or 3")
    sections = [[], []]
    section = 0
    for arg in args:
        if arg == "--":
            section = 1
            continue
        path, _, tag = arg.partition(":")
        tag = tag or ("pd" if section == 0 else "snr")
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as f:
            sections[section].append(record(form, name, tag, f.read()))
    if not sections[0]:
        sys.exit("the first section needs a record")
    form_word = b" 1.0" if form == "1.0" else struct.pack("<I", int(form))
    header = b"ZoPD" + form_word + struct.pack("<IIII", 2, 0, len(sections[0]), len(sections[1]))
    with open(out, "wb") as f:
        f.write(header + b"".join(sections[0]) + b"".join(sections[1]))


if __name__ == "__main__":
    main(sys.argv[1:])
