#!/usr/bin/env python3
"""Writes the sample creature's rig records, as the skinner's part records describe the editor's
sample creature, for the animation tests and the rig_model fuzz corpus.

  make_sample_rig_fixture.py <data/default folder> <output file>...

It reads Editor/SampleCreature.crt and the part lists of Editor/Blocks/ and the boxes of
Editor/BlockData/SampleBlockData.txt, and lays the records out by the part record rules for the
kinds of part the sample has (torso, attached and limb parts, no handle groups, attachments or
capability deform lists):
  kind 5 for a body part (0xAFFF3A14), 3 for a segment (0x4FF31EEC and 0x6FF31F12), else 2;
  flags 0x0001 for a part the skin covers (0x9069C7C8), 0x0002 for a part that opens a joint
  chain (a root, or a limb under no limb), 0x0004 for a chain member (0x4FF31EEC), 0x0010 for
  limb type 1 of a covered segment, 0x0100 when the +1 side key names the part's own block;
  joint indices and sequence numbers in record order; the torso's fixed box for a covered body
  part, (-e, -length, -e)..(e, 0, e) with e = (thickness + child thickness) x 0.03 for a
  segment, else the block's box; the length of the segment offset (0x3061E2B3); the own deform
  channels (the saved handle weights) only of the parts the skin does not cover.
File layout: a header of the record count (two bytes), the attachment count, the capability
pair count, the deform count, the data flags and two zero bytes; the 152-byte records; the
capability codes (padded to pairs) and their levels; the deform ids, amounts and weights.
The data flags hold bit 0 when the torso stands clear of the ground: the lowest box bottom of
the body parts (0xAFFF3A14) more than 0.2 above the lowest of the other parts, each box the
block's (every handle at 0) scaled, turned by the part's rows and moved to its position.
"""
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

# The capability codes of the capabilities the sample's parts have (their run-time values).
CAPABILITY_CODES = {0x100F0F5A: 0x6E697073, 0xB00F0FE9: 0x00657965, 0xB00F0FEC: 0x74756F6D,
                    0xB00F0FDF: 0x626D696C, 0xB00F0FEF: 0x746F6F66}
# The order the capability table tries them in: "spine", "limb", "eye", "mouth", "foot", "slash",
# "speed" (the last two have no run-time value).
CAPABILITY_ORDER = [0x100F0F5A, 0xB00F0FDF, 0xB00F0FE9, 0xB00F0FEC, 0xB00F0FEF, 0xB00F0FF2, 0x11B78A70]
TORSO_BOX = (-0.19, -0.07, -0.35, 0.19, 0.07, 0.03)


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def read_list(path):
    props = {}
    order = []
    for line in open(path):
        line = line.split('#', 1)[0].strip()
        if not line.startswith('prop '):
            continue
        _, kind, ident, value = line.split(None, 3)
        if not re.fullmatch(r'0[xX][0-9A-Fa-f]+', ident):
            continue  # a named property (the deform channels'): no part record reads it
        ident = int(ident, 16)
        order.append(ident)
        if kind == 'bool':
            props[ident] = value.strip() == 'true'
        elif kind in ('int32', 'uint32'):
            props[ident] = int(value.split()[0], 0)
        elif kind == 'float':
            props[ident] = float(value)
        elif kind == 'vector3':
            props[ident] = tuple(float(v) for v in value.strip('() ').split(','))
        else:
            props[ident] = value.strip()
    return props, order


def floats(text):
    return [float(v) for v in text.split(',')]


