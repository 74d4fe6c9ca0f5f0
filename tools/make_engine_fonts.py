#!/usr/bin/env python3
"""Writes the font engine's test faces, and the values fontTools reads back from them, into the
folder named on the command line (run with the system Python, which has fontTools).

Faces: one per character-map format (0, 2, 4, 6, and the engine's own format 9999 written byte
by byte), two-face 'ttcf' collections (one with DejaVu Sans as its second face), both forms of 'kern' (16-bit and 32-bit versioned), a
face with the engine's 'sloc' glyph locations, composite glyphs, an 'fvar' face, and 8-bit and
16-bit 'name' strings. Beside each face, <face>.values holds what fontTools reads from it, one
record a line ("key value value ..."); the Debian faces of fonts-dejavu-core and
fonts-liberation get a .values file too. The tests compare the engine's tables with them.
"""
import struct
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable, cmap_format_unknown
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
from fontTools.ttLib.ttCollection import TTCollection

# The faces of fonts-dejavu-core and fonts-liberation.
SYSTEM_FACES = (
    ["/usr/share/fonts/truetype/dejavu/DejaVu%s%s.ttf" % (family, style)
     for family in ("Sans", "SansMono", "Serif") for style in ("", "-Bold")] +
    ["/usr/share/fonts/truetype/liberation/Liberation%s-%s.ttf" % (family, style)
     for family in ("Mono", "Sans", "SansNarrow", "Serif") for style in ("Regular", "Bold", "Italic", "BoldItalic")])

ORDER = [".notdef", "space", "A", "B", "C", "D", "Acomp", "Bcomp", "Ccomp", "many"]
CHARS = {0x20: "space", 0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D", 0xC5: "Acomp", 0xC6: "Bcomp", 0xC7: "Ccomp",
         0x4E00: "many", 0x4E02: "D"}


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def glyphs():
    out = {}
    pen = TTGlyphPen(None)
    box(pen, 50, 0, 450, 700)
    box(pen, 100, 50, 400, 650)
    out[".notdef"] = pen.glyph()
    out["space"] = TTGlyphPen(None).glyph()
    pen = TTGlyphPen(None)
    pen.moveTo((10, 0))
    pen.lineTo((250, 700))
    pen.lineTo((490, 0))
    pen.closePath()
    out["A"] = pen.glyph()
    pen = TTGlyphPen(None)
    box(pen, 60, 0, 400, 330)
    box(pen, 60, 370, 380, 700)
    out["B"] = pen.glyph()
    pen = TTGlyphPen(None)  # quadratic curves: off-curve points
    pen.moveTo((450, 100))
    pen.qCurveTo((250, -20), (40, 350), (250, 720), (450, 600))
    pen.lineTo((430, 560))
    pen.qCurveTo((250, 660), (100, 350), (250, 40), (430, 140))
    pen.closePath()
    out["C"] = pen.glyph()
    pen = TTGlyphPen(None)  # coordinates beyond a byte, negative and repeated
    pen.moveTo((-300, -200))
    pen.lineTo((-300, 900))
    pen.lineTo((1200, 900))
    pen.lineTo((1200, 899))
    pen.lineTo((1201, 899))
    pen.closePath()
    out["D"] = pen.glyph()
    glyph_set = dict(out)
    pen = TTGlyphPen(glyph_set)  # offsets in words and bytes, one scale
    pen.addComponent("A", (1, 0, 0, 1, 0, 0))
    pen.addComponent("B", (0.5, 0, 0, 0.5, 600, -20))
    out["Acomp"] = pen.glyph()
    pen = TTGlyphPen(glyph_set)  # x and y scales
    pen.addComponent("C", (0.5, 0, 0, 0.75, 10, 20))
    out["Bcomp"] = pen.glyph()
    pen = TTGlyphPen(glyph_set)  # a two by two
    pen.addComponent("A", (0.5, 0.25, 0, 1, -5, 300))
    pen.addComponent("D", (1, 0, 0, 1, 1000, 0))
    out["Ccomp"] = pen.glyph()
    pen = TTGlyphPen(None)  # nine contours
    for i in range(9):
        box(pen, 100 * i, 0, 100 * i + 60, 60 + 10 * i)
    out["many"] = pen.glyph()
    return out


def base_face(family, upem=1000):
    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap(CHARS)
    g = glyphs()
    fb.setupGlyf(g)
    metrics = {}
    for name in ORDER:
        glyph = g[name]
        glyph.recalcBounds(fb.font["glyf"]) if hasattr(glyph, "recalcBounds") else None
        metrics[name] = (500 + 10 * ORDER.index(name), getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=90, caretSlopeRise=1, caretSlopeRun=0)
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "fullName": family + " Regular"}, mac=True)
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost(underlinePosition=-120, underlineThickness=55, isFixedPitch=0)
    return fb.font


