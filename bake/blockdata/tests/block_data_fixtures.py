#!/usr/bin/env python3
"""Writes the block data fixtures of BlockDataRecordTest.cpp with Python's struct and works out
the boxes the test expects, straight from the record format: a sample's box is
minRef - dMin * cell .. maxRef + dMax * cell, handle values between grid points lerp.

  block_data_fixtures.py   prints the fixture bytes (hex) and the expected boxes
"""
import struct


def record(min_ref, max_ref, cell, steps, samples):
    head = struct.pack("<7f8B", *min_ref, *max_ref, cell, *(list(steps) + [0] * (8 - len(steps))))
    return head + bytes(b for s in samples for b in s)


def sample_bytes(i):
    # one byte per axis: high nibble dMin, low nibble dMax
    return [(((i + a) % 16) << 4) | ((15 - i + a) % 16) for a in range(3)]


def decode(rec, index):
    vals = struct.unpack_from("<7f", rec, 0)
    min_ref, max_ref, cell = vals[0:3], vals[3:6], vals[6]
    s = rec[36 + 3 * index: 39 + 3 * index]
    return ([min_ref[a] - (s[a] >> 4) * cell for a in range(3)],
            [max_ref[a] + (s[a] & 15) * cell for a in range(3)])


def lerp(a, b, t):
    return ([x + (y - x) * t for x, y in zip(a[0], b[0])], [x + (y - x) * t for x, y in zip(a[1], b[1])])


two = record((-1, -2, -3), (1, 2, 3), 0.25, (4, 4), [sample_bytes(i) for i in range(16)])
print("two handles:", len(two), "bytes:", two.hex())
print("(0, 0) -> sample 0:", decode(two, 0))
print("(1, 1) -> sample 15:", decode(two, 15))
print("(0, 0.5) -> samples 1 and 2 half way:", lerp(decode(two, 1), decode(two, 2), 0.5))
print("(-3, 7) clamped -> sample 3:", decode(two, 3))
print("(1) alone, the second missing -> sample 12:", decode(two, 12))
none = record((-0.5, -0.25, 0), (0.5, 0.75, 2), 0, (), [])
print("no handles:", len(none), "bytes:", none.hex())
# Offsets of 15 in every nibble: the box is the reference box grown by 15 cells.
full = record((0, 0, 0), (1, 1, 1), 0.5, (2,), [[0xFF] * 3, [0x00] * 3])
print("saturated:", full.hex(), decode(full, 0))
