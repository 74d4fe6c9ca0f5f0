#!/usr/bin/python3
"""Reference images for the image library's tests, made and read by the Python Imaging
Library (and, for the PNG layouts it cannot write, by a few lines of zlib).

  pil_tool.py make KIND PATH        write a fixture of KIND
  pil_tool.py dump PATH RAW [FRAME] decode PATH (frame FRAME) with PIL and write its pixels
                                    to RAW as blue, green, red, alpha bytes; print
                                    "WIDTH HEIGHT MODE"
"""
import struct
import sys
import zlib

from PIL import Image

W, H = 23, 17


def pattern(x, y, c):
    return (x * 37 + y * 91 + c * 53 + x * y * 7) & 0xFF


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, depth, colour_type, rows):
    raw = b"".join(b"\x00" + row for row in rows)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def rgb_image(mode):
    im = Image.new(mode, (W, H))
    channels = len(mode)
    for y in range(H):
        for x in range(W):
            value = tuple(pattern(x, y, c) for c in range(channels))
            if mode == "RGBA":
                value = value[:3] + ((x * 11 + y * 5) & 0xFF,)
            im.putpixel((x, y), value if channels > 1 else value[0])
    return im


def make(kind, path):
    if kind == "png16rgba" or kind == "png16rgb":
        channels = 4 if kind == "png16rgba" else 3
        rows = []
        for y in range(H):
            row = b""
            for x in range(W):
                for c in range(channels):
                    row += struct.pack(">H", (pattern(x, y, c) << 8) | pattern(y, x, c))
            rows.append(row)
        write_png(path, W, H, 16, 6 if channels == 4 else 2, rows)
    elif kind == "png4grey":
        rows = []
        for y in range(H):
            values = [(x + y) & 15 for x in range(W)] + [0]
            rows.append(bytes((values[i] << 4) | values[i + 1] for i in range(0, W, 2)))
        write_png(path, W, H, 4, 0, rows)
    elif kind == "pngpalette":
        im = Image.new("P", (W, H))
        im.putpalette([(i * 7 + c * 40) & 0xFF for i in range(16) for c in range(3)])
        for y in range(H):
            for x in range(W):
                im.putpixel((x, y), (x * 3 + y) % 16)
        im.save(path, transparency=bytes([0, 128, 255, 64]))
    elif kind == "gifinterlaced":
        im = Image.new("P", (W, H))
        im.putpalette([(i * 5 + c * 80) & 0xFF for i in range(256) for c in range(3)])
        for y in range(H):
            for x in range(W):
                im.putpixel((x, y), (x * 13 + y * 3) & 0xFF)
        im.save(path, interlace=True, optimize=False)
    elif kind == "tgarle":
        rgb_image("RGBA").save(path, compression="tga_rle")
    elif kind == "tgabottomup":
        rgb_image("RGB").save(path, orientation=-1)
    elif kind == "tgatopdown":
        rgb_image("RGB").save(path, orientation=1)
    elif kind == "jpeggrey":
        rgb_image("L").save(path, quality=90)
    elif kind == "jpegcmyk":
        rgb_image("CMYK").save(path, quality=90)
    else:
        raise SystemExit("unknown kind " + kind)


def dump(path, raw, frame):
    im = Image.open(path)
    im.seek(frame)
    im.load()
    mode = im.mode
    if mode == "CMYK":
        # PIL inverts Adobe CMYK on reading; give back the stored samples.
        data = bytes(255 - v for v in im.tobytes())
    else:
        rgba = im.convert("RGBA").tobytes()
        data = bytearray(rgba)
        data[0::4], data[2::4] = rgba[2::4], rgba[0::4]
    with open(raw, "wb") as f:
        f.write(bytes(data))
    print(im.size[0], im.size[1], mode)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 0)
