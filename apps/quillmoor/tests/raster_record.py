"""Reads a raster record (type 0x2f4e681c) as the bake stores it: a 24-byte header (version,
width, height, level count, flags, a four-byte format), then each level as a size word and
its bytes; a colour map is one of A8R8G8B8 pixels (format code 21), stored uncompressed, of a
square side that is a power of two, with its whole chain of levels (side 1 last), each level
4 x s x s bytes for its side s."""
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


def read_colour_map(name, side=None):
    """(side, level data list, record bytes) of a colour map, of the given side if one is named;
    raises ValueError saying how the record is not one."""
    width, height, levels, form, sizes, blobs, data = read_raster(name)
    (code,) = struct.unpack("<I", form)
    if code != 21:
        raise ValueError("the map's format is %d, not 21 (A8R8G8B8)" % code)
    if width != height or width < 1 or width & (width - 1):
        raise ValueError("the map is %d x %d, not a square of a power of two" % (width, height))
    if side is not None and width != side:
        raise ValueError("the map's side is %d, not %d" % (width, side))
    if levels != width.bit_length():
        raise ValueError("the map of side %d has %d levels, not its whole chain of %d"
                         % (width, levels, width.bit_length()))
    for i, (size, blob) in enumerate(zip(sizes, blobs)):
        level_side = width >> i
        if size != 4 * level_side * level_side or len(blob) != size:
            raise ValueError("level %d holds %d bytes (%d read), not %d"
                             % (i, size, len(blob), 4 * level_side * level_side))
    if 24 + sum(4 + s for s in sizes) != len(data):
        raise ValueError("the record holds %d bytes, its levels %d" % (len(data), 24 + sum(4 + s for s in sizes)))
    return width, blobs, data
