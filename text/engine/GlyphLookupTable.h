#pragma once
// Character code or glyph name to glyph index, for the Type 1 and CFF readers: an open-addressing
// table with linear probing, sized once from the expected number of entries. Names are not kept
// in it: the owner's compare function tells whether a searched name belongs to a slot's code, so
// a slot is two 16-bit values. Glyphs without a code of their own can sit in an overflow list the
// owner attaches, searched by exact text when the probe meets an empty slot.

#include <cstdint>

namespace ZoText {

struct FontMemory;

// Non-zero when name belongs to the slot's code.
using GlyphNameCompareFn = int32_t (*)(void* user, const char* name, uint16_t code);

struct GlyphLookupSlot
{
    uint16_t code;  // 0xFFFF empty
    int16_t index; // -1 empty
};

struct GlyphLookupOverflow
{
    const char* name; // NUL-terminated, owned by the owner
    uint16_t index;   // what a name search returns
    uint16_t second;  // kept for the owner
};

inline constexpr int32_t kGlyphLookupOverflowCapacity = 256;

struct GlyphLookupTable
{
    FontMemory* memory;
    int32_t lastSlot; // where the last search stopped: an insert after a miss goes there
    int32_t entryCount;
    int32_t expectedCount;
    int32_t slotCount;
    GlyphLookupOverflow* overflow; // null until the owner attaches one
    int32_t overflowCapacity;
    int32_t overflowCount;
    GlyphLookupSlot* slots;
    GlyphNameCompareFn compare;
    void* user;

    static GlyphLookupTable* Create(FontMemory* mem, int32_t expectedCount, GlyphNameCompareFn compare, void* user);
    // 1 and the index when found, 0 and -1 otherwise.
    static int32_t FindCode(GlyphLookupTable* table, uint16_t code, int32_t* index);
    static int32_t FindName(GlyphLookupTable* table, const char* name, int32_t* index);
    // Searches by name (or by code without one); a found entry takes the new index, a new one
    // goes into the slot the search stopped at. A new entry past the expected count would take
    // the last empty slots and leave probes without an end: it fails with 10025.
    static void Insert(GlyphLookupTable* table, const char* name, uint16_t code, int16_t index);
    static void Delete(GlyphLookupTable* table);
    // The slot count of an expected count: a probable prime about 1.67 times it.
    static int32_t SlotCountFor(int32_t expectedCount);
};

} // namespace ZoText
