#!/usr/bin/env python3
"""Writes the text engine's character property tables (text/unicode/UnicodeTables.cpp) from
their data files in text/unicode/data/: GeneralCategory.txt, CombiningClass.txt, BidiClass.txt,
LineBreak.txt, Scripts.txt, CharFlags.txt (all six extracted from the Unicode data by
tools/extract_unicode_data.py) and TextProperties.txt (the engine's own rules).

  gen_unicode_tables.py           regenerate
  gen_unicode_tables.py --check   fail (exit 1) when the checked-in output differs

Each property becomes a two-stage table over U+0000-U+FFFF: 1024 block numbers, then the
distinct 64-entry blocks.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "text", "unicode", "data")
TARGET = os.path.join(ROOT, "text", "unicode", "UnicodeTables.cpp")
BLOCK = 64

CATEGORIES = ["Cn", "Cc", "Cf", "Co", "Cs", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Me", "Mc", "Nd", "Nl",
              "No", "Zs", "Zl", "Zp", "Pd", "Ps", "Pe", "Pc", "Po", "Pi", "Pf", "Sm", "Sc", "Sk", "So"]
BIDI = ["ON", "L", "R", "AN", "EN", "AL", "NSM", "CS", "ES", "ET", "BN", "S", "WS", "B", "RLO", "RLE",
        "LRO", "LRE", "PDF"]
LINEBREAK = ["OP", "CL", "QU", "GL", "NS", "EX", "SY", "IS", "PR", "PO", "NU", "AL", "ID", "IN", "HY",
             "BA", "BB", "B2", "ZW", "CM", "WJ", "H2", "H3", "JL", "JV", "JT", "SA", "SPACE", "PS", "BK",
             "CR", "LF", "NL", "CB", "SG", "AI", "XX"]
SCRIPTS = {"None": 0, "Inherited": 1, "Arabic": 2, "Cyrillic": 12, "Devanagari": 14, "Greek": 18, "Han": 21,
           "Hangul": 22, "Hebrew": 24, "Hiragana": 25, "Katakana": 27, "Latin": 30, "Thai": 50}
# Bits of the flags table beside the space class (bits 0-4).
# The first three come from CharFlags.txt, the others from TextProperties.txt.
FLAGS = {"ideographic": 0x20, "alphabetic": 0x40, "numeric": 0x80, "midnum": 0x100, "terminal": 0x200}
DATA_FLAGS = ["ideographic", "alphabetic", "numeric"]


def fail(where, message):
    raise SystemExit(f"{where}: {message}")


def codes(text, where):
    out = []
    for part in text.split(","):
        first, _, last = part.partition("..")
        try:
            lo, hi = int(first, 16), int(last or first, 16)
        except ValueError:
            fail(where, f"bad code unit or range {part!r}")
        if not 0 <= lo <= hi <= 0xFFFF:
            fail(where, f"range {part!r} out of order or beyond U+FFFF")
        out.append((lo, hi))
    return out


def read_sections(path):
    sections = {}
    name = None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#")[0].strip()
            if not line:
                continue
            where = f"{path}:{n}"
            if line.startswith("["):
                name = line.strip("[]")
                if name in sections:
                    fail(where, f"section {name} twice")
                sections[name] = []
                continue
            if name is None:
                fail(where, "rule before the first section")
            fields = line.split()
            if len(fields) != 2:
                fail(where, "two fields expected")
            sections[name].append((fields[0], fields[1], where))
    return sections


def evaluate(rules, convert):
    """The value of every code unit under first-match rules ending in '*'."""
    values = [None] * 0x10000
    default = None
    for target, value, where in rules:
        if target == "*":
            default = convert(value, where)
            continue
        if default is not None:
            fail(where, "rule after '*'")
        for lo, hi in codes(target, where):
            for c in range(lo, hi + 1):
                if values[c] is None:
                    values[c] = convert(value, where)
    if default is None:
        fail(rules[-1][2] if rules else "rules", "no '*' rule")
    return [default if v is None else v for v in values]


def enum(names):
    def convert(value, where):
        if value not in names:
            fail(where, f"unknown value {value}")
        return names.index(value) if isinstance(names, list) else names[value]
    return convert


def flag(value, where):
    if value not in ("yes", "no"):
        fail(where, "yes or no expected")
    return value == "yes"


def read_ranges(path, convert, default=0):
    values = [default] * 0x10000
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#")[0].strip()
            if not line:
                continue
            target, value = line.split()
            for lo, hi in codes(target, f"{path}:{n}"):
                for c in range(lo, hi + 1):
                    values[c] = convert(value, f"{path}:{n}")
    return values


def two_stage(name, values, element):
    blocks = []
    index = {}
    stage1 = []
    for b in range(0x10000 // BLOCK):
        block = tuple(values[b * BLOCK:(b + 1) * BLOCK])
        if block not in index:
            index[block] = len(blocks)
            blocks.append(block)
        stage1.append(index[block])
    width = 4 if element == "uint16_t" else 2
    out = [f"extern const uint16_t k{name}Index[{len(stage1)}] = {{"]
    for i in range(0, len(stage1), 16):
        out.append("    " + ", ".join(f"{v}" for v in stage1[i:i + 16]) + ",")
    out.append("};")
    out.append(f"extern const {element} k{name}Blocks[{len(blocks) * BLOCK}] = {{")
    for block in blocks:
        for i in range(0, BLOCK, 16):
            out.append("    " + ", ".join(f"0x{v:0{width}X}" for v in block[i:i + 16]) + ",")
    out.append("};")
    return out


def generate():
    sections = read_sections(os.path.join(DATA, "TextProperties.txt"))
    for needed in ["space", "mirror"] + [key for key in FLAGS if key not in DATA_FLAGS]:
        if needed not in sections:
            fail("TextProperties.txt", f"section {needed} missing")
    categories = read_ranges(os.path.join(DATA, "GeneralCategory.txt"), enum(CATEGORIES))
    combining = read_ranges(os.path.join(DATA, "CombiningClass.txt"), lambda v, w: int(v))
    bidi = read_ranges(os.path.join(DATA, "BidiClass.txt"), enum(BIDI), None)
    if None in bidi:
        fail("BidiClass.txt", f"U+{bidi.index(None):04X} has no class")
    linebreak = read_ranges(os.path.join(DATA, "LineBreak.txt"), enum(LINEBREAK), None)
    if None in linebreak:
        fail("LineBreak.txt", f"U+{linebreak.index(None):04X} has no class")
    script = read_ranges(os.path.join(DATA, "Scripts.txt"), enum(SCRIPTS))

    def space_class(value, where):
        v = int(value, 16)
        if v > 0x1F:
            fail(where, "space class beyond 5 bits")
        return v
    flags = evaluate(sections["space"], space_class)
    def data_flags(value, where):
        bits = 0
        for name in value.split(","):
            if name not in DATA_FLAGS:
                fail(where, f"unknown flag {name}")
            bits |= FLAGS[name]
        return bits
    for c, bits in enumerate(read_ranges(os.path.join(DATA, "CharFlags.txt"), data_flags)):
        flags[c] |= bits
    for key, bit in FLAGS.items():
        if key in DATA_FLAGS:
            continue
        for c, on in enumerate(evaluate(sections[key], flag)):
            if on:
                flags[c] |= bit
    pairs = []
    for a, b, where in sections["mirror"]:
        lo, hi = codes(a, where)[0][0], codes(b, where)[0][0]
        pairs += [(lo, hi), (hi, lo)]
    pairs.sort()
    if len(set(p[0] for p in pairs)) != len(pairs):
        fail("mirror", "a character mirrored twice")

    out = ["// Generated by tools/gen_unicode_tables.py from text/unicode/data/: do not edit.",
           '#include "text/unicode/UnicodeTables.h"', "", "namespace ZoText::Tables {", ""]
    out += two_stage("Category", categories, "uint8_t") + [""]
    out += two_stage("Bidi", bidi, "uint8_t") + [""]
    out += two_stage("LineBreak", linebreak, "uint8_t") + [""]
    out += two_stage("Script", script, "uint8_t") + [""]
    out += two_stage("Combining", combining, "uint8_t") + [""]
    out += two_stage("Flags", flags, "uint16_t") + [""]
    out.append(f"extern const MirrorPair kMirrorPairs[{len(pairs)}] = {{")
    for i in range(0, len(pairs), 4):
        out.append("    " + " ".join(f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in pairs[i:i + 4]))
    out.append("};")
    out += [f"extern const uint32_t kMirrorPairCount = {len(pairs)};", "", "} // namespace ZoText::Tables", ""]
    return "\n".join(out)


def main(argv):
    text = generate()
    if argv == ["--check"]:
        with open(TARGET, encoding="utf-8") as f:
            if f.read() != text:
                print(f"{TARGET} differs from what its data files make; run tools/gen_unicode_tables.py")
                return 1
        return 0
    with open(TARGET, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
