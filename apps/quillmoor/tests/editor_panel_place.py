#!/usr/bin/env python3
# Checks the name panel's place in a captured frame of the editor: where the editor screen's
# layout (CreatureEditorScreen) puts the panel 0x272EB68E and the fill of its frame (the inner
# window of the same id), both read from the layout here. "shown": every pixel of the panel
# outside its label (the frame's child 0xD0E6D04B, where the name's text goes) is the frame's
# fill blended over the background; "hidden": every pixel of the panel's place is the
# background (the view shows through).
#   editor_panel_place.py <png file> (shown | hidden) <background rrggbb>   ->   one line
import os, re, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import blend, near, read_png

here = os.path.dirname(os.path.abspath(__file__))
layout = os.path.join(here, '..', '..', '..', 'data', 'default', 'UI', 'Layouts', 'CreatureEditorScreen.0x7E5C0001.xml')
text = open(layout).read()
windows = re.findall(r'propid="0xEEC1B001" type="uint32" value="(0x[0-9A-Fa-f]+)"/>\s*'
                     r'(?:<prop propid="0xEEC1B000" type="uint32" value="0x[0-9A-Fa-f]+"/>\s*)?'
                     r'<prop propid="0xEEC1B005" type="rectf" value="([^"]+)"/>\s*'
                     r'(?:<prop propid="0xEEC1B006" type="uint32" value="(0x[0-9A-Fa-f]+)"/>)?', text)
panel = [(rect, fill) for wid, rect, fill in windows if int(wid, 16) == 0x272EB68E]
label = [rect for wid, rect, fill in windows if int(wid, 16) == 0xD0E6D04B]
if len(panel) != 2 or len(label) != 1:
    sys.exit('the layout has not the name panel, its frame and its label')
box = [int(float(v)) for v in panel[0][0].split(',')]
frame = [int(float(v)) for v in panel[1][0].split(',')]
inner = [int(float(v)) for v in label[0].split(',')]
# The frame and the label are placed in their parent's corner.
fx, fy = box[0] + frame[0], box[1] + frame[1]
skip = (fx + inner[0], fy + inner[1], fx + inner[2], fy + inner[3])
path, look, background = sys.argv[1], sys.argv[2], tuple(bytes.fromhex(sys.argv[3]))
want = blend(int(panel[1][1], 16), background) if look == 'shown' else background
w, h, at = read_png(path)
checked = 0
for y in range(box[1], box[3]):
    for x in range(box[0], box[2]):
        if look == 'shown' and skip[0] <= x < skip[2] and skip[1] <= y < skip[3]:
            continue
        got = at(x, y)
        if not near(got, want):
            sys.exit('the name panel\'s place at %d,%d is %02x%02x%02x, not %s\'s %s' %
                     ((x, y) + got + (look, ''.join('%02x' % round(c) for c in want))))
        checked += 1
print('name panel %s: %d pixels of %d,%d-%d,%d are %s' %
      ((look, checked) + tuple(box) + (''.join('%02x' % round(c) for c in want),)))
