#!/usr/bin/env python3
# Checks the paint palette's picked cell in a screenshot of the editor's paint mode (a binary PPM,
# as ImageMagick's import writes it): the picked paint's cell shows its selection frame, the
# others none. The frame (tools/make_item_frame_layouts.py) is one fill as large as the cell,
# laid behind the cell's picture, whose transparent edge lets it show as a ring one pixel wide:
# the cell's outermost rows and columns, each pixel within 2 of the frame's fill (0xFFFFC840);
# an unpicked cell's ring shows the palette behind it, far from that colour. The cells' places
# and the items' rows and columns are editor_paint_cells.py's.
#   editor_cell_frame.py <screenshot.ppm> <picked paint instance, hex>   ->   "paint cell frame: ..."
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_paint_cells import CELL, cell_origin, paints  # noqa: E402
from editor_pickers import near, read_ppm  # noqa: E402

FRAME = (0xFF, 0xC8, 0x40)


def ring(left, top):
    right, bottom = left + CELL - 1, top + CELL - 1
    for x in range(left, right + 1):
        yield x, top
        yield x, bottom
    for y in range(top + 1, bottom):
        yield left, y
        yield right, y


def main():
    if len(sys.argv) != 3:
        sys.exit("editor_cell_frame.py <screenshot.ppm> <picked paint instance, hex>")
    w, h, pixels = read_ppm(sys.argv[1])
    picked = int(sys.argv[2], 16)

    def at(x, y):
        return tuple(pixels[3 * (y * w + x): 3 * (y * w + x) + 3])

    problems, shown = [], []
    for row, column, instance in paints():
        left, top = cell_origin(row, column)
        framed = [p for p in ring(left, top) if near(at(*p), FRAME)]
        total = 4 * (CELL - 1)
        if instance == picked and len(framed) != total:
            x, y = next(p for p in ring(left, top) if not near(at(*p), FRAME))
            problems.append(f"the picked cell ({column}, {row}) at ({left}, {top}): {total - len(framed)} of its ring's "
                            f"{total} pixels not the frame's {FRAME}, first ({x}, {y}) {at(x, y)}")
        elif instance != picked and framed:
            problems.append(f"cell ({column}, {row}) at ({left}, {top}) is not picked but {len(framed)} pixels of its "
                            f"ring are the frame's, first {framed[0]}")
        shown.append(f"cell ({column}, {row}) {'framed' if framed else 'unframed'}")
    if problems:
        sys.exit("\n".join(problems))
    print("paint cell frame: " + ", ".join(shown))


if __name__ == "__main__":
    main()
