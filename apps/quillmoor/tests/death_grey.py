#!/usr/bin/env python3
# Checks that frames of the sample replay after the followed player's creature has died show the
# level in grey, against a frame of the same view before, still in colour:
#   death_grey.py <frame before> <frame after the death> ...
# and, with --colour, that frames after it was raised show the level in colour again:
#   death_grey.py --colour <frame before> <frame after the revival> ...
#
# The scripted match's first grunt kills the first hero (the followed player's creature) at tick
# 300 (9.9 s), while the level's results are up: the HUD finds its creature at 0 hit points
# and switches the grey scale on, and the level reaches the screen as its luminance: each point
# of the level as it was before, red, green and blue weighed 0.3, 0.59 and 0.11, as one grey in
# the three channels, rounded to the screen's 8 bits. The level results screen (and the
# cash-out screen after it) lays its shade over the whole frame, black at alpha 0x80, under its
# panel, so each grey reaches the frame as grey x (1 - 128 / 255), rounded. Each point within 2
# in every channel of that.
# The points are ground and wall of the view, clear of the HUD, of the creatures (which stand
# from 5 s on where the camera looks) and of both screens' panels, in fractions of the frame; in
# the frame before, at least 8 of them show a colour (their channels 40 or more apart).
# While the creature is down with two creatures of its deck left, the HUD shows the creature
# swap window over the results: its panel (0x101620 at alpha 0xE0, from stage (262, 224), 500 x
# 260, on the 1024 x 768 stage fitted to the frame) over the results' opaque panel 0x141C28:
# 0xE0 / 255 of the one and the rest of the other, (16.5, 22.7, 33.0), at three points just
# inside its top edge, clear of its heading; each within 2.
# Once the creature is raised the grey scale and the swap window are gone, and the level is in
# colour again under the same shade and, still, the red tinge of the kill's hit flash, whose
# strength follows the beat of its pulse. The shade and the tinge both scale green and blue
# alike, so each point keeps the proportion of its green to its blue of the frame before, where
# a grey frame has the two equal: green within the span that blue, one step either way for the
# frame's rounding, gives in that proportion, and one step more. (The swap window's points then
# show the results' panel, so they are not looked at.)
import sys
from png_pixels import blend, near, read_png

WEIGHTS = (0.3, 0.59, 0.11)
POINTS = [(0.03, 0.55), (0.88, 0.17), (0.94, 0.66), (0.39, 0.04), (0.20, 0.04), (0.75, 0.06), (0.95, 0.30),
          (0.90, 0.50), (0.55, 0.05), (0.03, 0.47), (0.98, 0.05), (0.10, 0.02), (0.92, 0.80)]
SWAP_POINTS = [(280, 229), (500, 229), (744, 229)]
# The results' shade, the swap window's panel and the results' panel under it.
SHADE, SWAP_PANEL, RESULTS_PANEL = 0x80000000, 0xE0101620, (0x14, 0x1C, 0x28)


def main(*args):
    colour = args[0] == '--colour'
    before, *after = args[1:] if colour else args
    w, h, base = read_png(before)
    ok = True
    coloured = 0
    for fx, fy in POINTS:
        p = base(int(fx * w), int(fy * h))
        coloured += max(p) - min(p) >= 40
    print('before: %d of %d points in colour' % (coloured, len(POINTS)))
    ok = coloured >= 8
    swap = blend(SWAP_PANEL, RESULTS_PANEL)
    for path in after:
        w2, h2, seen = read_png(path)
        assert (w, h) == (w2, h2), 'frames of two sizes'
        for fx, fy in POINTS:
            x, y = int(fx * w), int(fy * h)
            p = base(x, y)
            got = seen(x, y)
            if colour:
                assert p[2] > 0, 'a point without blue before'
                low, high = (got[2] - 1) * p[1] / p[2] - 1, (got[2] + 1) * p[1] / p[2] + 1
                good = low <= got[1] <= high
                what = 'green %.1f to %.1f' % (low, high)
            else:
                grey = round(sum(WEIGHTS[k] * p[k] for k in range(3)))
                want = round(blend(SHADE, (grey,) * 3)[0])
                good = near(got, (want,) * 3, 2)
                what = 'grey %d shaded %d' % (grey, want)
            ok = ok and good
            print('%s %d,%d before %02x%02x%02x %s now %02x%02x%02x %s' %
                  (path, x, y, p[0], p[1], p[2], what, got[0], got[1], got[2], 'ok' if good else 'WRONG'))
        if colour:
            continue
        for sx, sy in SWAP_POINTS:
            x, y = int(sx * w / 1024), int(sy * h / 768)
            got = seen(x, y)
            good = near(got, swap, 2)
            ok = ok and good
            print('%s %d,%d swap window panel now %02x%02x%02x want %.1f %.1f %.1f %s' %
                  (path, x, y, got[0], got[1], got[2], swap[0], swap[1], swap[2], 'ok' if good else 'WRONG'))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:]))
