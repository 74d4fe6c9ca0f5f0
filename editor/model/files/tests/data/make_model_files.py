#!/usr/bin/env python3
"""A small model of the model files' run-length code and record layouts, independent of the
C++ code: writes the golden files the tests read (python3 make_model_files.py in this folder).

Every file holds the same sample values (see SAMPLE below); older versions drop the fields
their layout lacks."""
import struct

def encode(data):
    out, chunks, last, i = bytearray(), [], 0, 0
    def flush():
        nonlocal out
        if out:
            chunks.append(struct.pack('<H', len(out)) + bytes(out))
            out = bytearray()
    while i < len(data):
        if 2048 - len(out) < 2:
            flush()
        n = min(len(data) - i, 255)
        run = 0
        while run < n and data[i + run] == last:
            run += 1
        if run >= 3:
            out += bytes([0xFE, run]); i += run; continue
        last = data[i]; i += 1
        out.append(last)
        if last == 0xFE:
            out.append(0)
    flush()
    return b''.join(chunks)

def header():
    h = bytearray(128)
    struct.pack_into('<II', h, 0, 0x9EA3031A, 77)
    struct.pack_into('<3I', h, 8, 0x11, 0x22, 0x33)
    struct.pack_into('<3I', h, 20, 1, 2, 3)
    struct.pack_into('<9f', h, 32, 0.5, 0.25, 1, 0, 1, 0, 1, 1, 1)
    struct.pack_into('<I', h, 68, 0xABCD0001)
    struct.pack_into('<8f', h, 72, 1, 2, 3, 4, 5, 6, 7, 8)
    return h

def block(i):
    b = bytearray(480)
    struct.pack_into('<IIii', b, 0, 0x40606000, 0x1000 + i, -1 if i == 0 else 0, -1)
    struct.pack_into('<f', b, 16, 1.5)
    struct.pack_into('<3f', b, 20, 0, 0.25 * i, 1)
    struct.pack_into('<9f', b, 56, 1, 0, 0, 0, 1, 0, 0, 0, 1)
    struct.pack_into('<9f', b, 92, 1, 0, 0, 0, 1, 0, 0, 0, 1)
    b[128] = 1
    struct.pack_into('<I', b, 132, 3)
    struct.pack_into('<I', b, 144, 2)
    struct.pack_into('<2f', b, 148, 0.5, 0.75)
    struct.pack_into('<2I', b, 180, 7, 9)
    struct.pack_into('<II', b, 472, 0x89ABCDEF, 0x01234567)
    return b

def binary_model(version):
    blocks = [block(0), block(1)]
    size = {7: 480, 6: 476}.get(version, 472)
    head = header() if version >= 5 else header()[:68]
    body = b''.join(bytes(b[:size]) for b in blocks)
    return struct.pack('<4I', 0x48657ED3, version, len(blocks), 0) + encode(bytes(head)) + encode(body)

def skin_mesh(version):
    parts = []
    for i in range(2):
        p = bytearray(152)
        struct.pack_into('<5H', p, 0, 1 + i, 2, 3, 4, 5)
        struct.pack_into('<f', p, 20, 2.5)
        struct.pack_into('<3I', p, 128, 0xA, 0xB, 0xC)
        struct.pack_into('<2I', p, 144, 0xD, 0xE)
        parts.append(p)
    size = {13: 152, 12: 148}.get(version, 144)
    list_b = [10, 20, 30]
    list_c = ([100, 101], [200, 201], [300, 301])
    records = []
    for i in range(2):
        d = bytearray(60)
        struct.pack_into('<5I', d, 0, i, 1, 2, 3, 4)
        struct.pack_into('<9f', d, 20, 1, 0, 0, 0, 1, 0, 0, 0, 1)
        struct.pack_into('<f', d, 56, 0.5)
        records.append(d)
    nd = 0 if version == 9 else len(records)
    counts = struct.pack('<3I', 2, len(list_b), 2) + (b'' if version == 9 else struct.pack('<I', nd))
    out = struct.pack('<2I', 0xABB455B7, version) + counts + encode(bytes(header()))
    out += b''.join(bytes(p[:size]) for p in parts)
    out += struct.pack('<3I', *list_b) + bytes([1, 2, 3])
    for c in list_c:
        out += struct.pack('<2I', *c)
    out += struct.pack('<I', 0x5555)
    dsize = 60 if version >= 11 else 56
    out += b''.join(bytes(d[:dsize]) for d in records[:nd])
    return out

if __name__ == '__main__':
    for v in (7, 6, 4):
        open(f'model_v{v}.bin', 'wb').write(binary_model(v))
    for v in (9, 10, 13):
        open(f'skin_v{v}.bin', 'wb').write(skin_mesh(v))
