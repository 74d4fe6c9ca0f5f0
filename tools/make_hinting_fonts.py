#!/usr/bin/env python3
"""Writes the hinting and stroke-font test faces into the folder named on the command line (run
with the system Python, which has fontTools).

hinting.ttf: 1024 units per em (one font unit is one 26.6 unit at 16 pixels per em); its font
program defines function 0, which counts in storage entry 0; its control value program calls it,
sets the scan control to 0x01FF and rounds to half grid. Glyphs: "box" without instructions,
"snap" (MDAP[1] of point 0, at x 50), "change" (ROFF and SCANCTRL 0, then the same MDAP) and
"wide" (one SVTCA). hinting-zero.ttf is the same face with every 'maxp' limit 0. Beside each, a
.asm file holds fontTools' disassembly of the three programs.

stroke.ttf: a container of glyph data format 2002 with 'sloc' locations, stroke glyph data,
'ffst' (widths 2 and 10) and 'ffhm' (glyphs 1 and 3 listed, 100 the default). Glyphs: 1 an open
stroke and a closed square, 2 glyph 1 as a plain component, 3 glyph 2 as a component (whose own
component counts for nothing) and a contour of its own, 4 glyph 1 as an offset and as a scaled
component. stroke.values lists per glyph its advance and its centre-line contours (x, y, on)
after the loader's x8, worked out here from the moves this script encodes.
"""
import array
import shutil
import struct
import subprocess
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._c_v_t import table__c_v_t


def program(text):
    p = ttProgram.Program()
    p.fromAssembly(text)
    return p


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


FPGM = """
PUSHB[ ] 0
FDEF[ ]
PUSHB[ ] 0
PUSHB[ ] 0
RS[ ]
PUSHB[ ] 1
ADD[ ]
WS[ ]
ENDF[ ]
"""

PREP = """
PUSHB[ ] 0
CALL[ ]
PUSHW[ ] 511
SCANCTRL[ ]
RTHG[ ]
"""

SNAP = """
SVTCA[1]
PUSHB[ ] 0
MDAP[1]
"""

CHANGE = """
ROFF[ ]
PUSHB[ ] 0
SCANCTRL[ ]
SVTCA[1]
PUSHB[ ] 0
MDAP[1]
"""

WIDE = """
SVTCA[1]
"""


