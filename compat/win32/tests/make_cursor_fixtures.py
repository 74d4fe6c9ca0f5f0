#!/usr/bin/python3
# Cursor file fixtures made by icotool from PNG pictures that Pillow draws, with what the files
# must load as. For each fixture: <name>.cur and <name>.expect, whose first line is
# "width height hotX hotY" as `icotool -l` lists the file and whose next lines are the expected
# pixels, one ARGB word in hex a line, top row first; 00000000 marks a transparent pixel (its
# colour does not count). Expected pixels are Pillow's reading of the cursor file (the palette
# and 32-bit BMPs), with the transparency of icotool's alpha threshold (alpha up to 127 is
# transparent) for the palette depths, and Pillow's reading of the source picture for the PNG
# entry.
#   make_cursor_fixtures.py <output folder>
import os
import re
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

def arrow(size):
    # A white arrow with a black outline on transparency: three values only.
    im = Image.new('RGBA', (size, size), (0, 0, 0, 0))
    for y in range(size):
        for x in range(size):
            if x <= y and x + y < size * 3 // 2:
                edge = x == 0 or x == y or x + y == size * 3 // 2 - 1
                im.putpixel((x, y), (0, 0, 0, 255) if edge else (255, 255, 255, 255))
    return im

def gradient(size):
    im = Image.new('RGBA', (size, size))
    for y in range(size):
        for x in range(size):
            im.putpixel((x, y), (x * 255 // (size - 1), y * 255 // (size - 1), 96, 255 - (x * 7 + y * 3) % 200))
    return im

def palette16(size):
    colours = [(r * 85, g * 85, 40, 255) for r in range(4) for g in range(4)][:15]
    im = Image.new('RGBA', (size, size), (0, 0, 0, 0))
    for y in range(size):
        for x in range(size):
            if (x + y) % 5:
                im.putpixel((x, y), colours[(x // 2 + y) % 15])
    return im

fixtures = [
    # name, picture, icotool arguments, how the expected pixels are read
    ('arrow1', arrow(32), ['-b', '1', '-X', '0', '-Y', '0'], 'cur-threshold'),
    ('palette4', palette16(16), ['-b', '4', '-X', '7', '-Y', '3'], 'cur-threshold'),
    ('palette8', palette16(24), ['-b', '8', '-X', '12', '-Y', '20'], 'cur-threshold'),
    ('gradient32', gradient(32), ['-b', '32', '-X', '5', '-Y', '9'], 'cur'),
    ('gradientpng', gradient(20), ['-X', '19', '-Y', '1', '-r'], 'png'),
]
for name, picture, arguments, reading in fixtures:
    source = os.path.join(out, name + '.png')
    cursor = os.path.join(out, name + '.cur')
    picture.save(source)
    if reading == 'png':
        subprocess.run(['icotool', '-c', '--cursor'] + arguments + [source, '-o', cursor], check=True)
    else:
        subprocess.run(['icotool', '-c', '--cursor'] + arguments + ['-o', cursor, source], check=True)
    listing = subprocess.run(['icotool', '-l', cursor], check=True, capture_output=True, text=True).stdout
    fields = dict(re.findall(r'--([a-z-]+)=(\d+)', listing))
    width, height = int(fields['width']), int(fields['height'])
    if reading == 'png':
        pixels = Image.open(source).convert('RGBA')
    else:
        pixels = Image.open(cursor).convert('RGBA')
    lines = ['%d %d %s %s' % (width, height, fields['hotspot-x'], fields['hotspot-y'])]
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixels.getpixel((x, y))
            if reading == 'cur-threshold':
                a = 255 if picture.getpixel((x, y))[3] > 127 else 0
            lines.append('00000000' if a == 0 else '%02x%02x%02x%02x' % (a, r, g, b))
    with open(os.path.join(out, name + '.expect'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
