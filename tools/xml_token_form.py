#!/usr/bin/env python3
# xml_token_form.py <xml> <out>: the binary token form of an XML document (start, end and
# non-blank text tokens, 8-bit strings), made apart from the program for its fixtures.
import struct, sys, xml.parsers.expat
src, dst = sys.argv[1], sys.argv[2]
out = bytearray(struct.pack('>HHH', 0, 0x5444, 1))
index = [0]
def string(s):
    if s is None:
        return struct.pack('>I', 0)
    index[0] += 1
    b = s.encode('latin-1')
    return struct.pack('>IIB', len(b), index[0], 0) + b
depth = [0]
def start(name, attrs):
    global out
    out += struct.pack('>B', 1) + string(name) + string(None) + struct.pack('>I', depth[0])
    out += struct.pack('>I', len(attrs))
    for k, v in attrs.items():
        out += string(k) + string(v)
    depth[0] += 1
def end(name):
    global out
    depth[0] -= 1
    out += struct.pack('>B', 2) + string(name) + string(None) + struct.pack('>I', depth[0])
def text(data):
    global out
    if not data.strip():
        return
    out += struct.pack('>B', 4) + string(None) + string(data) + struct.pack('>I', depth[0]) + struct.pack('>I', len(data))
p = xml.parsers.expat.ParserCreate()
p.StartElementHandler, p.EndElementHandler, p.CharacterDataHandler = start, end, text
p.Parse(open(src, 'rb').read(), True)
open(dst, 'wb').write(bytes(out))
