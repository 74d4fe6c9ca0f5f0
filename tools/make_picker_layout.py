#!/usr/bin/python3
"""Writes the editor's colour picker layout: a grid of colour choices and a default choice.

The picker (ui/windows/editor/UIColourPicker.h) finds its cells by id, kCellBase + 16 row +
column, the default choice bar and the selection mark, scales their places to its window and
gives every cell the colour of its rule; the layout's cell fills are that rule's colours too,
worked out here, so the layout shows the same grid before the picker has coloured it.

  make_picker_layout.py <output xml>          writes the layout
  make_picker_layout.py --colours             prints the grid's colours, row by row

The grid: COLUMNS x ROWS cells of CELL_W x CELL_H with GAP between them, under a default choice
bar across the top, MARGIN all round (the picker measures the layout's extent as the cells'
right and bottom edges plus their left and top margins).
"""
import colorsys
import math
import sys

LAYOUT_ID = 0x2AB48ADD
CELL_BASE = 0x2AB48B00
DEFAULT_CELL = 0x2AB48AFE
MARK = 0x2AB48AFF
WINDOW_CLASS = 0x4EC1B8D8

COLUMNS, ROWS = 6, 3
CELL_W, CELL_H, GAP, MARGIN = 16, 14, 2, 2
BAR_H = 12
# The default choice shows the paint's own colour, white until the picker is told it.
DEFAULT_FILL = 0xFFFFFFFF
MARK_FILL = 0xFFF0F0F0
BACKGROUND = 0xFF1C2028


def byte(x):
    return min(255, math.floor(256 * x))


def choice_colour(column, row, columns=COLUMNS, rows=ROWS):
    """The picker's rule: greys down column 0, hues at full saturation (HSL) across the rest,
    light at the top and dark at the bottom."""
    if column == 0:
        g = (rows - 1 - row) / (rows - 1) if rows > 1 else 1.0
        rgb = (g, g, g)
    else:
        hue = (column - 1) / (columns - 1) if columns > 1 else 0.0
        rgb = colorsys.hls_to_rgb(hue, (rows - row) / (rows + 1), 1.0)
    return 0xFF000000 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2])


def cell_rect(column, row):
    left = MARGIN + column * (CELL_W + GAP)
    top = MARGIN + BAR_H + GAP + row * (CELL_H + GAP)
    return left, top, left + CELL_W, top + CELL_H


def size():
    right = cell_rect(COLUMNS - 1, ROWS - 1)[2] + MARGIN
    bottom = cell_rect(COLUMNS - 1, ROWS - 1)[3] + MARGIN
    return right, bottom


def window(number, control_id, rect, fill, indent, children=()):
    pad = " " * indent
    lines = [f'{pad}<object clsid="0x{WINDOW_CLASS:08X}" id="{number}">',
             f'{pad}  <prop propid="0xEEC1B001" type="uint32" value="0x{control_id:08X}"/>',
             f'{pad}  <prop propid="0xEEC1B005" type="rectf" value="{",".join(str(v) for v in rect)}"/>',
             f'{pad}  <prop propid="0xEEC1B006" type="uint32" value="0x{fill:08X}"/>']
    if children:
        lines.append(f'{pad}  <prop propid="0xEEC1B00B" type="object" count="{len(children)}">')
        lines.extend(children)
        lines.append(f'{pad}  </prop>')
    lines.append(f'{pad}</object>')
    return "\n".join(lines)


def layout():
    width, height = size()
    children = []
    number = 2
    # First the one on top: the cells, the default bar, then the mark beneath them.
    for row in range(ROWS):
        for column in range(COLUMNS):
            children.append(window(number, CELL_BASE + 16 * row + column, cell_rect(column, row),
                                   choice_colour(column, row), 6))
            number += 1
    bar = (MARGIN, MARGIN, width - MARGIN, MARGIN + BAR_H)
    children.append(window(number, DEFAULT_CELL, bar, DEFAULT_FILL, 6))
    children.append(window(number + 1, MARK, (0, 0, 0, 0), MARK_FILL, 6))
    root = window(1, 0xFFFFFFFF, (0, 0, width, height), BACKGROUND, 2, children)
    head = (f'<?xml version="1.0" encoding="utf-8"?>\n'
            f'<!-- The editor\'s colour picker 0x{LAYOUT_ID:08X} ({width} x {height}), written by\n'
            f'     tools/make_picker_layout.py: its root fills the picker\'s window; a default choice\n'
            f'     bar across the top, then {COLUMNS} x {ROWS} colour cells (greys down the first column,\n'
            f'     hues across the rest, light to dark), and the selection mark beneath them. -->\n')
    return head + "<graph>\n" + root + "\n</graph>\n"


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--colours":
        for row in range(ROWS):
            print(", ".join(f"0x{choice_colour(c, row):08X}" for c in range(COLUMNS)))
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(layout())


if __name__ == "__main__":
    main()
