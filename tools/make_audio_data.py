#!/usr/bin/env python3
"""Writes the default audio data into data/default/Audio/: the "system" configuration, two
sounds with their samples (a 440 Hz tone and a short click, mono "Xas0" 4-bit ADPCM, the
codec of the sounds the game's voice limits count),
the tone's voice template and sample map, the "master" and "reverb" submixes with their
voice templates, and the mix mode "mixmode_global" that the game enters at its start, whose
start sound is a quiet looped ambience (a soft two-note drone of whole cycles, so its loop has
no seam), and the music of the levels: "test_music", which the sample level Test.Level names,
and "bio_massive", the music of a level that names none, both looping one sample of two chords
that swell in turn (whole cycles again); the wind "Amb_Wind" that the sample data's ambient
wind trigger plays, looped; and the announcer's voice lines of the client's feedback events,
under their sound ids, each a short chime of one sample standing in for the spoken line; and
the sounds of a hit on the player's creature that the combat feedback starts: the heavy hit's
thump (a low burst falling in pitch) and the three hurt sounds (a short groan falling from
330 to 165 Hz, at full, three quarters and half its loudness). "Audio.manifest" lists each file with its resource key (instance, type,
group, in hexadecimal); make_default_data packs them into Audio.package, and the audio tests
read the same files.

  make_audio_data.py <output folder>
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "audio", "middleware", "codecs", "tests", "data"))
from sample_asset import chunk, header  # noqa: E402

GROUP = 0x021407EE
CONFIGURATION = 0x02B9F662
SAMPLE = 0x01A527DB
VOICE_TEMPLATE = 0x029E333B
SAMPLE_MAP = 0x03055F61
SUBMIX = 0x02C9EFF2
MIX_MODE = 0x0497925E

# The sound ids of the announcer's voice lines that the client's feedback events play.
VOICE_LINES = [
    0x82B9C590, 0xD3B49600, 0xFF446C6D, 0xFF446C6E, 0xFF446C6F, 0x3EA950AE, 0x2A9D06BD, 0x09A04CBA,
    0x58272E2A, 0x801EFA0C, 0xF5E4613B, 0xE1962D68, 0xC0A38338, 0x79899B25, 0x79899B26, 0x79899B27,
    0x3407EA3B, 0x9516CF2D, 0x03912B59, 0xDCB1964B, 0x7D5E7D78, 0x7AC9913C, 0x86676921, 0x86676922,
    0x86676923, 0x6F828D9A, 0xF6C73CAE, 0xF23096C2, 0x339E777B, 0x5DFEFC4B,
]

# The combat feedback's sounds of a hit on the player's creature: the heavy hit, and the hurt
# sounds of a high, middle and low share of its hit points with their gains.
HEAVY_HIT = 0xE8ACFE1D
HURT_SOUNDS = [(0xFCD39570, 1.0), (0xDAA8BA9E, 0.75), (0x4A631908, 0.5)]

BOOL, INT32, UINT32, FLOAT, STRING8, KEY = 1, 9, 10, 13, 18, 32
KEY_ARRAY = -KEY


def fnv(text):
    """FNV-1 of the lower-cased text, as the audio ids are made."""
    h = 0x811C9DC5
    for c in text.lower().encode():
        h = (h * 16777619) & 0xFFFFFFFF
        h ^= c
    return h


def value(kind, v):
    """One stored value: type and flags (16 bits each, big-endian), then the value."""
    if kind == KEY_ARRAY:  # array flags, count and element size, then each key's three words
        out = struct.pack(">HHII", KEY, 0x30, len(v), 12)
        return out + b"".join(struct.pack("<III", *k) for k in v)
    head = struct.pack(">HH", kind, 0)
    if kind == BOOL:
        return head + bytes([1 if v else 0])
    if kind in (INT32, UINT32):
        return head + struct.pack(">i" if kind == INT32 else ">I", v)
    if kind == FLOAT:
        return head + struct.pack(">f", v)
    if kind == STRING8:
        return head + struct.pack(">I", len(v)) + v.encode()
    if kind == KEY:  # the 16-byte payload: instance, type, group, little-endian, and a spare word
        return head + struct.pack("<IIII", v[0], v[1], v[2], 0)
    raise ValueError(kind)


def configuration(records):
    """The binary form: a record count (no parent), then {id, value} records."""
    out = struct.pack(">I", len(records))
    for key, kind, v in records:
        out += struct.pack(">I", fnv(key) if isinstance(key, str) else key) + value(kind, v)
    return out


PAIRS = [(0.0, 0.0), (0.9375, 0.0), (1.796875, -0.8125), (1.53125, -0.859375)]


def header_sample(value):
    """A sample as a block header stores it (the top 12 bits of 16): its two bytes and value."""
    q = max(-32768, min(32767, round(value * 32768))) & 0xFFF0
    signed = q - 0x10000 if q >= 0x8000 else q
    return q & 0xF0, q >> 8, signed / 32768.0


def xas0_block(samples):
    """One mono "Xas0" block of 32 frames: the predictor and shift that follow the samples best."""
    low0, high0, x0 = header_sample(samples[0])
    low1, high1, x1 = header_sample(samples[1])
    best = None
    for predictor, (c0, c1) in enumerate(PAIRS):
        for shift in range(13):
            scale = 2.0 ** -(3 + shift)
            history, codes, error = [x0, x1], [], 0.0
            for target in samples[2:]:
                guess = c0 * history[-1] + c1 * history[-2]
                n = max(-8, min(7, round((target - guess) / scale)))
                history.append(n * scale + guess)
                codes.append(n)
                error += (history[-1] - target) ** 2
            if best is None or error < best[0]:
                best = (error, predictor, shift, codes)
    _, predictor, shift, codes = best
    block = bytes([low0 | predictor, high0, low1 | shift, high1])
    return block + bytes(((codes[2 * r] & 15) << 4) | (codes[2 * r + 1] & 15) for r in range(15))


def xas0_sample(rate, frames, amplitude_at, chunk_frames=1024, loop_start=-1):
    """A mono sample of "Xas0" blocks (codec 0) in chunks of chunk_frames (a multiple of 32): a
    gigastream whose frames all lie in its RAM part, as the game's sample voices play them,
    looped from loop_start when it is not -1."""
    out = header(0, 1, rate, 2, frames, loop_start, frames)
    values = [amplitude_at(k) for k in range(frames)]
    values += [0.0] * (-frames % 32)
    for first in range(0, frames, chunk_frames):
        n = min(chunk_frames, frames - first)
        payload = b"".join(xas0_block(values[k:k + 32]) for k in range(first, first + n, 32))
        out += chunk(n, payload, first + n >= frames)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rate = 22050
    tone_frames = rate // 4  # 0.25 s
    click_frames = rate // 20  # 0.05 s
    ambience_frames = 688 * 32  # about 1 s; 220 and 330 whole cycles of it
    music_frames = 2 * ambience_frames  # about 2 s
    def ambience(k):
        t = k / ambience_frames
        return 0.12 * math.sin(2 * math.pi * 220 * t) + 0.08 * math.sin(2 * math.pi * 330 * t)
    def music(k):
        t = k / music_frames
        def chord(cycles):
            return sum(math.sin(2 * math.pi * n * t) for n in cycles) / len(cycles)
        swell = 0.5 - 0.5 * math.cos(2 * math.pi * t)  # one chord, then the other
        return 0.3 * (swell * chord((262, 330, 392)) + (1 - swell) * chord((220, 277, 330)))
    def music_configuration():
        return configuration([
            (0x6610C2BD, UINT32, SAMPLE),
            ("samples", KEY, (fnv("music"), SAMPLE, GROUP)),
            ("islooped", BOOL, True),
            (0x25DF0108, FLOAT, 0.5),  # gain
        ])
    def wind(k):
        t = k / ambience_frames
        return 0.1 * sum(math.sin(2 * math.pi * n * t + n) for n in (97, 131, 173, 229, 311)) / 5
    chime_frames = rate * 2 // 5  # 0.4 s: two notes, each fading out
    def chime(k):
        half = chime_frames // 2
        note, into = (660, k) if k < half else (880, k - half)
        return 0.4 * math.exp(-into / (0.25 * half)) * math.sin(2 * math.pi * note * k / rate)
    thump_frames = rate * 3 // 20  # 0.15 s
    def thump(k):
        t = k / rate
        phase = 2 * math.pi * (120 * t - 200 * t * t)  # 120 Hz falling to 60 Hz
        return 0.7 * math.exp(-t / 0.05) * math.sin(phase)
    hurt_frames = rate * 3 // 10  # 0.3 s
    def hurt(k):
        t = k / rate
        length = hurt_frames / rate
        phase = 2 * math.pi * (330 * t - 165 * t * t / (2 * length))  # 330 Hz falling to 165 Hz
        envelope = min(1.0, t / 0.01) * (1 - t / length)
        return 0.6 * envelope * (math.sin(phase) + 0.3 * math.sin(2 * phase)) / 1.3
    def sound_configuration(sample, gain):
        records = [(0x6610C2BD, UINT32, SAMPLE), ("samples", KEY, (fnv(sample), SAMPLE, GROUP))]
        if gain != 1.0:
            records.append((0x25DF0108, FLOAT, gain))  # gain
        return configuration(records)
    files = [
        ("system.cfg", ("system", CONFIGURATION), configuration([
            ("dacoutputmode", STRING8, "stereo"),
            (0x06A371E0, FLOAT, 44100.0),  # output sample rate
            ("streampoolnumstreams", UINT32, 4),
            ("streampoolbuffersize", UINT32, 65536),
            ("streampoolmaxrequests", UINT32, 2),
        ])),
        ("tone.cfg", ("tone", CONFIGURATION), configuration([
            (0x6610C2BD, UINT32, SAMPLE),  # the sample voice
            ("samples", KEY, (fnv("tone"), SAMPLE, GROUP)),
            ("voicetemplate", KEY, (fnv("voice"), VOICE_TEMPLATE, GROUP)),
            (0x25DF0108, FLOAT, 0.5),  # gain
        ])),
        ("click.cfg", ("click", CONFIGURATION), sound_configuration("click", 1.0)),
        ("ambience.cfg", ("ambience", CONFIGURATION), configuration([
            (0x6610C2BD, UINT32, SAMPLE),
            ("samples", KEY, (fnv("ambience"), SAMPLE, GROUP)),
            ("islooped", BOOL, True),
            (0x25DF0108, FLOAT, 0.5),  # gain
        ])),
        ("ambience.sample", ("ambience", SAMPLE), xas0_sample(rate, ambience_frames, ambience, loop_start=0)),
        # The mode's key names it; its settings are the configuration of the same instance.
        ("mixmode_global.mix", ("mixmode_global", MIX_MODE), configuration([])),
        ("mixmode_global.cfg", ("mixmode_global", CONFIGURATION), configuration([
            ("startsounds", KEY_ARRAY, [(fnv("ambience"), CONFIGURATION, GROUP)]),
        ])),
        ("tone.sample", ("tone", SAMPLE),
         xas0_sample(rate, tone_frames, lambda k: 0.5 * math.sin(2 * math.pi * 440 * k / rate))),
        ("click.sample", ("click", SAMPLE),
         xas0_sample(rate, click_frames, lambda k: 0.8 * math.exp(-k / 60.0) * (1 if (k // 11) % 2 == 0 else -1))),
        ("test_music.cfg", ("test_music", CONFIGURATION), music_configuration()),
        ("bio_massive.cfg", ("bio_massive", CONFIGURATION), music_configuration()),
        ("music.sample", ("music", SAMPLE), xas0_sample(rate, music_frames, music, loop_start=0)),
        ("amb_wind.cfg", ("Amb_Wind", CONFIGURATION), configuration([
            (0x6610C2BD, UINT32, SAMPLE),
            ("samples", KEY, (fnv("Amb_Wind"), SAMPLE, GROUP)),
            ("islooped", BOOL, True),
        ])),
        ("amb_wind.sample", ("Amb_Wind", SAMPLE), xas0_sample(rate, ambience_frames, wind, loop_start=0)),
        ("announcer.sample", ("announcer", SAMPLE), xas0_sample(rate, chime_frames, chime)),
        ("hit_thump.sample", ("hit_thump", SAMPLE), xas0_sample(rate, thump_frames, thump)),
        ("hurt.sample", ("hurt", SAMPLE), xas0_sample(rate, hurt_frames, hurt)),
        ("sound_%08X.cfg" % HEAVY_HIT, (HEAVY_HIT, CONFIGURATION), sound_configuration("hit_thump", 1.0)),
    ] + [
        ("sound_%08X.cfg" % sound, (sound, CONFIGURATION), sound_configuration("hurt", gain))
        for sound, gain in HURT_SOUNDS
    ] + [
        ("voice_%08X.cfg" % line, (line, CONFIGURATION), sound_configuration("announcer", 1.0))
        for line in VOICE_LINES
    ] + [
        ("voice.tpl", ("voice", VOICE_TEMPLATE),
         b"1\r\nSnP1 Rsp0 Pau0 Pn21 Sen0(reverb) Sen0\r\npan=Pn21:0\r\nwetlevel=Sen0(reverb):0,0.2\r\n"),
        ("tone.map", ("tone", SAMPLE_MAP),
         b"1\r\n# the tone over the whole keyboard, at its own pitch on A4\r\n"
         b"0 0 0 0 0 69 7F00 7F00 %X 0 0 0\r\n" % fnv("tone")),
        ("master.tpl", ("mastervoice", VOICE_TEMPLATE), b"1\r\nSub0 Dac0\r\n"),
        ("reverb.tpl", ("reverbvoice", VOICE_TEMPLATE),
         b"1\r\nSub0 RM10 Sen0\r\nreverbtime=RM10:0,2.5\r\nreverbsize=RM10:1,30\r\n"),
        ("master.sub", ("master", SUBMIX), configuration([
            ("voicetemplate", KEY, (fnv("mastervoice"), VOICE_TEMPLATE, GROUP)),
            ("name", STRING8, "master"),
        ])),
        ("reverb.sub", ("reverb", SUBMIX), configuration([
            ("voicetemplate", KEY, (fnv("reverbvoice"), VOICE_TEMPLATE, GROUP)),
            ("name", STRING8, "reverb"),
            ("numchannels", INT32, 1),
            ("send", STRING8, "master"),
        ])),
    ]
    manifest = "# file instance type group (hexadecimal): the default audio data\n"
    for name, (instance, kind), data in files:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        key = instance if isinstance(instance, int) else fnv(instance)
        manifest += "%s %08X %08X %08X\n" % (name, key, kind, GROUP)
    with open(os.path.join(folder, "Audio.manifest"), "w") as f:
        f.write(manifest)


if __name__ == "__main__":
    main()