def subtable(fmt, platform, encoding, mapping):
    st = CmapSubtable.newSubtable(fmt)
    st.platformID = platform
    st.platEncID = encoding
    st.language = 0
    st.cmap = mapping
    return st


def format9999(font, platform, encoding, mapping):
    """The engine's bitmap format: 6 header bytes, 256 base values, 256 rows of 32 bytes."""
    order = font.getGlyphOrder()
    rows = {}
    for code, name in mapping.items():
        rows.setdefault(code >> 8, []).append(code)
    bases = [0] * 256
    bits = bytearray(8192)
    expected = {}
    for row, codes in rows.items():
        codes.sort()
        # The row's glyphs are consecutive from base + 1: the first code's glyph fixes the base.
        bases[row] = order.index(mapping[codes[0]]) - 1
        for i, code in enumerate(codes):
            bits[row * 32 + ((code & 0xFF) >> 3)] |= 1 << (code & 7)
            expected[code] = (bases[row] + i + 1) & 0xFFFF
    # The four header bytes after the format are not read by the engine; they hold the length
    # and language as in the other formats, so that fontTools reads the subtable back.
    data = struct.pack(">HHH", 9999, 6 + 512 + 8192, 0) + struct.pack(">256H", *bases) + bytes(bits)
    st = cmap_format_unknown(9999)
    st.platformID = platform
    st.platEncID = encoding
    st.language = 0
    st.data = data
    st.cmap = {}
    return st, expected


def kern_table(pairs, apple=False):
    kern = newTable("kern")
    kern.version = 1.0 if apple else 0
    sub = KernTable_format_0(apple=apple)
    sub.version = 0
    sub.coverage = 0 if apple else 1
    sub.tupleIndex = 0 if apple else None
    sub.format = 0
    sub.kernTable = dict(pairs)
    kern.kernTables = [sub]
    return kern


def sloc_table():
    """Segments (first glyph, span, base offset), the reserved word and one correction per glyph."""
    segments = [(0, 100, 1000), (4, 30, 2000), (5, 90, 3000), (10, 0, 9000)]
    corrections = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3]
    data = struct.pack(">IH", 0x00010000, len(segments))
    for s in segments:
        data += struct.pack(">HHI", *s)
    data += struct.pack(">I", 0) + bytes(corrections)
    expected = {}
    for g in range(10):
        i = max(k for k in range(len(segments) - 1) if segments[k][0] <= g)
        f, n = segments[i][0], segments[i + 1][0]
        step = 0 if n - 1 - f == 0 else int(segments[i][1] * (g - f) / (n - 1 - f))
        expected[g] = (step + segments[i][2] - corrections[g]) & 0xFFFFFFFF
    raw = newTable("sloc")
    raw.data = data
    return raw, expected


def name_lines(font):
    lines = []
    for rec in font["name"].names:
        raw = rec.toBytes()
        lines.append("name %d %d %d %d %d %s" % (rec.platformID, rec.platEncID, rec.langID, rec.nameID, len(raw),
                                                  raw.hex() or "-"))
    return lines


def values(path, extra=(), font_number=None):
    font = TTFont(path, fontNumber=font_number) if font_number is not None else TTFont(path)
    lines = []
    head, maxp, hhea = font["head"], font["maxp"], font["hhea"]
    lines.append("unitsPerEm %d" % head.unitsPerEm)
    lines.append("indexToLocFormat %d" % head.indexToLocFormat)
    lines.append("numGlyphs %d" % maxp.numGlyphs)
    lines.append("hhea %d %d %d %d %d %d %d" % (hhea.ascent, hhea.descent, hhea.lineGap, hhea.advanceWidthMax,
                                                 hhea.caretSlopeRise, hhea.caretSlopeRun, hhea.numberOfHMetrics))
    post = font["post"]
    lines.append("post %d %d %d" % (post.underlinePosition, post.underlineThickness, post.isFixedPitch))
    if "OS/2" in font:
        os2 = font["OS/2"]
        lines.append("os2 %d %d" % (os2.usFirstCharIndex, os2.usLastCharIndex))
    order = font.getGlyphOrder()
    hmtx = font["hmtx"]
    lines.append("hmtx " + " ".join("%d %d" % hmtx[n] for n in order))
    glyf = font["glyf"]
    loca = font["loca"]
    lines.append("loca " + " ".join(str(v) for v in loca))
    if "kern" in font and "fvar" not in font:
        first = font["kern"].kernTables[0]
        if getattr(first, "format", None) == 0:
            pairs = sorted((order.index(l), order.index(r), v) for (l, r), v in first.kernTable.items())
            lines.append("kern " + " ".join("%d %d %d" % p for p in pairs))
    lines.extend(name_lines(font))
    lines.extend(extra)
    return "\n".join(lines) + "\n"


