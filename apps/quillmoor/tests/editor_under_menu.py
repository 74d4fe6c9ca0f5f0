#!/usr/bin/python3
# Whether the game menu (OptionsMM) is drawn over the editor's 3D view and not instead of it,
# from two captures of the window taken with the editor camera at rest: one of the editor
# before Escape, one with the menu open.
#
# The menu's first layer is its shade, a 1024 x 768 fill of 80000000 over the whole stage: over
# a colour c it leaves c * (1 - 0x80 / 255) = c * 127 / 255 in each channel. Over the editor
# camera's plain background 333366 that is 0x33 * 127 / 255 = 25.4 -> 0x19 and
# 0x66 * 127 / 255 = 50.8 -> 0x33, so 191933.
#
# - The creature: right of the menu's opaque panel (280 x 340 at (372, 214) of the stage, a 2
#   wide edge: up to x 653; from x 656 on) and below the editor's top row of panels (40 high
#   at the layouts' own size; from y 44 on), every pixel that is not the background in the
#   editor capture is the creature's, and in the menu capture it must be the shade over its own
#   colour there (c * 127 / 255 in each channel, within 3); at least 200 such pixels are wanted,
#   so the creature reaches out from behind the panel. The other pixels there are the shaded
#   background. (The camera rests at its goals before the editor is captured, so the menu's
#   slow first frame leaves the view as it was.)
# - The panels: the editor's layouts hang under the UI layer window that is hidden while a
#   modal screen is up, and the menu is one, so the palette window, (0, 40)-(120, 440) of the
#   layouts, shows the shaded background only.
#   editor_under_menu.py <editor capture> <menu capture>   ->   the first thing wrong, exit 1
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image
from png_pixels import near

BACKGROUND = (0x33, 0x33, 0x66)
SHADED_BACKGROUND = (0x19, 0x19, 0x33)
CREATURE_PIXELS = 200
PALETTE = (0, 40, 120, 440)


def shaded(colour):
    return tuple(c * 127 / 255 for c in colour)


# A capture of few colours may come as a palette image: both are read as RGB.
editor_image, menu_image = (Image.open(path).convert('RGB') for path in sys.argv[1:3])
if editor_image.size != menu_image.size:
    sys.exit('the captures differ in size: %dx%d and %dx%d' % (editor_image.size + menu_image.size))
w, h = editor_image.size
editor = lambda x, y: editor_image.getpixel((x, y))
menu = lambda x, y: menu_image.getpixel((x, y))

creature = 0
for y in range(44, h):
    for x in range((656 * w + 1023) // 1024, w):
        before, after = editor(x, y), menu(x, y)
        if near(before, BACKGROUND, 12):
            if not near(after, SHADED_BACKGROUND):
                sys.exit('the background at (%d, %d) is not shaded under the menu: %02x%02x%02x' % ((x, y) + after))
            continue
        creature += 1
        if not near(after, shaded(before), 3):
            sys.exit('the creature at (%d, %d) is not shown under the menu\'s shade: %02x%02x%02x, '
                     'wanted the shade over %02x%02x%02x' % ((x, y) + after + before))
if creature < CREATURE_PIXELS:
    sys.exit('only %d pixels of the creature beside the menu\'s panel, wanted %d' % (creature, CREATURE_PIXELS))
for y in range(PALETTE[1], min(PALETTE[3], h)):
    for x in range(PALETTE[0], PALETTE[2]):
        if not near(menu(x, y), SHADED_BACKGROUND):
            sys.exit('the palette is still shown under the menu at (%d, %d): %02x%02x%02x' % ((x, y) + menu(x, y)))
print('under the menu: %d creature pixels beside its panel under the shade, the palette hidden' % creature)
