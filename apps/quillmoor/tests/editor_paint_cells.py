#!/usr/bin/env python3
# Checks the paint palette's paint cells in a screenshot of the editor's paint mode (a binary
# PPM, as ImageMagick's import writes it): each cell shows its paint's picture, the paint's first
# colour over its second. The places, worked out from the layouts and the page's properties:
#   - the paint palette's window (0, 40)-(120, 440) of the editor screen (CreatureEditorScreen);
#   - the panel's content window (0, 5)-(120, 365) of EditorPaintPalettePanel, the page's
#     container (EditorPalettePage) stretched over it, 120 x 360;
#   - the page (PagePaints.txt: 3 columns, 3 rows, cells by shares: 0.3 of the container's width
#     wide, square, at most 0.3 of its height) centres cell (c, r) at (40 (c + 0.5), 120 (r + 0.5))
#     of the container, 36 x 36;
#   - the items in their cells, in the order of the page's item list (ItemsPaints.txt, or the one
#     named, such as the colour sub-palette's ItemsColours.txt), its columns and its rows; a
#     colour item's one colour fills its picture;
#   - a sub-palette's page (--sub-palette) stands in its nested panel, whose root is stretched
#     over the palette panel's content window and whose own content window (EditorSubPalettePanel,
#     (0, 5)-(120, 365)) starts 5 below that root: the container is 5 lower, as large.
# The picture (tools/make_default_data: 32 x 32, a transparent edge, rows 1 to 15 the first
# colour, rows 16 to 30 the second, each channel the colour's share of 255 rounded) stretched over
# the cell: its first colour fills the cell's rows 3 to 14 and its second rows 20 to 32 (columns
# 3 to 32), each pixel within 2 of the colour the paint's list (Paints/*.txt) gives.
#   editor_paint_cells.py [--sub-palette] <screenshot.ppm> [item list]   ->   "paint cells: ..."
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import near, read_ppm  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
PALETTE_DIR = os.path.join(ROOT, "data", "default", "Properties", "Editor", "Palette")
CONTAINER = (0 + 0, 40 + 5)
CELL = 36
FIRST_ROWS, SECOND_ROWS, COLUMNS = (3, 15), (20, 33), (3, 33)


def paints(items="ItemsPaints.txt"):
    # The item instances by (row, column), from the item list.
    text = open(os.path.join(PALETTE_DIR, items)).read()
    keys = re.search(r"prop keys 0xEEEAD734 (.*?)(?:#|$)", text, re.M).group(1).split()
    columns = [int(c) for c in re.search(r"prop int32s 0xF8E99C4F ([\d ]+)", text).group(1).split()]
    rows = [int(r) for r in re.search(r"prop int32s 0x22C47931 ([\d ]+)", text).group(1).split()]
    instances = [int(k.split("!")[1], 16) for k in keys]
    return sorted(zip(rows, columns, instances))


def colours(instance):
    # The two colours of the paint whose list names the instance in its first line.
    for name in sorted(os.listdir(os.path.join(PALETTE_DIR, "Paints"))):
        text = open(os.path.join(PALETTE_DIR, "Paints", name)).read()
        if f"instance 0x{instance:08X}" not in text:
            continue
        found = []
        for prop in ("0x921A7B98", "0x921A7B99"):
            match = re.search(prop + r" \(([^)]*)\)", text)
            if match is None and found and "!0x17D37D90" in text:
                found.append(found[0])  # a colour item: one colour
                continue
            found.append(tuple(int(float(v) * 255 + 0.5) for v in match.group(1).split(",")))
        return name, found
    sys.exit(f"no paint list names 0x{instance:08x}")


def cell_origin(row, column, nested=False):
    """The top-left pixel of the cell in the row and column, on the window."""
    top = CONTAINER[1] + (5 if nested else 0)
    return int(CONTAINER[0] + 40 * (column + 0.5) - CELL / 2), int(top + 120 * (row + 0.5) - CELL / 2)


def main():
    args = sys.argv[1:]
    nested = bool(args) and args[0] == "--sub-palette"
    args = args[1:] if nested else args
    if len(args) not in (1, 2):
        sys.exit("editor_paint_cells.py [--sub-palette] <screenshot.ppm> [item list]")
    w, h, pixels = read_ppm(args[0])

    def at(x, y):
        return tuple(pixels[3 * (y * w + x): 3 * (y * w + x) + 3])

    problems, shown = [], []
    for row, column, instance in paints(*args[1:]):
        name, (first, second) = colours(instance)
        left, top = cell_origin(row, column, nested)
        for label, rows, want in (("first", FIRST_ROWS, first), ("second", SECOND_ROWS, second)):
            bad = [(x, y, at(x, y)) for y in range(top + rows[0], top + rows[1])
                   for x in range(left + COLUMNS[0], left + COLUMNS[1]) if not near(at(x, y), want)]
            if bad:
                x, y, got = bad[0]
                problems.append(f"cell ({column}, {row}) ({name}) {label} colour: {len(bad)} pixels not {want}, "
                                f"first ({x}, {y}) {got}")
        shown.append(f"{name[:-4]} {first} over {second} at ({left}, {top})")
    if problems:
        sys.exit("\n".join(problems))
    print("paint cells: " + ", ".join(shown))


if __name__ == "__main__":
    main()
