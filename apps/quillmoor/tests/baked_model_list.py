#!/usr/bin/python3
"""Reads a baked model's property list record (type 0x00b1b104) and checks the model it names.

  baked_model_list.py <record file> <group!instance.type>

The list's binary form: a big-endian 32-bit count (bit 31 set: three parent key words follow),
then each property as a big-endian 32-bit id, a big-endian 16-bit type code and 16-bit flags,
and its body: with flag 0x10 or 0x20 (arrays, external data) a 4-byte element count, a 4-byte
element size and the elements; else by type (1, 2, 5, 6 one byte; 3, 7, 8 two; 9, 10, 13 four;
11, 12, 14 eight; 18 and 19 a 4-byte length then the bytes or 16-bit units; any other, a key
among them (type 32), its 16 payload bytes as they lie in memory: for a key the little-endian
instance, type and group). The baked model's first render-model key (0x00f9efbb) names the
model given."""
import struct
import sys

RENDER_MODEL_KEY = 0x00F9EFBB
SIZES = {1: 1, 2: 1, 5: 1, 6: 1, 3: 2, 7: 2, 8: 2, 9: 4, 10: 4, 13: 4, 11: 8, 12: 8, 14: 8}


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def properties(data):
    (count,) = struct.unpack_from(">I", data, 0)
    at = 4
    if count & 0x80000000:
        count &= 0x7FFFFFFF
        at += 12
    for _ in range(count):
        ident, kind, flags = struct.unpack_from(">IHH", data, at)
        at += 8
        if flags & 0x30:
            n, size = struct.unpack_from(">II", data, at)
            at += 8 + n * size
            yield ident, kind, None
            continue
        if kind in SIZES:
            body = data[at:at + SIZES[kind]]
        elif kind in (18, 19):
            (n,) = struct.unpack_from(">I", data, at)
            body = data[at:at + 4 + n * (1 if kind == 18 else 2)]
        else:
            body = data[at:at + 16]
        at += len(body)
        yield ident, kind, body
    if at != len(data):
        fail("the list's %d properties end at byte %d of %d" % (count, at, len(data)))


def main():
    if len(sys.argv) != 3:
        fail("usage: baked_model_list.py <record file> <group!instance.type>")
    group, rest = sys.argv[2].split("!")
    instance, kind = rest.split(".")
    want = (int(instance, 16), int(kind, 16), int(group, 16))
    found = dict((ident, (kind, body)) for ident, kind, body in properties(open(sys.argv[1], "rb").read()))
    if RENDER_MODEL_KEY not in found or found[RENDER_MODEL_KEY][0] != 32:
        fail("the list has no render-model key 0x%08x: %s" % (RENDER_MODEL_KEY, sorted("%08x" % i for i in found)))
    named = struct.unpack_from("<III", found[RENDER_MODEL_KEY][1], 0)
    if named != want:
        fail("the list names 0x%08x!0x%08x.0x%08x, not %s" % (named[2], named[0], named[1], sys.argv[2]))
    print("baked model list: names %s" % sys.argv[2])


main()
