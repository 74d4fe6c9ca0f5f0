#!/usr/bin/env python3
# Checks the editor's parts palette in a captured frame of the editor (the window layer draws
# the layouts at their own size): the panel fills the screen's palette window, its root's
# see-through fill over the background; its first page's three cells, each in the fill of a
# swatch window without a picture; its page tabs along the bottom. Every pixel of each area
# must be the colour worked out here from the default data:
#   - the palette window: (0, 40)-(120, 440) of the editor screen's layout (CreatureEditorScreen);
#   - the panel root's fill 0xE0202830 (EditorPalettePanel) blended over the background;
#   - the page tabs (4, 370)-(116, 396) of the panel, fill 0xFF404858; on them one tab per page
#     view (the palette's two pages), each half of the 112 wide tabs inset by 2 on every side:
#     the first (selected) page's at (2, 2)-(54, 24) of the tabs in 0xFF6C7C96, the second's at
#     (58, 2)-(110, 24) in 0xFF2A303C (editor/ui's page tabs' fills);
#   - the content at (0, 5) of the panel; the page's container fills it (120 x 360); the page
#     (PageTrunk: 1 column, 3 rows, cells by shares: width 0.8 of the container, square, at most
#     0.3 of its height) centres cell r at (60, 360 / 3 * (r + 0.5)), 96 x 96; the cells' fill
#     0xFF3A4656 (the swatch layer's fill of a window whose picture it cannot show);
#   - the swatch models over the fill: the page's parts are the body, the head and the tail
#     (Editor/Config/PalettePartsPage.txt), each with a model of its own
#     (tools/make_default_data/SamplePartModels.cpp; the body's a vertebra, which the skin
#     covers in the creature). A part model's material is the default set's "GenericStatic"
#     (not blended, no texture), drawn in the model world's white state colour: each pixel of
#     the model is a shade of that white, so every model pixel is at least as bright as the
#     darkest the fill allows and some pixel of each lit model reaches near white (0xF0 in
#     each channel); each model covers at least 1% of its cell (its box seen whole by the
#     swatch camera).
#   editor_palette.py <file> <background rrggbb>   ->   "palette: 3 cells ..."
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import blend, near, read_png

path, background = sys.argv[1], tuple(bytes.fromhex(sys.argv[2]))
w, h, at = read_png(path)

window = (0, 40, 120, 440)
panel = blend(0xE0202830, background)
tabs = (window[0] + 4, window[1] + 370, window[0] + 116, window[1] + 396)
content = (window[0], window[1] + 5)
cw, ch = 120.0, 360.0
side = min(0.8 * cw, 0.3 * ch)
cells = []
for r in range(3):
    cx, cy = cw / 2, ch / 3 * (r + 0.5)
    cells.append((int(content[0] + cx - side / 2), int(content[1] + cy - side / 2),
                  int(content[0] + cx + side / 2), int(content[1] + cy + side / 2)))
cell = blend(0xFF3A4656, background)
tab = blend(0xFF404858, background)
page_tabs = [((tabs[0] + 2, tabs[1] + 2, tabs[0] + 54, tabs[1] + 24), blend(0xFF6C7C96, background)),
             ((tabs[0] + 58, tabs[1] + 2, tabs[0] + 110, tabs[1] + 24), blend(0xFF2A303C, background))]

def inside(x, y, r):
    return r[0] <= x < r[2] and r[1] <= y < r[3]

modelled = [True, True, True]
shown = [0, 0, 0]
brightest = [(0, 0, 0)] * 3
for y in range(window[1], min(window[3], h)):
    for x in range(window[0], window[2]):
        r = next((i for i, c in enumerate(cells) if inside(x, y, c)), None)
        page_tab = next((c for t, c in page_tabs if inside(x, y, t)), None)
        want = cell if r is not None else page_tab if page_tab else tab if inside(x, y, tabs) else panel
        got = at(x, y)
        if r is not None and modelled[r] and not near(got, want):
            if any(g < c - 1.0 for g, c in zip(got, cell)):
                sys.exit('the swatch of cell %d at %d,%d is %02x%02x%02x, darker than its fill' %
                         (r, x, y, got[0], got[1], got[2]))
            shown[r] += 1
            brightest[r] = max(brightest[r], tuple(got), key=min)
            continue
        if not near(got, want):
            sys.exit('the palette at %d,%d is %02x%02x%02x, not %s' % (x, y, got[0], got[1], got[2],
                                                                   ''.join('%02x' % round(c) for c in want)))
for r, c in enumerate(cells):
    if not modelled[r]:
        continue
    area = (c[2] - c[0]) * (c[3] - c[1])
    if shown[r] * 100 < area:
        sys.exit('cell %d shows no model over its fill (%d of %d pixels)' % (r, shown[r], area))
    if min(brightest[r]) < 0xF0:
        sys.exit('the model of cell %d is not lit white: its brightest pixel is %02x%02x%02x' %
                 ((r,) + tuple(brightest[r])))
print('palette: %d cells %s in a panel of %dx%d' % (len(cells), ' '.join('%d,%d-%d,%d' % c for c in cells),
                                                    window[2] - window[0], window[3] - window[1]))
