#!/usr/bin/python3
"""Writes the frames a picked or pointed-at paint cell of an editor palette shows.

A paint cell (editor/ui/PaletteGroupItem.h) loads two layouts and takes window kFrameWindow of
each, fitted to the window it lies in: the selection frame, laid behind the cell's picture and
shown while the cell is the picked one of its page, and the hover frame, laid over the picture
and shown while the pointer is over the cell (and the cell is not the picked one).

  make_item_frame_layouts.py <layout folder>     writes both layouts into the folder
  make_item_frame_layouts.py --describe          prints each frame's windows

The selection frame is one fill as large as the cell: the paint's picture keeps a transparent
edge round its colours, so the fill shows as a ring round the picture. The hover frame is a
transparent window holding four bars EDGE wide along the cell's sides, so the picture shows
through it. Neither has a size of its own: the cell fits each frame window to the window it
lies in, and each bar carries a simple layout (class 0x2F418D72) whose anchors keep it along its
side of the frame, as long as the side and EDGE wide, whatever the cell's size.
"""
import os
import sys

SELECTION_LAYOUT = 0xD71D1992
HOVER_LAYOUT = 0xDD1D231A
FRAME_WINDOW = 0x05CADDD5
WINDOW_CLASS = 0x4EC1B8D8
# The hover frame's bars, left, top, right and bottom.
BAR_IDS = (0x05CADDD6, 0x05CADDD7, 0x05CADDD8, 0x05CADDD9)
# Shown, and passing the pointer through to the cell beneath.
FLAGS = 0x1 | 0x10

EDGE = 2
SIMPLE_LAYOUT = 0x2F418D72
ANCHORS = 0x0F3D0000
TOP, BOTTOM, LEFT, RIGHT = 1, 2, 4, 8
SELECTION_FILL = 0xFFFFC840
HOVER_FILL = 0xFFE8F0FF
CLEAR = 0x00000000


def window(number, control_id, rect, fill, indent, children=(), anchors=None):
    pad = " " * indent
    lines = [f'{pad}<object clsid="0x{WINDOW_CLASS:08X}" id="{number}">',
             f'{pad}  <prop propid="0xEEC1B000" type="uint32" value="0x{FLAGS:08X}"/>',
             f'{pad}  <prop propid="0xEEC1B001" type="uint32" value="0x{control_id:08X}"/>',
             f'{pad}  <prop propid="0xEEC1B005" type="rectf" value="{",".join(str(v) for v in rect)}"/>',
             f'{pad}  <prop propid="0xEEC1B006" type="uint32" value="0x{fill:08X}"/>']
    if anchors is not None:
        lines += [f'{pad}  <prop propid="0xEEC1B00C" type="object" count="1">',
                  f'{pad}    <object clsid="0x{SIMPLE_LAYOUT:08X}">',
                  f'{pad}      <prop propid="0x{ANCHORS:08X}" type="uint8" value="{anchors}"/>',
                  f'{pad}    </object>',
                  f'{pad}  </prop>']
    if children:
        lines.append(f'{pad}  <prop propid="0xEEC1B00B" type="object" count="{len(children)}">')
        lines.extend(children)
        lines.append(f'{pad}  </prop>')
    lines.append(f'{pad}</object>')
    return "\n".join(lines)


def hover_bars():
    """The hover frame's four bars (left, top, right, bottom): each its stored rectangle and its
    anchors. An edge anchored to the frame's right or bottom is stored as an offset from it: the
    left bar spans the height, the top bar the width, the right bar EDGE left of the right edge
    and the bottom bar EDGE above the bottom, in a frame of any size."""
    return [((0, 0, EDGE, 0), TOP | BOTTOM | LEFT), ((0, 0, 0, EDGE), TOP | LEFT | RIGHT),
            ((-EDGE, 0, 0, 0), TOP | BOTTOM | RIGHT), ((0, -EDGE, 0, 0), BOTTOM | LEFT | RIGHT)]


def selection_layout():
    root = window(1, FRAME_WINDOW, (0, 0, 0, 0), SELECTION_FILL, 2)
    head = (f'<?xml version="1.0" encoding="utf-8"?>\n'
            f'<!-- A picked paint cell\'s selection frame 0x{SELECTION_LAYOUT:08X}, written by\n'
            f'     tools/make_item_frame_layouts.py: one fill behind the cell\'s picture, showing round it,\n'
            f'     fitted to the cell. -->\n')
    return head + "<graph>\n" + root + "\n</graph>\n"


def hover_layout():
    bars = [window(2 + i, BAR_IDS[i], rect, HOVER_FILL, 6, anchors=anchors)
            for i, (rect, anchors) in enumerate(hover_bars())]
    root = window(1, FRAME_WINDOW, (0, 0, 0, 0), CLEAR, 2, bars)
    head = (f'<?xml version="1.0" encoding="utf-8"?>\n'
            f'<!-- A paint cell\'s hover frame 0x{HOVER_LAYOUT:08X}, written by tools/make_item_frame_layouts.py:\n'
            f'     four bars {EDGE} wide along the sides of the cell it is fitted to, over its picture. -->\n')
    return head + "<graph>\n" + root + "\n</graph>\n"


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--describe":
        print(f"selection 0x{SELECTION_LAYOUT:08X}: 0x{FRAME_WINDOW:08X} fitted to the cell 0x{SELECTION_FILL:08X}")
        print(f"hover 0x{HOVER_LAYOUT:08X}: 0x{FRAME_WINDOW:08X} fitted to the cell, clear, bars "
              + ", ".join(f"{rect} anchors {anchors}" for rect, anchors in hover_bars()) + f" 0x{HOVER_FILL:08X}")
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, text in ((f"EditorPaletteItemSelection.0x{SELECTION_LAYOUT:08X}.xml", selection_layout()),
                       (f"EditorPaletteItemHover.0x{HOVER_LAYOUT:08X}.xml", hover_layout())):
        with open(os.path.join(sys.argv[1], name), "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main()
