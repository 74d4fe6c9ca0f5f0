#!/usr/bin/env python3
"""Writes the "pctp" image fixtures of the part-capability tests with struct (big-endian).

magic "pctp", u32 version, f32 priority (version 4 on), then four sections:
capabilities n x {string, code}; map n x {key, code, index}; aggregates n x {member, m, m codes};
deform specs n x {code, m, m x {name hash, param0, param1 (version 3 on), flags}}.
A string is a u32 length and its bytes.
"""
import struct, os

here = os.path.dirname(os.path.abspath(__file__))

def fourcc(text):
    b = text.encode()[:4].ljust(4, b'\0')
    return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24

def fnv1_lower(text):
    h = 0x811C9DC5
    for c in text.lower().encode():
        h = (h * 16777619) & 0xFFFFFFFF
        h ^= c if c < 0x80 else (c | 0xFFFFFF00)
    return h

def string(text):
    b = text.encode()
    return struct.pack('>I', len(b)) + b

def image(version, priority, caps, mapping, aggregates, specs, counts=None):
    out = b'pctp' + struct.pack('>I', version)
    if version >= 4:
        out += struct.pack('>f', priority)
    n = counts or {}
    out += struct.pack('>I', n.get('caps', len(caps)))
    for name, code in caps:
        out += string(name) + struct.pack('>I', fourcc(code))
    out += struct.pack('>I', len(mapping))
    for key, code, index in mapping:
        out += struct.pack('>III', fnv1_lower(key), fourcc(code), index)
    out += struct.pack('>I', len(aggregates))
    for member, codes in aggregates:
        out += struct.pack('>II', fourcc(member), len(codes)) + b''.join(struct.pack('>I', fourcc(c)) for c in codes)
    out += struct.pack('>I', n.get('specs', len(specs)))
    for code, entries in specs:
        out += struct.pack('>II', fourcc(code), len(entries))
        for name, p0, p1, flags in entries:
            out += struct.pack('>If', fnv1_lower(name), p0)
            if version >= 3:
                out += struct.pack('>f', p1)
            out += struct.pack('>I', flags)
    return out

caps = [('wheel', 'weel'), ('grasper', 'gras')]
mapping = [('wheel', 'weel', 0), ('weel', 'weel', 0), ('grasper', 'gras', 1), ('gras', 'gras', 1)]
aggregates = [('gras', ['limb'])]
specs = [('gras', [('bend', 0.5, 2.0, 3)])]

fixtures = {
    'v4_priority5.pctp': image(4, 5.0, caps, mapping, aggregates, specs),
    'v2_no_param1.pctp': image(2, 0.0, caps, mapping, aggregates, [('weel', [('spin', 0.25, 0.0, 1)])]),
    'bad_version1.pctp': image(1, 0.0, caps, mapping, aggregates, specs),
    'bad_caps_past_end.pctp': image(4, 9.0, caps, mapping, aggregates, specs, counts={'caps': 0x10000000}),
    'bad_specs_past_end.pctp': image(4, 9.0, caps, mapping, aggregates, specs, counts={'specs': 3}),
    'bad_string_past_end.pctp': b'pctp' + struct.pack('>IfI', 4, 9.0, 1) + struct.pack('>I', 0x7FFFFFF0) + b'abc',
    'bad_truncated.pctp': b'pctp\0\0',
}
for name, data in fixtures.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
