#!/usr/bin/env python3
"""Writes what the typesetter's tests read of a font's GDEF and GSUB tables, as fontTools reads
them: the scripts, the GDEF glyph classes, the lookups of the "arab" default language system's
features, and every lookup with its single, multiple and ligature substitutions by glyph id."""
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
gid = font.getGlyphID
out = []
gsub = font['GSUB'].table
for record in gsub.ScriptList.ScriptRecord:
    out.append('script ' + record.ScriptTag)
if 'GDEF' in font and font['GDEF'].table.GlyphClassDef:
    for name, cls in font['GDEF'].table.GlyphClassDef.classDefs.items():
        out.append('class %d %d' % (gid(name), cls))
for record in gsub.ScriptList.ScriptRecord:
    if record.ScriptTag != 'arab' or not record.Script.DefaultLangSys:
        continue
    for index in record.Script.DefaultLangSys.FeatureIndex:
        feature = gsub.FeatureList.FeatureRecord[index]
        out.append('feature %s %s' % (feature.FeatureTag, ' '.join(map(str, feature.Feature.LookupListIndex))))
for lookup in gsub.LookupList.Lookup:
    out.append('lookup %d %d' % (lookup.LookupType, lookup.LookupFlag))
    for sub in lookup.SubTable:
        out.append('subtable 2 0')
        if lookup.LookupType == 1:
            for a, b in sorted(sub.mapping.items(), key=lambda p: gid(p[0])):
                out.append('single %d %d' % (gid(a), gid(b)))
        elif lookup.LookupType == 2:
            for a, seq in sorted(sub.mapping.items(), key=lambda p: gid(p[0])):
                out.append('sequence %d %s' % (gid(a), ' '.join(str(gid(g)) for g in seq)))
        elif lookup.LookupType == 4:
            for first, ligatures in sorted(sub.ligatures.items(), key=lambda p: gid(p[0])):
                for lig in ligatures:
                    out.append('ligature %d %d %s' % (gid(first), gid(lig.LigGlyph),
                                                      ' '.join(str(gid(g)) for g in lig.Component)))
print('\n'.join(out))
