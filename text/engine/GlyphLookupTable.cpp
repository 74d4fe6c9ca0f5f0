/*
 * A hash table from glyph codes or names to indexes, with open addressing and linear probing. A
 * search that misses leaves in lastSlot the place where its probing stopped, and Insert writes
 * there, so no other search may come between the two. Name searches also look through an overflow
 * list after the slots. Bad counts and a full table end in FontMemory_Fail.
 */
#include "text/engine/GlyphLookupTable.h"

#include "text/engine/FontMemory.h"

#include <cstring>

namespace ZoText {

namespace {

// Rules out factors up to 13 only, so 289 = 17 * 17 passes. The numbers 3, 5 and 7 are refused
// themselves, which makes 11 the smallest table.
bool IsProbablePrime(int32_t s)
{
    if (s % 2 == 0 || s % 3 == 0 || s % 5 == 0 || s % 7 == 0)
        return false;
    if (s >= 12 && s % 11 == 0)
        return false;
    if (s >= 14 && s % 13 == 0)
        return false;
    return true;
}

} // namespace

// Gives about five slots for three entries, so empty slots remain to end a search: n = 100 gives k
// = 84 and s = 171, which 3 divides, so 173 is used.
int32_t GlyphLookupTable::SlotCountFor(int32_t n)
{
    if (n < 0)
        n = 0;
    const int32_t k = ((2 * n + 3) / 3 + n + 2) / 2;
    int32_t s = 2 * k + 3;
    while (!IsProbablePrime(s))
        s += 2;
    return s;
}

GlyphLookupTable* GlyphLookupTable::Create(FontMemory* mem, int32_t expectedCount, GlyphNameCompareFn compare, void* user)
{
    if (expectedCount < 0 || expectedCount > 0x20000)
        FontMemory_Fail(mem, kFontErrorBadData);
    auto* table = static_cast<GlyphLookupTable*>(FontMemory_Alloc(mem, sizeof(GlyphLookupTable)));
    std::memset(table, 0, sizeof *table);
    table->memory = mem;
    table->expectedCount = expectedCount;
    table->slotCount = SlotCountFor(expectedCount);
    table->overflowCapacity = kGlyphLookupOverflowCapacity;
    table->compare = compare;
    table->user = user;
    table->slots = static_cast<GlyphLookupSlot*>(FontMemory_Alloc(mem, uint32_t(table->slotCount) * sizeof(GlyphLookupSlot)));
    // An empty slot has both code 0xFFFF and index -1; code 0xFFFF with a real index is an entry.
    for (int32_t i = 0; i < table->slotCount; ++i)
        table->slots[i] = {0xFFFF, -1};
    return table;
}

int32_t GlyphLookupTable::FindCode(GlyphLookupTable* table, uint16_t code, int32_t* index)
{
    // Code 200 in 173 slots starts at slot 27 and moves on to 28, 29 and so on while others hold
    // them.
    int32_t slot = code % table->slotCount;
    // At most every slot once: a table filled to its expected count always has empty ones.
    for (int32_t probes = 0; probes < table->slotCount; ++probes) {
        const GlyphLookupSlot& at = table->slots[slot];
        if (at.code == code && at.index != -1) {
            table->lastSlot = slot;
            *index = at.index;
            return 1;
        }
        if (at.code == 0xFFFF && at.index == -1)
            break;
        slot = slot + 1 == table->slotCount ? 0 : slot + 1;
    }
    table->lastSlot = slot;
    *index = -1;
    return 0;
}

namespace {

// The name search; *overflowEntry is the overflow list entry that matched, or -1.
int32_t SearchName(GlyphLookupTable* table, const char* name, int32_t* index, int32_t* overflowEntry)
{
    *overflowEntry = -1;
    uint32_t h = 0;
    // Reads the name as a base-256 number modulo the slot count. Reducing at each byte keeps h *
    // 256 within 32 bits.
    for (const char* c = name; *c; ++c)
        h = (h * 256 + uint8_t(*c)) % uint32_t(table->slotCount);
    int32_t slot = int32_t(h);
    for (int32_t probes = 0; probes < table->slotCount; ++probes) {
        const GlyphLookupSlot& at = table->slots[slot];
        if (at.code == 0xFFFF && at.index == -1)
            break;
        // Slots hold no names, so the callback decides whether a code has this name. An entry
        // inserted by code lies on its code's probe path, where a name search may not come by.
        if (table->compare && table->compare(table->user, name, at.code)) {
            table->lastSlot = slot;
            *index = at.index;
            return 1;
        }
        slot = slot + 1 == table->slotCount ? 0 : slot + 1;
    }
    for (int32_t i = 0; i < table->overflowCount; ++i) {
        if (table->overflow[i].name && std::strcmp(table->overflow[i].name, name) == 0) {
            *index = table->overflow[i].index;
            *overflowEntry = i;
            return 1;
        }
    }
    table->lastSlot = slot;
    *index = -1;
    return 0;
}

} // namespace

int32_t GlyphLookupTable::FindName(GlyphLookupTable* table, const char* name, int32_t* index)
{
    int32_t entry = -1;
    return SearchName(table, name, index, &entry);
}

void GlyphLookupTable::Insert(GlyphLookupTable* table, const char* name, uint16_t code, int16_t index)
{
    int32_t found = -1, entry = -1;
    // A null name selects the code as the key.
    const int32_t hit = name ? SearchName(table, name, &found, &entry) : FindCode(table, code, &found);
    if (hit && entry >= 0) {
        table->overflow[entry].index = uint16_t(index);
        return;
    }
    if (hit) {
        // An existing key only gets a new index; the count stays, so this works in a full table
        // too.
        table->slots[table->lastSlot].index = index;
        return;
    }
    if (table->entryCount >= table->expectedCount)
        FontMemory_Fail(table->memory, kFontErrorBadData);
    GlyphLookupSlot& slot = table->slots[table->lastSlot];
    if (!(slot.code == 0xFFFF && slot.index == -1))
        FontMemory_Fail(table->memory, kFontErrorBadData);
    slot = {code, index};
    ++table->entryCount;
}

void GlyphLookupTable::Delete(GlyphLookupTable* table)
{
    if (!table)
        return;
    FontMemory* mem = table->memory;
    FontMemory_Free(mem, table->overflow);
    FontMemory_Free(mem, table->slots);
    // The table goes last, because the pointers to its arrays are read from it.
    FontMemory_Free(mem, table);
}

} // namespace ZoText
