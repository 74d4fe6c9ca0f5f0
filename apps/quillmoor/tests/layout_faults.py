#!/usr/bin/env python3
# Looks through the default data for two faults of a layout and one of a UI property list that
# leave a player a box without its words:
#   - a text window listed after a sibling it overlaps whose fill is three quarters opaque or
#     more: the window layer draws the first-listed child on top, so the text lies behind it;
#   - a button whose flags leave out the update flag 0x8: its caption is never laid out
#     (a button without flags of its own gets the default ones, which bring updates);
#   - a `prop text` of Properties/UI/*.txt without a `table!id` locale reference: the stored
#     localized string keeps the reference only, so the literal alone shows as "***"; nor one
#     naming a string the English locale's table lacks.
#   layout_faults.py [data folder]   ->   one line per fault; exit 1 when there is one
import glob, os, re, sys
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', '..', 'data', 'default')
TEXT, BUTTON = '0x6F15F51B', '0xEEEFE2C3'
ID, FLAGS, RECT, FILL, CHILDREN = '0xEEC1B001', '0xEEC1B000', '0xEEC1B005', '0xEEC1B006', '0xEEC1B00B'


def props(o):
    return {p.get('propid'): p for p in o.findall('prop')}


def value(o, pid):
    p = props(o).get(pid)
    return None if p is None else p.get('value')


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


faults = []
for path in sorted(glob.glob(os.path.join(data, 'UI', 'Layouts', '*.xml'))):
    name = os.path.basename(path)
    for o in ET.parse(path).iter('object'):
        if o.get('clsid') == BUTTON and value(o, FLAGS) is not None and not int(value(o, FLAGS), 16) & 0x8:
            faults.append('%s: button %s has flags %s, without the update flag 0x8' % (name, value(o, ID), value(o, FLAGS)))
        kids = props(o).get(CHILDREN)
        if kids is None:
            continue
        children = kids.findall('object')
        for i, text in enumerate(children):
            if text.get('clsid') != TEXT or value(text, RECT) is None:
                continue
            r = [float(v) for v in value(text, RECT).split(',')]
            for before in children[:i]:
                fill, rect = value(before, FILL), value(before, RECT)
                if fill is None or rect is None or int(fill, 16) >> 24 < 0xC0:
                    continue
                if overlap(r, [float(v) for v in rect.split(',')]):
                    faults.append('%s: text %s is listed after %s, opaque (%s) over it' %
                                  (name, value(text, ID), value(before, ID), fill))
literal = re.compile(r'^\s*prop\s+text\s+(\S+)\s+("(?:[^"\\]|\\.)*")\s*(#.*)?$')
for path in sorted(glob.glob(os.path.join(data, 'Properties', 'UI', '*.txt'))):
    for number, line in enumerate(open(path, encoding='utf-8'), 1):
        m = literal.match(line)
        if m:
            faults.append('%s:%d: text %s is a literal without a table!id reference' %
                          (os.path.basename(path), number, m.group(1)))
# Each reference names a string of a string table of the English locale, "<table>.txt" by its
# hexadecimal id.
reference = re.compile(r'^\s*prop\s+text\s+(\S+)\s+"(?:[^"\\]|\\.)*"\s+0x([0-9A-Fa-f]{8})!0x([0-9A-Fa-f]{8})\s*(#.*)?$')
locale = os.path.join(data, 'Locale', 'en-us')
for path in sorted(glob.glob(os.path.join(data, 'Properties', 'UI', '*.txt'))):
    for number, line in enumerate(open(path, encoding='utf-8'), 1):
        m = reference.match(line)
        if not m:
            continue
        tables = [t for t in glob.glob(os.path.join(locale, '0x*.txt')) if int(os.path.basename(t)[2:-4], 16) == int(m.group(2), 16)]
        ids = set()
        for t in tables:
            ids |= {int(w.split()[0], 16) for w in open(t, encoding='utf-8') if re.match(r'0x[0-9A-Fa-f]+\s', w)}
        if int(m.group(3), 16) not in ids:
            faults.append('%s:%d: text %s names string 0x%s of table 0x%s, which the English locale lacks' %
                          (os.path.basename(path), number, m.group(1), m.group(3), m.group(2)))
for f in faults:
    print(f)
if faults:
    sys.exit(1)
print('layouts and UI property lists: every text in front, every button updated, every UI text localized')
