#!/usr/bin/env python3
# Checks that a frame of the sample replay is the level drawn through the red tinge of the
# low-health pulse, against a frame of the same view before it:
#   red_tinge.py <frame before> <frame in the pulse> <capture time s> <step s>
#
# The scripted match's first grunt hits the first hero (the followed player's creature) at tick
# 255 (8.415 s) from 100 of its 100 hit points down to 10: a share of 0.1, under the low-health
# share 0.25 of the gameplay tuning, so the pulse's level is 0.25 (1 - 0.1 / 0.25) = 0.15 and the
# tinge block is (0.25 f, g, g, 0.25 f) with g = 0.8 x 0.15 + 0.2 = 0.32 and f the beat: over a
# cycle of 0.9 s from the pulse's start, sin(pi t / 0.3) for t in the first 0.3 s, half that in
# the next, 0 in the last. The tinge's strength is s = 0.25 f x g, kept within 0 .. 1, and it
# draws every pixel of the level as (red + 255 x s, green x (1 - s), blue x (1 - s)); the HUD
# draws over it untouched.
# The pulse starts on the first frame at or after the hit's moment and its time counts the frame
# steps after that, so at the capture (the logged time of its frame) t lies between the time
# since the hit less two steps and that time plus one, a step taken as twice the one given (the
# run test gives the match's tick, on which the replay's messages arrive); s takes its least and
# greatest value over that span. Each point: red, green and blue within 2 of the span's colours
# (red 255 at most).
# The same hit flashes the screen (a share of 0.9 of its hit points, at least the heavy-hit share
# 0.05): the flash's level starts at 0.25 + 0.75 x 0.9 x 20, held to the most 1.9, and falls by
# 0.5 a second, and g takes the greater of the two levels: at a time t of the span the flash is
# 1.9 - 0.5 t (some 1.8, far above the pulse's 0.15), so g = 0.8 x (1.9 - 0.5 t) + 0.2 and the
# strength near the beat's top is some 0.4, against 0.08 from the pulse's level alone.
# The points are ground and wall of the view, clear of the HUD and of the creatures (which
# stand from 5 s on where the camera looks), in fractions of the frame.
import math, sys
from png_pixels import read_png

HIT = 255 * 0.033
SHARE, LOW = 10.0 / 100.0, 0.25
FLASH = min(1.9, 0.25 + 0.75 * (90.0 / 100.0) * 20.0)
POINTS = [(0.03, 0.55), (0.16, 0.66), (0.24, 0.50), (0.88, 0.17), (0.94, 0.66), (0.39, 0.04),
          (0.70, 0.72), (0.81, 0.72), (0.47, 0.22), (0.31, 0.26), (0.63, 0.13)]


def beat(t):
    t %= 0.9
    n = min(int(t / 0.3), 2)
    f = math.sin((t - 0.3 * n) / 0.3 * math.pi) if t >= 0 else 0.0
    return f if n == 0 else 0.5 * f if n == 1 else 0.0


def scale(t, level):
    return 0.8 * max(level, FLASH - 0.5 * t) + 0.2


def strength(t, level):
    return min(1.0, max(0.0, 0.25 * beat(t) * scale(t, level)))


def capture_span(capture, step_s, points):
    """The times since the hit the capture's frame may have, at evenly spaced points: its logged
    time less two steps to one step more, a step taken as twice the one given."""
    step = 2.0 * float(step_s)
    since = float(capture) - HIT
    return [since - 2 * step + k * (3 * step) / (points - 1) for k in range(points)]


def strength_span(capture, step_s):
    """The pulse's level, the span of pulse times the capture may have and the least and
    greatest tinge strength over it."""
    level = 0.25 * (1.0 - SHARE / LOW)
    span = [max(0.0, t) for t in capture_span(capture, step_s, 201)]
    ss = [strength(t, level) for t in span]
    return level, span, min(ss), max(ss)


def main(before, tinged, capture, step_s):
    level, span, lo, hi = strength_span(capture, step_s)
    w, h, base = read_png(before)
    w2, h2, seen = read_png(tinged)
    assert (w, h) == (w2, h2), 'frames of two sizes'
    ok = True
    for fx, fy in POINTS:
        x, y = int(fx * w), int(fy * h)
        r, gr, b = base(x, y)
        got = seen(x, y)
        reds = (min(255, r + 255 * lo), min(255, r + 255 * hi))
        greens = (gr * (1 - hi), gr * (1 - lo))
        blues = (b * (1 - hi), b * (1 - lo))
        good = (reds[0] - 2 <= got[0] <= reds[1] + 2 and greens[0] - 2 <= got[1] <= greens[1] + 2 and
                blues[0] - 2 <= got[2] <= blues[1] + 2)
        ok = ok and good
        print('%d,%d before %02x%02x%02x now %02x%02x%02x want red %.0f-%.0f green %.1f-%.1f blue %.1f-%.1f %s' %
              (x, y, r, gr, b, got[0], got[1], got[2], reds[0], reds[1], greens[0], greens[1], blues[0], blues[1],
               'ok' if good else 'WRONG'))
    print('pulse level %.3f, flash from %.2f, strength %.3f-%.3f over %.3f-%.3f s of the pulse' %
          (level, FLASH, lo, hi, span[0], span[-1]))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