def layout_values(path):
    """What fontTools reads of a face's GSUB and GDEF: the script list, the features of the
    default language system of "arab", each lookup's type, flag, subtable count and the
    coverage of its first single, multiple or ligature subtable, and the lam-alef ligatures."""
    font = TTFont(str(path))
    gsub = font["GSUB"].table
    features = gsub.FeatureList.FeatureRecord
    lines = ["scripts " + " ".join(s.ScriptTag.replace(" ", "_") for s in gsub.ScriptList.ScriptRecord)]
    for record in gsub.ScriptList.ScriptRecord:
        if record.ScriptTag == "arab":
            for index in record.Script.DefaultLangSys.FeatureIndex:
                lines.append("feature %s %s" % (features[index].FeatureTag,
                                                " ".join(str(i) for i in features[index].Feature.LookupListIndex)))
            lines.append("langsys " + " ".join(r.LangSysTag.strip() for r in record.Script.LangSysRecord))
    for index, lookup in enumerate(gsub.LookupList.Lookup):
        line = "lookup %d %d %d %d" % (index, lookup.LookupType, lookup.LookupFlag, lookup.SubTableCount)
        if lookup.LookupType in (1, 2, 4):
            table = lookup.SubTable[0]
            covered = list(table.mapping) if lookup.LookupType in (1, 2) else list(table.ligatures)
            ids = sorted(font.getGlyphID(g) for g in covered)
            line += " %d %d %d" % (len(ids), ids[0], ids[-1])
        lines.append(line)
        if lookup.LookupType == 4:
            for table in lookup.SubTable:
                for first, ligatures in table.ligatures.items():
                    for ligature in ligatures:
                        if first in ("uniFEDF", "uniFEE0") and ligature.Component in (["uniFE8E"], ["uniFE88"]):
                            lines.append("ligature %d %d %s %d" % (
                                index, font.getGlyphID(first),
                                " ".join(str(font.getGlyphID(c)) for c in ligature.Component),
                                font.getGlyphID(ligature.LigGlyph)))
    gdef = font["GDEF"].table
    classes = gdef.GlyphClassDef.classDefs
    lines.append("gdef %d %d" % (gdef.Version * 0x10000 if isinstance(gdef.Version, float) else gdef.Version,
                                  len(classes)))
    for name in ("uni0644", "uni0627", "uni064E", "uniFEFB"):
        lines.append("class %d %d" % (font.getGlyphID(name), classes.get(name, 0)))
    return "\n".join(lines) + "\n"


