#!/usr/bin/python3
"""Writes the PFR fonts the font engine's tests read (Debian ships none):
  pfr-v0.pfr       version 0: simple glyphs with every outline command, control values given
                   by one byte, glyph extra items (secondary stems, edge offsets), a compound
                   glyph, a 12 x 12 strike with glyphs in the three image forms, kerning items
                   and an auxiliary metrics record of type 2;
  pfr-large.pfr    the same with a maximum physical font size of 0x10000 (the logical font
                   record's third size byte) and a negative d in the font matrix;
  pfr-compact.pfr  the compact encoding: character records with flags 0, control values with
                   an odd y count, a glyph of every outline command, a compound glyph; no
                   auxiliary metrics and no 'f'.
Usage: make_pfr_fonts.py <output folder>"""

import os
import struct
import sys


def u8(v): return struct.pack(">B", v & 0xFF)
def s8(v): return struct.pack(">b", v)
def u16(v): return struct.pack(">H", v & 0xFFFF)
def s16(v): return struct.pack(">h", v)
def u24(v): return struct.pack(">I", v & 0xFFFFFF)[1:]
def s24(v): return u24(v & 0xFFFFFF)


RESOLUTION = 1000


def control_values(xs, ys):
    """Version-0 control values: eight a group behind a bit byte (1: absolute 16-bit)."""
    out = b""
    values = xs + ys
    for i in range(0, len(values), 8):
        group = values[i:i + 8]
        out += u8((1 << len(group)) - 1)
        for v in group:
            out += s16(v)
    return out


def glyph_a():
    # x 100 300 500, y 0 700; flags 1 | 2 (a count byte each) | 8 (extra items).
    xs, ys = [100, 300, 500], [0, 700]
    g = u8(0x01 | 0x02 | 0x08) + u8(len(xs)) + u8(len(ys)) + control_values(xs, ys)
    # Extra items: secondary stems (x: one pair; y: none) and edge offsets (x: none; y: one).
    stems = u8(1) + s16(280) + s16(320) + u8(0)
    offsets = u8(0) + u8(1) + u8(0x80 | 0x40 | 1) + s8(12)
    g += u8(2) + u8(len(stems)) + u8(1) + stems + u8(len(offsets)) + u8(2) + offsets
    g += u8(0x40 | 0x5) + s16(100) + s16(0)      # move to (100, 0), absolute
    g += u8(0x10 | 0x0) + u8(2) + u8(0)          # line to control values (x2, y0)
    g += u8(0x30 | 1)                            # vertical line to y1
    g += u8(0x20 | 1)                            # horizontal line to x1
    g += u8(0x60) + s8(-20) + u8(0) + s8(-100) + s8(-50)  # curve 6: formats E, 8, B
    g += u8(0x70) + s8(-50) + s8(50) + u8(0) + s8(50)     # curve 7: formats B, 2, E
    g += u8(0x00)
    return g


def glyph_o():
    # No control values; curves 7 and the general form, relative steps.
    g = u8(0x00)
    g += u8(0x40 | 0x5) + s16(50) + s16(250)  # move (50, 250)
    # General curves: the first point's formats in the command, the others' in a byte after it.
    g += u8(0x80 | 0xA) + s8(0) + s8(100) + u8(0x5A) + s8(100) + s8(50) + s16(250) + s16(400)
    g += u8(0x80 | 0xA) + s8(100) + s8(0) + u8(0x5A) + s8(0) + s8(-100) + s16(300) + s16(150)
    g += u8(0x10 | 0xA) + s8(-10) + s8(-10)  # line by (-10, -10)
    g += u8(0x00)
    return g


def glyph_f():
    # Flag 4: both counts in one byte (x 2, y 2).
    g = u8(0x04) + u8(0x22) + control_values([50, 150], [-20, 720])
    g += u8(0x40 | 0x0) + u8(0) + u8(0)
    g += u8(0x10 | 0x1 | 0x0) + s16(150) + u8(0)
    g += u8(0x30 | 1) + u8(0x20 | 0)
    g += u8(0x00)
    return g


def glyph_g():
    g = u8(0x00) + u8(0x45) + s16(0) + s16(-180) + u8(0x15) + s16(200) + s16(-180) + u8(0x15) + s16(200) + s16(400)
    g += u8(0x00)
    return g


def compound(elements):
    """Version-0 compound: (x scale or None, y scale or None, x, y, size, offset) elements."""
    g = u8(0x80 | len(elements))
    for xs, ys, x, y, size, offset in elements:
        b = 0x1 | 0x4  # 16-bit x and y offsets
        b |= 0x10 if xs is not None else 0
        b |= 0x20 if ys is not None else 0
        b |= 0x40 if size > 255 else 0
        b |= 0x80 if offset > 0xFFFF else 0
        e = u8(b)
        if xs is not None:
            e += s16(xs)
        if ys is not None:
            e += s16(ys)
        e += s16(x) + s16(y)
        e += u16(size) if size > 255 else u8(size)
        e += u24(offset) if offset > 0xFFFF else u16(offset)
        g += e
    return g


