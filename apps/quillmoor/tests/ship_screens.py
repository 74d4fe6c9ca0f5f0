#!/usr/bin/python3
# Whether a screenshot of the window shows none of the spaceship's screens ("gone"): neither the
# navigation bar (the points of ship_navigation.py, inside its plates' and buttons' fills) nor
# the party panel's invite button; or ("shown") both of them. That movie's 1024 x 768 stage is
# fitted to the window like the bar's; its invite button is the 112 x 24 plate at (8, 88) filled
# with 203048 inside a 56657f edge, its label "INVITE" (13 high, white) centred on the 112 x 18
# field at (8, 91); the points are inside the fill left and right of the label's middle 64 wide,
# which its six capitals stay inside, and on its left edge half way down. Gone, each point must
# be more than 2 a channel off the colour the screen would draw there; shown, each must be that
# colour within 2.
#   ship_screens.py <screenshot> gone|shown   ->   the first point that differs, exit 1
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image
from ship_navigation import BUTTON, POINTS, near, stage_pixel

EDGE = (0x56, 0x65, 0x7F)
INVITE = [((14, 100), BUTTON), ((30, 100), BUTTON), ((98, 100), BUTTON), ((114, 100), BUTTON), ((8, 100), EDGE)]

image = Image.open(sys.argv[1]).convert('RGB')
shown = sys.argv[2] == 'shown'
for name, points in (('navigation bar', POINTS), ('invite button', INVITE)):
    for (x, y), colour in points:
        pixel = stage_pixel(image, x, y)
        if near(pixel, colour) != shown:
            sys.exit('the %s %s at (%d, %d) of the stage: %02x%02x%02x' %
                     ((name, 'is not shown' if shown else 'still shows', x, y) + tuple(pixel)))
print('the navigation bar and the invite button shown' if shown else 'no navigation bar and no invite button')
