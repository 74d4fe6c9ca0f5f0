#!/usr/bin/env python3
"""Prints the field texts of a written XML model file, one "path=text" a line, through
Python's own XML reader (an outside check of what the writer wrote)."""
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
print(f"root={root.tag}")
print(f"formatversion={root.findtext('formatversion')}")
for e in root.find('properties'):
    print(f"properties/{e.tag}={e.text}")
blocks = root.find('blocks')
print(f"blocks/count={blocks.get('count')}")
for i, b in enumerate(blocks.findall('blockref')):
    for e in b.iter():
        if e is b or len(e):
            continue
        attrs = ''.join(f"[{k}={v}]" for k, v in sorted(e.attrib.items()))
        print(f"block{i}/{e.tag}{attrs}={e.text}")
