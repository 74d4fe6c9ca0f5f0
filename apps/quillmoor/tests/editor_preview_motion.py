#!/usr/bin/env python3
# Checks two captured frames of the editor, taken at two moments, against the background colour
# of the view: each shows the creature (at least <least> pixels that are not the background),
# and, with --moves, the frames differ in at least <moved> pixels, every one of them inside the
# creature's area: the creature moves and nothing else does. The creature's area is the box
# round the creature's pixels of both frames, grown by 2 pixels, or, with --within, the box round
# those of a reference frame (the creature standing still, taken by the same camera) grown by
# <margin> pixels; with --clear, every pixel of both frames outside it is the background (the
# view shows nothing but the creature). With --still the frames are the same,
# pixel for pixel. The areas given with --outside (the editor's panels) are left out of every
# check.
#   editor_preview_motion.py [--outside x0,y0,x1,y1 ...] [--within <reference> <margin>]
#       [--clear] (--moves <moved> | --still) <first> <second> <background rrggbb> <least>
#       ->   "creature: a and b pixels in x0..x1, y0..y1; d pixels differ"
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

args, outside = sys.argv[1:], []
while len(args) > 1 and args[0] == '--outside':
    outside.append(tuple(int(v) for v in args[1].split(',')))
    args = args[2:]
within = None
if args[:1] == ['--within']:
    within, args = (args[1], int(args[2])), args[3:]
clear = args[:1] == ['--clear']
if clear:
    args = args[1:]
if args[:1] == ['--moves']:
    moved, args = int(args[1]), args[2:]
elif args[:1] == ['--still']:
    moved, args = None, args[1:]
else:
    sys.exit('usage: editor_preview_motion.py [--outside box ...] (--moves n | --still) a.png b.png rrggbb least')
first, second, bg, least = args[0], args[1], tuple(bytes.fromhex(args[2])), int(args[3])
frames = [read_png(first), read_png(second)]
(w, h, a), (w2, h2, b) = frames
if (w, h) != (w2, h2):
    sys.exit('the frames differ in size: %dx%d and %dx%d' % (w, h, w2, h2))
kept = lambda x, y: not any(r[0] <= x < r[2] and r[1] <= y < r[3] for r in outside)
points = [(x, y) for y in range(h) for x in range(w) if kept(x, y)]
shown = []
for name, at in ((first, a), (second, b)):
    creature = [(x, y) for x, y in points if at(x, y) != bg]
    if len(creature) < least:
        sys.exit('%s: only %d pixels differ from the background' % (name, len(creature)))
    shown.append(creature)
both, grow = shown[0] + shown[1], 2
if within:
    rw, rh, ref = read_png(within[0])
    if (rw, rh) != (w, h):
        sys.exit('the reference frame is %dx%d, not %dx%d' % (rw, rh, w, h))
    both, grow = [(x, y) for x, y in points if ref(x, y) != bg], within[1]
    if not both:
        sys.exit('%s shows no creature' % within[0])
x0, x1 = min(p[0] for p in both) - grow, max(p[0] for p in both) + grow
y0, y1 = min(p[1] for p in both) - grow, max(p[1] for p in both) + grow
changed = [(x, y) for x, y in points if a(x, y) != b(x, y)]
if moved is None:
    if changed:
        sys.exit('the creature moves where it should stand still: %d pixels differ, the first at %d,%d'
                 % ((len(changed),) + changed[0]))
else:
    if len(changed) < moved:
        sys.exit('the creature hardly moves: only %d pixels differ between the frames' % len(changed))
    away = [(x, y) for x, y in changed if not (x0 <= x <= x1 and y0 <= y <= y1)]
    if away:
        sys.exit('%d pixels change outside the creature\'s area %d..%d, %d..%d, the first at %d,%d'
                 % ((len(away), x0, x1, y0, y1) + away[0]))
if clear:
    for name, at in ((first, a), (second, b)):
        drawn = [(x, y) for x, y in points if not (x0 <= x <= x1 and y0 <= y <= y1) and at(x, y) != bg]
        if drawn:
            sys.exit('%s: %d pixels outside the creature\'s area %d..%d, %d..%d are not the background, the '
                     'first at %d,%d' % ((name, len(drawn), x0, x1, y0, y1) + drawn[0]))
print('creature: %d and %d pixels, its area %d..%d, %d..%d; %d pixels differ'
      % (len(shown[0]), len(shown[1]), x0, x1, y0, y1, len(changed)))
