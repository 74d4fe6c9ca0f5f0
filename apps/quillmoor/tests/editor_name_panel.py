#!/usr/bin/env python3
# Checks the editor's name panel in a captured frame of the editor, where and in the colours the
# default data gives it: the editor screen's layout (CreatureEditorScreen) places the panel at
# (199, 8)-(439, 32), its frame fills it in 0xE0202830 (blended over the background) and its
# label at (6, 2)-(234, 22) of the frame shows the creation's name in white text, here the
# configuration's text for a creation without a name ("Unnamed creature", one line). Every
# pixel of the frame outside the label is the frame's colour; inside the label every pixel is
# the frame's colour or text, some text near white (0xC0 or brighter in every channel) and the
# text covers at least 3% of the label (a line of 16 letters at the label's height) but no pixel
# of its lowest three rows (the text keeps to one line).
#   editor_name_panel.py <file> <background rrggbb>   ->   "name panel: n text pixels ..."
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import blend, near, read_png

path, background = sys.argv[1], tuple(bytes.fromhex(sys.argv[2]))
w, h, at = read_png(path)

panel = (199, 8, 439, 32)
label = (panel[0] + 6, panel[1] + 2, panel[0] + 234, panel[1] + 22)
fill = blend(0xE0202830, background)
text = bright = 0
for y in range(panel[1], panel[3]):
    for x in range(panel[0], panel[2]):
        got = at(x, y)
        inside = label[0] <= x < label[2] and label[1] <= y < label[3]
        if near(got, fill):
            continue
        if not inside:
            sys.exit('the name panel at %d,%d is %02x%02x%02x, not its frame\'s %s' %
                     ((x, y) + got + (''.join('%02x' % round(c) for c in fill),)))
        if y >= label[3] - 3:
            sys.exit('the name\'s text reaches the label\'s lowest rows at %d,%d' % (x, y))
        text += 1
        bright += min(got) >= 0xC0
area = (label[2] - label[0]) * (label[3] - label[1])
if text * 100 < 3 * area:
    sys.exit('the name panel shows no name: %d text pixels of %d' % (text, area))
if not bright:
    sys.exit('the name\'s text is not drawn white')
print('name panel: %d text pixels (%d near white) in its label %d,%d-%d,%d' % ((text, bright) + label))
