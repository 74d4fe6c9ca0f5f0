#!/usr/bin/env python3
"""Writes the stored forms of the game's effect descriptions from their field tables.

Scalars are big-endian; groups of floats (colours, sizes, pivots, vectors) are raw
little-endian floats; lists are a big-endian u32 count followed by their elements.
Run from this folder: python3 make_goldens.py
"""
import struct


def be_u32(v): return struct.pack('>I', v)
def be_i32(v): return struct.pack('>i', v)
def be_u16(v): return struct.pack('>H', v)
def be_u64(v): return struct.pack('>Q', v)
def be_f(v): return struct.pack('>f', v)
def raw(*vs): return b''.join(struct.pack('<f', v) for v in vs)
def floats(vs): return be_u32(len(vs)) + b''.join(be_f(v) for v in vs)
def raws(vs): return be_u32(len(vs)) + b''.join(raw(*v) for v in vs)
def words(vs): return be_u32(len(vs)) + b''.join(be_u32(v) for v in vs)


def aura():
    out = be_u32(0x06000003) + be_f(2.0) + be_u16(3)
    channels = [
        dict(color=(1, 0, 0), alpha=0.5, glow=0.25, size=(1, 2), rotate=0.125, pivot=(0.5, 0.5),
             colors=[(1, 0, 0), (0, 0, 1)], alphas=[1.0, 0.0], glows=[], sizes=[(1, 1)], rotates=[]),
    ] + [dict(color=(1, 1, 1), alpha=1.0, glow=0.0, size=(0, 0), rotate=0.0, pivot=(0, 0),
              colors=[], alphas=[], glows=[], sizes=[], rotates=[])] * 3
    for c in channels:
        out += raw(*c['color']) + be_f(c['alpha']) + be_f(c['glow']) + raw(*c['size'])
        out += be_f(c['rotate']) + raw(*c['pivot'])
        out += raws(c['colors']) + floats(c['alphas']) + floats(c['glows']) + raws(c['sizes'])
        out += floats(c['rotates'])
    out += be_u64(0x0000000100000002)
    return out


def creature():
    out = be_u32(0x00000047) + be_f(3.0) + be_u16(0)
    out += raw(1, 0.5, 0) + be_f(0.75) + raw(0, 0, 1) + raw(1, 2, 3, 4) + raw(0, 0, 0, 0)
    # transition, size, blend-in x5, blend-out x5
    out += be_f(0.3) + be_f(1.0) + b''.join(be_f(v) for v in (0.5, 0, 0, 0, 0)) \
        + b''.join(be_f(v) for v in (1.0, 0, 0, 0, 0))
    out += be_u32(0) + be_i32(2)
    out += raws([]) + floats([1.0, 0.0]) + raws([]) + raws([]) + raws([])
    out += words([0x11111111, 0x2EA8FB98]) + floats([]) + floats([])
    return out


def model():
    out = be_u32(0x14) + be_f(2.0) + raw(1, 0.5, 0.25) + be_f(0.5) + be_u32(0x12345678) + be_u32(0x9ABCDEF0)
    out += be_u32(2)
    # entry: length range (raw 8), values, vary, speed scale, channel, mode
    out += raw(2, 2) + floats([0.0, 1.0]) + be_f(0.0) + be_f(0.0) + be_u32(0xD2C7417C) + bytes([0])
    out += raw(1.5, 2.5) + floats([0.5]) + be_f(0.25) + be_f(1.0) + be_u32(0x01020304) + bytes([2])
    out += bytes([2]) + be_u32(0xCAFEF00D)
    return out


def light(version):
    out = be_u32(0x3) + bytes([3]) + be_f(2.0) + be_u16(2)
    out += raws([(1, 0, 0), (0, 1, 0), (0, 0, 1)]) + floats([1.0, 0.5]) + floats([2.0])
    if version >= 4:
        out += raw(1, 1, 1) + raw(0.5, 0.5, 0.5) + raw(0.25, 0.25, 0.25) + be_f(100.0) + raw(1, 0, 0)
        out += be_f(3.0) + be_f(0.25) + be_f(5.0)
        out += be_u64(0x00000007FFFFFFFF) + bytes([1, 1, 0, 0, 0]) + be_u32(0)
    else:
        out += be_f(0.25)
    return out


if __name__ == '__main__':
    for name, data in (('aura_v1.bin', aura()), ('creature_v2.bin', creature()), ('model_v1.bin', model()),
                       ('light_v4.bin', light(4)), ('light_v3.bin', light(3))):
        with open(name, 'wb') as f:
            f.write(data)
