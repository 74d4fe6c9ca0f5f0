#!/usr/bin/python3
# Whether a screenshot of the open inventory screen shows the web API service's sample parts
# (LOOT of web_api_service.py), or the loot tooltip of the first slot. The movie's 1024 x 768
# stage is fitted to the window (stage point (x, y) is window pixel (x w / 1024, y h / 768)).
# The grid lies at (40, 80); slot s of its 24 sits at (4 + 72 (s mod 6), 4 + 72 (s div 6)), 64 x
# 64. The screen sorts the parts by (level, rarity), highest first. A slot with a part shows a
# white diamond at its middle multiplied by the part's rarity colour; an empty slot hides it and
# shows its fill 1C2433 there. The rarity is sent counted from 1 and shown counted from 0:
# 0 white (shown as 333333), 1 3BE50D, 2 3468E7, 3 950EE0, 4 FFFE00, 5 FFB400, 6 A85421.
# Worked out by hand from those rules and LOOT: Strider (level 5, sent rarity 4, shown 3) sorts
# first, Clasp (level 3, rarity 3 -> 2) second and Cleaver (level 1, rarity 2 -> 1) third, so
# slots 0 to 2 show 950EE0, 3468E7 and 3BE50D and slots 3 to 23 the empty fill; the diamond is
# the movie's "gem" (opaque white, its middle at the slot's (32, 32)) with the slot's "item" mul
# set to the colour's channels over 255 by "updateSlot", which gives the colour itself.
# The tooltip of the slot under the mouse is a 240 x 96 plate with a gold (E0B030) edge placed
# 68 right of the slot's left at the slot's top (312 further left when that passes 780).
#   inventory_parts.py <screenshot> slots|tooltip
import sys

from PIL import Image

from web_api_constants import constant

RARITY = [0x333333, 0x3BE50D, 0x3468E7, 0x950EE0, 0xFFFE00, 0xFFB400, 0xA85421]
EMPTY = 0x1C2433
GOLD = 0xE0B030


def slot_origin(s):
    return 40 + 4 + 72 * (s % 6), 80 + 4 + 72 * (s // 6)


def rgb(value):
    return value >> 16 & 255, value >> 8 & 255, value & 255


image = Image.open(sys.argv[1]).convert('RGB')
width, height = image.size


def pixel(x, y):
    return image.getpixel((min(width - 1, round(x * width / 1024)), min(height - 1, round(y * height / 768))))


def near(found, colour, tolerance):
    return max(abs(a - b) for a, b in zip(found, rgb(colour))) <= tolerance


# LOOT: (part id, asset name, rarity from 1, level, cost).
loot = sorted(constant('LOOT'), key=lambda p: (p[3], p[2]), reverse=True)
if sys.argv[2] == 'slots':
    expected = [RARITY[rarity - 1] for _, _, rarity, _, _ in loot] + [EMPTY] * (24 - len(loot))
    ok = True
    for s, colour in enumerate(expected):
        x, y = slot_origin(s)
        found = pixel(x + 32, y + 32)
        if not near(found, colour, 3):
            print('slot %d at the middle: %02X%02X%02X, not %06X' % ((s,) + found + (colour,)))
            ok = False
    sys.exit(0 if ok else 1)
# The top edge of the first slot's tooltip, away from its corners, within a pixel row.
x, y = slot_origin(0)
x += 68
if x > 780:
    x -= 312
sys.exit(0 if any(near(pixel(x + 120, y + d), GOLD, 40) for d in (-1, 0, 1)) else 1)