def packed_bitmap(rows, width):
    """Packed bits of rows given bottom row first."""
    bits = [px for row in rows for px in row]
    out = b""
    for i in range(0, len(bits), 8):
        chunk = bits[i:i + 8] + [0] * (8 - len(bits[i:i + 8]))
        out += u8(sum(b << (7 - k) for k, b in enumerate(chunk)))
    return out


def runs(rows):
    """White and black run lengths across rows (bottom row first)."""
    bits = [px for row in rows for px in row]
    out, colour, n = [], 0, 0
    for b in bits:
        if b == colour:
            n += 1
        else:
            out.append(n)
            colour, n = b, 1
    out.append(n)
    if len(out) % 2:
        out.append(0)
    return out


def bitmap_glyph(image, rows, width):
    height = len(rows)
    # Bearing format 1 (signed bytes), size format 2 (bytes), advance format 1 (signed byte).
    head = u8(0x01 | (2 << 2) | (1 << 4) | (image << 6)) + s8(1) + s8(-2) + u8(width) + u8(height) + s8(width + 2)
    if image == 0:
        return head + packed_bitmap(rows, width)
    limit = 15 if image == 1 else 255
    pairs = []
    counts = runs(rows)
    for i in range(0, len(counts), 2):
        white, black = counts[i], counts[i + 1]
        while white > limit:
            pairs.append((limit, 0))
            white -= limit
        pairs.append((white, min(black, limit)))
        black -= min(black, limit)
        while black > 0:
            pairs.append((0, min(black, limit)))
            black -= min(black, limit)
    if image == 1:
        return head + b"".join(u8(w << 4 | b) for w, b in pairs)
    return head + b"".join(u8(w) + u8(b) for w, b in pairs)


def shape(width, height, seed):
    return [[1 if ((x * 3 + y * seed) % 5 < 2 or x == 0 or y == height - 1) else 0 for x in range(width)]
            for y in range(height)]


def compact_outline():
    """A compact glyph program with every kind of outline command: flag 1 and one count byte
    (x 2, y 2), the control values x 100, +100 and y 50, +150 as byte nibbles, then the command
    nibbles: the opening move, lines along an axis to a control value, by a byte and by
    variable numbers, a line and a move with formats, and curves 7, 13 (a table entry), 8 and 15;
    a padding nibble ends it."""
    nibbles = ("A0000" "08" "132" "2F6" "30C8" "400180" "513" "6BF3880"
               "7001" "40A1E" "DBA4B6C9" "8FF0519FE" "F55588978A")
    if len(nibbles) % 2:
        nibbles += "0"
    return bytes([0x01, 0x22, 0x64, 0x64, 0x32, 0x96]) + bytes.fromhex(nibbles)


