#!/usr/bin/env python3
# Checks a captured frame of the editor: every pixel of the border is the background colour,
# the pixels that are not (the creature) number at least <least> and lie wholly inside the middle
# third of the screen, and the brightest of them is brighter than the background in every channel
# (the creature is drawn lit). With a shape given, the creature is no round blob: its height is
# at least <tallest> times its width, and at least half of the lowest third of its rows hold it
# in <legs> or more separate runs (its legs; each row of a ball holds one run). The areas given
# with --outside (the editor's panels, checked on their own) are left out of every check.
#   editor_frame.py [--outside x0,y0,x1,y1 ...] <file> <background rrggbb> <least> [<tallest> <legs>]
#       ->   "creature: n pixels in x0..x1, y0..y1"
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

args, outside = sys.argv[1:], []
while len(args) > 1 and args[0] == '--outside':
    outside.append(tuple(int(v) for v in args[1].split(',')))
    args = args[2:]
path, background, least = args[0], bytes.fromhex(args[1]), int(args[2])
tallest = float(args[3]) if len(args) > 3 else None
legs = int(args[4]) if len(args) > 4 else 1
w, h, at = read_png(path)
bg = tuple(background)
kept = lambda x, y: not any(r[0] <= x < r[2] and r[1] <= y < r[3] for r in outside)
border = [(x, y) for x in range(w) for y in (0, h - 1)] + [(x, y) for y in range(h) for x in (0, w - 1)]
wrong = [(x, y) for x, y in border if kept(x, y) and at(x, y) != bg]
if wrong:
    sys.exit('the border is not the background at %d,%d: %02x%02x%02x' % (wrong[0] + at(*wrong[0])))
creature = [(x, y) for y in range(h) for x in range(w) if kept(x, y) and at(x, y) != bg]
if len(creature) < least:
    sys.exit('only %d pixels differ from the background' % len(creature))
xs, ys = [p[0] for p in creature], [p[1] for p in creature]
if min(xs) < w / 3 or max(xs) > 2 * w / 3 or min(ys) < h / 3 or max(ys) > 2 * h / 3:
    sys.exit('the creature reaches out of the middle third: %d..%d, %d..%d' % (min(xs), max(xs), min(ys), max(ys)))
brightest = max((at(x, y) for x, y in creature), key=sum)
if any(c <= b for c, b in zip(brightest, bg)):
    sys.exit('the creature is not lit: its brightest pixel is %02x%02x%02x' % brightest)
width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
if tallest is not None and height < tallest * width:
    sys.exit('the creature is a blob: %d pixels tall and %d wide, not %.2f times as tall' % (height, width, tallest))
inside = set(creature)
low = range(max(ys) - height // 3 + 1, max(ys) + 1)
apart = sum(1 for y in low
            if sum(1 for x in range(min(xs), max(xs) + 1) if (x, y) in inside and (x - 1, y) not in inside) >= legs)
if 2 * apart < len(low):
    sys.exit('only %d of the lowest %d rows of the creature hold it in %d runs' % (apart, len(low), legs))
print('creature: %d pixels in %d..%d, %d..%d' % (len(creature), min(xs), max(xs), min(ys), max(ys)))
