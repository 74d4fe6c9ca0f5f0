#!/usr/bin/env python3
# Checks that a frame of the sample replay shortly after the grunt's hit shows the hit's combat
# text over the followed creature, against a frame of the same view before the hit:
#   combat_text.py <frame before> <frame after the hit> <capture time s> <step s>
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
# before the hit darkened: the tinge keeps a share k = 1 - s of every green and blue, and the
# outline at most 0.6 of that: green and blue at most 0.6 k of the same pixel's before the hit
# (blue within 2), red no more than that pixel's plus 255 (1 - k). The frame's own k is the
# median share of green kept by the pixels beside the text (six columns left and right of it,
# five rows below), which neither text nor outline covers: the capture's time leaves s too
# wide a span to tell an outline from the tinged ground by it. At least 40 such pixels lie round
# the text (within its rows and columns, two more on each side), every one of them within 3
# pixels of an inked pixel of the text (red 235 or more): one of the outline's width and two of
# the edge's anti-aliasing, over which a curve's coverage fades (the faint edge pixels'
# outline, in the glyph page's 4-bit alpha, still darkens a little).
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


def kept_share(was, now, rows, columns, w, h):
    beside = [(x, y) for y in range(rows[0], rows[1] + 1) for x in (columns[0] - 6, columns[1] + 6)]
    beside += [(x, rows[1] + 5) for x in range(columns[0], columns[1] + 1)]
    shares = sorted(now(x, y)[1] / float(was(x, y)[1]) for x, y in beside
                    if 0 <= x < w and 0 <= y < h and was(x, y)[1] >= 20)
    return shares[len(shares) // 2] if shares else 1.0


def outline_pixels(before, after, rows, columns):
    w, h, was = read_png(before)
    _, _, now = read_png(after)
    k = kept_share(was, now, rows, columns, w, h)
    dark, ink = [], set()
    for y in range(max(0, rows[0] - 2), min(h, rows[1] + 3)):
        for x in range(max(0, columns[0] - 2), min(w, columns[1] + 3)):
            r0, g0, b0 = was(x, y)
            r, g, b = now(x, y)
            if g0 >= 20 and g <= 0.6 * k * g0 and b <= 0.6 * k * b0 + 2 and r <= r0 + 255 * (1 - k) + 2:
                dark.append((x, y))
            if r >= 235:
                ink.add((x, y))
    return k, dark, ink


def main(before, after, capture, step_s):
    _, _, lo, hi = strength_span(capture, step_s)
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
    k, dark, ink = outline_pixels(before, after, rows, columns)
    far = [(x, y) for x, y in dark
           if not any((x + dx, y + dy) in ink for dx in range(-3, 4) for dy in range(-3, 4))]
    print('outline: the tinge keeps %.3f of the green; %d darkened pixels round the text, %d of them more '
          'than 3 pixels from its ink' % (k, len(dark), len(far)))
    return 0 if len(dark) >= 40 and not far else 1


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