def build(variant):
    large = variant == "large"
    compact = variant == "compact"
    gps = b""
    places = {}

    def add(name, data):
        nonlocal gps
        places[name] = (len(gps), len(data))
        gps += data

    if compact:
        add("a", bytes([0x00, 0x00]))  # no counts; a move to (0, 0) and a padding nibble
        add("b", bytes([0x00, 0x00]))
        add("c", compact_outline())
        # Control values of the compact form: flag 1 (one count byte: x 1, y 3), then nibbles.
        add("d", bytes([0x01, 0x31, 0x12, 0x34, 0x56, 0x78]))
    else:
        add("A", glyph_a())
        add("o", glyph_o())
        add("f", glyph_f())
        add("g", glyph_g())
        a_at, a_size = places["A"]
        o_at, o_size = places["o"]
        add("B", compound([(None, None, 0, 0, a_size, a_at), (8192, 8192, 600, 100, o_size, o_at)]))
        # Strike glyphs of A, B, f (packed, nibble runs, byte runs).
        add("sA", bitmap_glyph(0, shape(7, 9, 1), 7))
        add("sB", bitmap_glyph(1, shape(9, 10, 2), 9))
        add("sf", bitmap_glyph(2, shape(20, 12, 3), 20))

    if compact:
        chars = [(0, 400, "a"), (1, 400, "b"), (2, 400, "c"), (3, 400, "d")]
    else:
        chars = [(0x41, 600, "A"), (0x42, 1100, "B"), (0x66, 300, "f"), (0x67, 500, "g"), (0x6F, 500, "o")]

    # Physical font record.
    flags = 0x04 | 0x10 | 0x20  # proportional, 2-byte sizes, 3-byte offsets
    if not compact:
        flags |= 0x80  # extra items
    phys = u16(0) + u16(RESOLUTION) + u16(RESOLUTION) + s16(-50) + s16(-200) + s16(1200) + s16(800) + u8(flags)
    strike_item = b""
    kern_item = b""
    if not compact:
        # Bitmap strikes: one at 12 x 12; its character table follows the physical font record.
        entries = [(0x41, "sA"), (0x42, "sB"), (0x66, "sf")]
        table = b"".join(u8(code) + u8(places[n][1]) + u16(places[n][0]) for code, n in entries)
        strike_item = u24(0) + u8(0) + u8(1) + u8(12) + u8(12) + u8(0) + u16(len(table)) + u16(0) + u8(len(entries))
        kern_item = u8(2) + u16(0xFFF6) + u8(0) + u8(0x41) + u8(0x42) + u8(5) + u8(0x42) + u8(0x41) + u8(3)
        stems_item = u8(0x21) + s16(90) + s16(80) + s16(85)
        items = [(1, strike_item), (2, b"Test PFR Sans\0"), (3, stems_item), (4, kern_item)]
        phys += u8(len(items)) + b"".join(u8(len(d)) + u8(t) + d for t, d in items)
    if not compact:
        aux = u16(40) + u16(2) + bytes(10) + s16(780) + s16(210) + bytes(4) + s16(90) + bytes(2) + s16(1150) + bytes(4) + \
              u8(0) + bytes(7)
        assert len(aux) == 40
    else:
        aux = b""
    phys += u24(len(aux)) + aux
    blues = [-15, 0, 700, 715, 480, 495]
    phys += u8(len(blues)) + b"".join(s16(v) for v in blues) + u8(1) + u8(40) + u16(88) + u16(72)
    phys += u16(len(chars))
    if compact:
        # Flags 0: codes 0, 1, 2, ... with a byte size each and programs one after another;
        # the first record gives its width (flags 3 << 2) and a 24-bit offset (3 << 6).
        first = True
        for code, width, name in chars:
            at, size = places[name]
            if first:
                phys += u8((3 << 2) | (3 << 6)) + s16(width) + u8(size) + u24(at)
                first = False
            else:
                phys += u8(0) + u8(size)
    else:
        for code, width, name in chars:
            at, size = places[name]
            phys += u8(code) + s16(width) + u16(size) + u24(at)
    bct = b""
    if not compact:
        bct = b"".join(u8(code) + u8(places[n][1]) + u16(places[n][0]) for code, n in [(0x41, "sA"), (0x42, "sB"),
                                                                                       (0x66, "sf")])
    # Logical font record: the matrix (256 = 1.0), flags 0, the physical font's size and offset.
    d = -256 if large else 256
    header_size = 58
    directory_at = header_size
    logical = s24(256) + s24(0) + s24(0) + s24(d) + u8(0)
    logical_size = len(logical) + 2 + 3 + (1 if large else 0)
    logical_at = directory_at + 2 + 5
    phys_at = logical_at + logical_size
    logical += u16(len(phys)) + u24(phys_at) + (u8(0) if large else b"")
    gps_at = phys_at + len(phys) + len(bct)
    max_phys = 0x10000 if large else len(phys)
    header = bytearray(58)
    header[0:4] = b"PFR1" if compact else b"PFR0"
    header[4:6] = u16(0)
    header[6:8] = u16(0x0D0A)
    header[8:10] = u16(header_size)
    header[10:12] = u16(7)
    header[12:14] = u16(directory_at)
    header[14:16] = u16(len(logical))
    header[16:19] = u24(len(logical))
    header[19:22] = u24(logical_at)
    header[22:24] = u16(max_phys & 0xFFFF)
    header[24:27] = u24(len(phys) + len(bct))
    header[27:30] = u24(phys_at)
    header[30:32] = u16(max(len(v) for v in [gps]))
    header[32:35] = u24(len(gps))
    header[35:38] = u24(gps_at)
    header[38] = len(blues)
    header[39] = 64
    header[40] = 64
    header[41] = (max_phys >> 16) & 0xFF
    header[42] = 0x01  # strike rows stored bottom row first
    header[43:46] = u24(len(bct))
    header[46:49] = u24(len(bct))
    header[49:52] = u24(len(bct))
    header[52:54] = u16(1)
    header[54] = 2
    header[55] = 2
    header[56:58] = u16(len(chars))
    directory = u16(1) + u16(len(logical)) + u24(logical_at)
    return bytes(header) + directory + logical + phys + bct + gps


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for variant, name in [("v0", "pfr-v0.pfr"), ("large", "pfr-large.pfr"), ("compact", "pfr-compact.pfr")]:
        with open(os.path.join(out, name), "wb") as f:
            f.write(build(variant))


if __name__ == "__main__":
    main()
