#pragma once
// The kerning record shared by every font kind: the sfnt 'kern' table (both the 16-bit and the
// 32-bit-versioned form), AFM kerning of Type 1 fonts and PFR kerning. Format-0 pairs are kept
// sorted by key (left glyph << 16 | right glyph) and found by binary search.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontStream;

struct KerningPair
{
    uint32_t key;
    int16_t value;
};

struct KerningFormat0
{
    uint16_t nPairs;
    uint16_t searchRange;
    uint16_t entrySelector;
    uint16_t rangeShift;
    KerningPair* pairs;
};

struct KerningSubtable
{
    uint16_t format;
    uint32_t length;
    uint16_t coverage;
    KerningFormat0* data; // format 0 only, else null
};

struct Kerning
{
    FontMemory* memory;
    uint16_t version;
    int32_t subtableCount;
    KerningSubtable* subtables;
};

// Reads a 'kern' table from the stream's current position.
Kerning* Kerning_Read(FontMemory* mem, FontStream* s);
void Kerning_Delete(Kerning* kerning);
// The value of the pair, 0 when it is not there.
int16_t Kerning_Find(const KerningFormat0* data, int16_t left, int16_t right);
// Shell sort of the pairs by key (unsigned).
void Kerning_SortPairs(KerningPair* pairs, int32_t count);

} // namespace ZoText