def main():
    source, outputs = sys.argv[1], sys.argv[2:]
    blocks = {}
    for name in os.listdir(os.path.join(source, 'Editor', 'Blocks')):
        props, order = read_list(os.path.join(source, 'Editor', 'Blocks', name))
        m = re.search(r'block (0x[0-9A-Fa-f]+), group (0x[0-9A-Fa-f]+)', open(os.path.join(source, 'Editor', 'Blocks', name)).read())
        blocks[(int(m.group(2), 16), int(m.group(1), 16))] = (props, order)
    boxes = {}
    for line in open(os.path.join(source, 'Editor', 'BlockData', 'SampleBlockData.txt')):
        words = line.split('#', 1)[0].split()
        if words and words[0] == 'part':
            boxes[(int(words[1], 16), int(words[2], 16))] = tuple(float(v) for v in words[3:9])

    root = ET.parse(os.path.join(source, 'Editor', 'SampleCreature.crt')).getroot()
    parts = []
    for ref in root.find('blocks').findall('blockref'):
        group, instance = (int(v, 16) for v in ref.find('blockid').text.split(','))
        t = ref.find('transform')
        o = t.find('orientation')
        part = {
            'group': group, 'instance': instance,
            'scale': float(t.find('scale').text),
            'position': floats(t.find('position').text),
            'rows': floats(o.find('row0').text) + floats(o.find('row1').text) + floats(o.find('row2').text),
            'limbtype': int(t.find('limbtype').text) if t.find('limbtype') is not None else 3,
            'muscle': float(t.find('musclescale').text) if t.find('musclescale') is not None else 0.0,
            'thickness': float(t.find('basemusclescale').text) if t.find('basemusclescale') is not None else 1.0,
            'children': [int(c.text) for c in ref.find('childlist')] if ref.find('childlist') is not None else [],
            'twin': int(ref.find('symmetric').text) if ref.find('symmetric') is not None else -1,
            'weights': [(int(w.get('channel'), 16), float(w.text)) for w in ref.find('handles')]
            if ref.find('handles') is not None else [],
        }
        parts.append(part)
    for i, p in enumerate(parts):
        p['parent'] = -1
    for i, p in enumerate(parts):
        for c in p['children']:
            parts[c]['parent'] = i

    # The torso's clearance: the lowest bottoms of the body parts' boxes and of the others'.
    lowest = {True: math.inf, False: math.inf}
    for p in parts:
        box = boxes[(p['group'], p['instance'])]
        rows = p['rows']
        bottom = p['position'][2] + p['scale'] * sum(min(box[k] * rows[6 + k], box[3 + k] * rows[6 + k]) for k in range(3))
        body = blocks[(p['group'], p['instance'])][0].get(0xAFFF3A14, False)
        lowest[body] = min(lowest[body], bottom)
    data_flags = 1 if lowest[True] - lowest[False] > 0.2 else 0

    n = len(parts)
    codes, levels, deform_ids, deform_values, deform_weights = [], [], [], [], []
    records = []
    counter = 0
    sequence = 0
    for i, p in enumerate(parts):
        props, order = blocks[(p['group'], p['instance'])]
        body = props.get(0xAFFF3A14, False)
        covered = props.get(0x9069C7C8, False)
        member = props.get(0x4FF31EEC, False)
        segment = member and props.get(0x6FF31F12, False)
        kind = 5 if body else 3 if segment else 2
        p['kind'] = kind
        flags = 0x0001 if covered else 0
        if member:
            flags |= 0x0004
        # A covered segment takes its limb type; any other segment is type 2.
        if segment and covered and p['limbtype'] == 1:
            flags |= 0x0010
        own = props.get(0x0F48EB09, '')
        if own and int(own.split('!')[1], 16) == p['instance']:
            flags |= 0x0100
        parent = p['parent']
        if parent < 0 or (kind == 3 and parts[parent]['kind'] != 3):
            flags |= 0x0002
            counter += 1
        joint = counter
        counter += 1
        seq = 0
        if not flags & 0x0001:
            sequence += 1
            seq = sequence
        # Capabilities, in the table's order.
        first_cap = len(codes)
        caps = sorted((c for c in order if c in CAPABILITY_ORDER), key=CAPABILITY_ORDER.index)
        for c in caps:
            codes.append(CAPABILITY_CODES.get(c, 0))
            levels.append(props[c])
        first_deform = len(deform_ids)
        if not flags & 0x0001:
            for channel, weight in p['weights']:
                deform_ids.append(channel)
                deform_values.append(weight)
                deform_weights.append(1.0)
        offset = props.get(0x3061E2B3, (0.0, 0.0, 0.0))
        length = math.sqrt(sum(v * v for v in offset))
        child_thickness = 1.0
        for c in p['children']:
            if blocks[(parts[c]['group'], parts[c]['instance'])][0].get(0x4FF31EEC, False):
                child_thickness = parts[c]['thickness']
                break
        if kind == 5 and flags & 0x0001:
            box = TORSO_BOX
        elif kind == 3:
            e = (p['thickness'] + child_thickness) * 0.03
            box = (-e, -length, -e, e, 0.0, e)
        else:
            box = boxes[(p['group'], p['instance'])]
        low = props.get(0xF023ED73, 0.2)
        high = props.get(0xF023ED79, 3.0)
        # In single precision, as the records hold it.
        fraction = min(1.0, max(0.0, f32(f32(f32(p['scale']) - f32(low)) / f32(f32(high) - f32(low)))))
        twin = p['twin'] if p['twin'] >= 0 and parts[p['twin']]['twin'] == i else -1
        rec = struct.pack('<hhhhHBBHHBBH', i, joint, parent, twin, flags, seq, kind, first_cap, first_deform,
                          len(codes) - first_cap, len(deform_ids) - first_deform, 0)
        rec += struct.pack('<7f', *box, p['scale'])
        rec += struct.pack('<9f', *p['rows'])
        rec += struct.pack('<11f', *p['position'], 0.0, 0.0, 0.0, fraction, length, p['muscle'], p['thickness'],
                           child_thickness)
        rec += struct.pack('<4I', 0, p['group'], p['instance'], 0) + struct.pack('<2I', 0, 0)
        assert len(rec) == 152
        records.append(rec)

    if len(codes) % 2:
        codes.append(0)
        levels.append(0)
    out = struct.pack('<BBBBBBBB', n & 0xFF, n >> 8, 0, len(codes) // 2, len(deform_ids), data_flags, 0, 0)
    out += b''.join(records)
    out += struct.pack('<%dI' % len(codes), *codes) + bytes(levels)
    out += struct.pack('<%dI' % len(deform_ids), *deform_ids)
    out += struct.pack('<%df' % len(deform_values), *deform_values)
    out += struct.pack('<%df' % len(deform_weights), *deform_weights)
    for path in outputs:
        with open(path, 'wb') as f:
            f.write(out)


if __name__ == '__main__':
    main()
