#!/usr/bin/env python3
"""Works out the records BlockDataWriterTest.cpp expects, in float32 as the writer computes
them, straight from the record format: per axis minRef = the largest box minimum, maxRef = the
smallest box maximum, cell = the largest spread times 0.06666667, each offset the quotient
rounded to nearest and then up by one when that fell below it, clamped to 15.

  block_data_writer.py            prints the expected records (hex)
  block_data_writer.py CORPUS     also writes them, with handle values in front, as fuzz inputs
"""
import os
import struct
import sys

import numpy as np

f32 = np.float32


def offset(value):
    r = np.rint(value)
    if r < value:
        r += f32(1)
    return int(min(max(r, 0), 15))


def record(boxes, handles):
    head_min = [max(b[0][a] for b in boxes) for a in range(3)]
    head_max = [min(b[1][a] for b in boxes) for a in range(3)]
    if handles == 0:
        return struct.pack("<7f8B", *boxes[0][0], *boxes[0][1], 0.0, *([0] * 8))
    spread_min = max(f32(head_min[a] - min(b[0][a] for b in boxes)) for a in range(3))
    spread_max = max(f32(max(b[1][a] for b in boxes) - head_max[a]) for a in range(3))
    cell = f32(max(spread_min, spread_max)) * f32(0.06666667)
    out = struct.pack("<7f8B", *head_min, *head_max, cell, *([4] * handles + [0] * (8 - handles)))
    for b in boxes:
        for a in range(3):
            d_min = offset(f32(f32(head_min[a] - b[0][a]) / cell))
            d_max = offset(f32(f32(b[1][a] - head_max[a]) / cell))
            out += bytes([d_min << 4 | d_max])
    return out, cell


def box(vertices):
    return ([f32(min(v[a] for v in vertices)) for a in range(3)],
            [f32(max(v[a] for v in vertices)) for a in range(3)])


# One handle over (-0.5, 1): the triangle (0,0,0) (1,0,0) (0,1,0), its target moving the second
# corner by (3, 0, 0) and the third by (0, 0, 2), at the handle values -0.5, 0, 0.5 and 1.
def grown(w):
    return box([(0, 0, 0), (1 + 3 * w, 0, 0), (0, 1, 2 * w)])


one, cell = record([grown(w) for w in (-0.5, 0.0, 0.5, 1.0)], 1)
print("one handle:", len(one), "bytes, cell", repr(float(cell)), one.hex())
# Two handles over (0, 1): the second corner by (1, 0, 0) with the first, the third by (0, 0, 3)
# with the second; the last handle turns fastest.
two, cell = record([box([(0, 0, 0), (1 + a / 3, 0, 0), (0, 1, 3 * b / 3)]) for a in range(4) for b in range(4)], 2)
print("two handles:", len(two), "bytes, cell", repr(float(cell)), two.hex())
# No handles: the triangle (-1, -2, -3) (4, 5, 6) (0, 0, 0).
none = record([box([(-1, -2, -3), (4, 5, 6), (0, 0, 0)])], 0)
print("no handles:", len(none), "bytes:", none.hex())

if len(sys.argv) > 1:
    # The fuzz input: a value count, the values as little-endian floats, then the record.
    for name, values, rec in (("writer_one_handle.bin", [0.5], one), ("writer_two_handles.bin", [0.25, 1.5], two),
                              ("writer_no_handles.bin", [], none)):
        with open(os.path.join(sys.argv[1], name), "wb") as out:
            out.write(bytes([len(values)]) + struct.pack("<%df" % len(values), *values) + rec)
