#!/usr/bin/python3
"""Cuts the 'CFF ' table out of OpenType fonts with fontTools, as bare CFF fonts for the font
engine's tests: cut_cff_tables.py <output folder> <font.otf>... writes <output>/<name>.cff."""

import os
import sys
from fontTools.ttLib import TTFont

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for path in sys.argv[2:]:
    font = TTFont(path, lazy=True)
    data = font.reader["CFF "]
    name = os.path.splitext(os.path.basename(path))[0]
    with open(os.path.join(out, name + ".cff"), "wb") as f:
        f.write(data)
