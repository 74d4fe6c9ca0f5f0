#!/usr/bin/python3
# Whether a screenshot of the window shows the spaceship's navigation bar. Its movie's
# 1024 x 768 stage is fitted exactly to the window, so a stage point (x, y) is the window pixel
# (x w / 1024, y h / 768). The bar's plate (101620) runs from (222, 8) to (802, 72) and holds
# the three 180 x 40 room buttons from y 18 at x 232, 422 and 612, filled with 203048 when they
# can be pressed; the inventory button, 150 x 40 from (822, 18), lies on its own plate from
# (812, 8) to (982, 72). The points are inside those fills, clear of the buttons' centred labels
# and of their edges; each must show its fill within 2 a channel.
#   ship_navigation.py <screenshot>
import sys

from PIL import Image

PLATE = (0x10, 0x16, 0x20)
BUTTON = (0x20, 0x30, 0x48)
POINTS = [((238, 22), BUTTON), ((428, 22), BUTTON), ((618, 22), BUTTON), ((828, 22), BUTTON), ((966, 54), BUTTON),
          ((417, 40), PLATE), ((607, 40), PLATE), ((817, 40), PLATE)]



def near(pixel, colour):
    return max(abs(a - b) for a, b in zip(pixel, colour)) <= 2


def stage_pixel(image, x, y):
    width, height = image.size
    return image.getpixel((round(x * width / 1024), round(y * height / 768)))


if __name__ == '__main__':
    image = Image.open(sys.argv[1]).convert('RGB')
    sys.exit(0 if all(near(stage_pixel(image, x, y), colour) for (x, y), colour in POINTS) else 1)
