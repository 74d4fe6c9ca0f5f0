#!/usr/bin/env python3
"""Writes small animation files ("ANIM" blocks) from a JSON description, for the animation
runtime's tests and the anim_file fuzz corpus.

  make_anim_fixtures.py <description.json> <output folder>

Each fixture names a version (6 to 27, or any number for the bad-version cases) and lists its
channels (record fields, components, keys) and events; the script lays the block out in the
writer's order: header (512 bytes, 340 before version 14), channel table, each channel's record,
components and keys, relocation table, events (96 bytes, 32 before version 10), strings, zero
padding to 4. Key values are given per component: INFO [frame, firstEvent, eventCount,
keyFlags], POS [x, y, z, weight], ROT [x, y, z, w, weight], parameter [value0, value1], each with
an optional "tangents" list of [inMode, outMode, inSlope, outSlope]. "patch" entries then
overwrite words: [where, type, value] with where an integer or "<mark>+<delta>" (marks: header,
table, chan<i>, comps<i>, keys<i>, reloc, events, strings, end; a value may be a mark too) and
type u32, i32, f32 or u8; "truncate" cuts the file.
"""
import json
import os
import struct
import sys

SIZES = {0: 20, 1: 80, 2: 100, 3: 40}
TANGENTS = {0: 0, 1: 4, 2: 5, 3: 2}


def fourcc(text):
    if isinstance(text, int):
        return text
    raw = text.encode("ascii")[:4].ljust(4, b"\0")
    return struct.unpack("<I", raw)[0]


def selector(value):
    value = value or [0, 0, 0, 0]
    return struct.pack("<4I", value[0], fourcc(value[1]), fourcc(value[2]), value[3])


def tangent_bytes(tangents, count):
    out = b""
    for i in range(count):
        t = tangents[i] if tangents and i < len(tangents) else [0, 0, 0.0, 0.0]
        in_mode, out_mode = t[0], t[1]
        in_slope = t[2] if len(t) > 2 else 0.0
        out_slope = t[3] if len(t) > 3 else 0.0
        word = t[4] if len(t) > 4 else 0
        out += struct.pack("<ffBBH4x", in_slope, out_slope, in_mode, out_mode, word)
    return out


def value_bytes(kind, value):
    if isinstance(value, dict):
        values, tangents = value["v"], value.get("tangents")
    else:
        values, tangents = value, None
    if kind == 0:
        frame, first, count, key_flags = (list(values) + [0, 0, 0, 0])[:4]
        return struct.pack("<IIHBxII", frame, 0, first, count, key_flags, 0)
    floats = {1: 4, 2: 5, 3: 2}[kind]
    return struct.pack("<%df" % floats, *values[:floats]) + tangent_bytes(tangents, TANGENTS[kind])


