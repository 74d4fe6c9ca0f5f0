#!/usr/bin/python3
"""Reads back a model's baked colour map, a raster record (type 0x2f4e681c) a bake published.

  baked_colour_map.py <record file>

The map of a bake at the default side is a 256 x 256 A8R8G8B8 texture (format code 21) with
its whole chain of nine levels, so by hand the record is 24 header bytes, nine size words and
the levels' pixels: 4 x (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1) bytes, 349,524
in all, 349,584 with the header and the words. Prints the mean of level 0's four bytes.

For manual use: with QM_BAKED_MAP_PNG naming a file, level 0 is also written there as a PNG,
so that a person can look at the map; no test sets it."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster_record import read_raster  # noqa: E402

LEVEL_BYTES = [4 * (256 >> i) * (256 >> i) for i in range(9)]


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def main():
    name = sys.argv[1]
    width, height, levels, form, sizes, blobs, data = read_raster(name)
    if (width, height, levels, struct.unpack("<I", form)[0]) != (256, 256, 9, 21):
        fail("%s: %d x %d, %d levels, format %r" % (name, width, height, levels, form))
    if sizes != LEVEL_BYTES or len(data) != 349584:
        fail("%s: level sizes %s, %d bytes" % (name, sizes, len(data)))
    level = blobs[0]
    means = [sum(level[c::4]) / (256 * 256) for c in range(4)]
    print("baked colour map: 256 x 256, 9 levels, mean B G R A %.1f %.1f %.1f %.1f" % tuple(means))
    if os.environ.get("QM_BAKED_MAP_PNG"):
        from PIL import Image
        Image.frombytes("RGBA", (256, 256), level, "raw", "BGRA").save(os.environ["QM_BAKED_MAP_PNG"])


main()
