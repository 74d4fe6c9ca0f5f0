#!/usr/bin/env python3
# Writes the small PNG files of the graphics factory tests with zlib only:
#   rgb.png      2 x 1 RGB:     (255, 0, 0), (0, 128, 0)
#   rgba.png     2 x 1 RGBA:    (10, 20, 30, 40), (200, 100, 50, 255)
#   palette.png  2 x 1 palette: entries red, blue; pixels 0, 1
import os, struct, zlib

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

def png(width, height, colour_type, rows, palette=None):
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b'PLTE', palette)
    out += chunk(b'IDAT', zlib.compress(b''.join(b'\x00' + row for row in rows)))
    return out + chunk(b'IEND', b'')

here = os.path.dirname(os.path.abspath(__file__))
files = {
    'rgb.png': png(2, 1, 2, [bytes([255, 0, 0, 0, 128, 0])]),
    'rgba.png': png(2, 1, 6, [bytes([10, 20, 30, 40, 200, 100, 50, 255])]),
    'palette.png': png(2, 1, 3, [bytes([0, 1])], palette=bytes([255, 0, 0, 0, 0, 255])),
}
for name, data in files.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
