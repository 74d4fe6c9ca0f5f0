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
through it. Both are drawn for the paint palette's cells, CELL x CELL (a page of three columns,
each cell 0.3 of the 120 wide container, square).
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

CELL = 36
EDGE = 2
SELECTION_FILL = 0xFFFFC840
HOVER_FILL = 0xFFE8F0FF
CLEAR = 0x00000000


def window(number, control_id, rect, fill, indent, children=()):
    pad = " " * indent
    lines = [f'{pad}<object clsid="0x{WINDOW_CLASS:08X}" id="{number}">',
             f'{pad}  <prop propid="0xEEC1B000" type="uint32" value="0x{FLAGS:08X}"/>',
             f'{pad}  <prop propid="0xEEC1B001" type="uint32" value="0x{control_id:08X}"/>',
             f'{pad}  <prop propid="0xEEC1B005" type="rectf" value="{",".join(str(v) for v in rect)}"/>',
             f'{pad}  <prop propid="0xEEC1B006" type="uint32" value="0x{fill:08X}"/>']
    if children:
        lines.append(f'{pad}  <prop propid="0xEEC1B00B" type="object" count="{len(children)}">')
        lines.extend(children)
        lines.append(f'{pad}  </prop>')
    lines.append(f'{pad}</object>')
    return "\n".join(lines)


def hover_bars():
    """The hover frame's four bars (left, top, right, bottom) in the cell's coordinates."""
    return [(0, 0, EDGE, CELL), (0, 0, CELL, EDGE), (CELL - EDGE, 0, CELL, CELL), (0, CELL - EDGE, CELL, CELL)]


def selection_layout():
    root = window(1, FRAME_WINDOW, (0, 0, CELL, CELL), SELECTION_FILL, 2)
    head = (f'<?xml version="1.0" encoding="utf-8"?>\n'
            f'<!-- A picked paint cell\'s selection frame 0x{SELECTION_LAYOUT:08X} ({CELL} x {CELL}), written by\n'
            f'     tools/make_item_frame_layouts.py: one fill behind the cell\'s picture, showing round it. -->\n')
    return head + "<graph>\n" + root + "\n</graph>\n"


def hover_layout():
    bars = [window(2 + i, BAR_IDS[i], rect, HOVER_FILL, 6) for i, rect in enumerate(hover_bars())]
    root = window(1, FRAME_WINDOW, (0, 0, CELL, CELL), CLEAR, 2, bars)
    head = (f'<?xml version="1.0" encoding="utf-8"?>\n'
            f'<!-- A paint cell\'s hover frame 0x{HOVER_LAYOUT:08X} ({CELL} x {CELL}), written by\n'
            f'     tools/make_item_frame_layouts.py: four bars {EDGE} wide along the cell\'s sides over its\n'
            f'     picture. -->\n')
    return head + "<graph>\n" + root + "\n</graph>\n"


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--describe":
        print(f"selection 0x{SELECTION_LAYOUT:08X}: 0x{FRAME_WINDOW:08X} (0, 0, {CELL}, {CELL}) 0x{SELECTION_FILL:08X}")
        print(f"hover 0x{HOVER_LAYOUT:08X}: 0x{FRAME_WINDOW:08X} (0, 0, {CELL}, {CELL}) clear, bars "
              + ", ".join(str(b) for b in hover_bars()) + f" 0x{HOVER_FILL:08X}")
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, text in ((f"EditorPaletteItemSelection.0x{SELECTION_LAYOUT:08X}.xml", selection_layout()),
                       (f"EditorPaletteItemHover.0x{HOVER_LAYOUT:08X}.xml", hover_layout())):
        with open(os.path.join(sys.argv[1], name), "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main()
