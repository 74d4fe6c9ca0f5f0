#!/usr/bin/env python3
"""Writes compact.ttf, a face whose glyph data format is 2000 (compact outlines), and
compact.expected, the outlines it holds, into the folder named on the command line (run with
the system Python, which has fontTools).

The compact glyphs are written byte by byte from the outlines below: a contour count, each
contour's last-point number minus its first in base 128 (seven bits a byte, low group first),
then one code a point: a quadrant in the top two bits and a 14-bit code. Code 0 in quadrants 0
and 1 is followed by two signed words (dx, dy; on-curve in quadrant 0); otherwise the code and
what follows it give a magnitude pair (first, second), turned by the quadrant into (x, y):
  below 2200: (code, 0)
  2200 to 12603: ((code - 2200) / 102 + 1, (code - 2200) mod 102 + 1)
  12604 to 14651 and a byte: v = (code - 12604) * 256 + byte, (v / 724 + 1, v mod 724 + 1)
  14652 and above and a word: v = (code - 14652) * 65536 + word, (v / 10650, v mod 10650)
  quadrant 0: (first, second), 1: (-second, first), 2: (-first, -second), 3: (second, -first)
and dx = x >> 1, dy = y, on-curve when x is even. Every form and quadrant appears (the script
checks it). A composite glyph keeps its TrueType component records word for word. The rest of
the face (cmap, metrics, 'head' with the format code) goes through fontTools' table classes.

compact.expected, one record a line:
  glyph <id> <advance> <xMin> <yMax> <contours> <contour ends...> <points> <x y on>...
  composite <id> <advance> <words> <word...>
"""
import math
import struct
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable

ORDER = [".notdef", "ranges", "round", "composite"]


def ranges_outline():
    """Contours of (x, y, on) whose steps take each code range in each quadrant."""
    steps = [
        (-6000, -100, 1), (5800, 50, 0),   # too far for a pair: code 0 with words, quadrants 0 and 1
        (0, 0, 1),                          # no move: code 0 in quadrant 2 or 3
        (5, 0, 0), (0, 7, 1), (-9, 0, 1), (0, -11, 1),          # below 2200, each quadrant
        (1000, 0, 1), (0, 2100, 1),                               # below 2200, the far end
        (20, 30, 1), (-40, 50, 0), (-30, -60, 1), (45, -70, 0),   # 2200 to 12603
        (300, 500, 1), (-200, 600, 0), (-360, -700, 1), (250, -90, 0),  # with a byte
        (3000, 9000, 1), (-4000, 10000, 0), (-5000, -200, 1), (5300, -10500, 0),  # with a word
        (7, 0, 1),
    ]
    contours, x, y = [], 100, 50
    points = [(x, y, 1)]
    for dx, dy, on in steps:
        x, y = x + dx, y + dy
        points.append((x, y, on))
    contours.append(points)
    contours.append([(10, 10, 1), (11, 12, 0), (30, 12, 1)])
    return contours


def round_outline():
    """A contour of 150 points: its length takes two base-128 bytes."""
    n = 150
    return [[(int(400 + 300 * math.cos(2 * math.pi * i / n)), int(400 + 300 * math.sin(2 * math.pi * i / n)),
              i % 3 != 1) for i in range(n)]]


def turned(q, x, y):
    """The magnitude pair that quadrant q turns into (x, y)."""
    return [(x, y), (y, -x), (-x, -y), (-y, x)][q]


