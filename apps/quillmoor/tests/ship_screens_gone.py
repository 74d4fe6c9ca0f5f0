#!/usr/bin/python3
# Whether a screenshot of the window shows none of the spaceship's screens: neither the
# navigation bar (the points of ship_navigation.py, inside its plates' and buttons' fills) nor
# the party panel's invite button. That movie's 1024 x 768 stage is fitted to the window like
# the bar's; its invite button is the 112 x 24 plate at (8, 88) filled with 203048 inside a
# 56657f edge, its label "INVITE" centred on it; the points are inside the fill, clear of the
# label, and on the edge's top-left corner. Each point must be more than 2 a channel off the
# colour the screen would draw there.
#   ship_screens_gone.py <screenshot>   ->   the first point still shown, exit 1
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image
from ship_navigation import BUTTON, POINTS, near, stage_pixel

EDGE = (0x56, 0x65, 0x7F)
INVITE = [((14, 100), BUTTON), ((114, 100), BUTTON), ((60, 93), BUTTON), ((8, 88), EDGE)]

image = Image.open(sys.argv[1]).convert('RGB')
for name, points in (('navigation bar', POINTS), ('invite button', INVITE)):
    for (x, y), colour in points:
        pixel = stage_pixel(image, x, y)
        if near(pixel, colour):
            sys.exit('the %s still shows at (%d, %d) of the stage: %02x%02x%02x' % ((name, x, y) + tuple(pixel)))
print('no navigation bar and no invite button')
