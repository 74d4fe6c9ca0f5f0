#!/usr/bin/env python3
"""Direct3D 9 blending of a source colour over a destination colour.

usage: blend.py SRC DEST SRCBLEND DESTBLEND OP [FACTOR]
Colours A8R8G8B8 hex; blend factors and operations by their Direct3D numbers (D3DBLEND_ZERO
1 ... D3DBLEND_INVBLENDFACTOR 15; D3DBLENDOP_ADD 1 ... MAX 5). Prints the result as hex.
"""
import math
import sys

src, dst = int(sys.argv[1], 16), int(sys.argv[2], 16)
sb, db, op = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
factor = int(sys.argv[6], 16) if len(sys.argv) > 6 else 0


def channels(c):  # a, r, g, b in [0, 1]
    return [((c >> s) & 0xFF) / 255.0 for s in (24, 16, 8, 0)]


S, D, F = channels(src), channels(dst), channels(factor)


def weights(b, alpha):
    """The factor of each channel (a, r, g, b) for blend b."""
    if b == 12:  # both source alpha: source alpha, and the destination its inverse
        b = 5
    table = {
        1: [0.0] * 4,
        2: [1.0] * 4,
        3: S,
        4: [1 - x for x in S],
        5: [S[0]] * 4,
        6: [1 - S[0]] * 4,
        7: [D[0]] * 4,
        8: [1 - D[0]] * 4,
        9: D,
        10: [1 - x for x in D],
        11: [1.0] + [min(S[0], 1 - D[0])] * 3,
        14: F,
        15: [1 - x for x in F],
    }
    return table[b]


fs = weights(sb, True)
fd = weights(db, False) if sb != 12 else [1 - S[0]] * 4
out = 0
for i, shift in enumerate((24, 16, 8, 0)):
    s, d = S[i] * fs[i], D[i] * fd[i]
    v = {1: s + d, 2: s - d, 3: d - s, 4: min(S[i], D[i]), 5: max(S[i], D[i])}[op]
    v = min(max(v, 0.0), 1.0)
    out |= int(math.floor(v * 255 + 0.5)) << shift
print("%08X" % out)