def encode_point(dx, dy, on, used):
    x = 2 * dx + (0 if on else 1)
    y = dy
    if dx == 0 and dy == 0 and on:
        q = 2 + len(used) % 2
        used.add(("short", q))
        return struct.pack(">H", q << 14)
    best = None
    for q in range(4):
        first, second = turned(q, x, y)
        if first < 0 or second < 0:
            continue
        if second == 0 and 0 < first < 2200:
            form = ("short", struct.pack(">H", q << 14 | first))
        elif 1 <= first <= 102 and 1 <= second <= 102:
            form = ("pair", struct.pack(">H", q << 14 | 2200 + (first - 1) * 102 + second - 1))
        elif 1 <= first <= 724 and 1 <= second <= 724:
            v = (first - 1) * 724 + second - 1
            form = ("byte", struct.pack(">HB", q << 14 | 12604 + v // 256, v % 256))
        elif second < 10650 and 14652 + (first * 10650 + second) // 65536 < 0x4000:
            v = first * 10650 + second
            form = ("word", struct.pack(">HH", q << 14 | 14652 + v // 65536, v % 65536))
        else:
            continue
        if best is None or len(form[1]) < len(best[1][1]):
            best = (q, form)
    if best is None:
        q = 0 if on else 1
        used.add(("words", q))
        return struct.pack(">Hhh", q << 14, dx, dy)
    used.add((best[1][0], best[0]))
    return best[1][1]


def base128(n):
    out = bytearray()
    while True:
        out.append((n & 0x7F) | (0x80 if n > 0x7F else 0))
        n >>= 7
        if not n:
            return bytes(out)


def encode_glyph(contours, used):
    data = struct.pack(">H", len(contours))
    for c in contours:
        data += base128(len(c) - 1)
    x = y = 0
    for c in contours:
        for px, py, on in c:
            data += encode_point(px - x, py - y, on, used)
            x, y = px, py
    return data


# Two components: glyph 1 at word offsets (-20, 35), more to follow; glyph 2 at byte
# offsets (4, -6) with a scale of 0.75.
COMPONENT_WORDS = [0x0023, 1, (-20) & 0xFFFF, 35, 0x0008 | 0x0002, 2, 0x04FA, 0x3000]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    used = set()
    outlines = {"ranges": ranges_outline(), "round": round_outline()}
    advances = {".notdef": 500, "ranges": 700, "round": 820, "composite": 640}
    glyphs = {".notdef": b"", "ranges": encode_glyph(outlines["ranges"], used),
              "round": encode_glyph(outlines["round"], used),
              "composite": struct.pack(">H", 0x8000) + struct.pack(">%dH" % len(COMPONENT_WORDS), *COMPONENT_WORDS)}
    wanted = {(f, q) for f in ("short", "pair", "byte", "word") for q in range(4)} | {("words", 0), ("words", 1)}
    missing = wanted - used
    if missing:
        sys.exit("make_compact_face.py: forms not written: %s" % sorted(missing))

    fb = FontBuilder(1000, isTTF=True)
    fb.font.recalcBBoxes = False  # the glyph data are not TrueType glyphs
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x41: "ranges", 0x42: "round", 0x43: "composite"})
    fb.setupGlyf({n: TTGlyphPen(None).glyph() for n in ORDER})
    lsbs = {n: min((p[0] for c in outlines.get(n, [[(0, 0, 1)]]) for p in c)) for n in ORDER}
    fb.setupHorizontalMetrics({n: (advances[n], lsbs[n]) for n in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "FixtureCompact", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.font["head"].glyphDataFormat = 2000
    fb.font["head"].indexToLocFormat = 1
    data, offsets = b"", []
    for name in ORDER:
        offsets.append(len(data))
        data += glyphs[name]
        data += b"\0" * (-len(data) % 4)
    offsets.append(len(data))
    # Raw tables: fontTools would read the glyph data as TrueType glyphs.
    fb.font["glyf"] = DefaultTable("glyf")
    fb.font["glyf"].data = data
    fb.font["loca"] = DefaultTable("loca")
    fb.font["loca"].data = struct.pack(">%dL" % len(offsets), *offsets)
    fb.font.save(str(out / "compact.ttf"))

    lines = []
    for gid, name in enumerate(ORDER):
        if name in outlines:
            contours = outlines[name]
            points = [p for c in contours for p in c]
            ends, total = [], 0
            for c in contours:
                total += len(c)
                ends.append(total - 1)
            lines.append("glyph %d %d %d %d %d %s %d %s" % (
                gid, advances[name], min(p[0] for p in points), max(p[1] for p in points), len(contours),
                " ".join(map(str, ends)), len(points), " ".join("%d %d %d" % (x, y, int(on)) for x, y, on in points)))
        elif name == "composite":
            lines.append("composite %d %d %d %s" % (gid, advances[name], len(COMPONENT_WORDS),
                                                    " ".join(str(w) for w in COMPONENT_WORDS)))
    (out / "compact.expected").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
