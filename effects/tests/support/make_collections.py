#!/usr/bin/python3
"""Writes the effect collection fixtures of the effects core tests with the struct module,
apart from our own writer: numbers big-endian, the raw float groups little-endian.

  minimal.collection        the empty collection
  skipped_block.collection  a block of a version above the reader's maximum, then a block read,
                            two effects, the id and name tables and one import
  same_content.collection   the same without the skipped block (what our writer writes)
  particles_and_map.collection (for the component tests) one particle description (type 1,
                            version 1) with empty curves and a high flag word of all ones, one
                            with every field set, and one map description (resource type 0)
  ribbon_model_attach.collection (component tests, fuzz corpus) a model description (type 8),
                            a version-2 ribbon (type 14) and an attach block (type 15) of one
                            description without bytes; ribbon_v1 the same with a version-1 ribbon

The test component type 60 stores one big-endian u32 a description (versions 1 to 1).
With --check the files are compared with the checked-in ones instead (exit 1 on a difference)."""
import os
import struct
import sys

def u8(v): return struct.pack('>B', v)
def u16(v): return struct.pack('>H', v)
def u32(v): return struct.pack('>I', v)
def i32(v): return struct.pack('>i', v)
def u64(v): return struct.pack('>Q', v)
def f32(v): return struct.pack('>f', v)
def raw(*vs): return struct.pack('<%df' % len(vs), *vs)

def block(type_, version, descriptions):
    body = u32(len(descriptions)) + b''.join(descriptions)
    return u16(type_) + u16(version) + u32(len(body)) + body

IDENTITY = (1, 0, 0, 0, 1, 0, 0, 0, 1)

def entry(type_, index, flags=0, points=(), placement_flags=0, offset=(0, 0, 0), lod=(1, 255),
          probability=0, group=0, mask=0, value=0):
    b = u8(type_) + u32(flags) + u16(placement_flags) + f32(1.0) + raw(*IDENTITY) + raw(*offset)
    b += u8(lod[0]) + u8(lod[1]) + u32(len(points)) + b''.join(f32(x) for p in points for x in p)
    b += b''.join(f32(1.0) for _ in range(6)) + u32(value) + u32(mask) + u16(group) + u16(probability)
    b += f32(1.0) + i32(index)
    return b

def effect(entries, flags=0, message=0, clamp=(0, 0), range_=0.0, value2=0, distances=(),
           weights=(0, 0, 0), seed=0):
    b = u32(flags) + u32(0) + u32(message) + raw(*clamp) + f32(range_) + u8(value2)
    b += u32(len(distances)) + b''.join(f32(d) for d in distances) + raw(*weights) + u32(seed)
    return b + u32(len(entries)) + b''.join(entries)

def tail(effects, ids, names, imports):
    b = u16(1) + u32(len(effects)) + b''.join(effects)
    b += b''.join(i32(k) + u64(v) for k, v in ids) + i32(-1)
    b += b''.join(i32(i) + n.encode() + b'\0' for i, n in names) + i32(-1)
    return b + u32(len(imports)) + b''.join(u64(i) for i in imports)

def content(with_skipped):
    b = u16(4)
    if with_skipped:
        b += block(60, 2, [u32(0xDEAD)])
    b += block(60, 1, [u32(7), u32(9)]) + u16(0xFFFF) + u16(0xFFFF)
    effects = [
        effect([entry(60, 1, flags=0x41, points=[(1, 0.5, 0.25)], placement_flags=0x4, offset=(1, 2, 3),
                      probability=32768, group=2, mask=0x12, value=0x2),
                entry(0, 1)],
               flags=0x5, message=0x1234, clamp=(0.5, 2.0), range_=3.0, value2=1, distances=(10.0, 20.0),
               weights=(1.0, 0.0, 0.0), seed=42),
        effect([entry(0, 0x7F000000)]),
    ]
    return b + tail(effects, [(3, 0x1122334455667788)], [(0, 'hazard_blizzard'), (1, '')],
                    [0xFFFFFFFFFFFFFFFF])

def curve(*keys): return u32(len(keys)) + b''.join(f32(k) for k in keys)
def colours(*keys): return u32(len(keys)) + b''.join(raw(*k) for k in keys)

def particle(high=0, low=0, filled=True):
    """A particle description in stored order: the defaults, or (filled) a value per field."""
    f = filled
    b = u32(high) + u32(low)
    b += raw(1.5, 2.5) if f else raw(2.0, 2.0)                  # life
    b += f32(0.5 if f else 0.0)                                  # preroll
    b += raw(-1, -1) + raw(0.25, 0.75 if f else -1)              # start and loop delays
    b += raw(0, 0, 1) + raw(0, 0.5 if f else 0, 1)               # emit directions
    b += raw(1, 2) + raw(-1, -1, 0) + raw(1, 1, 0)               # speed, source box
    b += f32(-1.0)                                               # source radius
    b += curve(10.0, 20.0) if f else curve()                     # rate
    b += f32(1.0) + u16(3 if f else 0) + f32(0.0)                # loop duration, count, speed emission
    b += curve(1.0, 2.0) if f else curve()                       # size
    b += f32(0.1) + (curve(0.5) if f else curve()) + f32(0.0)    # size variation, aspect, variation
    b += f32(0.0) + f32(0.125)                                   # rotate variation, offset
    b += curve(0.0, 1.0) if f else curve()                       # rotate
    b += curve(1.0, 0.0) if f else curve()                       # alpha
    b += f32(0.0) + (colours((1, 0.5, 0.25)) if f else colours()) + raw(0.1, 0.2, 0.3)
    b += u64(0x5151) + u8(0) + u8(0) + u8(0) + u8(2) + u16(0) + f32(0.0) + u64(0xFFFFFFFFFFFFFFFF)  # draw
    b += u8(0) + u8(0) + u8(4) + u8(2) + u8(0) + u8(1) + u8(0) + u8(0)  # physics .. random frames
    b += f32(8.0) + raw(0, 0, -9.8) + f32(0) + f32(0) + f32(0) + raw(0, 0, 0)
    b += f32(0.5) + f32(0.0) + f32(0.0)                          # drag, stretch, warp
    b += u32(1) + f32(2.0) + raw(1, 0, 0) + raw(0, 0, 0.5) if f else u32(0)  # waves
    b += u8(0) + u8(255) + u8(0) + u8(255) + colours() + curve() + u32(0)   # edge fade, loop box, surfaces
    b += b''.join(f32(v) for v in (1.0, 0.0, 0.0, 0.0, 0.0, -1.0e9, 0.0)) + raw(-10000, 10000)
    b += u64(0x7A7A if f else 0xFFFFFFFFFFFFFFFF) + u64(0xFFFFFFFFFFFFFFFF) * 2
    b += raw(5, 5) + raw(0, 0) + f32(0.25) + f32(0) + f32(0) + curve() + u8(2)  # walk
    b += raw(0, 0, 0) + curve() + f32(1.0) + f32(0.0) + u32(0)   # attractor point, attractor, path
    return b

