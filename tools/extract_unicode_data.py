#!/usr/bin/env python3
"""Extracts, once, the character data the text engine's property tables are built from:
the general categories of Unicode 4.0 for U+0000-U+FFFF (characters assigned later read Cn),
the canonical combining classes of Unicode 4.1 in the mark ranges the tables keep, and the
bidi classes, line-break classes and scripts of the installed Unicode data for every code
unit, and the Ideographic, Alphabetic and numeric (line-break class NU) characters. It reads
Debian's unicode-data (UnicodeData.txt, DerivedAge.txt, extracted/DerivedBidiClass.txt,
LineBreak.txt, Scripts.txt, PropList.txt, DerivedCoreProperties.txt) and writes
GeneralCategory.txt, CombiningClass.txt, BidiClass.txt, LineBreak.txt, Scripts.txt and
CharFlags.txt into text/unicode/data/, which are checked in; tools/gen_unicode_tables.py turns
them into tables.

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


# The scripts the script table keeps (the others, Common and Unknown read None).
SCRIPTS = ["Inherited", "Arabic", "Cyrillic", "Devanagari", "Greek", "Han", "Hangul", "Hebrew", "Hiragana",
           "Katakana", "Latin", "Thai"]
# The bidi classes have no isolates: the isolate controls (assigned in 6.3, default ignorable
# before) are ignored as BN, as they were then.
BIDI_ALIASES = {"LRI": "BN", "RLI": "BN", "FSI": "BN", "PDI": "BN"}
# The line-break classes are the older UAX #14 set: each class added since reads as the class
# its characters had before it (closing parentheses CL, conditional Japanese starters NS,
# Hebrew letters and regional indicators AL, emoji bases ID, emoji modifiers and the zero
# width joiner CM); SP is SPACE.
LINEBREAK_ALIASES = {"SP": "SPACE", "CP": "CL", "CJ": "NS", "HL": "AL", "RI": "AL", "EB": "ID", "EM": "CM",
                     "ZWJ": "CM"}


def read_property(path, values, aliases=None, binary=False):
    """Fills values[c] for c <= U+FFFF from a "codes ; value" file; with @missing lines first.
    binary: values[c] are sets, each line adds its property name to them."""
    explicit = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            missing = line.startswith("# @missing:")
            if missing:
                line = line[len("# @missing:"):]
            line = line.split("#")[0].strip()
            if not line:
                continue
            codes, value = [x.strip() for x in line.split(";")[:2]]
            first, _, last = codes.partition("..")
            lo, hi = int(first, 16), min(int(last or first, 16), 0xFFFF)
            entry = (lo, hi, (aliases or {}).get(value, value))
            if missing:
                # The defaults, the later and narrower ones over the earlier.
                for c in range(lo, hi + 1):
                    values[c] = entry[2]
            else:
                explicit.append(entry)
    for lo, hi, value in explicit:
        for c in range(lo, hi + 1):
            if binary:
                values[c].add(value)
            else:
                values[c] = value
    return values


BIDI_LONG = {"Left_To_Right": "L", "Right_To_Left": "R", "Arabic_Letter": "AL", "European_Terminator": "ET"}


def write_runs(path, header, values, skip):
    with open(path, "w", encoding="utf-8") as f:
        f.write(header)
        for first, last, v in runs(values):
            if v != skip:
                f.write(f"{first:04X}..{last:04X} {v}\n" if first != last else f"{first:04X} {v}\n")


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
    bidi = read_property(os.path.join(folder, "extracted", "DerivedBidiClass.txt"), [None] * 0x10000,
                         BIDI_ALIASES)
    bidi = [BIDI_LONG.get(v, v) for v in bidi]
    if None in bidi:
        raise SystemExit(f"DerivedBidiClass.txt leaves U+{bidi.index(None):04X} without a class")
    write_runs(os.path.join(DATA, "BidiClass.txt"),
               "# Bidi classes of U+0000-U+FFFF (unassigned code units with their defaults); the isolate\n"
               "# controls read BN. Extracted by tools/extract_unicode_data.py from DerivedBidiClass.txt.\n",
               bidi, None)
    scripts = read_property(os.path.join(folder, "Scripts.txt"), ["None"] * 0x10000)
    scripts = [v if v in SCRIPTS else "None" for v in scripts]
    write_runs(os.path.join(DATA, "Scripts.txt"),
               "# Scripts of U+0000-U+FFFF among those the tables keep; unlisted code units are None.\n"
               "# Extracted by tools/extract_unicode_data.py from Scripts.txt.\n",
               scripts, "None")
    linebreak = read_property(os.path.join(folder, "LineBreak.txt"), [None] * 0x10000, LINEBREAK_ALIASES)
    if None in linebreak:
        raise SystemExit(f"LineBreak.txt leaves U+{linebreak.index(None):04X} without a class")
    write_runs(os.path.join(DATA, "LineBreak.txt"),
               "# Line-break classes of U+0000-U+FFFF (unlisted code units XX) in the older class set:\n"
               "# SP as SPACE, CP as CL, CJ as NS, HL and RI as AL, EB as ID, EM and ZWJ as CM.\n"
               "# Extracted by tools/extract_unicode_data.py from LineBreak.txt.\n",
               linebreak, None)
    proplist = read_property(os.path.join(folder, "PropList.txt"), [set() for _ in range(0x10000)], None, True)
    core = read_property(os.path.join(folder, "DerivedCoreProperties.txt"), [set() for _ in range(0x10000)],
                         None, True)
    flags = []
    for c in range(0x10000):
        names = [name for name, on in (("ideographic", "Ideographic" in proplist[c]),
                                       ("alphabetic", "Alphabetic" in core[c]),
                                       ("numeric", linebreak[c] == "NU")) if on]
        flags.append(",".join(names) if names else None)
    write_runs(os.path.join(DATA, "CharFlags.txt"),
               "# Characters of U+0000-U+FFFF that are ideographic (PropList.txt's Ideographic), alphabetic\n"
               "# (DerivedCoreProperties.txt's Alphabetic) or numeric (line-break class NU); unlisted code\n"
               "# units are none of them. Extracted by tools/extract_unicode_data.py.\n",
               flags, None)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
