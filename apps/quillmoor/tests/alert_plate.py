#!/usr/bin/env python3
# Checks that a frame of the sample replay shows no text alert's plate, against a frame of the
# same view before it:
#   alert_plate.py <frame before> <frame at the moment>
#
# The HUD's text alerts (HUD_Messages.swf) draw a 500 x 44 plate at stage (262, 100) of the
# 1024 x 768 stage, which the 638 x 458 frame draws from x 163.2 to 474.8 and y 59.6 to 85.9; its
# fill B0101620 keeps 79/255 of what lies under it and adds 16 x 176/255 to red, so no pixel under
# it is redder than 255 x 79/255 + 11 = 90. The level under it is ground and wall, which stand
# still from 5 s on, and the low-health tinge of the grunt's hit only raises the level's red
# (red_tinge.py): with no plate a pixel is at least as red as before. The points are the plate's
# pixels two in from its edges whose red was 120 or more before: a plate shows when more than
# half of them are below 100 now; with no plate at most 5 % may be (a creature's edge passing).
import sys
from png_pixels import read_png

before, moment = sys.argv[1], sys.argv[2]
bw, bh, was = read_png(before)
mw, mh, now = read_png(moment)
if (bw, bh) != (638, 458) or (mw, mh) != (638, 458):
    sys.exit(f"the frames are {bw} x {bh} and {mw} x {mh}, not 638 x 458")
points = dark = 0
for y in range(62, 84):
    for x in range(166, 473):
        r = was(x, y)[0]
        if r < 120:
            continue
        points += 1
        if now(x, y)[0] < 100:
            dark += 1
if points < 1000:
    sys.exit(f"only {points} points of the plate's place are bright enough to tell a plate")
share = dark / points
print(f"{dark} of {points} points under the plate's place darkened ({share:.3f})")
if share > 0.05:
    sys.exit(f"a text alert's plate shows: {dark} of {points} points as dark as under its fill ({share:.3f})")