def hinting_face(zero_limits):
    order = [".notdef", "box", "snap", "change", "wide"]
    fb = FontBuilder(1024, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x62: "box", 0x73: "snap", 0x63: "change", 0x77: "wide"})
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for name in order[1:]:
        pen = TTGlyphPen(None)
        box(pen, 50, 0, 450, 700)
        glyphs[name] = pen.glyph()
    glyphs["snap"].program = program(SNAP)
    glyphs["change"].program = program(CHANGE)
    glyphs["wide"].program = program(WIDE)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (1000, 50 if name != ".notdef" else 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "FixtureHinting", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font
    font["fpgm"] = newTable("fpgm")
    font["fpgm"].program = program(FPGM)
    font["prep"] = newTable("prep")
    font["prep"].program = program(PREP)
    cvt = table__c_v_t()
    cvt.values = array.array("h", [0, 100, -40])
    font["cvt "] = cvt
    maxp = font["maxp"]
    limits = dict(maxZones=2, maxTwilightPoints=2, maxStorage=2, maxFunctionDefs=1, maxInstructionDefs=0,
                  maxStackElements=16, maxSizeOfInstructions=16)
    for key, value in limits.items():
        setattr(maxp, key, 0 if zero_limits else value)
    return font


def write_hinting(out):
    for name, zero in (("hinting", False), ("hinting-zero", True)):
        font = hinting_face(zero)
        font.save(str(out / (name + ".ttf")))
        with open(out / (name + ".asm"), "w") as f:
            for tag in ("fpgm", "prep"):
                asm = font[tag].program.getAssembly()
                text = " ".join(asm) if isinstance(asm, list) else " ".join(asm.split())
                f.write("%s %s\n" % (tag, text))


# --- Stroke fonts --------------------------------------------------------------------------

def point(first, second, on=True):
    """One compact point in its escape form: a zero code (quadrant 0 on-curve, 1 off-curve)
    followed by the two values as they are."""
    return struct.pack(">Hhh", 0 if on else 0x4000, first, second)


def step(dx, dy, on=True):
    """A contour point's move: the decoder adds the first value to y and the second to x."""
    return point(dy, dx, on)


def stroke_number(n):
    """The loader's variable-length number: bytes from 240 up carry 4 bits each, low first."""
    out = b""
    while n >= 240:
        out += bytes([240 + (n & 15)])
        n >>= 4
    return out + bytes([n])


def header(contours=0, scaled=0, offset=0, plain=0):
    """One header byte (no continuation): contours in bits 1-3, scaled components in bits 4-5,
    offset components in bit 6, plain components in bit 7."""
    return bytes([(contours << 1) | (scaled << 4) | (offset << 6) | (plain << 7)])


def contour_pair(first, second=0):
    """Sizes (points minus one) of two contours: the first in bits 4-7, the second in 1-3."""
    return bytes([(first << 4) | (second << 1)])


def decode(contours):
    """Centre lines from (on, dx, dy) moves, accumulated over the whole glyph."""
    x = y = 0
    out = []
    for c in contours:
        ring = []
        for on, dx, dy in c:
            x += dx
            y += dy
            ring.append((x, y, 1 if on else 0))
        out.append(ring)
    return out


def stroke_glyphs():
    """Each glyph's data and its centre lines in font units before the loader's x8."""
    open_moves = [[(True, 10, 20), (True, 0, 60)],
                  [(True, 0, 0), (True, 40, 0), (True, 0, 40), (True, -40, 0), (True, 0, -40)]]
    own_moves = [[(True, 0, 100), (False, 50, 0), (True, 0, -100)]]
    g1 = header(contours=2) + contour_pair(1, 4)
    g1 += b"".join(step(dx, dy, on) for c in open_moves for on, dx, dy in c)
    lines1 = decode(open_moves)
    g2 = header(plain=1) + stroke_number(1)
    g3 = header(contours=1, plain=1) + stroke_number(2) + contour_pair(2)
    g3 += b"".join(step(dx, dy, on) for c in own_moves for on, dx, dy in c)
    lines3 = decode(own_moves)
    # Glyph 4: glyph 1 moved by (5 x 2 + 1, 3), then glyph 1 scaled by (2, 1) and moved by
    # (0 x 2 + 1, 0): the scale codes (128 x 2 + 0, 0) give (256 + 256) / 256 and 1.
    g4 = header(offset=1, scaled=1) + point(5, 3) + stroke_number(1)
    g4 += point(0, 0) + point(128, 0, on=False) + stroke_number(1)
    lines4 = [[(x + 11, y + 3, on) for x, y, on in c] for c in lines1]
    lines4 += [[(2 * x + 1, y, on) for x, y, on in c] for c in lines1]
    return [b"", g1, g2, g3, g4], [[], lines1, lines1, lines3, lines4]


def write_stroke(out):
    glyphs, lines = stroke_glyphs()
    order = [".notdef", "open", "plain", "nested", "moved"]
    fb = FontBuilder(2048, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x61: "open", 0x62: "plain", 0x63: "nested", 0x64: "moved"})
    fb.setupGlyf({name: TTGlyphPen(None).glyph() for name in order})
    fb.setupHorizontalMetrics({name: (256, 0) for name in order})
    fb.setupHorizontalHeader(ascent=100, descent=-20)
    fb.setupNameTable({"familyName": "FixtureStroke", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font
    font["head"].glyphDataFormat = 2002
    blob = b"".join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    # One segment per glyph (and one for the end), then a closing segment.
    segments = [(g, 0, offsets[g]) for g in range(len(glyphs) + 1)] + [(len(glyphs) + 1, 0, 0)]
    sloc = struct.pack(">IH", 0x00010000, len(segments))
    for seg in segments:
        sloc += struct.pack(">HHI", *seg)
    sloc += struct.pack(">I", 0) + bytes(len(glyphs) + 1)
    font["sloc"] = newTable("sloc")
    font["sloc"].data = sloc
    font["ffst"] = newTable("ffst")
    font["ffst"].data = struct.pack(">HHHHHH", 1, 0, 1, 2, 2, 10)
    font["ffhm"] = newTable("ffhm")
    font["ffhm"].data = struct.pack(">IIHHHHHH", 0x00010000, 2, 100, 0, 1, 3, 40, 70)
    path = out / "stroke.ttf"
    font.save(str(path))
    write_with_glyf(path, path.read_bytes(), blob)
    advances = {1: 40 * 8, 3: 70 * 8}
    with open(out / "stroke.values", "w") as f:
        for index, contours in enumerate(lines):
            f.write("glyph %d %d %d" % (index, advances.get(index, 100 * 8), len(contours)))
            for c in contours:
                f.write(" %d" % len(c))
                for x, y, on in c:
                    f.write(" %d %d %d" % (x * 8, y * 8, on))
            f.write("\n")


def write_with_glyf(path, data, blob):
    """Rewrites an sfnt file with its 'glyf' table replaced by blob (tables kept in order)."""
    version, count = struct.unpack(">IH", data[:6])
    entries = []
    for i in range(count):
        tag, checksum, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        body = blob if tag == b"glyf" else data[offset:offset + length]
        entries.append((tag, body))
    out = struct.pack(">IHHHH", version, count, 0, 0, 0)
    offset = 12 + 16 * count
    bodies = b""
    for tag, body in entries:
        out += struct.pack(">4sIII", tag, 0, offset + len(bodies), len(body))
        bodies += body + b"\0" * ((4 - len(body) % 4) % 4)
    Path(path).write_bytes(out + bodies)


def write_autohinted(out):
    """A Debian face with the programs ttfautohint writes (when it is installed)."""
    source = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    tool = shutil.which("ttfautohint")
    if not tool or not Path(source).exists():
        return
    subprocess.run([tool, "--no-info", source, str(out / "autohinted.ttf")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_hinting(out)
    write_stroke(out)
    write_autohinted(out)


if __name__ == "__main__":
    main()
