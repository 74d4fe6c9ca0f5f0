#!/usr/bin/env python3
"""Writes the corpora of the two movie container fuzz targets: small VP6 and AVI movies.

Each file starts with the target's mode byte (stream buffer size, limit record), then the movie.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(tag, payload, size=None):
    return tag + struct.pack("<I", len(payload) + 8 if size is None else size) + payload


def mvhd(width, height, frames, rate, scale):
    body = bytearray(24)
    struct.pack_into("<HHI", body, 4, width, height, frames)
    struct.pack_into("<I", body, 16, rate)
    struct.pack_into("<H", body, 20, scale)
    return chunk(b"MVhd", bytes(body))


def vp6_movies():
    frames = chunk(b"MV0F", b"\x00\x01\x02\x03") + chunk(b"MV0F", b"") + chunk(b"SCDl", b"\x10" * 6)
    return {
        "plain": b"\x00" + mvhd(64, 48, 2, 15, 1) + frames,
        "limited": b"\x85" + mvhd(64, 48, 2, 30000, 2000) + frames + chunk(b"MVen", b""),
        "end_tag": b"\x9f" + mvhd(64, 48, 2, 15, 1) + frames + chunk(b"MVen", b"") + frames,
        "small_size": b"\x00" + mvhd(64, 48, 2, 15, 1) + chunk(b"MV0F", b"", size=4) + frames,
        "oversized": b"\x20" + mvhd(64, 48, 2, 15, 1) + chunk(b"MV0F", b"\x00" * 300),
        "scale_zero": b"\x00" + mvhd(64, 48, 2, 15, 0) + frames,
        "no_header": b"\x00" + frames,
    }


def record(code, payload):
    pad = b"\x00" if len(payload) % 2 else b""
    return code + struct.pack("<I", len(payload)) + payload + pad


def lst(code, kind, body):
    return code + struct.pack("<I", len(body) + 4) + kind + body


def avi_header(width, height, frames, rate, scale):
    avih = struct.pack("<14I", 66666, 0, 0, 0x10, frames, 0, 2, 0, width, height, 0, 0, 0, 0)
    vids = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", b"VP62", 0, 0, 0, 0, scale, rate, 0, frames, 0, 0, 0, 0, 0, width, height)
    bitmap = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0x32365056, width * height * 3, 0, 0, 0, 0)
    auds = struct.pack("<4s4sIHHIIIIIIII4h", b"auds", b"\x00" * 4, 0, 0, 0, 0, 1, 22050, 0, 0, 0, 0, 2, 0, 0, 0, 0)
    wave = struct.pack("<HHIIHH", 1, 1, 22050, 44100, 2, 16)
    hdrl = record(b"avih", avih) + lst(b"LIST", b"strl", record(b"strh", vids) + record(b"strf", bitmap))
    hdrl += lst(b"LIST", b"strl", record(b"strh", auds) + record(b"strf", wave))
    return hdrl


def avi(width, height, frames, rate, scale, movi, index=True):
    body = lst(b"LIST", b"hdrl", avi_header(width, height, frames, rate, scale)) + lst(b"LIST", b"movi", movi)
    if index:
        body += record(b"idx1", b"\x00" * 16)
    return lst(b"RIFF", b"AVI ", body)


def avi_movies():
    movi = record(b"00dc", b"\x01\x02\x03") + record(b"00dc", b"") + record(b"01wb", b"\x00" * 8) + record(b"00pc", b"\x00\x00")
    return {
        "plain": b"\x00" + avi(64, 48, 2, 15, 1, movi),
        "no_index": b"\x00" + avi(64, 48, 2, 15, 1, movi, index=False),
        "junk_in_movi": b"\x00" + avi(64, 48, 2, 15, 1, record(b"JUNK", b"\x00" * 4) + movi),
        "small_buffer": b"\x01" + avi(64, 48, 2, 15, 1, record(b"00dc", b"\x00" * 200) + movi),
        "scale_zero": b"\x00" + avi(64, 48, 2, 15, 0, movi),
        "truncated": b"\x00" + avi(64, 48, 2, 15, 1, movi)[:100],
    }


def write(target, movies):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in movies.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    write("movie_vp6_container", vp6_movies())
    write("movie_avi_container", avi_movies())
