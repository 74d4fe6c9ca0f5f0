"""Reads a raster record (type 0x2f4e681c) as the bake stores it: a 24-byte header (version,
width, height, level count, flags, a four-byte format), then each level as a size word and
its bytes."""
import struct


def read_raster(name):
    """(width, height, levels, format bytes, level sizes, level data list, record bytes)."""
    data = open(name, "rb").read()
    version, width, height, levels, flags, form = struct.unpack_from("<5I4s", data, 0)
    sizes, blobs, at = [], [], 24
    for _ in range(levels):
        (size,) = struct.unpack_from("<I", data, at)
        sizes.append(size)
        blobs.append(data[at + 4:at + 4 + size])
        at += 4 + size
    return width, height, levels, form, sizes, blobs, data
