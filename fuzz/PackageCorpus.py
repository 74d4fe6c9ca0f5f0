#!/usr/bin/env python3
"""Writes the corpus of the package reader's fuzz target: a few tiny valid packages."""

import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "package_reader")
MARKER = b"\x89QMPACKAGE-START"


def dbpf_header(count, index_offset, index_size, use_second_copy=False):
    header = bytearray(96)
    header[0:4] = b"DBPF"
    struct.pack_into("<I", header, 4, 3)
    struct.pack_into("<I", header, 36, count)
    struct.pack_into("<I", header, 44, index_size)
    struct.pack_into("<I", header, 60, 3)
    struct.pack_into("<I", header, 40 if use_second_copy else 64, index_offset)
    return bytes(header)


def dbbf_header(count, index_offset, index_size):
    header = bytearray(120)
    header[0:4] = b"DBBF"
    struct.pack_into("<I", header, 4, 2)
    struct.pack_into("<I", header, 36, count)
    struct.pack_into("<I", header, 40, index_size)
    struct.pack_into("<I", header, 52, 3)
    struct.pack_into("<Q", header, 56, index_offset)
    return bytes(header)


def words(*values):
    return b"".join(struct.pack("<I", v) for v in values)


def package(records, shared=True, second_copy=False, compression_words=True):
    """records: list of (instance, type, group, stored bytes, memory size, code)."""
    data = b""
    entries = b""
    offset = 96
    for instance, rtype, group, stored, memory, code in records:
        if not shared:
            entries += words(rtype, group)
        size_word = len(stored) | (0x80000000 if compression_words else 0)
        entries += words(instance, offset, size_word, memory)
        if compression_words:
            entries += words(code | 0x10000)
        data += stored
        offset += len(stored)
    if shared and records:
        prefix = words(7, records[0][1], records[0][2], 0)
    else:
        prefix = words(4, 0)
    index = prefix + entries
    return dbpf_header(len(records), 96 + len(data), len(index), second_copy) + data + index


def main():
    os.makedirs(HERE, exist_ok=True)
    # A Tampak block of four literals: flags, 0xFB, size 4, literal command, end command.
    tampak = bytes([0x10, 0xFB, 0, 0, 4, 0xE0]) + b"abcd" + bytes([0xFC])
    files = {
        "empty": dbpf_header(0, 0, 0),
        "one_raw_record": package([(1, 0x1234, 0x55, b"hello", 5, 0)]),
        "mixed_index": package([(1, 0x10, 0x20, b"raw bytes", 9, 0), (2, 0x11, 0x20, tampak, 4, 0xFFFF)],
                               shared=False),
        "no_compression_words": package([(1, 0x10, 0x20, b"abc", 3, 0), (2, 0x10, 0x20, tampak, 4, 0)],
                                        compression_words=False),
        "second_offset_copy": package([(9, 1, 2, b"x" * 40, 40, 0)], second_copy=True),
        "embedded": b"\x7fELF" + b"p" * 496 + MARKER + package([(3, 1, 2, b"inside", 6, 0)]),
        "big_empty": dbbf_header(0, 0, 0),
        # Record "data" at 120, then an index of flags 4, instance-high 0 and one 32-byte entry.
        "big_one_record": dbbf_header(1, 124, 40) + b"data" + words(4, 0)
        + words(0x1234, 0x55, 5, 120, 0, 4, 4, 0x10000),
    }
    for name, content in files.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
