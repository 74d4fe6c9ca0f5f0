#!/usr/bin/python3
"""Writes the font engine's glyph-name tables from fontTools' published lists:
text/engine/StandardGlyphNames.cpp (the 288 standard glyph names with their Macintosh Roman,
Adobe StandardEncoding and ISOLatin1Encoding codes, their place in the 258-name Macintosh glyph
order and their alphabetical rank) and text/engine/CffStandardData.cpp (the 391 standard CFF
strings, the predefined ISOAdobe, Expert and ExpertSubset charsets and the Standard encoding as
SIDs).  Run it from the repository root: tools/make_font_name_tables.py"""

import sys
from fontTools.encodings.MacRoman import MacRoman
from fontTools.encodings.StandardEncoding import StandardEncoding
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
from fontTools.cffLib import cffStandardStrings, cffISOAdobeStrings, cffIExpertStrings, cffExpertSubsetStrings

CONTROL = ["SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"]

# PostScript's ISOLatin1Encoding: StandardEncoding below 0x80 with minus at 0x2D, the accents
# at 0x90..0x9F and the Latin-1 names above 0xA0.
ISO_HIGH = ("dotlessi grave acute circumflex tilde macron breve dotaccent dieresis .notdef ring cedilla .notdef "
            "hungarumlaut ogonek caron space exclamdown cent sterling currency yen brokenbar section dieresis "
            "copyright ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus twosuperior "
            "threesuperior acute mu paragraph periodcentered cedilla onesuperior ordmasculine guillemotright "
            "onequarter onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE "
            "Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve "
            "Oacute Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
            "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex "
            "edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis "
            "divide oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis").split()
assert len(ISO_HIGH) == 112
iso = list(StandardEncoding[:128])
iso[0x2D] = "minus"
iso += [".notdef"] * 16 + ISO_HIGH
assert len(iso) == 256


def first_code(encoding, name):
    for code, n in enumerate(encoding):
        if n == name:
            return code
    return 0xFFFF


names = [".notdef"] + ["." + c for c in CONTROL]
for code in range(32, 256):
    n = MacRoman[code]
    names.append({127: ".DEL", 202: "nonbreakingspace"}.get(code, n))
names += standardGlyphOrder[226:258]
assert len(names) == 288
ranks = {n: r for r, n in enumerate(sorted(names))}
rows = []
for i, n in enumerate(names):
    dotted = n.startswith(".")
    mac = i if i < 256 else 0xFFFF
    std = 0xFFFF if dotted else first_code(StandardEncoding, n)
    lat = 0xFFFF if dotted else first_code(iso, n)
    order = standardGlyphOrder.index(n) if n in standardGlyphOrder else 0xFFFF
    if i == 0:
        mac = std = lat = order = 0
    rows.append((n, mac, std, lat, order, ranks[n]))

root = sys.argv[1] if len(sys.argv) > 1 else "."
with open(f"{root}/text/engine/StandardGlyphNames.cpp", "w") as out:
    out.write("// Written by tools/make_font_name_tables.py from fontTools' encoding lists; do not edit.\n")
    out.write('#include "text/engine/StandardGlyphNames.h"\n\nnamespace ZoText {\n\n')
    out.write("const StandardGlyphName kStandardGlyphNames[kStandardGlyphNameCount] = {\n")
    for n, mac, std, lat, order, rank in rows:
        out.write(f'    {{"{n}", 0x{mac:04X}, 0x{std:04X}, 0x{lat:04X}, 0x{order:04X}, {rank}}},\n')
    out.write("};\n\n} // namespace ZoText\n")


def sids(names_list):
    return [cffStandardStrings.index(n) for n in names_list]


def table(out, decl, values):
    out.write(f"{decl} = {{\n")
    for i in range(0, len(values), 12):
        out.write("    " + " ".join(f"{v}," for v in values[i:i + 12]) + "\n")
    out.write("};\n\n")


with open(f"{root}/text/engine/CffStandardData.cpp", "w") as out:
    out.write("// Written by tools/make_font_name_tables.py from fontTools' CFF lists; do not edit.\n")
    out.write('#include "text/engine/CffStandardData.h"\n\nnamespace ZoText {\n\n')
    out.write("const char* const kCffStandardStrings[kCffStandardStringCount] = {\n")
    for n in cffStandardStrings:
        out.write(f'    "{n}",\n')
    out.write("};\n\n")
    iso_sids = sids(cffISOAdobeStrings)[1:]
    exp_sids = sids(cffIExpertStrings)[1:]
    sub_sids = sids(cffExpertSubsetStrings)[1:]
    out.write(f"const int kCffIsoAdobeCount = {len(iso_sids)};\n")
    out.write(f"const int kCffExpertCount = {len(exp_sids)};\n")
    out.write(f"const int kCffExpertSubsetCount = {len(sub_sids)};\n\n")
    table(out, "const uint16_t kCffIsoAdobeCharset[]", iso_sids)
    table(out, "const uint16_t kCffExpertCharset[]", exp_sids)
    table(out, "const uint16_t kCffExpertSubsetCharset[]", sub_sids)
    std_enc = [0 if n == ".notdef" else cffStandardStrings.index(n) for n in StandardEncoding]
    table(out, "const uint16_t kCffStandardEncoding[256]", std_enc)
    out.write("} // namespace ZoText\n")
