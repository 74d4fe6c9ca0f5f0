#!/usr/bin/env python3
# Prints the RGB colour of pixels of an 8-bit RGB or RGBA PNG (non-interlaced), read with zlib.
#   png_pixels.py <file> x,y ...   ->   one "x,y rrggbb" line per point
import struct, sys, zlib
def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, hdr = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR': hdr = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT': idat += body
    w, h, depth, ctype = hdr[:4]
    bpp = {2: 3, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    rows, prev, i, stride = [], bytearray(w * bpp), 0, w * bpp
    for _ in range(h):
        f = raw[i]; line = bytearray(raw[i + 1:i + 1 + stride]); i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0; b = prev[x]; c = prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return w, h, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
# The colour argb (alpha in the top byte) blended over the rgb colour under it.
def blend(argb, under):
    a = (argb >> 24) / 255.0
    over = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
    return tuple(o * a + u * (1.0 - a) for o, u in zip(over, under))
# A pixel within one step (or the given tolerance) of a worked-out colour in every channel.
def near(got, want, tolerance=1.0):
    return all(abs(g - c) <= tolerance for g, c in zip(got, want))
if __name__ == '__main__':
    w, h, px = read_png(sys.argv[1])
    for point in sys.argv[2:]:
        x, y = (int(v) for v in point.split(','))
        print('%d,%d %02x%02x%02x' % ((x, y) + px(x, y)))