def map_description(map_id, flags, type_, image, bounds, channel=4, operation=0, inputs=(), constants=()):
    ids = list(inputs) + [0xFFFFFFFFFFFFFFFF] * (4 - len(inputs))
    consts = list(constants) + [(0, 0, 0, 0)] * (4 - len(constants))
    b = u64(map_id) + u32(flags) + u8(type_) + u64(image) + raw(*bounds) + u8(channel) + u8(operation)
    return b + b''.join(u64(i) for i in ids) + b''.join(raw(*c) for c in consts)

def particles_and_map():
    b = u16(4) + block(1, 1, [particle(0xFFFFFFFF, 0x1, False), particle(0x2, 0x80000004, True)])
    b += u16(0xFFFF)
    b += block(0, 0, [map_description(0x7A7A, 0x4B, 6, 0xFFFFFFFFFFFFFFFF, (-2, -2, 2, 2), 4, 2,
                                      (0xFFFFFFFFFFFFFFFF, 0x99), ((2, 0, 0, 0),))])
    b += u16(0xFFFF)
    effects = [effect([entry(1, 0), entry(1, 1)])]
    return b + tail(effects, [], [(0, 'sparks')], [])

def ribbon(version, flags=0xFFFF):
    b = u32(flags) + raw(1.0, 3.0) + curve(0.0) + curve(0.5, 1.5) + f32(0.25) + f32(0.5) + f32(0.01)
    b += colours((1, 0.5, 0.25)) + curve(1.0) + colours((1, 1, 1), (0.5, 0.5, 0.5)) + curve(1.0, 0.0)
    b += colours() + curve() + curve(0.9) + curve(0.7)           # edge colour and alpha empty
    b += i32(30) + f32(0.1)                                       # segments, segment length
    b += u64(0x5151) + u8(0) + u8(4) + u8(0) + u8(1) + u16(0) + f32(0.0) + u64(0xFFFFFFFFFFFFFFFF)  # draw
    b += i32(4) + f32(-999.0) + f32(0.5)                          # tile, slip curve, slip uv
    if version >= 2:
        b += f32(2.0)                                             # uScale
    b += raw(0, 0, 1) + f32(0.5) + f32(0.25) + u64(0x77) + u64(0xFFFFFFFFFFFFFFFF) + f32(1.5)
    return b

def model():
    b = u32(0xFFFFFFFF) + u64(0x7F000000) + f32(2.0) + raw(0.5, 0.25, 1.0) + f32(0.75)
    b += u32(1) + raw(0.5, 1.5) + curve(0.0, 1.0, 0.0) + f32(0.1) + f32(0.0) + u32(21) + u8(2)
    return b + u64(0x88) + u8(3)

def ribbon_model_attach(ribbon_version):
    b = u16(4) + block(8, 1, [model()]) + block(14, ribbon_version, [ribbon(ribbon_version)])
    b += block(15, 1, [b'']) + u16(0xFFFF) + u16(0xFFFF)
    effects = [effect([entry(8, 0), entry(14, 0), entry(15, 0)])]
    return b + tail(effects, [], [(0, 'sample_trail')], [])

def main():
    check = '--check' in sys.argv
    args = [a for a in sys.argv[1:] if a != '--check']
    out = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../core/tests/data')
    files = {
        'minimal.collection': u16(4) + u16(0xFFFF) + u16(0xFFFF) + tail([], [], [], []),
        'skipped_block.collection': content(True),
        'same_content.collection': content(False),
    }
    components = os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../components/tests/data')
    files[os.path.join(components, 'particles_and_map.collection')] = particles_and_map()
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../fuzz/corpus/effect_collection')
    files[os.path.join(components, 'ribbon_model_attach.collection')] = ribbon_model_attach(2)
    files[os.path.join(corpus, 'ribbon_model_attach')] = ribbon_model_attach(2)
    files[os.path.join(corpus, 'ribbon_v1')] = ribbon_model_attach(1)
    for name, data in files.items():
        path = os.path.join(out, name)
        if check:
            with open(path, 'rb') as f:
                if f.read() != data:
                    print('%s differs from what the writer writes' % path)
                    sys.exit(1)
        else:
            with open(path, 'wb') as f:
                f.write(data)

if __name__ == '__main__':
    main()
