/*
 * Turns a 16-bit character code into a glyph index through the font's 'cmap' table. The first
 * lookup on a font loads the map: the table's bytes are copied into memory, one subtable is picked
 * by the wanted platform and encoding or else by format, and the result is kept on the font. Each
 * later lookup goes by the stored format to the reader for that layout, which works straight on
 * the copied bytes. Glyph 0 is the answer for whatever can't be mapped, including reads that would
 * leave the table.
 */
#include "text/engine/CharacterMap.h"
#include "text/engine/CffFont.h"
#include "text/engine/PfrFont.h"
#include "text/engine/Type1Font.h"

#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/SfntTables.h"

#include <bit>
#include <cstring>

namespace ZoText {

namespace {

// Big-endian reads of the table's bytes; false when the bytes lie outside it.
struct TableBytes
{
    const uint8_t* data;
    uint32_t length;

    // Offsets are 64-bit so that a 32-bit subtable offset plus an index can't wrap round and pass
    // the length check. On failure *out keeps its old value, so callers must test the result or
    // preset it.
    bool U16(uint64_t at, uint32_t* out) const
    {
        if (at + 2 > length)
            return false;
        *out = uint32_t(data[at]) << 8 | data[at + 1];
        return true;
    }
    bool U8(uint64_t at, uint32_t* out) const
    {
        if (at + 1 > length)
            return false;
        *out = data[at];
        return true;
    }
};

// The 0xFFFFFFFF that FormatOf gives for a subtable outside the table is refused here too, so
// callers need no separate test.
bool Supported(uint32_t format) { return format == 0 || format == 2 || format == 4 || format == 6 || format == 9999; }

// The subtable's format, or 0xFFFFFFFF when the record's subtable lies outside the table.
uint32_t FormatOf(const TableBytes& t, const CharacterMapEncoding* e)
{
    uint32_t format = 0;
    if (!t.U16(e->offset, &format))
        return 0xFFFFFFFFu;
    return format;
}

uint16_t LookupFormat0(const TableBytes& t, uint64_t s, uint32_t c)
{
    uint32_t glyph = 0;
    if (c >= 256 || !t.U8(s + 6 + c, &glyph))
        return 0;
    return uint16_t(glyph);
}

// The high byte picks a subheader and the low byte an entry in its range. The 256 keys start at s
// + 6 and take 512 bytes, which puts the subheaders at s + 518; a key of 8 leads to the second
// one, at s + 526.
uint16_t LookupFormat2(const TableBytes& t, uint64_t s, uint32_t c)
{
    uint32_t key = 0;
    if (!t.U16(s + 6 + 2 * (c >> 8), &key))
        return 0;
    key = uint32_t(int32_t(int16_t(key))); // a signed byte offset
    if (int32_t(key) < 0)
        return 0;
    const uint64_t sub = s + 518 + key;
    uint32_t firstCode = 0, entryCount = 0, idDelta = 0, idRangeOffset = 0;
    if (!t.U16(sub, &firstCode) || !t.U16(sub + 2, &entryCount) || !t.U16(sub + 4, &idDelta) ||
        !t.U16(sub + 6, &idRangeOffset))
        return 0;
    const uint32_t low = c & 0xFF;
    if (low < firstCode)
        return 0;
    // Key 0 stands for single-byte codes, so a two-byte code is refused, and so is a low byte
    // whose own key is not 0, since that byte leads a two-byte code.
    if (key == 0) {
        uint32_t lowKey = 0;
        if (c > 0xFF || !t.U16(s + 6 + 2 * low, &lowKey) || lowKey != 0)
            return 0;
    }
    const uint32_t i = (low - (firstCode & 0xFF)) & 0xFF;
    if (i >= entryCount)
        return 0;
    uint32_t v = 0;
    // The range offset counts from its own field at sub + 6. A stored 0 means no glyph and must be
    // caught before the delta is added, or it would come out as glyph idDelta.
    if (!t.U16(sub + 6 + idRangeOffset + 2 * i, &v) || v == 0)
        return 0;
    return uint16_t(v + idDelta);
}

// Four parallel arrays (ends, starts, deltas, range offsets) hold segX2 bytes each, with two spare
// bytes after the ends. Positions such as lo, hi and at are byte offsets into them, hence even.
uint16_t LookupFormat4(const TableBytes& t, uint64_t s, uint32_t c, int32_t glyphCount)
{
    uint32_t segX2 = 0;
    if (!t.U16(s + 6, &segX2) || segX2 < 2)
        return 0;
    segX2 &= ~1u;
    const uint64_t ends = s + 14;
    uint32_t lo = 0;
    uint32_t hi = segX2 - 2;
    if (segX2 > 14) {
        // Halves the window until at most seven segments remain for the scan below. hi = mid keeps
        // the segment at mid in play, as it may be the first one ending at or after c.
        while (hi - lo > 12) {
            const uint32_t mid = ((lo + hi) / 2) & ~1u;
            uint32_t end = 0;
            if (!t.U16(ends + mid, &end))
                return 0;
            if (c > end)
                lo = mid + 2;
            else
                hi = mid;
        }
    }
    // Scan to the first segment ending at or after c; a table without the final 0xFFFF
    // segment stops at its last one.
    uint32_t at = lo;
    for (;; at += 2) {
        if (at >= segX2)
            return 0;
        uint32_t end = 0;
        if (!t.U16(ends + at, &end))
            return 0;
        if (end >= c)
            break;
    }
    const uint64_t startAt = ends + segX2 + 2 + at;
    const uint64_t deltaAt = startAt + segX2;
    const uint64_t rangeAt = deltaAt + segX2;
    uint32_t start = 0, delta = 0, range = 0;
    if (!t.U16(startAt, &start) || !t.U16(deltaAt, &delta) || !t.U16(rangeAt, &range))
        return 0;
    if (c < start)
        return 0;
    uint32_t glyph;
    if (range == 0) {
        // The sum wraps at 16 bits, which lets a delta act as negative: c = 0x41 with delta 0xFFE3
        // gives 0x10024, so glyph 0x24.
        glyph = (c + delta) & 0xFFFF;
    } else {
        uint32_t v = 0;
        // The range offset is relative to the position of its own entry, so rangeAt is part of the
        // address.
        if (!t.U16(rangeAt + range + 2 * uint64_t(c - start), &v) || v == 0)
            return 0;
        glyph = (v + delta) & 0xFFFF;
    }
    if (int64_t(glyph) >= glyphCount)
        return 0;
    return uint16_t(glyph);
}

uint16_t LookupFormat6(const TableBytes& t, uint64_t s, uint32_t c)
{
    uint32_t first = 0, count = 0, glyph = 0;
    if (!t.U16(s + 6, &first) || !t.U16(s + 8, &count))
        return 0;
    // A code just below first wraps to a large index and fails the count test: 0x1F with first
    // 0x20 gives 0xFFFF, which no 16-bit count exceeds.
    const uint32_t index = (c - first) & 0xFFFF;
    if (index >= count || !t.U16(s + 10 + 2 * index, &glyph))
        return 0;
    return uint16_t(glyph);
}

// Each high byte has a 32-byte bitmap of the codes present, lowest bit first, and a base glyph.
// The glyph is the base plus the number of set bits up to and including the code's own. With base
// 10 and a first byte of binary 1011, low byte 3 gives 10 + 3 = 13.
uint16_t LookupFormat9999(const TableBytes& t, uint64_t s, uint32_t c)
{
    const uint32_t row = c >> 8;
    const uint32_t bit = c & 0xFF;
    const uint64_t bits = s + 518 + 32 * uint64_t(row);
    uint32_t byte = 0, base = 0;
    if (!t.U8(bits + (bit >> 3), &byte) || !(byte & (1u << (bit & 7))) || !t.U16(s + 6 + 2 * row, &base))
        return 0;
    uint32_t count = 0;
    for (uint32_t i = 0; i < (bit >> 3); ++i) {
        uint32_t b = 0;
        // The result needs no test, because these bytes lie before the one already read
        // successfully.
        t.U8(bits + i, &b);
        count += uint32_t(std::popcount(b));
    }
    count += uint32_t(std::popcount(byte & ((2u << (bit & 7)) - 1)));
    return uint16_t(base + count);
}

} // namespace

CharacterMap* CharacterMap_Read(FontStream* s, FontMemory* mem, int16_t wantedPlatform, int16_t wantedEncoding)
{
    auto* map = static_cast<CharacterMap*>(FontMemory_Alloc(mem, sizeof(CharacterMap)));
    std::memset(map, 0, sizeof(CharacterMap));
    map->memory = mem;
    // Lets every 16-bit glyph through until FontObject_LoadCharacterMap sets the font's real
    // count.
    map->glyphCount = 0x10000;
    map->version = FontStream_ReadUInt16(s);
    const uint32_t count = FontStream_ReadUInt16(s);
    map->subtableCount = int16_t(count);
    // The records share one block, so that a table of many records does not fill the context.
    map->encodings = static_cast<CharacterMapEncoding**>(FontMemory_Alloc(mem, uint32_t(sizeof(void*) * count)));
    map->records = static_cast<CharacterMapEncoding*>(FontMemory_Alloc(mem, uint32_t(sizeof(CharacterMapEncoding) * count)));
    for (uint32_t i = 0; i < count; ++i) {
        CharacterMapEncoding* e = &map->records[i];
        map->encodings[i] = e;
        e->platformId = FontStream_ReadUInt16(s);
        e->encodingId = FontStream_ReadUInt16(s);
        e->offset = FontStream_ReadUInt32(s);
    }
    // The copy must include the header and records just read, because record offsets count from
    // the start of the table.
    FontStream_Rewind(s);
    map->dataLength = FontStream_Length(s);
    map->data = static_cast<uint8_t*>(FontMemory_Alloc(mem, map->dataLength));
    FontStream_ReadBytes(s, map->data, int32_t(map->dataLength));

    const TableBytes table{map->data, map->dataLength};
    int32_t chosen = -1;
    // Pass 0 looks for the wanted pair, where -1 for one of the two accepts any value. Later
    // passes ignore the ids and prefer format 0, then 2, then 4, then 6 or 9999. Within a pass the
    // first matching record wins.
    for (int pass = 0; pass < 5 && chosen < 0; ++pass) {
        for (uint32_t i = 0; i < count && chosen < 0; ++i) {
            const CharacterMapEncoding* e = map->encodings[i];
            const uint32_t format = FormatOf(table, e);
            if (!Supported(format))
                continue; // also a record whose subtable lies outside the table
            bool match = false;
            switch (pass) {
            case 0:
                match = (e->platformId == uint16_t(wantedPlatform) && e->encodingId == uint16_t(wantedEncoding)) ||
                        (e->platformId == uint16_t(wantedPlatform) && wantedEncoding == -1) ||
                        (e->encodingId == uint16_t(wantedEncoding) && wantedPlatform == -1);
                break;
            case 1: match = format == 0; break;
            case 2: match = format == 2; break;
            case 3: match = format == 4; break;
            default: match = format == 6 || format == 9999; break;
            }
            if (match)
                chosen = int32_t(i);
        }
    }
    // With no usable record, or no records at all, the format found below is unsupported and the
    // failure is raised there.
    if (chosen < 0)
        chosen = 0;
    map->selected = int16_t(chosen);
    uint32_t format = 0xFFFFFFFFu;
    if (uint32_t(chosen) < count) {
        format = FormatOf(table, map->encodings[chosen]);
        map->platformId = map->encodings[chosen]->platformId;
        map->encodingId = map->encodings[chosen]->encodingId;
    }
    map->format = uint16_t(format);
    if (!Supported(format))
        FontMemory_Fail(mem, kFontErrorCharacterMapFormat);
    return map;
}

void CharacterMap_Delete(CharacterMap* map)
{
    if (!map)
        return;
    FontMemory* mem = map->memory;
    // The encodings array only points into the records block, so its entries are not freed one by
    // one. The map goes last, since the other pointers are read from it.
    FontMemory_Free(mem, map->records);
    FontMemory_Free(mem, map->encodings);
    FontMemory_Free(mem, map->data);
    FontMemory_Free(mem, map);
}

uint16_t CharacterMap_Lookup(const CharacterMap* map, uint16_t character)
{
    // The cast undoes the signed storage of the count: 40000 records are held as -25536.
    if (!map || map->selected < 0 || map->selected >= uint16_t(map->subtableCount))
        return 0;
    const TableBytes table{map->data, map->dataLength};
    const uint64_t s = map->encodings[map->selected]->offset;
    switch (map->format) {
    case 0: return LookupFormat0(table, s, character);
    case 2: return LookupFormat2(table, s, character);
    case 4: return LookupFormat4(table, s, character, map->glyphCount);
    case 6: return LookupFormat6(table, s, character);
    case 9999: return LookupFormat9999(table, s, character);
    default: return 0;
    }
}

void FontObject_LoadCharacterMap(FontObject* font)
{
    // Loaded once per font. Without a 'cmap' table the map stays null, which CharacterMap_Lookup
    // answers with glyph 0.
    if (font->characterMap)
        return;
    const SfntTableEntry* entry = FontObject_FindTable(font, SfntTag('c', 'm', 'a', 'p'));
    if (!entry)
        return;
    FontStream* t = FontStream_NewSub(font->memory, font->stream, entry->offset, entry->length, false, nullptr);
    CharacterMap* map = CharacterMap_Read(t, font->memory, font->mapPlatform, font->mapEncoding);
    map->glyphCount = font->glyphCount;
    FontStream_Release(t, nullptr);
    font->characterMap = map;
}

uint16_t FontObject_CharToGlyph(FontObject* font, uint16_t character)
{
    // Type 1, bare CFF and PFR fonts answer from their own records.
    if (font->type1)
        return Type1Font::GlyphForCode(font->type1, character);
    // A CFF font with a table directory goes on to the 'cmap' path instead.
    if (font->cff && !font->directory)
        return CffFont::GlyphForCode(font->cff, character);
    if (font->pfr)
        return PfrFont::GlyphForCode(font->pfr, character);
    FontObject_LoadCharacterMap(font);
    return CharacterMap_Lookup(font->characterMap, character);
}

uint16_t FontObject_CharToGlyph(FontObject* font, uint16_t character, int* errorOut)
{
    // The lambda calls the two-argument overload, so this does not recurse.
    return FontEngine_Armed(font->memory, errorOut, uint16_t(0), [&] { return FontObject_CharToGlyph(font, character); });
}

} // namespace ZoText
