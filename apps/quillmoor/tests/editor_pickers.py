#!/usr/bin/env python3
# Checks the paint palette's two colour pickers in a screenshot of the editor (a binary PPM, as
# ImageMagick's import writes it): every pixel inside each cell (inset 2) is the colour the
# picker's rule gives it, worked out by tools/make_picker_layout.py (Python's colorsys), and the
# default choice bar is the paint's own colour (white until a paint is chosen). The places:
#   - the paint palette's window (0, 40)-(120, 440) of the editor screen (CreatureEditorScreen);
#   - the pickers' windows (5, 226)-(115, 290) and (5, 296)-(115, 360) of the paint palette
#     panel (EditorPaintPalettePanel), 110 x 64, the picker layout's own size, so its cells stand
#     where the layout puts them.
# With --marked c,r: the selection mark (0xF0F0F0, 2 beyond the cell on every side) stands round
# picker 1's cell in column c, row r: the middle of each of its four sides.
#   editor_pickers.py <screenshot.ppm> [--marked c,r]   ->   "pickers: ..."
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import make_picker_layout as layout  # noqa: E402

PALETTE = (0, 40)
PICKERS = [(5, 226), (5, 296)]
MARK = (0xF0, 0xF0, 0xF0)


def read_ppm(path):
    # An 8-bit binary PPM, as ImageMagick's import writes it: width, height and the RGB bytes.
    data = open(path, "rb").read()
    magic, size, top, pixels = data.split(b"\n", 3)
    if magic != b"P6" or top != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    w, h = map(int, size.split())
    return w, h, pixels


# The camera's background behind the editor's creature, and how far a pixel of it may stray.
VIEW_BACKGROUND = (0x33, 0x33, 0x66)
VIEW_TOLERANCE = 3


def view_pixels(path):
    # The screenshot's width and height, its pixel at x, y as (r, g, b), and whether that pixel
    # is the camera's background (each channel within VIEW_TOLERANCE).
    w, h, data = read_ppm(path)

    def at(x, y):
        i = 3 * (y * w + x)
        return tuple(data[i:i + 3])

    def background(x, y):
        return all(abs(c - e) <= VIEW_TOLERANCE for c, e in zip(at(x, y), VIEW_BACKGROUND))

    return w, h, at, background


# The editor's view: right of the palette window and below the name panel.
VIEW_LEFT = 120
VIEW_TOP = 40


def view_creature(path):
    # view_pixels, and the view's pixels that are not the background (the creature's), row by row.
    w, h, at, background = view_pixels(path)
    shown = [(x, y) for y in range(VIEW_TOP, h) for x in range(VIEW_LEFT, w) if not background(x, y)]
    return w, h, at, background, shown


def rgb(argb):
    return (argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF)


def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    args = sys.argv[1:]
    marked = None
    if len(args) == 3 and args[1] == "--marked":
        marked = tuple(int(v) for v in args[2].split(","))
        args = args[:1]
    if len(args) != 1:
        sys.exit("editor_pickers.py <screenshot.ppm> [--marked c,r]")
    w, h, pixels = read_ppm(args[0])
    def at(x, y):
        return tuple(pixels[3 * (y * w + x): 3 * (y * w + x) + 3])
    problems = []
    origins = [(PALETTE[0] + x, PALETTE[1] + y) for x, y in PICKERS]
    for number, (px, py) in enumerate(origins, 1):
        areas = []
        for row in range(layout.ROWS):
            for column in range(layout.COLUMNS):
                areas.append((f"cell {column},{row}", layout.cell_rect(column, row),
                              rgb(layout.choice_colour(column, row))))
        width = layout.size()[0]
        bar = (layout.MARGIN, layout.MARGIN, width - layout.MARGIN, layout.MARGIN + layout.BAR_H)
        areas.append(("default bar", bar, rgb(layout.DEFAULT_FILL)))
        for name, (l, t, r, b), want in areas:
            bad = [(x, y, at(x, y)) for y in range(py + t + 2, py + b - 2) for x in range(px + l + 2, px + r - 2)
                   if not near(at(x, y), want)]
            if bad:
                x, y, got = bad[0]
                problems.append(f"picker {number} {name}: {len(bad)} pixels not {want}, first ({x}, {y}) {got}")
    if marked:
        px, py = origins[0]
        l, t, r, b = layout.cell_rect(*marked)
        sides = [(px + l - 1, py + (t + b) // 2), (px + r, py + (t + b) // 2),
                 (px + (l + r) // 2, py + t - 1), (px + (l + r) // 2, py + b)]
        for x, y in sides:
            if not near(at(x, y), MARK):
                problems.append(f"no mark round picker 1's cell {marked} at ({x}, {y}): {at(x, y)}")
    if problems:
        sys.exit("\n".join(problems))
    print(f"pickers: 2 x {layout.COLUMNS * layout.ROWS} cells and their default bars in their colours"
          + (f", picker 1's cell {marked[0]},{marked[1]} marked" if marked else ""))


if __name__ == "__main__":
    main()
