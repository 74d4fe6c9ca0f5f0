#!/usr/bin/python3
# Whether a screenshot of the window shows the inventory screen. Its movie's 1024 x 768 stage is
# fitted exactly to the window, so a stage point (x, y) is the window pixel (x w / 1024,
# y h / 768). The owned parts' grid lies at (40, 80) with its first slot at (4, 4) of it and its
# last (the 24th) at (364, 220), each slot 64 x 64 and filled with 1C2433 while no part shows
# in it; the close button, 40 x 40 at (968, 16), is filled with 2A1518 (602020 under the
# pointer), a white cross over it from corner to corner. The points: inside the two slots'
# fills clear of their strokes and the part mark at their middle, and the close button's top
# middle, clear of its stroke and of its cross; each must show its fill within 2 a channel.
#   inventory_screen.py <screenshot>
import sys

from PIL import Image

SLOT = [(0x1C, 0x24, 0x33)]
CLOSE = [(0x2A, 0x15, 0x18), (0x60, 0x20, 0x20)]
POINTS = [((40 + 4 + 6, 80 + 4 + 6), SLOT), ((40 + 364 + 58, 80 + 220 + 58), SLOT), ((968 + 20, 16 + 6), CLOSE)]

image = Image.open(sys.argv[1]).convert('RGB')
width, height = image.size


def near(pixel, colour):
    return max(abs(a - b) for a, b in zip(pixel, colour)) <= 2


sys.exit(0 if all(any(near(image.getpixel((round(x * width / 1024), round(y * height / 768))), c) for c in colours)
                  for (x, y), colours in POINTS) else 1)