def fanout_face(depth):
    order = [".notdef"] + ["fan%d" % k for k in range(1, depth + 2)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "fan1"})
    glyphs = {".notdef": TTGlyphPen(None).glyph(), order[-1]: TTGlyphPen(None).glyph()}
    for k in range(depth, 0, -1):
        pen = TTGlyphPen(glyphs)
        for i in range(8):
            pen.addComponent("fan%d" % (k + 1), (1, 0, 0, 1, i, 0))
        glyph = pen.glyph()
        glyph.xMin = glyph.yMin = glyph.xMax = glyph.yMax = 0
        glyphs["fan%d" % k] = glyph
    # Bounds and 'maxp' are left as set: working them out walks the whole fan-out.
    fb.font.recalcBBoxes = False
    fb.setupGlyf(glyphs, calcGlyphBounds=False)
    fb.setupHorizontalMetrics({name: (500, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupMaxp()
    fb.font["maxp"].maxComponentElements = 8
    fb.font["maxp"].maxComponentDepth = depth
    return fb.font


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    faces = {}
    # Format 4 (3, 1) with composites, 8-bit and 16-bit names, and a 16-bit-form 'kern'.
    font = base_face("Fixture")
    font["kern"] = kern_table({("A", "B"): -40, ("B", "A"): 25, ("A", "C"): -5, ("space", "A"): 7})
    faces["cmap4"] = (font, [])
    # Format 0 (1, 0) only, with a 32-bit-versioned 'kern'.
    font = base_face("FixtureZero")
    font["cmap"].tables = [subtable(0, 1, 0, {c: n for c, n in CHARS.items() if c < 256})]
    font["kern"] = kern_table({("A", "B"): -30, ("C", "D"): 12}, apple=True)
    faces["cmap0"] = (font, [])
    # Format 2 (3, 3): single bytes and two-byte codes under the lead byte 0x81.
    font = base_face("FixtureTwo")
    two = {0x41: "A", 0x42: "B", 0x8140: "C", 0x8141: "D", 0x8150: "many"}
    font["cmap"].tables = [subtable(2, 3, 3, two)]
    faces["cmap2"] = (font, [])
    # Format 6 (3, 1): one run of codes.
    font = base_face("FixtureSix")
    font["cmap"].tables = [subtable(6, 3, 1, {0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D", 0x45: "A"})]
    faces["cmap6"] = (font, [])
    # Format 9999 (3, 1), written byte by byte, beside a format-0 subtable.
    font = base_face("FixtureBits")
    nine, expected = format9999(font, 3, 1, {0x41: "A", 0x42: "B", 0x43: "C", 0x4E00: "many", 0x4E02: "D"})
    font["cmap"].tables = [nine]
    faces["cmap9999"] = (font, ["cmap9999 " + " ".join("%d %d" % kv for kv in sorted(expected.items()))])
    # The engine's 'sloc' glyph locations.
    font = base_face("FixtureSloc")
    font["sloc"], expected = sloc_table()
    faces["sloc"] = (font, ["sloc " + " ".join("%d %d" % kv for kv in sorted(expected.items()))])
    # A variable-font marker: 'fvar' suppresses 'kern'.
    font = base_face("FixtureVar")
    font["kern"] = kern_table({("A", "B"): -40})
    fvar = newTable("fvar")
    from fontTools.ttLib.tables._f_v_a_r import Axis
    axis = Axis()
    axis.axisTag, axis.minValue, axis.defaultValue, axis.maxValue, axis.axisNameID = "wght", 100, 400, 900, 256
    fvar.axes = [axis]
    fvar.instances = []
    font["name"].setName("Weight", 256, 3, 1, 0x409)
    font["fvar"] = fvar
    faces["fvar"] = (font, [])

    # Outline font faces: a full name with the style words and clear style flags; a fixed-pitch
    # face and a proportional one with the same kerning pair.
    font = base_face("FixtureNames")
    font["name"].setName("FixtureNames Bold Italic", 4, 3, 1, 0x409)
    font["head"].macStyle = 0
    faces["names"] = (font, [])
    font = base_face("FixtureFixed")
    font["post"].isFixedPitch = 1
    font["kern"] = kern_table({("A", "B"): -40})
    faces["fixedkern"] = (font, [])
    font = base_face("FixtureKerned")
    font["kern"] = kern_table({("A", "B"): -40})
    faces["kerned"] = (font, [])

    for name, (font, extra) in faces.items():
        path = out / (name + ".ttf")
        font.save(str(path))
        (out / (name + ".values")).write_text(values(path, extra))

    collection = TTCollection()
    collection.fonts = [TTFont(str(out / "cmap4.ttf")), TTFont(str(out / "cmap6.ttf"))]
    collection.save(str(out / "collection.ttc"))
    for index in (0, 1):
        (out / ("collection-%d.values" % index)).write_text(values(out / "collection.ttc", font_number=index))

    # Collections of three and of forty faces, each face a family of its own.
    for name, count in (("three", 3), ("forty", 40)):
        collection = TTCollection()
        collection.fonts = [base_face("Fixture%s%02d" % (name.capitalize(), i)) for i in range(count)]
        collection.save(str(out / (name + ".ttc")))

    # A composite glyph whose first component names the glyph itself (Acomp, glyph 6): written
    # as a sound composite, then its component's glyph index patched in the file.
    path = out / "selfref.ttf"
    base_face("FixtureSelf").save(str(path))
    font = TTFont(str(path))
    glyf_offset = font.reader.tables["glyf"].offset
    acomp = font["loca"][ORDER.index("Acomp")]
    data = bytearray(path.read_bytes())
    at = glyf_offset + acomp + 10 + 2
    data[at:at + 2] = struct.pack(">H", ORDER.index("Acomp"))
    path.write_bytes(bytes(data))

    # A composite fan-out: glyph k is eight copies of glyph k + 1, twelve levels down to an
    # empty glyph. No level adds a point, and rendering glyph 1 would load 8^12 components.
    fanout_face(12).save(str(out / "fanout.ttf"))

    # The Debian faces found, one "path stem" a line, each with its .values.
    found = []
    for system in SYSTEM_FACES:
        path = Path(system)
        if path.exists():
            (out / (path.stem + ".values")).write_text(values(path))
            found.append("%s %s\n" % (path, path.stem))
    (out / "system-faces.txt").write_text("".join(found))
    dejavu = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    if dejavu.exists():
        (out / "DejaVuSans.layout").write_text(layout_values(dejavu))
        # DejaVu Sans (with its 'arab' GSUB) as the second face of a collection, behind a face
        # without layout tables.
        collection = TTCollection()
        collection.fonts = [TTFont(str(out / "cmap4.ttf")), TTFont(str(dejavu))]
        collection.save(str(out / "dejavu-second.ttc"))


if __name__ == "__main__":
    main()
