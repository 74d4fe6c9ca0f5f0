#!/usr/bin/env python3
"""Pictures for the window framework's image, texture and hit-mask tests, drawn with Pillow.
Beside each mask picture, <name>.transitions holds the pixel indices (row by row) where
solidity changes, as Pillow reads the picture: value != 0 for 8-bit pictures, alpha >= 128
for 32-bit ones. Usage: make_axlwin_images.py <output folder>"""
import os
import sys

from PIL import Image


def transitions(img):
    w, h = img.size
    px = img.load()
    out, state = [], False
    for y in range(h):
        for x in range(w):
            v = px[x, y]
            solid = (v[3] >= 128) if isinstance(v, tuple) else (v != 0)
            if solid != state:
                out.append(y * w + x)
                state = solid
    return out


def save_mask(folder, name, img):
    img.save(os.path.join(folder, name + '.png'))
    back = Image.open(os.path.join(folder, name + '.png'))
    with open(os.path.join(folder, name + '.transitions'), 'w') as f:
        f.write(' '.join(str(i) for i in transitions(back)) + '\n')


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    # Two colour pictures: a gradient 100 x 60 and a checker 64 x 64.
    pic = Image.new('RGBA', (100, 60))
    pic.putdata([(x * 2, y * 4, 128, 255) for y in range(60) for x in range(100)])
    pic.save(os.path.join(folder, 'picture100x60.png'))
    checker = Image.new('RGBA', (64, 64))
    checker.putdata([((255, 0, 0, 255) if (x // 8 + y // 8) % 2 else (0, 0, 255, 200)) for y in range(64)
                     for x in range(64)])
    checker.save(os.path.join(folder, 'picture64x64.png'))
    checker.save(os.path.join(folder, 'picture64x64.tga'))

    # The 4 x 2 8-bit mask: rows (0, 1, 1, 0) and (0, 0, 0, 1).
    small = Image.new('L', (4, 2))
    small.putdata([0, 1, 1, 0, 0, 0, 0, 1])
    save_mask(folder, 'mask4x2', small)
    full = Image.new('L', (3, 3), 7)
    save_mask(folder, 'maskfull', full)
    clear = Image.new('L', (3, 3), 0)
    save_mask(folder, 'maskclear', clear)

    # 32-bit pixels of alpha 127 and 128.
    alpha = Image.new('RGBA', (2, 1))
    alpha.putdata([(10, 20, 30, 127), (10, 20, 30, 128)])
    save_mask(folder, 'maskalpha', alpha)

    # More than 65,536 pixels: a 300 x 300 disc, solid inside radius 100 of (150, 150).
    big = Image.new('RGBA', (300, 300))
    big.putdata([(0, 0, 0, 255 if (x - 150) ** 2 + (y - 150) ** 2 < 100 ** 2 else 0) for y in range(300)
                 for x in range(300)])
    save_mask(folder, 'maskbig', big)


if __name__ == '__main__':
    main()
