/*
 * Parses a kern table into heap records and looks up the adjustment for a pair of glyphs.
 * Kerning_Read allocates the records from the FontMemory it is given and keeps that pointer in
 * them, so Kerning_Delete can return them to the same place. Kerning_Find halves its search range
 * and therefore needs ascending keys; Kerning_Read keeps the pairs in file order, and
 * Kerning_SortPairs puts an array into the order the search needs.
 */
#include "text/engine/Kerning.h"

#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"

#include <cstring>

namespace ZoText {

namespace {

// Zero once the position reaches or passes the end, since the unsigned subtraction would otherwise
// wrap to a huge count.
uint32_t Remaining(const FontStream* s) { return s->position < s->end ? s->end - s->position : 0; }

} // namespace

Kerning* Kerning_Read(FontMemory* mem, FontStream* s)
{
    auto* kerning = static_cast<Kerning*>(FontMemory_Alloc(mem, sizeof(Kerning)));
    std::memset(kerning, 0, sizeof(Kerning));
    kerning->memory = mem;
    kerning->version = FontStream_ReadUInt16(s);
    uint32_t count = FontStream_ReadUInt16(s);
    // A 32-bit version of 0x00010000 reads as the two 16-bit values 1 and 0; the real count then
    // follows as 32 bits.
    const bool longForm = kerning->version == 1 && count == 0;
    if (longForm)
        count = FontStream_ReadUInt32(s);
    // Each subtable header takes at least 6 bytes: a count from the file cannot ask for more
    // records than the table holds.
    if (count > Remaining(s) / 6) {
        FontMemory_Fail(mem, kFontErrorBadData);
        return nullptr;
    }
    kerning->subtables = static_cast<KerningSubtable*>(FontMemory_Alloc(mem, uint32_t(sizeof(KerningSubtable) * count)));
    // Zeroed records leave data null for subtables that are not format 0, which Kerning_Delete
    // tests before it frees the pairs.
    std::memset(kerning->subtables, 0, sizeof(KerningSubtable) * count);
    kerning->subtableCount = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        KerningSubtable& sub = kerning->subtables[i];
        if (longForm) {
            sub.length = FontStream_ReadUInt32(s);
            sub.coverage = FontStream_ReadUInt16(s);
            FontStream_ReadUInt16(s); // tuple index
            // The long form has the format in the low byte of coverage, the short form in the high
            // byte.
            sub.format = sub.coverage & 0xFF;
        } else {
            FontStream_ReadUInt16(s); // version
            sub.length = FontStream_ReadUInt16(s);
            sub.coverage = FontStream_ReadUInt16(s);
            sub.format = sub.coverage >> 8;
        }
        if (sub.format == 0 && sub.length > 0) {
            auto* data = static_cast<KerningFormat0*>(FontMemory_Alloc(mem, sizeof(KerningFormat0)));
            std::memset(data, 0, sizeof(KerningFormat0));
            sub.data = data;
            data->nPairs = FontStream_ReadUInt16(s);
            data->searchRange = FontStream_ReadUInt16(s);
            data->entrySelector = FontStream_ReadUInt16(s);
            data->rangeShift = FontStream_ReadUInt16(s);
            data->pairs = static_cast<KerningPair*>(FontMemory_Alloc(mem, uint32_t(sizeof(KerningPair) * data->nPairs)));
            for (uint32_t p = 0; p < data->nPairs; ++p) {
                const uint32_t left = FontStream_ReadUInt16(s);
                const uint32_t right = FontStream_ReadUInt16(s);
                // Left glyph 3 and right glyph 5 give 0x00030005, so keys order by left glyph
                // first, then by right.
                data->pairs[p].key = left << 16 | right;
                data->pairs[p].value = int16_t(FontStream_ReadUInt16(s));
            }
        }
    }
    return kerning;
}

void Kerning_Delete(Kerning* kerning)
{
    if (!kerning)
        return;
    FontMemory* mem = kerning->memory;
    for (int32_t i = 0; i < kerning->subtableCount; ++i) {
        if (KerningFormat0* data = kerning->subtables[i].data) {
            FontMemory_Free(mem, data->pairs);
            FontMemory_Free(mem, data);
        }
    }
    FontMemory_Free(mem, kerning->subtables);
    FontMemory_Free(mem, kerning);
}

int16_t Kerning_Find(const KerningFormat0* data, int16_t left, int16_t right)
{
    if (!data || !data->pairs || data->nPairs == 0)
        return 0;
    // The casts through uint16_t stop sign extension: a right glyph of -1 would otherwise set the
    // left half of the key too.
    const uint32_t key = uint32_t(uint16_t(left)) << 16 | uint16_t(right);
    int32_t lo = 0;
    int32_t hi = int32_t(data->nPairs) - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint32_t k = data->pairs[mid].key;
        if (k == key)
            return data->pairs[mid].value;
        if (k < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

void Kerning_SortPairs(KerningPair* pairs, int32_t count)
{
    // The gaps for 10 pairs are 5, 2 and 1; the last pass is a plain insertion sort, which
    // completes the order. Fewer than two pairs give no pass.
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
        for (int32_t i = gap; i < count; ++i) {
            const KerningPair moving = pairs[i];
            int32_t j = i;
            while (j >= gap && pairs[j - gap].key > moving.key) {
                pairs[j] = pairs[j - gap];
                j -= gap;
            }
            pairs[j] = moving;
        }
    }
}

} // namespace ZoText
