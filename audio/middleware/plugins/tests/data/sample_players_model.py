#!/usr/bin/env python3
"""A model of what the sample players record through the AIFF writer, written from the
formats and the players' rules: the decoded float samples in the order the players play them,
then the writer's 16-bit conversion (clamped to [-1, 1], times 32767 in single precision,
truncated toward zero).

  sample_players_model.py xas0 OUTDIR SEED FRAMES LOOP CHUNKBLOCKS RECORDFRAMES [SEEK]
      OUTDIR/asset.bin: a mono 48000 Hz RAM sample of "Xas0" blocks (random valid blocks of
      the codec model), FRAMES frames (a multiple of 32), looped from LOOP (a multiple of 32,
      -1 none), CHUNKBLOCKS blocks a chunk; OUTDIR/expected.bin: RECORDFRAMES 16-bit samples
      (big-endian, as the AIFF file holds them) of its playback from the start, or from frame
      SEEK through OUTDIR/table.sek (fixed layout, one entry a chunk, no pre-roll).
  sample_players_model.py zl31 OUTDIR STEPS PREROLL TARGET RECORDFRAMES
      sox makes a stereo 48000 Hz signal, lame --nores encodes it, mpg123 decodes it to 32-bit
      floats and zolayer3_convert.py turns the frames into "ZL31" granule steps.
      OUTDIR/asset.bin: a RAM sample (codec 5) of chunks of STEPS steps; the first chunk holds
      576 x STEPS - 1105 frames (the decoder drops the lead-in there), the others 576 per step.
      OUTDIR/table.sek: fixed layout, one entry a chunk, PREROLL, and each entry's extra data
      the 16-bit sizes of its steps. OUTDIR/expected.bin: RECORDFRAMES interleaved 16-bit
      frames (big-endian) of playback sought to TARGET: from the entry's start plus the skip
      (TARGET minus up to PREROLL), frame p being mpg123's sample 1105 + p, silence past the
      end. Prints nothing on success.
  sample_players_model.py packets OUTDIR SEED CHANNELS SIZES...
      OUTDIR/packets.bin: packets of SIZES frames of random 16-bit little-endian samples, back
      to back; OUTDIR/expected.bin: the recording of their playback (v x 32769 / 2^30 each).
"""
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../codecs/tests/data"))
import sample_asset  # noqa: E402
import xas_model  # noqa: E402
import zolayer3_convert  # noqa: E402

LEAD_IN = 1105


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def to16(x):
    x = max(-1.0, min(1.0, x))
    return int(f32(x * 32767.0))


def xas0(outdir, seed, frames, loop, chunk_blocks, record, seek=0):
    rng = random.Random(seed)
    blocks, decoded = [], []
    for _ in range(frames // 32):
        block, out = xas_model.xas0_block(rng, 1)
        blocks.append(bytes(block))
        decoded.extend(out)
    asset = sample_asset.header(0, 1, 48000, 0, frames, loop)
    entries = []
    for i in range(0, len(blocks), chunk_blocks):
        part = blocks[i:i + chunk_blocks]
        piece = sample_asset.chunk(32 * len(part), b"".join(part))
        entries.append((len(piece), 0, 32 * len(part), int(i + chunk_blocks >= len(blocks))))
        asset += piece
    with open(os.path.join(outdir, "table.sek"), "wb") as out:
        out.write(sample_asset.seek_table(0, 0, 0, entries, b""))
    played, f = [], seek
    while len(played) < record:
        if f == frames:
            if loop < 0:
                played.extend([0.0] * (record - len(played)))
                break
            f = loop
        played.append(decoded[f])
        f += 1
    with open(os.path.join(outdir, "asset.bin"), "wb") as out:
        out.write(asset)
    with open(os.path.join(outdir, "expected.bin"), "wb") as out:
        out.write(b"".join(struct.pack(">h", to16(x)) for x in played))


def zl31(outdir, steps, preroll, target, record):
    wav, mp3, raw = (os.path.join(outdir, n) for n in ("z.wav", "z.mp3", "z.raw"))
    # A sweep and noise: neighbouring samples differ, so a frame off shows.
    subprocess.run(["sox", "-D", "-n", "-r", "48000", "-c", "2", "-b", "16", wav, "synth", "0.5", "sine",
                    "300-4000", "vol", "0.5", ":", "synth", "0.3", "whitenoise", "vol", "0.25"], check=True)
    subprocess.run(["lame", "--quiet", "--nores", "-t", "-m", "j", "-b", "160", wav, mp3], check=True)
    with open(raw, "wb") as out:
        subprocess.run(["mpg123", "-q", "--no-gapless", "-e", "f32", "-s", mp3], stdout=out, check=True,
                       stderr=subprocess.DEVNULL)
    with open(mp3, "rb") as f:
        steps_data = [b"\x00" + r for r in zolayer3_convert.granules(f.read())]
    with open(raw, "rb") as f:
        pcm = f.read()
    reference = struct.unpack("<%df" % (len(pcm) // 4), pcm)
    assert len(reference) == 2 * 576 * len(steps_data)
    count = 576 * len(steps_data) - LEAD_IN
    asset = sample_asset.header(5, 2, 48000, 0, count)
    entries, extras = [], b""
    for i in range(0, len(steps_data), steps):
        part = steps_data[i:i + steps]
        frames = 576 * len(part) - (LEAD_IN if i == 0 else 0)
        piece = sample_asset.chunk(frames, b"".join(part))
        entries.append((len(piece), 2 * len(part), frames, int(i + steps >= len(steps_data))))
        extras += b"".join(struct.pack(">H", len(r)) for r in part)
        asset += piece
    with open(os.path.join(outdir, "table.sek"), "wb") as out:
        out.write(sample_asset.seek_table(0, 0, preroll, entries, extras))
    with open(os.path.join(outdir, "asset.bin"), "wb") as out:
        out.write(asset)
    start, _, skip, _, _ = sample_asset.lookup(entries, preroll, target)
    expected = b""
    for p in range(start + skip, start + skip + record):
        for c in range(2):
            v = reference[2 * (LEAD_IN + p) + c] if p < count else 0.0
            expected += struct.pack(">h", to16(v))
    with open(os.path.join(outdir, "expected.bin"), "wb") as out:
        out.write(expected)


def packets(outdir, seed, channels, sizes):
    rng = random.Random(seed)
    data, expected = b"", b""
    for size in sizes:
        for _ in range(size):
            for _ in range(channels):
                v = rng.randrange(-32768, 32768)
                data += struct.pack("<h", v)
                expected += struct.pack(">h", to16(f32(v * f32(32769.0 / 1073741824.0))))
    with open(os.path.join(outdir, "packets.bin"), "wb") as out:
        out.write(data)
    with open(os.path.join(outdir, "expected.bin"), "wb") as out:
        out.write(expected)


def main():
    kind, outdir, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    a = [int(x) for x in sys.argv[4:]]
    if kind == "xas0":
        xas0(outdir, seed, *a)
    elif kind == "zl31":
        zl31(outdir, seed, *a)
    elif kind == "packets":
        packets(outdir, seed, a[0], a[1:])
    else:
        sys.exit("unknown: " + kind)


if __name__ == "__main__":
    main()
