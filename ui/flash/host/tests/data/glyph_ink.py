#!/usr/bin/env python3
# The box of the inked pixels (coverage above half) of a text drawn by FreeType through Pillow:
# usage glyph_ink.py <font file> <pixel size> <text>; prints "left top right bottom" with the
# pen at x 0 on a baseline at y 0 (right and bottom past the last inked pixel).
import sys
from PIL import Image, ImageDraw, ImageFont

font = ImageFont.truetype(sys.argv[1], int(sys.argv[2]))
text = sys.argv[3]
image = Image.new("L", (400, 400), 0)
ImageDraw.Draw(image).text((100, 200), text, fill=255, font=font, anchor="ls")
box = image.point(lambda v: 255 if v >= 128 else 0).getbbox()
print(box[0] - 100, box[1] - 200, box[2] - 100, box[3] - 200)
