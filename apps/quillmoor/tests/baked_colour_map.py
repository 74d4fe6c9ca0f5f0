#!/usr/bin/python3
"""Reads back a model's baked colour map, a raster record (type 0x2f4e681c) a bake published.

  baked_colour_map.py <record file>

The map of a bake at the default side is a 256 x 256 A8R8G8B8 texture (format code 21) with
its whole chain of nine levels, so by hand the record is 24 header bytes, nine size words and
the levels' pixels: 4 x (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1) bytes, 349,524
in all, 349,584 with the header and the words. Prints the mean of level 0's four bytes.

  baked_colour_map.py <record file> building

also checks that level 0 shows the sample building (data/default/Editor/SampleBuilding.bld)
where the render's framing puts its parts, each in the colour of its material, worked out by
hand below, and the clear colour (0) between and around them.

For manual use: with QM_BAKED_MAP_PNG naming a file, level 0 is also written there as a PNG,
so that a person can look at the map; no test sets it."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster_record import read_colour_map  # noqa: E402

LEVEL_BYTES = [4 * (256 >> i) * (256 >> i) for i in range(9)]


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


# The sample building as the bake draws it: turned by pi about z, so x and y change sign
# (its parts stand symmetric in x); a body (the vertebra of the sample parts: a centrum of
# radii 0.075, 0.1, 0.065 at the origin, transverse processes of radius 0.035 centred at
# x = +-0.075, a spinous process reaching z = 0.11) at (0, 0, 0.5) scaled 1.4 and one either
# side at x = +-0.45 scaled 1; the head (radii 0.17, 0.2, 0.16 about (0, 0.06, 0), drawn as a
# lathe of 12 rings and 18 segments, so its highest point is 0.16 sin(80 deg) above its centre)
# at (0, 0, 1.05) scaled 1.2.
HEAD_Z, HEAD_SCALE = 1.05, 1.2
BODIES = [(-0.45, 1.0), (0.0, 1.4), (0.45, 1.0)]  # (x, scale), all at z = 0.5
BODY_Z = 0.5
# The framing: the half extent t is the largest of the bounds' reach in x and y either way
# and half their top. x reaches 0.45 + 0.075 + 0.035 = 0.56, y 1.2 x (0.06 + 0.2) = 0.312, the
# top 1.05 + 1.2 x 0.16 x sin(80 deg) = 1.2391, so t = 0.6195. The view from -y shows x from
# -t to t left to right and z from 2t at the top row to 0 at the bottom one.
TOP = HEAD_Z + HEAD_SCALE * 0.16 * math.sin(math.radians(80))
T = max(0.45 + 0.075 + 0.035, HEAD_SCALE * (0.06 + 0.2), 0.5 * TOP)
SIDE = 256


def pixel(x, z):
    """(column, row) of level 0 that sees the point (x, z)."""
    return int((x + T) / (2 * T) * SIDE), int((2 * T - z) / (2 * T) * SIDE)


# Each part's colour: the default set's plain-colour material its model names (A8R8G8B8, as
# the map's little-endian words read): the walls (the middle body), the roof (the head), the
# door (the body the file places at x = 0.45, so at -0.45 once turned) and the chimney (at
# -0.45 in the file, 0.45 turned).
WALLS, ROOF, DOOR, CHIMNEY = 0xFFC8643C, 0xFF3C50B4, 0xFF3CA050, 0xFFDCC83C
# A part's region: its centre and four points about half way to its outline in x and z (a body's
# centrum reaches 0.075 s in x and 0.065 s in z, the head 0.17 s and 0.16 s, s its scale).
PARTS = [("roof", 0.0, HEAD_Z, 0.085 * HEAD_SCALE, 0.08 * HEAD_SCALE, ROOF)] + \
    [(name, x, BODY_Z, 0.035 * s, 0.03 * s, colour)
     for (x, s), name, colour in zip(BODIES, ("door", "walls", "chimney"), (DOOR, WALLS, CHIMNEY))]
# A channel may differ from the material's colour by this much (the map's filtering).
TOLERANCE = 3


def near(word, colour):
    return all(abs(((word >> s) & 0xFF) - ((colour >> s) & 0xFF)) <= TOLERANCE for s in (0, 8, 16, 24))


def check_building(level):
    def at(x, z):
        column, row = pixel(x, z)
        return struct.unpack_from("<I", level, 4 * (row * SIDE + column))[0]
    wrong = []
    for name, x, z, dx, dz, colour in PARTS:
        for px, pz in [(x, z), (x - dx, z), (x + dx, z), (x, z - dz), (x, z + dz)]:
            if not near(at(px, pz), colour):
                wrong.append("the %s at %s is %08x, not its colour %08x" % (name, pixel(px, pz), at(px, pz), colour))
    # Clear: between the bodies (the middle one reaches 1.4 x 0.11 = 0.154 in x, the side
    # ones from 0.45 - 0.11 = 0.34), between the bodies' tops (0.5 + 1.4 x 0.11 = 0.654) and the
    # head's bottom (1.05 - 1.2 x 0.16 = 0.858), below the bodies (their lowest 0.5 - 1.4 x 0.065)
    # and beside the head (its reach 1.2 x 0.17 = 0.204).
    clear = [("between the bodies", x, BODY_Z) for x in (-0.25, 0.25)] + [
        ("under the head", 0.0, 0.75), ("below the bodies", 0.0, 0.2),
        ("below the side bodies", 0.45, 0.2), ("beside the head", 0.45, HEAD_Z), ("beside the head", -0.45, HEAD_Z)]
    wrong += ["%s at %s is %08x, not the clear colour" % (name, pixel(x, z), at(x, z))
              for name, x, z in clear if at(x, z) != 0]
    if wrong:
        fail("the building's colour map (t = %.4f): %s" % (T, "; ".join(wrong)))
    print("baked colour map: the building's roof, door, walls and chimney each in its colour where the framing "
          "puts them (t = %.4f)" % T)


def main():
    name = sys.argv[1]
    try:
        _, blobs, data = read_colour_map(name, 256)
    except ValueError as error:
        fail("%s: %s" % (name, error))
    if [len(blob) for blob in blobs] != LEVEL_BYTES or len(data) != 349584:
        fail("%s: level sizes %s, %d bytes" % (name, [len(blob) for blob in blobs], len(data)))
    level = blobs[0]
    means = [sum(level[c::4]) / (256 * 256) for c in range(4)]
    print("baked colour map: 256 x 256, 9 levels, mean B G R A %.1f %.1f %.1f %.1f" % tuple(means))
    if os.environ.get("QM_BAKED_MAP_PNG"):
        from PIL import Image
        Image.frombytes("RGBA", (256, 256), level, "raw", "BGRA").save(os.environ["QM_BAKED_MAP_PNG"])
    if sys.argv[2:] == ["building"]:
        check_building(level)


main()
