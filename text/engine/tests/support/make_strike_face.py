#!/usr/bin/env python3
"""Writes strikes.ttf, a face of embedded bitmap strikes, and strikes.expected, the images and
metrics it holds, into the folder named on the command line (run with the system Python, which
has fontTools).

Strikes at 12 and 15 ppem in depths 1, 2, 4 and 8. In each, glyph g1 sits in an index subtable
of format 1 with image format 1, g2 in format 3 with image format 2, g3 and g4 in format 2 with
image format 5, g5 in format 4 with image format 6, g6 in format 5 with image format 5, g7 in
format 1 with image format 7, g8 (format 3) is a composite of image format 8 made of g1 and g2
side by side, g9 (format 1) one of image format 9 made of g3 above g5. The location and data
tables go through fontTools' table classes; its scaling table, which fontTools does not know,
is written byte by byte with one record: 11 ppem drawn from the 12 strike.

strikes.expected, one record a line:
  strike <ppem> <depth> <ascender> <descender> <widthMax>
  glyph <ppem> <depth> <glyph id> <image format> <big 0/1> <height> <width> <horiBearingX>
        <horiBearingY> <horiAdvance> <vertBearingX> <vertBearingY> <vertAdvance> <pixels...>
The pixels are the stored values, row by row; a composite's are its components' pixels at
their offsets, 0 elsewhere.
"""
import struct
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable

