#!/usr/bin/env python3
# Checks the editor's status line in a captured frame of the editor: where the shared editor
# layout (EditorSharedUI) places it in its panel (both read from the layout here), over the
# view's background.
# The background is the commonest colour of the line's area; a text pixel differs from it by
# more than 48 in some channel. "empty": fewer than 10 text pixels. "text": a line of white
# text (the label's colour), at least 150 text pixels (a sentence of some 30 letters, each
# glyph well over 5 pixels) and some of them near white (0xA0 or more in every channel, the
# text fading from white over its seven seconds).
#   editor_status.py <ppm file> empty|text   ->   "status line: n text pixels ..."
import os, re, sys
from collections import Counter
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
layout = os.path.join(here, '..', '..', '..', 'data', 'default', 'UI', 'Layouts', 'EditorSharedUI.0x9D1FCC2F.xml')
# The status line's rectangle lies in its panel's.
text = open(layout).read()
found = []
for cid in ('0x058A3350', '0x3088953B'):
    block = re.search(r'value="' + cid + r'"/>(?:\s*<prop propid="0xEEC1B000"[^>]*/>)?\s*'
                      r'<prop propid="0xEEC1B005" type="rectf" value="([^"]+)"', text)
    if not block:
        sys.exit('the shared layout has no window %s' % cid)
    found.append([int(float(v)) for v in block.group(1).split(',')])
(pl, pt, _, _), (ll, lt, lr, lb) = found
left, top, right, bottom = pl + ll, pt + lt, pl + lr, pt + lb

data = open(sys.argv[1], 'rb').read()
magic, size, depth, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
shot = np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3).astype(int)
area = shot[top:bottom, left:right].reshape(-1, 3)
background = Counter(map(tuple, area)).most_common(1)[0][0]
text = [p for p in area if max(abs(int(a) - b) for a, b in zip(p, background)) > 48]
bright = sum(1 for p in text if min(p) >= 0xA0)
want = sys.argv[2]
if want == 'empty' and len(text) >= 10:
    sys.exit('the status line shows %d text pixels where it should be empty' % len(text))
if want == 'text' and (len(text) < 150 or not bright):
    sys.exit('the status line shows no line of text: %d text pixels, %d near white' % (len(text), bright))
print('status line: %d text pixels (%d near white) at %d,%d-%d,%d over %02x%02x%02x' %
      ((len(text), bright, left, top, right, bottom) + tuple(background)))
