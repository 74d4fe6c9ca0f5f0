#!/usr/bin/env python3
# Checks the editor's two dialogs in a captured frame (PNG or PPM) of the editor, where they lie
# and how they look worked out here from their layouts, the main window being the whole frame.
#   export: the export dialog (EditorExportDialog). Its cover spans the screen and dims it: every
#     pixel outside the dialog is the cover's fill blended over the same pixel of a frame taken
#     before the dialog opened. The dialog 0x0864A5D3 is centred, its corner at
#     ((width - its width) / 2, (height - its height) / 2) rounded down; it is its opaque fill
#     but where its windows lie: the title bar its own fill outside the title, the title and the
#     text under it white text, the agreement and cancel buttons their fill with white
#     captions, the export button its fill with a grey caption (it starts dimmed) and no white,
#     or, "agreed" (after a click on the agreement button), a white caption. The line tells the
#     middles of the three buttons on the screen. With "view" the cover is checked over the 3D
#     view only (right of the palettes' window, below the status panel of EditorSharedUI).
#   box: the editor's message box (EditorMessageBox) with a title and one button; standard-box
#     the same of the standard message box (MessageBox) with a title and its buttons 1 and 3, or
#     either (the ones the box leaves where the layout has them). The box window
#     takes its body text's size, the body's width (the layout's, no button widening it) by the
#     text's height, and is centred on the main window; its title bar (opaque, placed from the
#     box's corner) is found down a column right of the title, which gives the box's top, and
#     must put the box's left edge where centring does, rounded either way; the box's height,
#     the screen's less twice its top, is one or two lines above the buttons. The frame behind
#     is its fill but under the bar, the body and the shown buttons; the bar is its fill outside
#     the title; the title, the body and the buttons' captions show white text.
#   export-gone: the dialog's place shows what it showed before it opened (but for a few pixels,
#     the pointer's hover), and so does the screen's bottom right corner: the dialog and its
#     cover are gone.
#   editor_dialogs.py export <frame> <frame before> [agreed] [view]   ->   one line
#   editor_dialogs.py export-gone <frame> <frame before>       ->   one line
#   editor_dialogs.py box <frame>                      ->   one line
#   editor_dialogs.py standard-box <frame> <buttons, e.g. 13>  ->   one line
import os, re, sys
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from png_pixels import read_png

folder = os.path.join(here, '..', '..', '..', 'data', 'default', 'UI', 'Layouts')
window = re.compile(r'<object clsid="(0x[0-9A-Fa-f]+)" id="\d+">\s*'
                    r'<prop propid="0xEEC1B001" type="uint32" value="(0x[0-9A-Fa-f]+)"/>\s*'
                    r'(?:<prop propid="0xEEC1B000" type="uint32" value="(0x[0-9A-Fa-f]+)"/>\s*)?'
                    r'<prop propid="0xEEC1B005" type="rectf" value="([^"]+)"/>'
                    r'((?:\s*<prop propid="0xEEC1B00[0-57-9A]"[^>]*/>)*)'
                    r'(?:\s*<prop propid="0xEEC1B006" type="uint32" value="(0x[0-9A-Fa-f]+)"/>)?')


def windows(name):
    found = {}
    for clsid, wid, flags, rect, _, fill in window.findall(open(os.path.join(folder, name)).read()):
        found.setdefault(int(wid, 16), {'class': int(clsid, 16), 'flags': int(flags, 16) if flags else None,
                                        'rect': [int(float(v)) for v in rect.split(',')],
                                        'fill': int(fill, 16) if fill else None})
    return found


def need(table, name, *ids):
    for i in ids:
        if i not in table:
            sys.exit('the %s layout lacks window %08x' % (name, i))


def read_frame(path):
    data = open(path, 'rb').read()
    if data[:2] == b'P6':
        magic, size, depth, pixels = data.split(b'\n', 3)
        w, h = map(int, size.split())
        return np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3).astype(float)
    w, h, at = read_png(path)
    return np.array([[at(x, y) for x in range(w)] for y in range(h)], dtype=float)


def rgb(argb):
    return np.array([(argb >> 16) & 255, (argb >> 8) & 255, argb & 255], dtype=float)


def alpha(argb):
    return (argb >> 24) / 255.0


