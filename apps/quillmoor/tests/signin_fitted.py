#!/usr/bin/python3
# Where a screenshot of the window shows the sign-in panel's frame, and what its account field
# holds. The sign-in movie's 1024 x 768 stage is fitted exactly to the window from its top left,
# so a stage point (x, y) is the window pixel (x w / 1024, y h / 768). The panel is the rectangle
# (312, 234)-(712, 534) of the stage (LoginScreen's layout), framed by a 2-pixel stroke of
# 3C4A60 on its edges; the account field's text box is (44, 91) of the panel, 312 x 22, its
# text white, 15-pixel, drawn from its left end on the plate's 0A0E16.
# "frame": along the stage's row 294 (the panel's 60, clear of its heading, captions and fields)
# the frame's colour (within 6 a channel) lies only within 2 window pixels of the left and the
# right edge, and is found at both; along the stage's column 322 (the panel's 10, left of every
# caption and field) likewise only at the top and the bottom edge.
# "empty": the account field's box holds no white pixel but the caret's (at most one column);
# "typed": it holds at least 100 light pixels (every channel from C0) over at least 60 window
# pixels across, the first within 16 stage pixels of the box's left end.
#   signin_fitted.py <screenshot> frame|empty|typed
import sys

from PIL import Image

PANEL = ((312, 234), (712, 534))
FRAME = (0x3C, 0x4A, 0x60)
ROW, COLUMN = 294, 322
FIELD = ((312 + 44, 234 + 91), (312 + 44 + 312, 234 + 91 + 22))

image = Image.open(sys.argv[1]).convert('RGB')
width, height = image.size


def window_x(x):
    return x * width / 1024


def window_y(y):
    return y * height / 768


def near(pixel, colour, within):
    return max(abs(a - b) for a, b in zip(pixel, colour)) <= within


def frame_found(places, edges):
    """Whether the frame's colour lies near both edges and nowhere else along the line."""
    if not places:
        return False
    if any(min(abs(p - e) for e in edges) > 2 for p in places):
        return False
    return all(any(abs(p - e) <= 2 for p in places) for e in edges)


if sys.argv[2] == 'frame':
    row = round(window_y(ROW))
    across = [x for x in range(width) if near(image.getpixel((x, row)), FRAME, 6)]
    column = round(window_x(COLUMN))
    down = [y for y in range(height) if near(image.getpixel((column, y)), FRAME, 6)]
    (left, top), (right, bottom) = PANEL
    ok = frame_found(across, [window_x(left), window_x(right)]) and frame_found(down, [window_y(top), window_y(bottom)])
    if not ok:
        print('frame colour across row %d at %s, down column %d at %s' % (row, across, column, down))
    sys.exit(0 if ok else 1)

(left, top), (right, bottom) = FIELD
box = [(x, y) for y in range(round(window_y(top)), round(window_y(bottom)))
       for x in range(round(window_x(left)), round(window_x(right)))]
light = [x for x, y in box if min(image.getpixel((x, y))) >= 0xC0]
if sys.argv[2] == 'empty':
    sys.exit(0 if len(set(light)) <= 1 else 1)
typed = len(light) >= 100 and max(light) - min(light) >= 60 and min(light) <= window_x(left + 16)
if not typed:
    print('%d light pixels in the account field%s' % (len(light), ', from x %d to %d' % (min(light), max(light)) if light else ''))
sys.exit(0 if typed else 1)
