#!/usr/bin/env python3
"""Writes the GAIT image fixtures of the gait tests with struct, independently of the code.

Layout (little-endian): "GAIT", size, version, 1, S, G[, R]; step keys (speed, length);
gait-group keys (speed, stepheight, taxon, 26 floats, F, P, feet, paths); root keys
(speed, position count, rotation count, 0, keys). Keys: 0, tic, values, 16-byte channels
(in tangent, out tangent, in mode, out mode, u16 flags, 4 zero bytes).
"""
import struct, os

here = os.path.dirname(os.path.abspath(__file__))

def channel(i, o, im, om, flags):
    return struct.pack('<ffBBH4x', i, o, im, om, flags)

def key(tic, values, chans):
    out = struct.pack('<Ii', 0, tic) + struct.pack('<%df' % len(values), *values)
    for c in chans:
        out += channel(*c)
    return out

def path(pos, rot, bnd):
    out = struct.pack('<III', len(pos), len(rot), len(bnd))
    return out + b''.join(pos) + b''.join(rot) + b''.join(bnd)

def image(version, steps, groups, roots, declared=None, counts=None):
    body = b''
    for s in steps:
        body += struct.pack('<ff', *s)
    for g in groups:
        body += g
    for r in roots:
        body += r
    s, g, r = counts if counts else (len(steps), len(groups), len(roots))
    header = struct.pack('<4sIII', b'GAIT', 0, version, 1) + struct.pack('<II', s, g)
    if version == 12:
        header += struct.pack('<I', r)
    size = len(header) + len(body)
    data = bytearray(header + body)
    struct.pack_into('<I', data, 4, declared if declared is not None else size)
    return bytes(data)

# The authored set of the round-trip test: tuning value i is 0.25 * i.
tuning = [0.25 * i for i in range(26)]
pos0 = key(0, [1.0, 2.0, 3.0], [(0.5, -0.5, 1, 2, 7), (0.0, 0.0, 0, 0, 0), (1.5, 2.5, 3, 0, 259)])
rot0 = key(10, [0.0, 0.0, 0.0, 1.0], [(0.0, 0.0, 1, 1, 1)] * 4)
bnd0 = key(20, [0.5], [(0.25, 0.75, 2, 3, 0)])
group = struct.pack('<ffi', 2.0, 0.7, 4) + struct.pack('<26f', *tuning) + struct.pack('<II', 2, 2)
group += struct.pack('<ffff', 0.0, 0.5, 0.5, 0.6)
group += path([pos0], [rot0], [bnd0]) + path([pos0, pos0], [rot0], [bnd0])
root = struct.pack('<fIII', 0.0, 2, 1, 0) + key(0, [0.0, 0.0, 0.0], [(0, 0, 1, 1, 1)] * 3) \
    + key(100, [0.0, 0.0, 0.0], [(0, 0, 0, 0, 0)] * 3) + key(0, [0.0, 0.0, 0.0, 1.0], [(0, 0, 1, 1, 1)] * 4)
v12 = image(12, [(0.0, 0.8), (2.0, 1.5)], [group], [root])

# Version 11: one step key, no gait-group keys, data from offset 24.
v11 = image(11, [(3.0, 1.25)], [], [])

# Four feet with four or two paths (feet path indices come from F == P).
def feet_group(paths):
    g = struct.pack('<ffi', 1.0, 1.0, 4) + struct.pack('<26f', *tuning) + struct.pack('<II', 4, paths)
    g += struct.pack('<8f', 0.0, 0.5, 0.25, 0.5, 0.5, 0.5, 0.75, 0.5)
    return g + b''.join(path([pos0], [rot0], [bnd0]) for _ in range(paths))
feet44 = image(12, [], [feet_group(4)], [])
feet42 = image(12, [], [feet_group(2)], [])

fixtures = {
    'v12_roundtrip.gait': v12,
    'v11_one_step.gait': v11,
    'feet4_paths4.gait': feet44,
    'feet4_paths2.gait': feet42,
    # Malformed: a truncated header, a version above 12, counts describing data past the size,
    # a declared size below the header and one beyond the bytes.
    'bad_truncated_header.gait': v12[:10],
    'bad_version13.gait': image(13, [(0.0, 0.8)], [], []),
    'bad_counts_past_size.gait': image(12, [(0.0, 0.8)], [], [], counts=(1000000, 0, 0)),
    'bad_feet_past_size.gait': image(12, [], [group[:116] + struct.pack('<II', 0x40000000, 0)], []),
    'bad_size_below_header.gait': image(12, [], [], [], declared=20),
    'bad_size_beyond_bytes.gait': image(12, [(0.0, 0.8)], [], [], declared=4096),
}
for name, data in fixtures.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
