#!/usr/bin/env python3
# Checks the editor screen's two rows of buttons in a captured frame of the editor: where the
# editor screen's layout (CreatureEditorScreen) places the six buttons (build, paint, play,
# undo, redo, save, read from the layout here) and the look each must show. A button is its
# fill with its caption on it, in the palette tabs' fills (editor/ui's page tabs):
#   - "on" (enabled): the tabs' fill 0x2A303C, its caption white;
#   - "checked" (the mode shown): the selected tab's fill 0x6C7C96, its caption white;
#   - "dim" (disabled): the disabled tab's fill 0x1A1C20, its caption grey 0x808890;
#   - "-": not checked.
# The caption starts at the button's top left (the layout gives it no margins) and is shorter
# than the button, so every pixel of the button's three rightmost columns is the fill; over
# the rest a white caption puts 8 pixels or more near white (0xC0 or more in every channel), a
# grey one none, but 8 pixels or more at least 0x30 above the fill in every channel.
#   editor_buttons.py <ppm file> <build> <paint> <play> <undo> <redo> <save>   ->   one line
import os, re, sys
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
layout = os.path.join(here, '..', '..', '..', 'data', 'default', 'UI', 'Layouts', 'CreatureEditorScreen.0x7E5C0001.xml')
names = [('build', 0xF019C2E7), ('paint', 0xF019C2F3), ('play', 0x70218642), ('undo', 0xB006EF6E),
         ('redo', 0xF006EFA5), ('save', 0x05D0EF69)]
text = open(layout).read()
rects = {}
for block in re.findall(r'<object clsid="0xEEEFE2C3".*?\n      </object>', text, re.S):
    cid = int(re.search(r'propid="0xEEC1B001" type="uint32" value="(0x[0-9A-Fa-f]+)"', block).group(1), 16)
    rect = re.search(r'propid="0xEEC1B005" type="rectf" value="([^"]+)"', block).group(1)
    rects[cid] = [int(float(v)) for v in rect.split(',')]

data = open(sys.argv[1], 'rb').read()
magic, size, depth, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
shot = np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3).astype(int)

fills = {'on': (0x2A, 0x30, 0x3C), 'checked': (0x6C, 0x7C, 0x96), 'dim': (0x1A, 0x1C, 0x20)}
wanted = sys.argv[2:8]
if len(wanted) != 6:
    sys.exit('six looks are wanted, one per button')
told = []
for (name, cid), look in zip(names, wanted):
    if look == '-':
        continue
    if cid not in rects:
        sys.exit('the layout has no %s button' % name)
    left, top, right, bottom = rects[cid]
    if right > w or bottom > h:
        sys.exit('the %s button (%d, %d)-(%d, %d) lies outside the %d x %d window' % (name, left, top, right, bottom, w, h))
    fill = np.array(fills[look])
    area = shot[top:bottom, left:right]
    edge = np.zeros(area.shape[:2], bool)
    edge[:, -3:] = True
    off = np.abs(area[edge] - fill).max(axis=1) > 2
    if off.any():
        got = area[edge][off][0]
        sys.exit('the %s button is not %s: its right edge holds %02x%02x%02x, not its fill %02x%02x%02x (%d pixels off)' %
                 ((name, look) + tuple(got) + tuple(fill) + (int(off.sum()),)))
    inside = area[:, :-3].reshape(-1, 3)
    white = int((inside.min(axis=1) >= 0xC0).sum())
    above = int(((inside - fill).min(axis=1) >= 0x30).sum())
    if look == 'dim' and (white or above < 8):
        sys.exit('the dimmed %s button\'s caption is not grey: %d pixels near white, %d above the fill' % (name, white, above))
    if look != 'dim' and white < 8:
        sys.exit('the %s button shows no white caption: %d pixels near white' % (name, white))
    told.append('%s %s' % (name, look))
print('buttons: ' + ', '.join(told))
