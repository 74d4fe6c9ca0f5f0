#!/usr/bin/python3
# Whether a screenshot of the window shows the game menu (OptionsMM) with its LEAVE LEVEL item
# offered. The movie's 1024 x 768 stage is fitted to the window like the navigation bar's
# (ship_navigation.py). Its menu sprite stands at (372, 214): the 280 x 340 panel filled with
# 141c28 inside a 2 wide edge, and the items, 220 x 40 from x 30 of the panel, filled with
# 203048 while the pointer is off them; LEAVE LEVEL is the third, at y 168, its white label
# centred on a 220 x 24 text field 8 below the item's top, drawn at alpha 0.4 where leaving is
# not offered. The fill points are clear of the edges and of the label, each its fill within 2
# a channel; the label's field must hold at least 20 pixels of near white (each channel at
# least c0; white at 0.4 over the item's fill is at most 91 in any channel).
#   game_menu.py <screenshot>   ->   the first thing not shown, exit 1
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image
from ship_navigation import BUTTON, near, stage_pixel

PANEL = (0x14, 0x1C, 0x28)
MENU = (372, 214)
ITEM = (MENU[0] + 30, MENU[1] + 168)
POINTS = [('panel', (MENU[0] + 8, MENU[1] + 90), PANEL), ('panel', (MENU[0] + 8, MENU[1] + 290), PANEL),
          ('LEAVE LEVEL item', (ITEM[0] + 6, ITEM[1] + 4), BUTTON),
          ('LEAVE LEVEL item', (ITEM[0] + 214, ITEM[1] + 4), BUTTON),
          ('LEAVE LEVEL item', (ITEM[0] + 6, ITEM[1] + 36), BUTTON),
          ('LEAVE LEVEL item', (ITEM[0] + 214, ITEM[1] + 36), BUTTON)]
LABEL = (ITEM[0], ITEM[1] + 8, ITEM[0] + 220, ITEM[1] + 32)

image = Image.open(sys.argv[1]).convert('RGB')
for name, (x, y), colour in POINTS:
    pixel = stage_pixel(image, x, y)
    if not near(pixel, colour):
        sys.exit('the game menu\'s %s is not shown at (%d, %d) of the stage: %02x%02x%02x' % ((name, x, y) + tuple(pixel)))
width, height = image.size
box = tuple(round(v * s / d) for v, s, d in zip(LABEL, (width, height) * 2, (1024, 768) * 2))
white = sum(1 for pixel in image.crop(box).getdata() if min(pixel) >= 0xC0)
if white < 20:
    sys.exit('the LEAVE LEVEL label is not lit: %d near-white pixels' % white)
print('the game menu shown, LEAVE LEVEL lit with %d near-white pixels' % white)
