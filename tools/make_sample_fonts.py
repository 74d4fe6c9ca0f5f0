#!/usr/bin/env python3
"""Writes the sample fonts of data/default/Fonts/ (run with the system Python, which has Pillow).

SampleSans.bmpFont with SampleSans_0.png: printable ASCII of DejaVu Sans at 16 pixels, white
glyphs whose alpha is the coverage, packed into one 256 x 256 texture; kerning pairs from
the font's own pair adjustments. SampleSans.check: for a few glyphs, the alpha that Pillow
reads back from the texture at points of the glyph's rectangle (the tests compare the font's
glyph images with it). SamplePolygon.polygonFont: "A" as a triangle and "_" as a quad, with
binary mesh lines of big-endian floats and indices.
"""
import struct
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE = 16
TEXTURE = 256


def bmp_font(out: Path):
    font = ImageFont.truetype(FONT, SIZE)
    ascent, descent = font.getmetrics()
    image = Image.new("RGBA", (TEXTURE, TEXTURE), (255, 255, 255, 0))
    draw = ImageDraw.Draw(image)
    records, chars = [], []
    x, y, row = 1, 1, 0
    for code in range(32, 127):
        ch = chr(code)
        left, top, right, bottom = font.getbbox(ch, anchor="ls")
        w, h = max(right - left, 0), max(bottom - top, 0)
        if x + w + 1 > TEXTURE:
            x, y, row = 1, y + row + 1, 0
        # The pen sits at (x - left, y - top): the image's top left corner is then (x, y).
        pen_x, pen_y = x - left, y - top
        draw.text((pen_x, pen_y), ch, font=font, fill=(255, 255, 255, 255), anchor="ls")
        advance = font.getlength(ch)
        records.append((code, 0, pen_x, pen_y, float(w), float(h), float(left), float(-top), advance, (x, y, w, h)))
        chars.append((code, code))
        x += w + 1
        row = max(row, h)
    image.save(out / "SampleSans_0.png")

    kerning = []
    for pair in ["AV", "AW", "AY", "To", "Te", "Ta", "VA", "WA", "YA", "LT", "LV", "Yo", "P.", "F,"]:
        adjust = font.getlength(pair) - font.getlength(pair[0]) - font.getlength(pair[1])
        if abs(adjust) > 1e-6:
            kerning.append((ord(pair[0]), ord(pair[1]), adjust))

    lines = [
        "Family: Sample Sans",
        f"Size: {SIZE}",
        "Style: Normal",
        "Weight: 400",
        "Stretch: 1",
        "Smooth: Yes",
        "Variant: Normal",
        "FixedPitch: No",
        f"HAdvanceXMax: {max(r[8] for r in records):.3f}",
        f"Ascent: {ascent}",
        f"Descent: {-descent}",
        "Leading: 0",
        f"Baseline: {ascent}",
        f"LineHeight: {ascent + descent}",
        f"Texture0: 0 {TEXTURE} {TEXTURE} SampleSans_0.png",
    ]
    glyph_records = [f"{r[0]} {r[1]} {r[2]} {r[3]} {r[4]:.1f} {r[5]:.1f} {r[6]:.1f} {r[7]:.1f} {r[8]:.3f}" for r in records]
    # Ten records a line, each line but the last ending in a comma.
    def list_lines(key, items):
        chunks = [items[i:i + 10] for i in range(0, len(items), 10)]
        out_lines = []
        for i, chunk in enumerate(chunks):
            text = ", ".join(chunk) + ("," if i + 1 < len(chunks) else "")
            out_lines.append(f"{key}: {len(items)} {text}" if i == 0 else text)
        return out_lines
    lines += list_lines("GlyphMetricsMap", glyph_records)
    if kerning:
        lines += list_lines("KerningMap", [f"{a} {b} {k:.3f}" for a, b, k in kerning])
    lines += list_lines("CharMapSet", [f"{c} {g}" for c, g in chars])
    (out / "SampleSans.bmpFont").write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))

    readback = Image.open(out / "SampleSans_0.png").convert("RGBA")
    check = []
    for r in records:
        if chr(r[0]) not in "AgQ@":
            continue
        gx, gy, w, h = r[9]
        for px, py in [(0, 0), (w // 2, h // 2), (w - 1, h - 1), (w // 3, h // 4), (w // 4, (3 * h) // 4)]:
            check.append(f"{r[0]} {px} {py} {readback.getpixel((gx + px, gy + py))[3]}")
    for a, b, k in kerning:
        check.append(f"kern {a} {b} {k:.3f}")
    (out / "SampleSans.check").write_text("\n".join(check) + "\n")


def polygon_font(out: Path):
    def mesh_line(glyph, vertices, indices):
        value = f"Glyph{glyph}: {len(vertices)} {len(indices)} 0 0,".encode("ascii")
        for v in vertices:
            value += struct.pack(">6f", *v)
        value += struct.pack(f">{len(indices)}H", *indices)
        return b"\t" + f"{len(value):08d}".encode("ascii") + value
    text = [
        "Family: Sample Polygon",
        "Size: 32",
        "FixedPitch: Enabled",
        "Ascent: 26",
        "Descent: -6",
        "StrikethroughPosition: 10",
        "StrikethroughThickness: 2",
        "GlyphMetricsMap: 2 1 20 26 1 26 22, 2 18 2 0 -2 18",
        "CharMapSet: 2 65 1, 95 2",
    ]
    data = ("\n".join(text) + "\n").encode("ascii")
    data += mesh_line(1, [(1, 0, 0, 0, 0, 1), (11, 26, 0, 0.5, 1, 1), (21, 0, 0, 1, 0, 1)], [0, 1, 2]) + b"\n"
    data += mesh_line(2, [(0, -2, 0, 0, 0, 1), (18, -2, 0, 1, 0, 1), (18, -4, 0, 1, 1, 1), (0, -4, 0, 0, 1, 1)],
                      [0, 1, 2, 0, 2, 3]) + b"\n"
    (out / "SamplePolygon.polygonFont").write_bytes(data)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/default/Fonts"
    out.mkdir(parents=True, exist_ok=True)
    bmp_font(out)
    polygon_font(out)


if __name__ == "__main__":
    main()
