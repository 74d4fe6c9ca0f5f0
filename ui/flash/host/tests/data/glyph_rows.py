#!/usr/bin/env python3
# The coverage of a text drawn by FreeType through Pillow, row by row over its inked box:
# usage glyph_rows.py <font file> <pixel size> <text>; prints "width height", then each row of
# the box as width coverages (0..255), the pen at x 0 on a baseline at y 0 outside the box.
import sys
from PIL import Image, ImageDraw, ImageFont

font = ImageFont.truetype(sys.argv[1], int(sys.argv[2]))
image = Image.new("L", (400, 400), 0)
ImageDraw.Draw(image).text((100, 200), sys.argv[3], fill=255, font=font, anchor="ls")
box = image.getbbox()
print(box[2] - box[0], box[3] - box[1])
for y in range(box[1], box[3]):
    print(" ".join(str(image.getpixel((x, y))) for x in range(box[0], box[2])))
