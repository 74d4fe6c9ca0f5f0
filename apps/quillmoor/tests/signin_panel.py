#!/usr/bin/python3
# Whether a screenshot of the window shows the sign-in panel. The sign-in movie's 1024 x 768
# stage is fitted exactly to the window, so a stage point (x, y) is the window pixel
# (x w / 1024, y h / 768). The panel lies at (312, 234) of the stage (LoginScreen's layout):
# the account field's plate at (40, 88) and the password field's at (40, 148) of it, both
# 320 x 28 and filled with 0A0E16; the button at (150, 246), 100 x 32, filled with 2A5BB0, or
# 3A7BD5 under the pointer. The points are inside those fills, clear of their strokes, of the
# fields' text (drawn from their left ends) and of the button's label (centred, 14-pixel).
# "shown": all three show their fill (within 2 a channel); "gone": none does; "error": shown,
# and the error line (at (20, 196), 360 x 32) holds at least 20 pixels of its text colour
# E06060 (within 8 a channel: the glyphs' edges are blended with the panel).
#   signin_panel.py <screenshot> shown|gone|error
import sys

from PIL import Image

PANEL = (312, 234)
PLATE = [(0x0A, 0x0E, 0x16)]
BUTTON = [(0x2A, 0x5B, 0xB0), (0x3A, 0x7B, 0xD5)]
POINTS = [((40 + 310, 88 + 14), PLATE), ((40 + 310, 148 + 14), PLATE), ((150 + 13, 246 + 6), BUTTON)]
ERROR_TEXT = (0xE0, 0x60, 0x60)

image = Image.open(sys.argv[1]).convert('RGB')
width, height = image.size


def window(x, y):
    """The window pixel of the panel's point."""
    return round((PANEL[0] + x) * width / 1024), round((PANEL[1] + y) * height / 768)


def near(pixel, colour, within):
    return max(abs(a - b) for a, b in zip(pixel, colour)) <= within


shown = [any(near(image.getpixel(window(x, y)), colour, 2) for colour in colours) for (x, y), colours in POINTS]
if sys.argv[2] == 'gone':
    sys.exit(0 if not any(shown) else 1)
if not all(shown):
    sys.exit(1)
if sys.argv[2] == 'error':
    (left, top), (right, bottom) = window(20, 196), window(380, 228)
    text = sum(1 for y in range(top, bottom) for x in range(left, right) if near(image.getpixel((x, y)), ERROR_TEXT, 8))
    sys.exit(0 if text >= 20 else 1)
sys.exit(0)
