#!/usr/bin/env python3
"""Works out the creature size values of CreatureSizePropertiesTest.cpp from the rules of the
size description, rounded to float32 through struct, for each fixture's part boxes (min x, y, z, max x, y, z).

  size_properties.py   prints box, radius, top, slice reach and last overall reach per case
"""
import math
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def reach(b):
    return max(b[3], b[4], -b[0], -b[1])


def ext(lo, hi):
    return hi if hi > -lo else -lo


def size(boxes, counted, fractions=None, n=None):
    boxes = [[f32(v) for v in b] for b in boxes]
    overall = [min(b[i] for b in boxes) for i in range(3)] + [max(b[i] for b in boxes) for i in range(3, 6)]
    ex, ey, ez = (ext(overall[i], overall[i + 3]) for i in range(3))
    r = f32(math.sqrt(f32(f32(f32(ex * ex) + f32(ey * ey)) + f32(ez * ez))))
    top = overall[5]
    slice_boxes = [b for b, c in zip(boxes, counted) if c]
    s_reach, o_reach = r, r
    if fractions is not None:
        kept, o_reach = [], f32(0)
        for fr in fractions:
            h = f32(f32(fr) * top)
            s = max([reach(b) for b in slice_boxes if b[5] > 0 and b[2] <= f32(h - f32(0.05)) and b[5] >= f32(h + f32(0.05))],
                    default=f32(0))
            o = max([reach(b) for b in boxes if b[5] > 0 and b[5] >= h], default=f32(0))
            if s > 0:
                kept.append(s)
            o_reach = o
        s_reach = f32(0)
        if kept:
            m = max(1, n if n is not None else 1)  # a count of 0 or below averages one value
            kept.sort()
            use = kept[:min(m, len(kept))]
            total = f32(0)
            for v in use:
                total = f32(total + v)
            s_reach = f32(total / len(use))
    if s_reach == 0:
        s_reach = f32(0.3)
    return overall, r, top, s_reach, o_reach


cases = {
    "all parts in negative x": size([(-3, -1, 0, -1, 1, 2)], [True]),
    "zero radius without fractions": size([(0, 0, 0, 0, 0, 0)], [True]),
    "slices meeting no counted part": size([(-1, -1, 0, 1, 1, 2), (-2, -2, 0, 2, 2, 1)], [False, False], [0.25, 0.75]),
    "n = 2 over reaches 0.8, 0.2, 0.5": size([(-0.8, 0, 0, 0.1, 0.1, 1), (-0.2, 0, 1, 0.1, 0.1, 2), (0, 0, 2, 0.5, 0.1, 3)],
                                             [True, True, True], [1 / 6, 0.5, 5 / 6], 2),
    "a part not counted for slices still counts elsewhere": size([(-0.5, -0.5, 0, 0.5, 0.5, 1), (-4, -1, 0, 1, 1, 5)],
                                                                 [True, False], [0.1]),
    "a slice count of 0 averages one reach": size([(-0.8, 0, 0, 0.1, 0.1, 1), (-0.2, 0, 1, 0.1, 0.1, 2), (0, 0, 2, 0.5, 0.1, 3)],
                                                  [True, True, True], [1 / 6, 0.5, 5 / 6], 0),
}
for name, (box, r, top, s, o) in cases.items():
    print(f"{name}: box {[float(v) for v in box]} radius {float(r)!r} top {float(top)!r} slice {float(s)!r} overall {float(o)!r}")
