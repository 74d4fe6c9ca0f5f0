#!/usr/bin/env python3
"""The expected bytes of a two-frame, two-joint baked animation block, written with struct.

Frame 1 of 2 is stored at 0.5 s with scale 2 and the first root-channel mark, the root
motion A = ((1, 2, 3), 1, (0, 0, 0, 1), 1) and B = ((4, 5, 6), 0.5, (0, 0.6, 0, 0.8), 0.5),
joints 0 and 2 of three selected by the mask: joint 0 at the origin, unrotated, first pose
flag; joint 2 at (3, 3, 3), rotated by (0, 0, 0.6, -0.8), second pose flag."""
import struct


def pack_position(p):
    c = []
    for i, v in enumerate(p):
        u = min(max(v / 6.0 + 0.5, 0.0), 1.0)
        c.append(int(u * (2046 if i < 2 else 1022)))
    return c[0] << 21 | c[1] << 10 | c[2]


def pack_rotation(q):
    if q[3] >= 0:
        return bytes(int((c + 1) * 0.5 * 254) for c in q[:3])
    return bytes(int((0.5 - 0.5 * c) * 254) for c in q[:3])


joints = 2
frame_size = 84 + 8 * joints
out = b"BANI" + struct.pack("<IIIIf", frame_size * 2 + 56, 7, joints, 2, 0.5)
out += struct.pack("<8I", 5, 0, 0, 0, 0, 0, 0, 0)
out += bytes(frame_size)
out += struct.pack("<Iff", 1 | 2, 0.5, 2.0)
out += struct.pack("<18f", 1, 2, 3, 1, 0, 0, 0, 1, 1, 4, 5, 6, 0.5, 0, 0.6, 0, 0.8, 0.5)
out += struct.pack("<I", pack_position((0, 0, 0))) + pack_rotation((0, 0, 0, 1)) + bytes([1])
out += struct.pack("<I", pack_position((3, 3, 3))) + pack_rotation((0, 0, 0.6, -0.8)) + bytes([2])
print(len(out))
print(out.hex())