ORDER = [".notdef", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9"]
PPEMS = (12, 15)
DEPTHS = (1, 2, 4, 8)
SIMPLE = {"g1": 1, "g2": 2, "g3": 5, "g4": 5, "g5": 6, "g6": 5, "g7": 7}
BIG = (5, 6, 7, 9)  # image formats whose glyphs carry (or whose subtable carries) big metrics


def size(name, ppem):
    if name in ("g3", "g4"):  # one subtable of constant metrics
        return 5, 4 + (ppem == 15)
    gid = ORDER.index(name)
    return 3 + gid % 3, 2 + gid % 4 + (ppem == 15)  # height, width


def pixels(name, ppem, depth):
    height, width = size(name, ppem)
    gid = ORDER.index(name)
    top = (1 << depth) - 1
    return [[((x * 5 + 1) * (y + 2) + x * y * gid + gid * 7 + ppem) * 37 // 7 % (top + 1)
             for x in range(width)] for y in range(height)]


def metrics(name, ppem):
    height, width = size(name, ppem)
    gid = ORDER.index("g3" if name == "g4" else name)  # g3 and g4 share their subtable's metrics
    # horiBearingX, horiBearingY, horiAdvance, vertBearingX, vertBearingY, vertAdvance
    return (gid % 3 - 1, height - gid % 2, width + 1, -(width // 2), gid % 2, height + 2)


def composites(ppem):
    """Composite name -> (image format, components [(name, x, y)], height, width)."""
    h1, w1 = size("g1", ppem)
    h2, w2 = size("g2", ppem)
    h3, w3 = size("g3", ppem)
    h5, w5 = size("g5", ppem)
    return {"g8": (8, [("g1", 0, 0), ("g2", w1, 1)], max(h1, h2 + 1), w1 + w2),
            "g9": (9, [("g3", 1, 0), ("g5", 0, h3)], h3 + h5, max(w3 + 1, w5))}


def composite_pixels(parts, height, width, ppem, depth):
    out = [[0] * width for _ in range(height)]
    for name, dx, dy in parts:
        for y, row in enumerate(pixels(name, ppem, depth)):
            for x, v in enumerate(row):
                out[y + dy][x + dx] = v
    return out


def pack(row, depth):
    bits = "".join(format(v, "0%db" % depth) for v in row)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).hex()


def small_xml(height, width, m):
    return ("<SmallGlyphMetrics><height value='%d'/><width value='%d'/><BearingX value='%d'/>"
            "<BearingY value='%d'/><Advance value='%d'/></SmallGlyphMetrics>" % (height, width, m[0], m[1], m[2]))


def big_xml(height, width, m):
    return ("<BigGlyphMetrics><height value='%d'/><width value='%d'/><horiBearingX value='%d'/>"
            "<horiBearingY value='%d'/><horiAdvance value='%d'/><vertBearingX value='%d'/>"
            "<vertBearingY value='%d'/><vertAdvance value='%d'/></BigGlyphMetrics>" % ((height, width) + m))


def image_xml(rows, depth, image):
    # Byte-aligned formats pad each row; the others run the rows on as one bit string. (The
    # installed fontTools cannot pack bit-aligned rows itself, so the image bytes are spelled
    # out here.)
    if image in (1, 6):
        data = "".join(pack(r, depth) for r in rows)
    else:
        data = pack([v for r in rows for v in r], depth)
    return "<rawimagedata>%s</rawimagedata>" % data


def line_xml(direction, ppem):
    values = (("ascender", ppem - 2), ("descender", -(ppem // 4)), ("widthMax", ppem - 1),
              ("caretSlopeNumerator", 1), ("caretSlopeDenominator", 0), ("caretOffset", 0),
              ("minOriginSB", 0), ("minAdvanceSB", 1), ("maxBeforeBL", ppem - 3), ("minAfterBL", -(ppem // 4)),
              ("pad1", 0), ("pad2", 0))
    return ("<sbitLineMetrics direction='%s'>" % direction +
            "".join("<%s value='%d'/>" % kv for kv in values) + "</sbitLineMetrics>")


def index_xml(fmt, image, names, ppem, depth):
    body = ""
    if fmt in (2, 5):
        height, width = size(names[0], ppem)
        body = "<imageSize value='%d'/>" % ((height * width * depth + 7) // 8)
        body += big_xml(height, width, metrics(names[0], ppem))
    body += "".join("<glyphLoc id='%d' name='%s'/>" % (ORDER.index(n), n) for n in names)
    ids = [ORDER.index(n) for n in names]
    return ("<eblc_index_sub_table_%d imageFormat='%d' firstGlyphIndex='%d' lastGlyphIndex='%d'>%s"
            "</eblc_index_sub_table_%d>" % (fmt, image, min(ids), max(ids), body, fmt))


SUBTABLES = ((1, 1, ["g1"]), (3, 2, ["g2"]), (2, 5, ["g3", "g4"]), (4, 6, ["g5"]), (5, 5, ["g6"]),
             (1, 7, ["g7"]), (3, 8, ["g8"]), (1, 9, ["g9"]))


def tables_xml(expected):
    location, data = [], []
    index = 0
    for ppem in PPEMS:
        for depth in DEPTHS:
            expected.append("strike %d %d %d %d %d" % (ppem, depth, ppem - 2, -(ppem // 4), ppem - 1))
            location.append("<strike index='%d'><bitmapSizeTable>%s%s<colorRef value='0'/>"
                            "<startGlyphIndex value='1'/><endGlyphIndex value='9'/><ppemX value='%d'/>"
                            "<ppemY value='%d'/><bitDepth value='%d'/><flags value='1'/></bitmapSizeTable>%s"
                            "</strike>" % (index, line_xml("hori", ppem), line_xml("vert", ppem), ppem, ppem, depth,
                                           "".join(index_xml(f, i, n, ppem, depth) for f, i, n in SUBTABLES)))
            glyphs = []
            parts = composites(ppem)
            for name in ORDER[1:]:
                if name in SIMPLE:
                    image = SIMPLE[name]
                    rows = pixels(name, ppem, depth)
                    height, width = size(name, ppem)
                    content = image_xml(rows, depth, image)
                else:
                    image, components, height, width = parts[name]
                    rows = composite_pixels(components, height, width, ppem, depth)
                    content = "<components>%s</components>" % "".join(
                        "<ebdtComponent name='%s'><xOffset value='%d'/><yOffset value='%d'/></ebdtComponent>" % c
                        for c in components)
                m = metrics(name, ppem)
                if image in (1, 2, 8):
                    head = small_xml(height, width, m)
                    m = (m[0], m[1], m[2], m[0], m[1], m[2])
                elif image == 5:
                    head = ""
                else:
                    head = big_xml(height, width, m)
                glyphs.append("<ebdt_bitmap_format_%d name='%s'>%s%s</ebdt_bitmap_format_%d>"
                              % (image, name, head, content, image))
                expected.append("glyph %d %d %d %d %d %d %d %s %s" % (
                    ppem, depth, ORDER.index(name), image, int(image in BIG), height, width,
                    " ".join(str(v) for v in m), " ".join(str(v) for r in rows for v in r)))
            data.append("<strikedata index='%d'>%s</strikedata>" % (index, "".join(glyphs)))
            index += 1
    return ("<ttFont><EBLC><header version='2.0'/>%s</EBLC><EBDT><header version='2.0'/>%s</EBDT></ttFont>"
            % ("".join(location), "".join(data)))


def scaling_table():
    """One record: 11 ppem drawn from the 12 strike, with the 12 strike's line metrics scaled."""
    line = struct.pack(">bbBbbbbbbbbb", 9, -2, 10, 1, 0, 0, 0, 1, 8, -2, 0, 0)
    return struct.pack(">LL", 0x00020000, 1) + line + line + bytes([11, 11, 12, 12])


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x41 + i: n for i, n in enumerate(ORDER[1:])})
    fb.setupGlyf({n: TTGlyphPen(None).glyph() for n in ORDER})
    fb.setupHorizontalMetrics({n: (600, 0) for n in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "FixtureStrikes", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    expected = []
    xml = out / "strikes.ttx"
    xml.write_text(tables_xml(expected))
    fb.font.importXML(str(xml))
    xml.unlink()
    fb.font["EBSC"] = newTable("EBSC")
    fb.font["EBSC"].data = scaling_table()
    fb.font.save(str(out / "strikes.ttf"))
    (out / "strikes.expected").write_text("\n".join(expected) + "\n")


if __name__ == "__main__":
    main()
