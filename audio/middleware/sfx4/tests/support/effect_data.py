#!/usr/bin/env python3
"""Writes legacy effect data (big-endian) for the tests: a 56-byte header (8 bytes not read,
six filter-record counts and six connection-record counts for the configurations of 1 to 6
output channels), then for each configuration its filter records and connection records.

usage: effect_data.py out.bin [configuration ...]   (the channel counts to fill, 1 to 6)
Configuration c plays the send on its c channels, routing k at gain 2^-(k-1) (k = 1 to c):
c = 1 is one input reader with routing 1; otherwise the reader feeds a chain of splitters
S1 ... S(c-1), each pulled exactly twice a block: S1 is the head of routing 1 and feeds S2;
Sj (j = 2 to c - 1) feeds the gain node of routing j and the next splitter, the last one the
gain nodes of routings c - 1 and c (gain records: P1 = 256 >> (k - 1))."""
import struct
import sys

READER, GAIN, SPLITTER = 0, 6, 9


def configuration(c):
    """(filter records as bytes, connection records as bytes, filter count, connection count)."""
    if c == 1:
        return bytes([READER, 1, 0, 0]), b'', 1, 0
    records = [bytes([READER, 0, 0, 0])]
    splitter = {}
    for j in range(1, c):
        splitter[j] = len(records)
        records.append(bytes([SPLITTER, 1 if j == 1 else 0, 0, 0]))
    gain = {}
    for k in range(2, c + 1):
        gain[k] = len(records)
        records.append(bytes([GAIN, k]) + struct.pack('>h', 256 >> (k - 1)))
    links = [(0, splitter[1])]
    for j in range(2, c):
        links.append((splitter[j - 1], splitter[j]))
        links.append((splitter[j], gain[j]))
    links.append((splitter[c - 1], gain[c]))
    connections = b''.join(struct.pack('>IIBBxx', up, down, 1, 1) for up, down in links)
    return b''.join(records), connections, len(records), len(links)


def main():
    wanted = [int(v) for v in sys.argv[2:]] or [1, 2, 3, 4, 5, 6]
    parts = [configuration(c) if c in wanted else (b'', b'', 0, 0) for c in range(1, 7)]
    header = bytes(8) + b''.join(struct.pack('>I', p[2]) for p in parts) + b''.join(struct.pack('>I', p[3]) for p in parts)
    assert len(header) == 56
    with open(sys.argv[1], 'wb') as f:
        f.write(header + b''.join(p[0] + p[1] for p in parts))


if __name__ == '__main__':
    main()
