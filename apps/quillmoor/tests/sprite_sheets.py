#!/usr/bin/python3
"""Checks the sprite sheets a bake stored, as raster records (type 0x2f4e681c) in a folder.

  sprite_sheets.py <folder> <instance hex> <group high half hex>

Each of the four sheets (low group halves 2800, 2801 of the first pass in DXT5, 2C00, 2C01 of
the second in DXT1) is a 256 x 256 texture with its whole chain of nine levels, so by hand the
record is 24 header bytes, nine size words and the levels' blocks: DXT5 65536 + 16384 + 4096 +
1024 + 256 + 64 + 3 x 16 bytes (87,468 in all), DXT1 half of each but the 8-byte floor of the
last three (43,764). The first pass's sheets are looked at through their alpha: the top view
fills the sheet, the side atlas has four views of 128 x 128; in each view something is drawn
(alpha above 0) and its four corners, beyond the model (the views span the model's largest
half-extent t about its centre line, the side views the height 0 to 2t), stay clear."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster_record import read_raster  # noqa: E402

SHEETS = [(0x2800, b"DXT5", 1), (0x2801, b"DXT5", 4), (0x2C00, b"DXT1", 1), (0x2C01, b"DXT1", 4)]
LEVEL_BYTES = {b"DXT5": [65536, 16384, 4096, 1024, 256, 64, 16, 16, 16],
               b"DXT1": [32768, 8192, 2048, 512, 128, 32, 8, 8, 8]}


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def dxt5_alpha(level, width):
    """The alpha of every pixel of a DXT5 level, rows of width values."""
    blocks = width // 4
    alpha = [[0] * width for _ in range(width)]
    for by in range(blocks):
        for bx in range(blocks):
            block = level[(by * blocks + bx) * 16:(by * blocks + bx) * 16 + 8]
            a0, a1 = block[0], block[1]
            if a0 > a1:
                table = [a0, a1] + [((7 - i) * a0 + i * a1) // 7 for i in range(1, 7)]
            else:
                table = [a0, a1] + [((5 - i) * a0 + i * a1) // 5 for i in range(1, 5)] + [0, 255]
            bits = int.from_bytes(block[2:8], "little")
            for p in range(16):
                alpha[by * 4 + p // 4][bx * 4 + p % 4] = table[(bits >> (3 * p)) & 7]
    return alpha


def main():
    folder, instance, high = sys.argv[1], int(sys.argv[2], 16), int(sys.argv[3], 16)
    for low, fourcc, views in SHEETS:
        group = (high << 16) | low
        name = os.path.join(folder, "0x%08x!0x%08x.0x2f4e681c" % (group, instance))
        if not os.path.isfile(name):
            fail("no sheet %s" % name)
        width, height, levels, form, sizes, blobs, data = read_raster(name)
        if (width, height, levels, form) != (256, 256, 9, fourcc):
            fail("%s: %d x %d, %d levels, %r" % (name, width, height, levels, form))
        if sizes != LEVEL_BYTES[fourcc] or len(data) != 24 + 4 * levels + sum(sizes):
            fail("%s: level sizes %s, %d bytes" % (name, sizes, len(data)))
        if fourcc != b"DXT5":
            continue
        alpha = dxt5_alpha(blobs[0], 256)
        side = 256 if views == 1 else 128
        for vy in range(0, 256, side):
            for vx in range(0, 256, side):
                view = [row[vx:vx + side] for row in alpha[vy:vy + side]]
                if max(max(row) for row in view) == 0:
                    fail("%s: nothing drawn in the view at (%d, %d)" % (name, vx, vy))
                for cy in (0, side - 4):
                    for cx in (0, side - 4):
                        corner = max(max(row[cx:cx + 4]) for row in view[cy:cy + 4])
                        if corner != 0:
                            fail("%s: the view at (%d, %d) is drawn at its corner (%d, %d)" % (name, vx, vy, cx, cy))
    print("sprite sheets: 4 stored, the first pass's views drawn with clear corners")


main()
