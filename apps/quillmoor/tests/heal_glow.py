#!/usr/bin/env python3
# Checks that the replay's frame just after the heal of the followed player's creature shows the
# heal's glow over it, against a frame of the same view before:
#   heal_glow.py <frame before> <frame after the heal> <capture time s> <step s>
#
# The heal at tick 294 (9.702 s) plays the server event "life_healing_target_effect" on the
# followed creature: three pale green (0.5, 1, 0.6) "+" sparks of the default font at 28 points,
# rising over 0.9 s from the top of the creature. The first is at full strength for the first
# 0.3 s, 46 pixels left of the top's column and 8 above it; the camera keeps the followed
# creature in the middle of the frame, so its glyph's pixels lie within 20 of the column 46 left
# of the frame's middle, above the frame's middle row. The sparks are drawn with the scene, so the
# grunt's hit flash, which still shows then alone (the heal ended the low-health pulse), draws
# them through its tinge: strength s = 0.3 g, g = 0.8 x (1.9 - 0.5 t) + 0.2, t the time since the
# hit at 8.415 s over the capture's span (its logged time less two steps to one more, a step
# twice the one given), as the run test takes it for the painted creature; the colour is
# (127.5 + 255 s, 255 (1 - s), 153 (1 - s)), red 255 at most. Within 2 of it: at least 20 of the
# glyph's inner pixels, their middle across within 4 of that column, and at most 5 in the frame
# before. The heal's amount, the combat text "+ 49" in the deeper heal green (0.3, 1, 0.35), has
# a red some 50 lower through the same tinge and is not counted.
import sys
from png_pixels import read_png
from red_tinge import capture_span, scale

GLOW = (0.5 * 255.0, 255.0, 0.6 * 255.0)
LEFT = 46


def strengths(capture, step_s):
    # The flash alone: no pulse level under it.
    return [min(1.0, 0.3 * scale(t, 0.0)) for t in capture_span(capture, step_s, 21)]


def glow_pixels(picture, ss):
    w, h, pixel = read_png(picture)
    colours = [(min(255.0, GLOW[0] + 255 * s), GLOW[1] * (1 - s), GLOW[2] * (1 - s)) for s in ss]
    low = [min(c[k] for c in colours) - 2 for k in range(3)]
    high = [max(c[k] for c in colours) + 2 for k in range(3)]
    column = w // 2 - LEFT
    found = []
    for y in range(h // 2):
        for x in range(column - 20, column + 21):
            got = pixel(x, y)
            if all(low[k] <= got[k] <= high[k] for k in range(3)):
                found.append((x, y))
    return w, found


def main(before, after, capture, step_s):
    ss = strengths(capture, step_s)
    w, found = glow_pixels(after, ss)
    _, earlier = glow_pixels(before, ss)
    print('strength %.3f-%.3f: %d glow pixels after the heal, %d before' % (min(ss), max(ss), len(found), len(earlier)))
    if len(found) < 20 or len(earlier) > 5:
        return 1
    xs = [x for x, _ in found]
    middle = (min(xs) + max(xs)) / 2.0
    want = (w - 1) / 2.0 - LEFT
    print('glow from %d to %d across (middle %.1f, want %.1f)' % (min(xs), max(xs), middle, want))
    return 0 if abs(middle - want) <= 4 else 1


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
