#!/usr/bin/python3
"""Reads back a creature's painted colour map, the raster record (type 0x2f4e681c) of its bake.

  painted_colour_map.py <record file> <creature file>

The creature's paint runs its first skin effect, the sample's "skinpaint_base"
(tools/make_effects_data), which clears the diffuse target to the creature's first paint colour
(<skincolor1> of the creature file, three channels from 0 to 1), and nothing else paints over
it. The map is a colour map as raster_record.py reads one, of any side. Every pixel of every
level is that colour: each channel is c x 255 give or take one (the capture's conversion may
round or cut), read from the little-endian word's red, green and blue bytes."""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster_record import read_colour_map  # noqa: E402


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def paint_colour(path):
    text = open(path, encoding="utf-8").read()
    m = re.search(r"<skincolor1>\s*([0-9.]+)\s*,\s*([0-9.]+)\s*,\s*([0-9.]+)\s*</skincolor1>", text)
    if not m:
        fail("%s names no first paint colour" % path)
    return [float(v) for v in m.groups()]


def main():
    if len(sys.argv) != 3:
        fail("usage: painted_colour_map.py <record file> <creature file>")
    colour = paint_colour(sys.argv[2])
    try:
        width, blobs, _ = read_colour_map(sys.argv[1])
    except ValueError as error:
        fail(str(error))
    want = [c * 255 for c in colour]
    for i, blob in enumerate(blobs):
        for at in range(0, len(blob), 4):
            (word,) = struct.unpack_from("<I", blob, at)
            rgb = ((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF)
            if any(abs(p - q) > 1 for p, q in zip(rgb, want)):
                fail("level %d pixel %d is %02x%02x%02x, not the paint colour (%.2f, %.2f, %.2f)"
                     % (i, at // 4, rgb[0], rgb[1], rgb[2], want[0], want[1], want[2]))
    print("painted colour map: %d x %d, %d levels of the paint colour" % (width, width, len(blobs)))


main()