def build(fx):
    version = fx["version"]
    header_size = 512 if version >= 14 else 340
    event_size = 96 if version >= 10 else 32
    string_field = 64 if version >= 12 else (40 if version >= 10 else 12)
    channels = fx.get("channels", [])
    events = fx.get("events", [])
    marks = {"header": 0, "table": header_size}
    pos = header_size + 4 * len(channels)
    layout = []
    for i, ch in enumerate(channels):
        comps = ch.get("components", [])
        stride = ch.get("stride", sum(SIZES[c["type"]] for c in comps))
        keys = ch.get("keys", [])
        rec = pos
        comp_pos = rec + 228
        key_pos = comp_pos + 32 * len(comps)
        pos = key_pos + stride * len(keys)
        marks["chan%d" % i], marks["comps%d" % i], marks["keys%d" % i] = rec, comp_pos, key_pos
        layout.append((rec, comp_pos, key_pos, stride))
    relocs = [320, 328] + [header_size + 4 * i for i in range(len(channels))]
    for rec, _, _, _ in layout:
        relocs += [rec + 4, rec + 216, rec + 224]
    # Strings: kind 1 (in the block) gets a relocation entry; kind 2 holds an outside address.
    reloc_pos = pos
    string_events = [i for i, e in enumerate(events) if e.get("kind", 0) == 1 and "string" in e]
    reloc_count = len(relocs) + len(string_events)
    events_pos = reloc_pos + 4 * reloc_count
    strings_pos = events_pos + event_size * len(events)
    marks["reloc"], marks["events"], marks["strings"] = reloc_pos, events_pos, strings_pos
    for i in string_events:
        relocs.append(events_pos + event_size * i + string_field)
    strings = b""
    string_offsets = {}
    for i in string_events:
        string_offsets[i] = strings_pos + len(strings)
        strings += events[i]["string"].encode("latin-1") + b"\0"
    end = strings_pos + len(strings)
    total = (end + 3) & ~3
    marks["end"] = total
    block = bytearray(total)

    def put(offset, fmt, *values):
        struct.pack_into(fmt, block, offset, *values)

    put(0, "<I", fourcc(fx.get("magic", "ANIM")))
    put(4, "<i", total)
    put(8, "<I", version)
    block[12:12 + len(fx.get("name", "").encode())] = fx.get("name", "").encode()
    put(276, "<i", fx.get("refCount", 0))
    put(280, "<I", fx.get("flags", 0))
    put(284, "<ff", fx.get("frameDuration", 1.0 / 30), fx.get("frameCount", 1.0))
    put(316, "<IIIIII", len(events), events_pos, len(channels), header_size, reloc_count, reloc_pos)
    for i, ch in enumerate(channels):
        rec, comp_pos, key_pos, stride = layout[i]
        put(header_size + 4 * i, "<I", rec)
        name = ch.get("name", "ch%d" % i).encode()
        block[rec + 8:rec + 8 + len(name)] = name
        put(rec + 136, "<I", ch.get("secondaryMode", 0))
        block[rec + 140:rec + 156] = selector(ch.get("target"))
        block[rec + 156:rec + 172] = selector(ch.get("secondary"))
        put(rec + 172, "<HBB", ch.get("flags", 1), ch.get("group", 0), ch.get("alternativeSet", 0))
        comps = ch.get("components", [])
        keys = ch.get("keys", [])
        put(rec + 212, "<IIII", len(keys), key_pos, len(comps), comp_pos)
        offset = 0
        for j, c in enumerate(comps):
            kind = c["type"]
            cid = fourcc(c.get("id", ["INFO", "POS", "ROT", 0][kind]))
            flags = c.get("flags", kind | 0x10)
            value_offset = c.get("valueOffset", offset)
            put(comp_pos + 32 * j, "<IIIIi", flags, cid, value_offset, stride, c.get("slot", -1))
            for k, key in enumerate(keys):
                data = value_bytes(kind, key[j])
                at = key_pos + stride * k + value_offset
                block[at:at + len(data)] = data
            offset += SIZES[kind]
    for n, entry in enumerate(relocs):
        put(reloc_pos + 4 * n, "<I", entry)
    for i, e in enumerate(events):
        at = events_pos + event_size * i
        kind = e.get("kind", 0)
        flags = e.get("flags", 0)
        if version >= 10:
            flags |= kind << 6
        else:
            flags |= (kind & 1) << 5 | (kind >> 1) << 10
        put(at, "<I", flags)
        for w, value in e.get("words", {}).items():
            put(at + int(w), "<I", value)
        if version >= 12 and "value" in e:
            put(at + 72, "<f", e["value"])
        if i in string_offsets:
            put(at + string_field, "<I", string_offsets[i])
        elif kind == 2:
            put(at + string_field, "<I", e.get("address", 0x12345678))
    block[strings_pos:strings_pos + len(strings)] = strings
    for where, kind, value in fx.get("patch", []):
        if isinstance(where, str):
            mark, _, delta = where.partition("+")
            where = marks[mark] + (int(delta, 0) if delta else 0)
        fmt = {"u32": "<I", "i32": "<i", "f32": "<f", "u8": "<B"}[kind]
        if kind == "f32" and isinstance(value, str):
            value = float(value)
        elif isinstance(value, str):
            mark, _, delta = value.partition("+")
            value = marks[mark] + (int(delta, 0) if delta else 0)
        if where + struct.calcsize(fmt) > len(block):
            block.extend(bytes(where + struct.calcsize(fmt) - len(block)))
        put(where, fmt, value)
    if "truncate" in fx:
        del block[fx["truncate"]:]
    return bytes(block)


def main():
    description, folder = sys.argv[1], sys.argv[2]
    with open(description) as f:
        fixtures = json.load(f)
    os.makedirs(folder, exist_ok=True)
    for fx in fixtures:
        data = build(fx)
        path = os.path.join(folder, fx["file"])
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
