#!/usr/bin/python3
"""Writes a PNG that carries a creature as another player's client would: the creation header
(version 0007, from another installation) and the given model record, one zlib stream hidden
in the picture's samples by the reference writer of the picture tests.

  make_creature_picture.py <out.png> <model record file>
"""
import io
import os
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../app/resources/tests/data'))
import picture_payload  # noqa: E402
from PIL import Image  # noqa: E402


def text(value, digits=2):
    data = value.encode('utf-8')
    return ('%0*x' % (digits, len(data))).encode() + data


def picture(model):
    """The PNG's bytes: a 256 x 256 picture carrying the model record under the creation header."""
    header = (b'orvel0007' + b'2b978c46' + b'40627e00' + b'0000beef' + b'0000aaaa' + b'ffffffffffffffff' +
              b'ffffffffffffffff' + b'000000005f000000' + text('Wren') + b'0000000000000099' + text('Grazer') +
              text('A sample creature', 3) + text('green'))
    size = 256
    samples = bytearray((i * 5 // 3) & 0xFF for i in range(size * size * 4))
    picture_payload.write(samples, zlib.compress(header + model), True)
    out = io.BytesIO()
    Image.frombytes('RGBA', (size, size), bytes(samples)).save(out, format='PNG')
    return out.getvalue()


def main():
    with open(sys.argv[2], 'rb') as f:
        model = f.read()
    with open(sys.argv[1], 'wb') as out:
        out.write(picture(model))
    return 0


if __name__ == '__main__':
    sys.exit(main())
