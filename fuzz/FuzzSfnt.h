#pragma once
// Sfnt files put together from tables for the font engine's fuzz targets: big-endian pieces,
// the tables in tag order, each 4-byte aligned, without checksums.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QmFuzz {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

inline Bytes Sfnt(const std::map<std::string, Bytes>& tables)
{
    Bytes out;
    Put32(out, 0x00010000);
    Put16(out, uint32_t(tables.size()));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    uint32_t offset = uint32_t(12 + 16 * tables.size());
    for (const auto& [tag, data] : tables) {
        Put32(out, uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 | uint32_t(uint8_t(tag[2])) << 8 |
                       uint8_t(tag[3]));
        Put32(out, 0);
        Put32(out, offset);
        Put32(out, uint32_t(data.size()));
        offset += uint32_t((data.size() + 3) & ~size_t(3));
    }
    for (const auto& [tag, data] : tables) {
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

// 'head' (long locations, the glyph data format given), 'maxp' (version 0.5), 'hhea' and
// 'hmtx' for glyphs glyphs, each with the advance and bearing.
inline void AddBasicTables(std::map<std::string, Bytes>& tables, uint16_t unitsPerEm, uint16_t glyphFormat,
                           uint16_t glyphs, uint16_t advance, uint16_t bearing)
{
    Bytes& head = tables["head"];
    Put32(head, 0x00010000);
    Put32(head, 0x00010000);
    Put32(head, 0);
    Put32(head, 0x5F0F3CF5);
    Put16(head, 0);
    Put16(head, unitsPerEm);
    for (int i = 0; i < 6; ++i) // created, modified, bounding box
        Put32(head, 0);
    Put16(head, 0);
    Put16(head, 8);
    Put16(head, 2);
    Put16(head, 1);
    Put16(head, glyphFormat);
    Bytes& maxp = tables["maxp"];
    Put32(maxp, 0x00005000);
    Put16(maxp, glyphs);
    Bytes& hhea = tables["hhea"];
    Put32(hhea, 0x00010000);
    for (const uint32_t v : {800u, 0xFF38u, 0u, 1000u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u})
        Put16(hhea, v);
    Put16(hhea, glyphs);
    Bytes& hmtx = tables["hmtx"];
    for (uint16_t g = 0; g < glyphs; ++g) {
        Put16(hmtx, advance);
        Put16(hmtx, bearing);
    }
}

} // namespace QmFuzz
