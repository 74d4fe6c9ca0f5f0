#!/usr/bin/env python3
"""Extracts, once, the character data the text engine's property tables are built from:
the general categories of Unicode 4.0 for U+0000-U+FFFF (characters assigned later read Cn)
and the canonical combining classes of Unicode 4.1 in the mark ranges the tables keep. It
reads Debian's unicode-data (UnicodeData.txt and DerivedAge.txt) and writes
text/unicode/data/GeneralCategory.txt and text/unicode/data/CombiningClass.txt, which are
checked in; tools/gen_unicode_tables.py turns them into tables.

  extract_unicode_data.py [folder of UnicodeData.txt]   default /usr/share/unicode
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "text", "unicode", "data")
COMBINING_RANGES = [(0x0300, 0x036F), (0x0483, 0x0486), (0x0591, 0x05C7), (0x0610, 0x0615),
                    (0x064B, 0x065E), (0x0670, 0x0670), (0x06D6, 0x06ED), (0x093C, 0x093C),
                    (0x094D, 0x094D), (0x0951, 0x0954), (0x0E38, 0x0E39), (0x0E48, 0x0E4B),
                    (0x1DC0, 0x1DC3), (0x20D0, 0x20EB), (0x302A, 0x302F), (0x3099, 0x309A)]


def read_ages(folder):
    ages = {}
    with open(os.path.join(folder, "DerivedAge.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            codes, age = [x.strip() for x in line.split(";")]
            major, minor = age.split(".")[:2]
            first, _, last = codes.partition("..")
            for c in range(int(first, 16), int(last or first, 16) + 1):
                if c <= 0xFFFF:
                    ages[c] = (int(major), int(minor))
    return ages


def read_characters(folder):
    """code -> (category, combining class), ranges of First/Last expanded."""
    out = {}
    start = None
    with open(os.path.join(folder, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            code = int(fields[0], 16)
            if code > 0xFFFF:
                break
            value = (fields[2], int(fields[3]))
            if fields[1].endswith(", First>"):
                start = code
                continue
            if fields[1].endswith(", Last>"):
                for c in range(start, code + 1):
                    out[c] = value
                continue
            out[code] = value
    return out


def runs(values):
    """[(first, last, value)] of equal neighbours."""
    result = []
    for c, v in enumerate(values):
        if result and result[-1][2] == v and result[-1][1] == c - 1:
            result[-1][1] = c
        else:
            result.append([c, c, v])
    return result


def main(argv):
    folder = argv[0] if argv else "/usr/share/unicode"
    ages = read_ages(folder)
    chars = read_characters(folder)
    categories = ["Cn"] * 0x10000
    for c, (category, _) in chars.items():
        if ages.get(c, (99, 0)) <= (4, 0):
            categories[c] = category
    with open(os.path.join(DATA, "GeneralCategory.txt"), "w", encoding="utf-8") as f:
        f.write("# General categories of Unicode 4.0, U+0000-U+FFFF; unlisted code units are Cn.\n")
        f.write("# Extracted by tools/extract_unicode_data.py from UnicodeData.txt and DerivedAge.txt.\n")
        for first, last, v in runs(categories):
            if v != "Cn":
                f.write(f"{first:04X}..{last:04X} {v}\n" if first != last else f"{first:04X} {v}\n")
    with open(os.path.join(DATA, "CombiningClass.txt"), "w", encoding="utf-8") as f:
        f.write("# Canonical combining classes of Unicode 4.1 in the mark ranges kept; all others 0.\n")
        f.write("# Extracted by tools/extract_unicode_data.py from UnicodeData.txt and DerivedAge.txt.\n")
        for lo, hi in COMBINING_RANGES:
            values = [0] * 0x10000
            for c in range(lo, hi + 1):
                if c in chars and ages.get(c, (99, 0)) <= (4, 1):
                    values[c] = chars[c][1]
            for first, last, v in runs(values[lo:hi + 1]):
                if v:
                    first += lo
                    last += lo
                    f.write(f"{first:04X}..{last:04X} {v}\n" if first != last else f"{first:04X} {v}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
