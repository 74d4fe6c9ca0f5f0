#!/usr/bin/env python3
# Checks the frames captured at moments of the sample replay (files <stem>-<t>s.png): none is
# dark, and each pair named differs above the HUD (rows 0 to 369) in more than 1 % of its
# pixels by more than 24 in a channel.
#   replay_moments.py <stem> <t>,<t> ...   (e.g. /tmp/x/moment 2,5 5,8 2,8 5,6)
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

stem = sys.argv[1]
frames = {}
def frame(t):
    if t not in frames:
        frames[t] = read_png('%s-%ss.png' % (stem, t))
    return frames[t]

for pair in sys.argv[2:]:
    a, b = pair.split(',')
    for t in (a, b):
        w, h, px = frame(t)
        dark = sum(1 for y in range(0, h, 4) for x in range(0, w, 4) if max(px(x, y)) < 16)
        if dark * 16 > w * h / 10:
            sys.exit('the frame at %s s is dark: %d of %d sampled pixels' % (t, dark, ((w + 3) // 4) * ((h + 3) // 4)))
    (w, h, pa), (_, _, pb) = frame(a), frame(b)
    rows = min(h, 370)
    n = sum(1 for y in range(rows) for x in range(w)
            if max(abs(p - q) for p, q in zip(pa(x, y), pb(x, y))) > 24)
    if n * 100 <= w * rows:
        sys.exit('the frames at %s and %s s differ in %d of %d pixels only' % (a, b, n, w * rows))
    print('%s s and %s s: %d of %d pixels differ' % (a, b, n, w * rows))
