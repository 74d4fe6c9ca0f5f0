#!/usr/bin/env python3
"""Works out the layout hashes of the record types in data/descriptors/tables/*.txt on its own,
without the generator or the registry: the check values of the registry's tests come from here.

The hash is FNV-1 (h = h * 16777619, then h ^ byte, from 0x811C9DC5) over little-endian 32-bit
words: type id, record size, field bytes, data version; then per field: for an enum field each
(name id, value) pair, the field's name id, its structure word (the hash of its registered type,
or of the element type of an array or nullable; else the id of its own type name), its offset
and its index. Ids are FNV-1 of the lower-cased name. A field of a type without a descriptor
counts the element size its elemsize= gives.

  layout_hash.py [TYPE...]        hashes of the named types (all when none is named)
  layout_hash.py --empty NAME     the hash of a type of that name with no fields, size 0
"""

import glob
import os
import re
import shlex
import struct
import sys

TABLES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "descriptors", "tables")
SIZES = {"bool": 1, "char": 1, "int": 4, "int32_t": 4, "unsigned": 4, "uint8_t": 1, "uint16_t": 2,
         "uint32_t": 4, "int64_t": 8, "uint64_t": 8, "float": 4, "enum": 4, "tObjID": 4, "guid": 4,
         "cOVVector2": 8, "cOVVector3": 12, "cOVVector4": 16, "cOVQuaternion": 16, "char*": 4, "Key": 4,
         "cLocalizedAssetString": 20, "asset": 4, "array": 4, "nullable": 4}


def name_id(text):
    h = 0x811C9DC5
    for ch in text.lower().encode():
        h = (h * 16777619 % 2**32) ^ ch
    return h


def fnv_words(words):
    h = 0x811C9DC5
    for b in struct.pack("<%dI" % len(words), *[w % 2**32 for w in words]):
        h = (h * 16777619 % 2**32) ^ b
    return h


def unroll(lines):
    out, i = [], 0
    while i < len(lines):
        w = lines[i].split()
        if w[0] != "foreach":
            out.append(lines[i])
            i += 1
            continue
        depth, j = 1, i + 1
        while depth:
            k = lines[j].split()[0]
            depth += (k == "foreach") - (k == "end")
            j += 1
        var = w[1].split(",")
        body = unroll(lines[i + 1:j - 1])
        for n, word in enumerate(w[3:]):
            for line in body:
                line = line.replace("{%s}" % var[0], word)
                if len(var) > 1:
                    line = line.replace("{%s}" % var[1], str(n))
                out.append(line)
        i = j
    return out


def read_types():
    types, enums = {}, {}
    for path in sorted(glob.glob(os.path.join(TABLES, "*.txt"))):
        lines = [l.strip() for l in open(path) if l.strip() and not l.strip().startswith("#")]
        current = enum = None
        for line in unroll(lines):
            tok = shlex.split(line)
            opt = dict(t.split("=", 1) for t in tok if "=" in t)
            if tok[0] == "type":
                current = types[tok[1]] = {"size": int(opt["size"]), "version": 0, "fields": []}
            elif tok[0] == "field":
                typ, _, sub = tok[2].partition(":")
                offset = eval(opt["offset"], {"__builtins__": {}})
                count = eval(opt.get("count", "1"), {"__builtins__": {}})
                if "elemsize" in opt and typ not in ("array", "nullable"):  # a type without a descriptor
                    SIZES[typ] = int(opt["elemsize"])
                current["fields"].append((tok[1], typ, sub, offset, count, opt.get("enum")))
            elif tok[0] == "hooks":
                current["version"] = int(opt.get("version", 0))
            elif tok[0] == "enum":
                enum = enums[tok[1]] = []
            elif tok[0] == "value":
                enum.append((int(tok[1]), tok[2]))
    return types, enums


def layout_hash(name, types, enums):
    t = types[name]
    total = sum(count * (SIZES[typ] if typ in SIZES else types[typ]["size"])
                for _, typ, _, _, count, _ in t["fields"])
    words = [name_id(name), t["size"], total, t["version"]]
    for index, (field, typ, sub, offset, count, enum) in enumerate(t["fields"]):
        if typ == "enum":
            for value, vname in enums[enum]:
                words += [name_id(vname), value]
        words.append(name_id(field))
        structure = sub if typ in ("array", "nullable") else typ
        words.append(layout_hash(structure, types, enums) if structure in types else name_id(typ))
        words += [offset, index]
    return fnv_words(words)


def main(args):
    if args[:1] == ["--empty"]:
        print("%s 0x%08x" % (args[1], fnv_words([name_id(args[1]), 0, 0, 0])))
        return 0
    types, enums = read_types()
    for name in args or sorted(types):
        print("%s 0x%08x" % (name, layout_hash(name, types, enums)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