def white_pixels(area):
    return int((area.min(axis=2) >= 0xC0).sum())


def offset(rect, x, y):
    return [rect[0] + x, rect[1] + y, rect[2] + x, rect[3] + y]


def crop(frame, r):
    return frame[r[1]:r[3], r[0]:r[2]]


def export(frame, before, agreed, view):
    layout = windows('EditorExportDialog.0x1E01396F.xml')
    cover, dialog, agree, confirm, cancel = 0x0864A5FA, 0x0864A5D3, 0x0864A77D, 0x0864A768, 0x0864A771
    need(layout, 'export dialog', cover, dialog, agree, confirm, cancel)
    if frame.shape != before.shape:
        sys.exit('the frames differ in size')
    h, w = frame.shape[:2]
    d = layout[dialog]['rect']
    dw, dh = d[2] - d[0], d[3] - d[1]
    left, top = (w - dw) // 2, (h - dh) // 2
    box = [left, top, left + dw, top + dh]
    # Outside the dialog: the cover's fill over what was there.
    fill = layout[cover]['fill']
    want = rgb(fill) * alpha(fill) + before * (1.0 - alpha(fill))
    off = np.abs(frame - want).max(axis=2) > 2.0
    off[box[1]:box[3], box[0]:box[2]] = False
    if view:
        # Only the 3D view is compared: right of the palettes' window and below the shared
        # layout's status panel (the panels may show a passing rollover).
        palette = windows('CreatureEditorScreen.0x7E5C0001.xml')[0xF006F308]['rect']
        status = windows('EditorSharedUI.0x9D1FCC2F.xml')[0x058A3350]['rect']
        off[:status[3], :] = False
        off[:, :palette[2]] = False
    if off.any():
        y, x = map(int, np.argwhere(off)[0])
        sys.exit('the screen at %d,%d is %s, not dimmed by the cover (%s)' %
                 (x, y, frame[y, x].astype(int).tolist(), np.round(want[y, x]).astype(int).tolist()))
    # Inside: the dialog's fill but for its windows, each checked on its own.
    others = [v for k, v in layout.items() if k not in (cover, dialog)]
    plain = np.ones((dh, dw), dtype=bool)
    for v in others:
        r = v['rect']
        plain[r[1]:r[3], r[0]:r[2]] = False
    area = crop(frame, box)
    bad = (np.abs(area - rgb(layout[dialog]['fill'])).max(axis=2) > 1.0) & plain
    if bad.any():
        y, x = map(int, np.argwhere(bad)[0])
        sys.exit('the dialog at %d,%d is %s, not its fill' % (left + x, top + y, area[y, x].astype(int).tolist()))
    texts = [k for k, v in layout.items() if v['class'] == 0x6F15F51B]
    bars = [k for k, v in layout.items() if v['class'] == 0x4EC1B8D8 and k not in (cover, dialog)]
    if len(texts) != 2 or len(bars) != 1:
        sys.exit('the dialog holds %d texts and %d bars, not two and one' % (len(texts), len(bars)))
    bar = layout[bars[0]]
    title = min(texts, key=lambda k: layout[k]['rect'][1])
    tr = layout[title]['rect']
    region = crop(frame, offset(bar['rect'], left, top))
    outside = np.ones(region.shape[:2], dtype=bool)
    br = bar['rect']
    outside[tr[1] - br[1]:tr[3] - br[1], tr[0] - br[0]:tr[2] - br[0]] = False
    bad = (np.abs(region - rgb(bar['fill'])).max(axis=2) > 1.0) & outside
    if bad.any():
        y, x = map(int, np.argwhere(bad)[0])
        sys.exit('the title bar at %d,%d is %s, not its fill' % (left + br[0] + x, top + br[1] + y,
                                                                  region[y, x].astype(int).tolist()))
    lines = []
    for k in sorted(texts, key=lambda k: layout[k]['rect'][1]):
        n = white_pixels(crop(frame, offset(layout[k]['rect'], left, top)))
        if n < 20:
            sys.exit('the dialog\'s text %08x shows %d white pixels, no text' % (k, n))
        lines.append(n)
    shown = []
    for k, dimmed in ((agree, False), (confirm, not agreed), (cancel, False)):
        v = layout[k]
        area = crop(frame, offset(v['rect'], left, top))
        fills = int((np.abs(area - rgb(v['fill'])).max(axis=2) <= 1.0).sum())
        if fills < area.shape[0] * area.shape[1] // 2:
            sys.exit('the button %08x is not its fill (%d of its pixels)' % (k, fills))
        white = white_pixels(area)
        grey = int((np.abs(area - rgb(0x808890)).max(axis=2) <= 24).sum())
        if dimmed and (white or grey < 20):
            sys.exit('the export button is not dimmed: %d white and %d grey caption pixels' % (white, grey))
        if not dimmed and white < 20:
            sys.exit('the button %08x shows no white caption: %d white pixels' % (k, white))
        shown.append(grey if dimmed else white)
    middle = lambda k: tuple((a + b) // 2 + o for a, b, o in zip(layout[k]['rect'][:2], layout[k]['rect'][2:], (left, top)))
    print('export dialog: %dx%d at %d,%d over the dimmed screen; title and text %s white pixels; agree %d, '
          'export (%s) %d, cancel %d caption pixels; agree at %d,%d, export at %d,%d, cancel at %d,%d' %
          ((dw, dh, left, top, lines, shown[0], 'agreed, white' if agreed else 'dimmed, grey') + tuple(shown[1:]) +
           middle(agree) + middle(confirm) + middle(cancel)))


def export_gone(frame, before):
    layout = windows('EditorExportDialog.0x1E01396F.xml')
    need(layout, 'export dialog', 0x0864A5D3)
    h, w = frame.shape[:2]
    d = layout[0x0864A5D3]['rect']
    left, top = (w - (d[2] - d[0])) // 2, (h - (d[3] - d[1])) // 2
    box = [left, top, left + d[2] - d[0], top + d[3] - d[1]]
    changed = np.abs(crop(frame, box) - crop(before, box)).max(axis=2) > 2.0
    if changed.mean() > 0.02 or np.abs(frame[h - 5, w - 5] - before[h - 5, w - 5]).max() > 2.0:
        sys.exit('the export dialog\'s place differs from before it opened in %d%% of its pixels' %
                 round(changed.mean() * 100))
    print('export dialog gone: its place shows what it showed before')


# The two message box layouts: the file and the frame window behind the box.
box_layouts = {'editor': ('EditorMessageBox.0xE83458B2.xml', 0xE83458B3),
               'standard': ('MessageBox.0x798ED839.xml', 0x798ED83A)}


def message_box(frame, which, numbers):
    name, frame_id = box_layouts[which]
    layout = windows(name)
    boxid, bar, title, body = 0x06318E78, 0x0511F230, 0x01510D07, 0x01510D08
    buttons = [0x05107B17 + n - 1 for n in numbers]
    need(layout, 'message box', boxid, bar, title, body, frame_id, *buttons)
    # The box lines its buttons up only when the second or the fourth shows (it moves those
    # next to their neighbours); the checked ones stay where the layout has them, the body
    # keeping the layout's width.
    if 2 in numbers or 4 in numbers:
        sys.exit('the check takes buttons 1 and 3 only, which the box leaves in place')
    h, w = frame.shape[:2]
    bar_fill = rgb(layout[bar]['fill'])
    br = layout[bar]['rect']
    bw, bh = br[2] - br[0], br[3] - br[1]
    b = layout[body]['rect']
    width = b[2] - b[0]
    # Down a column of the bar right of the title (the box's middle plus half the body's width
    # less 4): the title bar's run, which gives the box's top.
    tr = layout[title]['rect']
    cx = w // 2 + width // 2 - 4
    if not tr[2] < width - 4 < br[2]:
        sys.exit('the title bar has no room right of the title')
    column = np.abs(frame[:, cx] - bar_fill).max(axis=1) <= 1.0
    rows = np.flatnonzero(column)
    if not len(rows):
        sys.exit('no title bar down the column %d' % cx)
    run = 0
    while rows[0] + run < h and column[rows[0] + run]:
        run += 1
    if run != bh:
        sys.exit('the title bar down the middle is %d high at %d, not %d' % (run, rows[0], bh))
    top = int(rows[0]) - br[1]
    # Along its top row, above the title: its width and left edge.
    row = np.abs(frame[int(rows[0])] - bar_fill).max(axis=1) <= 1.0
    x0, x1 = cx, cx
    while x0 > 0 and row[x0 - 1]:
        x0 -= 1
    while x1 < w and row[x1]:
        x1 += 1
    if x1 - x0 != bw:
        sys.exit('the title bar is %d wide, from %d, not %d' % (x1 - x0, x0, bw))
    left = x0 - br[0]
    if left not in ((w - width) // 2, (w - width + 1) // 2):
        sys.exit('the box starts at %d, not at the left of a %d wide box centred on %d' % (left, width, w))
    # Centred, the box is as high as the screen less twice its top: one or two lines of text,
    # above the buttons.
    high = h - 2 * top
    places = [layout[k]['rect'] for k in buttons]
    if not 8 <= high <= min(r[1] for r in places) - 3:
        sys.exit('the box at %d is %d high, not one or two lines above its buttons' % (top, high))
    # The frame is its fill but where the shown windows lie: the bar (with the title on it), the
    # body and the shown buttons; the other buttons and the close window are hidden.
    fr = offset(layout[frame_id]['rect'], left, top)
    plain = np.ones((fr[3] - fr[1], fr[2] - fr[0]), dtype=bool)
    fx, fy = layout[frame_id]['rect'][:2]
    for r in [br, [b[0], b[1], b[2], b[1] + high + 1]] + places:
        plain[r[1] - fy:r[3] - fy, r[0] - fx:r[2] - fx] = False
    area = crop(frame, fr)
    bad = (np.abs(area - rgb(layout[frame_id]['fill'])).max(axis=2) > 1.0) & plain
    if bad.any():
        y, x = map(int, np.argwhere(bad)[0])
        sys.exit('the box\'s frame at %d,%d is %s, not its fill' % (fr[0] + x, fr[1] + y, area[y, x].astype(int).tolist()))
    region = crop(frame, offset(br, left, top))
    outside = np.ones(region.shape[:2], dtype=bool)
    outside[tr[1] - br[1]:tr[3] - br[1], tr[0] - br[0]:tr[2] - br[0]] = False
    if ((np.abs(region - bar_fill).max(axis=2) > 1.0) & outside).any():
        sys.exit('the title bar is not its fill outside the title')
    shown = [white_pixels(crop(frame, offset(r, left, top)))
             for r in [tr, [b[0], b[1], b[2], b[1] + high + 1]] + places]
    for n, what in zip(shown, ['title', 'body text'] + ['button %d\'s caption' % n for n in numbers]):
        if n < 20:
            sys.exit('the box shows no %s: %d white pixels' % (what, n))
    for k, r in zip(buttons, places):
        fills = int((np.abs(crop(frame, offset(r, left, top)) - rgb(layout[k]['fill'])).max(axis=2) <= 1.0).sum())
        if fills < (r[2] - r[0]) * (r[3] - r[1]) // 2:
            sys.exit('the box\'s button %08x is not its fill' % k)
    print('%s message box: %d x %d at %d,%d in its frame %d,%d-%d,%d; title %d, text %d, buttons %s white pixels' %
          ((which, width, high, left, top) + tuple(fr) + tuple(shown[:2]) + (shown[2:],)))


mode = sys.argv[1] if len(sys.argv) > 1 else ''
if mode == 'export' and len(sys.argv) >= 4 and set(sys.argv[4:]) <= {'agreed', 'view'}:
    export(read_frame(sys.argv[2]), read_frame(sys.argv[3]), 'agreed' in sys.argv[4:], 'view' in sys.argv[4:])
elif mode == 'export-gone' and len(sys.argv) == 4:
    export_gone(read_frame(sys.argv[2]), read_frame(sys.argv[3]))
elif mode == 'box' and len(sys.argv) == 3:
    message_box(read_frame(sys.argv[2]), 'editor', [1])
elif mode == 'standard-box' and len(sys.argv) == 4 and re.fullmatch('[13]+', sys.argv[3]):
    message_box(read_frame(sys.argv[2]), 'standard', sorted(set(map(int, sys.argv[3]))))
else:
    sys.exit('editor_dialogs.py export <frame> <frame before> [agreed] [view] | export-gone <frame> <frame before> | '
             'box <frame> | standard-box <frame> <shown buttons, of 1 and 3>')
