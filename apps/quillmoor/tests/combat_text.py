#!/usr/bin/env python3
# Checks that a frame of the sample replay shortly after the grunt's hit shows the hit's combat
# text over the followed creature, against a frame of the same view before the hit:
#   combat_text.py <frame before> <frame after the hit> <capture time s> <mean frame step s>
#
# The hit (90 on the followed player's creature, tick 255 = 8.415 s) plays the server event
# "combattext_enemy_damage" with the amount 90, whose text is "- 90": a label of the UI's
# "CombatText" style (white glyphs, which the label tints) in the enemy-damage red (1, 0.25,
# 0.2), centred over the top of the creature (60 pixels above it) and held at full opacity for
# the first half of its 1 s life. The camera keeps the
# followed creature in the middle of the frame across, so the label's pixels are centred on the
# frame's middle column. The label is drawn with the scene, so the red tinge of the hit (see
# red_tinge.py, whose strength over the capture's span this takes) draws it as
# (255, 63.75 x (1 - s), 51 x (1 - s)). Its glyphs' inner pixels are that colour, within 2: at
# least 60 of them, all within 45 pixels across of the middle and above the frame's middle row,
# spanning 30 to 90 pixels across (the four characters at 20 points) with their middle within
# 3 of the frame's middle; the frame before the hit has at most 5 such pixels there.
# The label's style ("CombatText") outlines the glyphs in black a pixel wide: the text engine's
# outline stamps each glyph's coverage through a 3 x 3 kernel and draws the glyph over it, so the
# pixels just outside the digits' edges are covered by black as far as the edge pixel next to
# them is by the glyph (an anti-aliased edge's, some two thirds). Such a pixel is the frame
# before the hit darkened: through the tinge its green and blue are at most 0.6 of the same
# pixel's before the hit times (1 - s), and its red no more than that pixel's plus 255 s. At
# least 40 such pixels lie round the text (within its rows and columns, two more on each side),
# every one of them within 3 pixels of an inked pixel of the text (red 235 or more): one of the
# outline's width and two of the edge's anti-aliasing, over which a curve's coverage fades
# (the faint edge pixels' outline, in the glyph page's 4-bit alpha, still darkens a little).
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


def outline_pixels(before, after, lo, hi, rows, columns):
    w, h, was = read_png(before)
    _, _, now = read_png(after)
    dark, ink = [], set()
    for y in range(max(0, rows[0] - 2), min(h, rows[1] + 3)):
        for x in range(max(0, columns[0] - 2), min(w, columns[1] + 3)):
            r0, g0, b0 = was(x, y)
            r, g, b = now(x, y)
            if g0 >= 20 and g <= 0.6 * g0 * (1 - lo) and b <= 0.6 * b0 * (1 - lo) + 2 and r <= r0 + 255 * hi + 2:
                dark.append((x, y))
            if r >= 235:
                ink.add((x, y))
    return dark, ink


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
    if not (30 <= wide <= 90 and abs(middle - (w - 1) / 2.0) <= 3):
        return 1
    rows, columns = (min(ys), max(ys)), (min(xs), max(xs))
    dark, ink = outline_pixels(before, after, lo, hi, rows, columns)
    far = [(x, y) for x, y in dark
           if not any((x + dx, y + dy) in ink for dx in range(-3, 4) for dy in range(-3, 4))]
    print('outline: %d darkened pixels round the text, %d of them more than 3 pixels from its ink' %
          (len(dark), len(far)))
    return 0 if len(dark) >= 40 and not far else 1


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
