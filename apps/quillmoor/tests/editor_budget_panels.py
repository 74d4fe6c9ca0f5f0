#!/usr/bin/env python3
# Checks the editor's status panel and budget meter in a captured frame of the editor. Where
# they lie and how they look is read here from the layouts: the editor screen's windows
# 0x0A57DCBC (status panel) and 0xF383C97D (meter) in CreatureEditorScreen, each panel's own
# layout placed in its window's corner.
#   - status panel (EditorStatusPanel): every pixel outside its count text 0x0A57D010 is the
#     frame 0x0A57D002's fill blended over the background; the count shows as bright text
#     (8 pixels or more with a channel at 0xC0 or more: white, green or red text);
#   - meter (EditorBudgetMeter): every pixel outside the icon 0x05BAD010 and the track
#     0x2793D3F0 is the frame 0x330C1CA5's fill over the background; the icon is its fill; each
#     row of the track is a run of the bar 0x530C12D0's fill from the left (the bar lies in the
#     track's corner), then the track's fill, the same run on every row. "partial": the run is
#     neither empty nor the whole track (some but not all of the budget is used); "empty": none.
#   editor_budget_panels.py <png file> <background rrggbb> (partial | empty)   ->   one line
import os, re, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import blend, near, read_png

here = os.path.dirname(os.path.abspath(__file__))
folder = os.path.join(here, '..', '..', '..', 'data', 'default', 'UI', 'Layouts')
pattern = re.compile(r'propid="0xEEC1B001" type="uint32" value="(0x[0-9A-Fa-f]+)"/>\s*'
                     r'(?:<prop propid="0xEEC1B000" type="uint32" value="0x[0-9A-Fa-f]+"/>\s*)?'
                     r'<prop propid="0xEEC1B005" type="rectf" value="([^"]+)"/>\s*'
                     r'(?:<prop propid="0xEEC1B006" type="uint32" value="(0x[0-9A-Fa-f]+)"/>)?')


def windows(name):
    found = {}
    for wid, rect, fill in pattern.findall(open(os.path.join(folder, name)).read()):
        found.setdefault(int(wid, 16), ([int(float(v)) for v in rect.split(',')], int(fill, 16) if fill else None))
    return found


def place(rect, x, y):
    return (rect[0] + x, rect[1] + y, rect[2] + x, rect[3] + y)


def inside(box, x, y):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


screen = windows('CreatureEditorScreen.0x7E5C0001.xml')
status = windows('EditorStatusPanel.0x0A57D001.xml')
meter = windows('EditorBudgetMeter.0x2793D3E9.xml')
for table, ids, name in ((screen, (0x0A57DCBC, 0xF383C97D), 'editor screen'),
                         (status, (0x0A57D002, 0x06526734, 0x0A57D010), 'status panel'),
                         (meter, (0x330C1CA5, 0x05BAD010, 0x2793D3F0, 0x530C12D0), 'budget meter')):
    missing = [i for i in ids if i not in table]
    if missing:
        sys.exit('the %s layout lacks window %08x' % (name, missing[0]))

path, background = sys.argv[1], tuple(bytes.fromhex(sys.argv[2]))
look = sys.argv[3]
if look not in ('partial', 'empty'):
    sys.exit('the bar is wanted "partial" or "empty"')
w, h, at = read_png(path)

# The status panel: the frame is the layout's root; the tooltip window (see-through) holds the
# count text at its corner, the tooltip window at the frame's corner.
sx, sy = screen[0x0A57DCBC][0][:2]
frame, frame_fill = status[0x0A57D002]
box = place(frame, sx, sy)
tx, ty = box[0] + status[0x06526734][0][0], box[1] + status[0x06526734][0][1]
text = place(status[0x0A57D010][0], tx, ty)
want = blend(frame_fill, background)
bright = 0
for y in range(box[1], box[3]):
    for x in range(box[0], box[2]):
        got = at(x, y)
        if inside(text, x, y):
            bright += max(got) >= 0xC0
        elif not near(got, want):
            sys.exit('the status panel at %d,%d is %02x%02x%02x, not its frame\'s fill' % ((x, y) + got))
if bright < 8:
    sys.exit('the status panel shows no count: %d bright pixels in its text' % bright)

mx, my = screen[0xF383C97D][0][:2]
frame, frame_fill = meter[0x330C1CA5]
box = place(frame, mx, my)
icon = place(meter[0x05BAD010][0], box[0], box[1])
track = place(meter[0x2793D3F0][0], box[0], box[1])
want = blend(frame_fill, background)
icon_fill = blend(meter[0x05BAD010][1], background)
track_fill = blend(meter[0x2793D3F0][1], background)
bar_fill = blend(meter[0x530C12D0][1], track_fill)
runs = set()
for y in range(box[1], box[3]):
    for x in range(box[0], box[2]):
        got = at(x, y)
        if inside(icon, x, y):
            if not near(got, icon_fill):
                sys.exit('the meter\'s icon at %d,%d is %02x%02x%02x, not its fill' % ((x, y) + got))
        elif not inside(track, x, y) and not near(got, want):
            sys.exit('the meter at %d,%d is %02x%02x%02x, not its frame\'s fill' % ((x, y) + got))
    if track[1] <= y < track[3]:
        row = [at(x, y) for x in range(track[0], track[2])]
        run = 0
        while run < len(row) and near(row[run], bar_fill):
            run += 1
        rest = [p for p in row[run:] if not near(p, track_fill)]
        if rest:
            sys.exit('the meter\'s track row %d holds %02x%02x%02x, neither bar nor track' % ((y,) + rest[0]))
        runs.add(run)
if len(runs) != 1:
    sys.exit('the meter\'s bar is not the same on every row: %s columns' % sorted(runs))
run = runs.pop()
width = track[2] - track[0]
bar = meter[0x530C12D0][0]
if bar[0] != 0 or bar[2] != width:
    sys.exit('the meter\'s bar does not span its track from the left')
if look == 'partial' and not 0 < run < width:
    sys.exit('the meter\'s bar fills %d of %d columns, not a part of them' % (run, width))
if look == 'empty' and run != 0:
    sys.exit('the meter\'s bar fills %d of %d columns, not none' % (run, width))
print('status panel: %d bright count pixels; budget meter: bar %d of %d columns' % (bright, run, track[2] - track[0]))
