#!/usr/bin/env python3
"""Writes small sample assets of the sample players: headers, chunks, seek tables in both
entry layouts, and the signed numbers of the compressed layout; and works out seek look-ups
on its own, so the tests compare the reader with this model.

  sample_asset.py numbers <out>               signed numbers; prints the values, one a line
  sample_asset.py seek <out.sek> <layout>     a table; prints "target entry offset skip last
                                              extra-index" for a set of targets
  sample_asset.py header <out> <codec> <channels> <rate> <type> <count> <loop|-1> <ram> <loopoffset>
  sample_asset.py pcm <ram out> <stream out> <type> <channels> <rate> <count> <loop|-1> <ram frames> <chunk frames>
                                              a "P6B0" asset of pcm_value(frame, channel); the stream
                                              part (types 1, 2) goes to its own file
"""
import struct
import sys


def bits(fields):
    value, width = 0, 0
    for v, n in fields:
        value = (value << n) | (v & ((1 << n) - 1))
        width += n
    return value.to_bytes(width // 8, "big")


def header(codec, channels, rate, kind, count, loop_start=-1, ram_frames=0, loop_offset=0):
    looped = loop_start >= 0
    out = bits([(0, 4), (codec, 4), (channels - 1, 6), (rate, 18), (kind, 2), (int(looped), 1), (count, 29)])
    if looped:
        out += struct.pack(">I", loop_start)
    if kind == 2:
        out += struct.pack(">I", ram_frames)
    if looped and (kind == 1 or (kind == 2 and loop_start >= ram_frames)):
        out += struct.pack(">I", loop_offset)
    return out


def chunk(frames, payload, last=False):
    size = 8 + len(payload)
    return struct.pack(">II", size | (0x80000000 if last else 0), frames) + payload


def number(v):
    negative = v < 0
    m = -v - 1 if negative else v
    s = 1 if negative else 0
    if m < 96:
        return bytes([m << 1 | s])
    if m < 6240:
        m -= 96
        return bytes([0xC0 | m >> 7, (m & 0x7F) << 1 | s])
    if m < 399456:
        m -= 6240
        return bytes([0xF0 | m >> 15, (m >> 7) & 0xFF, (m & 0x7F) << 1 | s])
    if m < 399456 + 3 * (1 << 23):
        m -= 399456
        return bytes([0xFC | m >> 23, (m >> 15) & 0xFF, (m >> 7) & 0xFF, (m & 0x7F) << 1 | s])
    return b"\xff" + struct.pack(">i", v)


def column_runs(values):
    """Codes one column: repeat runs where the value repeats, literal runs elsewhere."""
    out, running, i = b"", 0, 0
    while i < len(values):
        j = i
        while j + 1 < len(values) and values[j + 1] == values[i]:
            j += 1
        if j > i:
            out += number(j - i) + number(values[i] - running)
            running = values[i]
            i = j + 1
            continue
        k = i
        while k + 1 < len(values) and values[k + 1] != values[k] and k - i < 40:
            k += 1
        if k + 1 < len(values) and values[k + 1] == values[k] and k > i:
            k -= 1
        out += number(-(k - i))
        for v in values[i:k + 1]:
            out += number(v - running)
            running = v
        i = k + 1
    return out


def interleave(columns):
    """Lays the columns' runs out in the order a reader takes them: for each entry, bytes,
    extra, frames, flag, each column reading its run header and deltas when it needs them."""
    states = []
    for values in columns:
        data = column_runs(values)
        states.append([data, 0])
    # Re-derive each column's byte pieces per entry by walking its own coding.
    pieces = []
    for (data, _), values in zip(states, columns):
        p, left, repeat, per_entry = 0, 0, False, []
        for _ in values:
            start = p
            if left == 0:
                r, p = read_number(data, p)
                repeat = r >= 0
                left = r + 1 if repeat else 1 - r
                if repeat:
                    _, p = read_number(data, p)
            if not repeat:
                _, p = read_number(data, p)
            left -= 1
            per_entry.append(data[start:p])
        pieces.append(per_entry)
    out = b""
    for e in range(len(columns[0])):
        for c in range(4):
            out += pieces[c][e]
    return out


def read_number(data, p):
    a = data[p]
    if a < 0xC0:
        m, n = a >> 1, 1
    elif a < 0xF0:
        m, n = (((a & 0x3F) << 7) | data[p + 1] >> 1) + 96, 2
    elif a < 0xFC:
        m, n = (((a & 0x0F) << 15) | data[p + 1] << 7 | data[p + 2] >> 1) + 6240, 3
    elif a < 0xFF:
        m, n = (((a & 0x03) << 23) | data[p + 1] << 15 | data[p + 2] << 7 | data[p + 3] >> 1) + 399456, 4
    else:
        return struct.unpack(">i", data[p + 1:p + 5])[0], p + 5
    return (-m - 1 if data[p + n - 1] & 1 else m), p + n


def seek_table(layout, hint, preroll, entries, extras):
    """entries: (bytes, extra, frames, last); extras: the extra data area (bytes)."""
    if layout == 0:
        body = b"".join(struct.pack(">iiii", *e) for e in entries)
    else:
        body = interleave([[e[c] for e in entries] for c in range(4)])
    extra_offset = 8 + len(body) if extras else 0
    return bytes([0, layout << 4 | hint]) + struct.pack(">HI", preroll, extra_offset) + body + extras


def lookup(entries, preroll, target):
    t = max(target - preroll, 0)
    start = offset = extra = 0
    for index, (b, x, f, last) in enumerate(entries):
        if f < 0:
            return None
        if start <= t < start + f or last:
            g = min(preroll, target - start)
            return start, offset, target - g - start, last, (extra if x else -1)
        start += f
        offset += b
        extra += x
    return None


SEEK_ENTRIES = ([(417, 0, 1152, 0)] * 6 + [(399, 3, 1152, 0), (10000, 0, 576, 0), (7, 2, 1152, 0)] +
                [(420, 0, 1152, 0)] * 5 + [(300, 1, 700, 1)])
SEEK_TARGETS = [0, 50, 100, 1151, 1152, 1300, 6911, 7000, 7990, 8100, 9000, 12000, 20000, 200000]


def pcm_value(frame, channel):
    return ((frame * 7 + channel * 1000) % 4001 - 2000) * 8


def pcm_chunks(first, last, channels, chunk_frames, last_flag):
    out, offsets, f = [], [], first
    while f < last:
        n = min(chunk_frames, last - f)
        payload = b"".join(struct.pack(">h", pcm_value(k, c)) for k in range(f, f + n) for c in range(channels))
        offsets.append((f, sum(len(c) for c in out)))
        out.append(chunk(n, payload, last_flag and f + n >= last))
        f += n
    return out, offsets


def pcm_asset(kind, channels, rate, count, loop_start, ram_frames, chunk_frames):
    ram_end = count if kind == 0 else (0 if kind == 1 else ram_frames)
    ram_chunks, _ = pcm_chunks(0, ram_end, channels, chunk_frames, False)
    stream_chunks, offsets = pcm_chunks(ram_end, count, channels, chunk_frames, True)
    loop_offset = 0
    if loop_start >= 0 and loop_start >= ram_end:
        loop_offset = [o for f, o in offsets if f <= loop_start][-1]
    head = header(2, channels, rate, kind, count, loop_start, ram_frames, loop_offset)
    return head + b"".join(ram_chunks), b"".join(stream_chunks)


def main():
    what = sys.argv[1]
    if what == "numbers":
        values = [0, 1, -1, 95, -96, 96, -97, 6239, -6240, 6240, -6241, 399455, -399456, 399456, -399457,
                  399456 + 3 * (1 << 23) - 1, -(399456 + 3 * (1 << 23)), 399456 + 3 * (1 << 23),
                  2 ** 31 - 1, -2 ** 31, 123456, -7]
        with open(sys.argv[2], "wb") as f:
            f.write(b"".join(number(v) for v in values))
        for v in values:
            print(v)
    elif what == "seek":
        layout = int(sys.argv[3])
        extras = bytes(range(1, 7))
        with open(sys.argv[2], "wb") as f:
            f.write(seek_table(layout, 5, 100, SEEK_ENTRIES, extras))
        for target in SEEK_TARGETS:
            r = lookup(SEEK_ENTRIES, 100, target)
            print(target, *(r if r else ["none"]))
    elif what == "header":
        a = [int(x) for x in sys.argv[3:]]
        with open(sys.argv[2], "wb") as f:
            f.write(header(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]))
    elif what == "pcm":
        a = [int(x) for x in sys.argv[4:]]
        ram, stream = pcm_asset(*a)
        with open(sys.argv[2], "wb") as f:
            f.write(ram)
        with open(sys.argv[3], "wb") as f:
            f.write(stream)
    else:
        sys.exit("unknown: " + what)


if __name__ == "__main__":
    main()
