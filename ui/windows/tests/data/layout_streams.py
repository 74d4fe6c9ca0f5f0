#!/usr/bin/env python3
"""Expected binary layout streams of the compiler tests, written with struct (little-endian)."""
import struct

W = 0x4E7E0001  # the test widget's class id


def header(i, t, h, o):
    return struct.pack('<IHHHHH', 0xE3FE3FB8, 3, i, t, h, o)


def trailer():
    return struct.pack('<HHI', 0x5FF5, 0xFFFF, 0x1C01C047)


def record(index, count, root=True):
    return struct.pack('<HHH', 0x5FF5, index, count | (0x8000 if root else 0))


def prop(pid, typ, count):
    return struct.pack('<IHH', pid, typ, count)


cases = {
    'empty': header(0, 0, 0, 0) + trailer(),
    'int32': header(0, 0, 0, 1) + struct.pack('<I', W) + record(0, 1) + prop(0x10, 5, 1) + struct.pack('<i', -5)
    + trailer(),
    'bools': header(0, 0, 0, 1) + struct.pack('<I', W) + record(0, 4)
    + b''.join(prop(0x2E000002, 2, 1) + struct.pack('<B', v) for v in (1, 1, 1, 0)) + trailer(),
    'rect': header(0, 0, 0, 1) + struct.pack('<I', W) + record(0, 1) + prop(0x2E000007, 14, 1)
    + struct.pack('<4i', 1, 2, 0, 0) + trailer(),
    'forward': header(0, 0, 0, 2) + struct.pack('<II', W, W) + record(0, 1) + prop(0x2E00000A, 19, 1)
    + struct.pack('<H', 1) + record(1, 0) + trailer(),
    'images': header(2, 0, 0, 1) + struct.pack('<3I', 3, 1, 2) * 2 + struct.pack('<I', W) + record(2, 2)
    + prop(0x2E00000F, 19, 1) + struct.pack('<H', 0) + prop(0x2E00000F, 19, 1) + struct.pack('<H', 1) + trailer(),
    'comment': header(0, 0, 0, 1) + struct.pack('<I', W) + record(0, 1) + prop(0xEEC1B00F, 18, 1)
    + struct.pack('<HH', 1, ord('x')) + trailer(),
    'struct': header(0, 0, 0, 1) + struct.pack('<I', W) + record(0, 1) + prop(0x2E00000D, 20, 1)
    + struct.pack('<I', 2 + 12) + struct.pack('<H', 1) + prop(0x3E000001, 5, 1) + struct.pack('<i', 2) + trailer(),
    'stringkey': header(0, 0, 0, 1) + struct.pack('<I', W) + record(0, 1) + prop(0x2E000009, 18, 1)
    + struct.pack('<HII', 0xFFFF, 0x11, 0x22) + trailer(),
    # The inline object ends first: it is entry 0 and its record comes first.
    'inline': header(0, 0, 0, 2) + struct.pack('<II', W, W) + record(0, 1, root=False) + prop(0x2E000001, 5, 1)
    + struct.pack('<i', 4) + record(1, 1) + prop(0x2E00000A, 19, 1) + struct.pack('<H', 0) + trailer(),
}

if __name__ == '__main__':
    for name, data in cases.items():
        print(f'{{"{name}", "{data.hex()}"}},')
