#!/usr/bin/env python3
# Checks that a frame of the sample replay shortly after the grunt's hit shows the hit's combat
# text over the followed creature, against a frame of the same view before the hit:
#   combat_text.py <frame before> <frame after the hit> <capture time s> <mean frame step s>
#
# The hit (90 on the followed player's creature, tick 255 = 8.415 s) plays the server event
# "combattext_enemy_damage" with the amount 90, whose text is "- 90": a label of the default
# font, in the enemy-damage red (1, 0.25, 0.2), centred over the top of the creature (60 pixels
# above it) and held at full opacity for the first half of its 1 s life. The camera keeps the
# followed creature in the middle of the frame across, so the label's pixels are centred on the
# frame's middle column. The label is drawn with the scene, so the red tinge of the hit (see
# red_tinge.py, whose strength over the capture's span this takes) draws it as
# (255, 63.75 x (1 - s), 51 x (1 - s)). Its glyphs' inner pixels are that colour, within 2: at
# least 60 of them, all within 45 pixels across of the middle and above the frame's middle row,
# spanning 30 to 90 pixels across (the four characters at 20 points) with their middle within
# 3 of the frame's middle; the frame before the hit has at most 5 such pixels there.
import sys
from png_pixels import read_png
from red_tinge import strength_span

RED = (255.0, 0.25 * 255.0, 0.2 * 255.0)


def text_pixels(picture, lo, hi):
    w, h, pixel = read_png(picture)
    reds = [(min(255.0, RED[0] + 255 * s), RED[1] * (1 - s), RED[2] * (1 - s)) for s in (lo, hi)]
    found = []
    for y in range(h // 2):
        for x in range(w // 2 - 45, w // 2 + 46):
            got = pixel(x, y)
            if all(min(c[k] for c in reds) - 2 <= got[k] <= max(c[k] for c in reds) + 2 for k in range(3)):
                found.append((x, y))
    return w, h, found


def main(before, after, capture, mean_step):
    _, _, lo, hi = strength_span(capture, mean_step)
    w, h, found = text_pixels(after, lo, hi)
    _, _, earlier = text_pixels(before, lo, hi)
    xs = [x for x, _ in found]
    ys = [y for _, y in found]
    print('strength %.3f-%.3f: %d text pixels after the hit, %d before' % (lo, hi, len(found), len(earlier)))
    if len(found) < 60 or len(earlier) > 5:
        return 1
    middle = (min(xs) + max(xs)) / 2.0
    print('text from %d to %d across (middle %.1f, the frame %.1f), rows %d to %d' %
          (min(xs), max(xs), middle, (w - 1) / 2.0, min(ys), max(ys)))
    wide = max(xs) - min(xs) + 1
    return 0 if 30 <= wide <= 90 and abs(middle - (w - 1) / 2.0) <= 3 else 1


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
