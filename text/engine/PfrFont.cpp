/*
 * Parses a PFR font from its stream and turns its glyph programs into outlines, stem hints and
 * bitmaps. PfrFont::Open walks the header, the directory, the logical record and the physical
 * record, and fills the tables that the other calls read. GetGlyph hangs a new glyph record on the
 * font and hands the character's bytes to RunProgram, which draws a simple program or recurses
 * through the elements of a compound. Outline, transform, budget and damage mark live in the
 * PfrFont while a program runs, so one font builds one glyph at a time.
 */
#include "text/engine/PfrFont.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/Kerning.h"
#include "text/engine/StemHinter.h"

#include <algorithm>
#include <cstring>

namespace ZoText {

namespace {

// A bounded reader: a read past its end gives zeros and marks it bad.
struct Cursor
{
    const uint8_t* d;
    // Item cursors are made over the same data with an end of their own, so a damaged item stops
    // there and cannot read into its neighbour.
    uint32_t at, end;
    bool bad;

    // Reads n bytes, high byte first. The test compares n with end - at rather than at + n with
    // end, so a large position cannot wrap past it. The mark is sticky: after one short read the
    // later ones give 0 as well, which lets callers read a whole group of fields and test bad
    // once.
    uint32_t Unsigned(int n)
    {
        if (bad || at > end || uint32_t(n) > end - at) {
            bad = true;
            at = end;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | d[at + i];
        at += uint32_t(n);
        return v;
    }
    uint32_t U8() { return Unsigned(1); }
    uint32_t U16() { return Unsigned(2); }
    uint32_t U24() { return Unsigned(3); }
    int32_t S8() { return int8_t(Unsigned(1)); }
    int32_t S16() { return int16_t(Unsigned(2)); }
    int32_t S24()
    {
        // Moving the 24 bits to the top and shifting back as a signed value copies the sign bit
        // down: the bytes FF FF FE give -2.
        const uint32_t v = Unsigned(3);
        return int32_t(v << 8) >> 8;
    }
    void Skip(uint32_t n)
    {
        if (bad || at > end || n > end - at) {
            bad = true;
            at = end;
            return;
        }
        at += n;
    }
};

// The callers have no return after this call, and the lines that follow, such as the division by
// norm in Open, count on control not coming back.
void Fail(PfrFont* font) { FontMemory_Fail(font->memory, kFontErrorBadData); }

// Sums wrap rather than overflow: outside input decides them.
int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// The matrix works on row vectors: x takes factors 0 and 2, y takes factors 1 and 3, and tx and ty
// are added afterwards. The factors are 16.16 and the coordinates whole units, so at a factor of
// 0x8000 an x of 700 becomes 350.
int32_t TransformX(const PfrFont* f, int32_t x, int32_t y)
{
    return Wrap(int64_t(FixedMul(x, f->transform[0])) + FixedMul(y, f->transform[2]) + f->tx);
}

int32_t TransformY(const PfrFont* f, int32_t x, int32_t y)
{
    return Wrap(int64_t(FixedMul(x, f->transform[1])) + FixedMul(y, f->transform[3]) + f->ty);
}

// A hint value through the glyph transform, as an x or a y coordinate.
int32_t HintX(const PfrFont* f, int32_t v) { return FixedMul(int32_t(uint32_t(v) << 16), f->transform[0]) >> 16; }
// As in HintX, the axis's own factor alone is used, without translation or cross terms. The value
// is lifted to 16.16 before the product, so the last shift drops the fraction downward: at a
// factor of 0x8000, 5 gives 2 and -5 gives -3.
int32_t HintY(const PfrFont* f, int32_t v) { return FixedMul(int32_t(uint32_t(v) << 16), f->transform[3]) >> 16; }

// Binary search for a character code; the result is the glyph index used throughout, or -1. It
// relies on ascending codes, and ReadCharacters keeps the order of the font's records without
// sorting them. With no characters hi starts at -1, so the null list of a font that was not
// recognised is not touched.
int32_t FindCharacter(const PfrFont* f, uint16_t code)
{
    int32_t lo = 0, hi = f->characterCount - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint16_t at = f->characters[mid].code;
        if (at == code)
            return mid;
        if (at < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// A pair as the font stores it, in character codes. The codes can be turned into glyph indices
// only after the character list is read, so the pairs wait in this form until MakeKerning.
struct KerningItem
{
    uint16_t first, second;
    int16_t value;
};

// Walks the typed items of the physical font record: 1 lists the bitmap strikes, 2 holds the
// identification string, 3 the stem snap widths and 4 kerning pairs. Other types are passed over.
// Kerning items may repeat and add to the same growing array, which the caller frees; for types 1
// and 2 the first item counts.
void ReadExtraItems(PfrFont* f, Cursor& c, uint32_t physicalEnd, KerningItem** pairs, int32_t* pairCount)
{
    FontMemory* mem = f->memory;
    const uint32_t count = c.U8();
    for (uint32_t i = 0; i < count && !c.bad; ++i) {
        const uint32_t size = c.U8();
        const uint32_t type = c.U8();
        // The outer cursor steps over the whole item before it is parsed. The next item is then
        // found by the stated size, however many bytes the branches below use.
        Cursor item{c.d, c.at, c.at + size, false};
        c.Skip(size);
        if (c.bad)
            break;
        if (type == 1 && !f->strikes) {
            item.Skip(3);
            const uint32_t flags = item.U8();
            const uint32_t strikes = item.U8();
            f->strikes = static_cast<PfrStrike*>(FontMemory_Alloc(mem, (strikes + 1) * sizeof(PfrStrike)));
            std::memset(f->strikes, 0, (strikes + 1) * sizeof(PfrStrike));
            for (uint32_t s = 0; s < strikes && !item.bad; ++s) {
                PfrStrike& strike = f->strikes[s];
                strike.ppemX = int32_t(flags & 1 ? item.U16() : item.U8());
                strike.ppemY = int32_t(flags & 2 ? item.U16() : item.U8());
                strike.flags = uint8_t(item.U8());
                const uint32_t tableSize = flags & 4 ? item.U24() : item.U16();
                const uint32_t tableOffset = flags & 8 ? item.U24() : item.U16();
                const uint32_t entries = flags & 0x10 ? item.U16() : item.U8();
                if (item.bad)
                    break;
                // The character table follows the physical font record; one that passes the
                // file leaves the strike without glyphs.
                const uint32_t entryBytes = (strike.flags & 1 ? 2u : 1u) + (strike.flags & 2 ? 2u : 1u) +
                                            (strike.flags & 4 ? 3u : 2u);
                Cursor table{c.d, physicalEnd + tableOffset, physicalEnd + tableOffset + tableSize, false};
                if (uint64_t(physicalEnd) + tableOffset + tableSize > f->length || uint64_t(entries) * entryBytes > tableSize) {
                    // A strike without a usable table is still counted, so that strikeCount stays
                    // in step with s. Lookup and Close walk the first strikeCount records; this
                    // one has a count of 0 and null entries from the memset.
                    ++f->strikeCount;
                    continue;
                }
                strike.entries = static_cast<PfrStrikeEntry*>(FontMemory_Alloc(mem, (entries + 1) * sizeof(PfrStrikeEntry)));
                for (uint32_t e = 0; e < entries; ++e) {
                    PfrStrikeEntry& entry = strike.entries[e];
                    // The character list comes later in the record, so the glyph cannot be looked
                    // up yet. ReadPhysicalFont fills it in, and 0xFFFF stays for a code the font
                    // lacks.
                    entry.glyph = 0xFFFF;
                    entry.code = uint16_t(strike.flags & 1 ? table.U16() : table.U8());
                    entry.size = uint16_t(strike.flags & 2 ? table.U16() : table.U8());
                    entry.offset = strike.flags & 4 ? table.U24() : table.U16();
                }
                strike.count = int32_t(entries);
                ++f->strikeCount;
            }
        } else if (type == 2 && !f->identification) {
            // The text ends at its first zero byte or at the end of the item, whichever comes
            // first, and the copy adds its own terminator.
            uint32_t n = 0;
            while (n < size && item.d[item.at + n])
                ++n;
            f->identification = static_cast<char*>(FontMemory_Alloc(mem, n + 1));
            std::memcpy(f->identification, item.d + item.at, n);
            f->identification[n] = 0;
        } else if (type == 3) {
            const uint32_t counts = item.U8();
            const uint32_t v = counts >> 4, h = counts & 15;
            for (uint32_t k = 0; k < v; ++k) {
                const int32_t w = item.S16();
                // The value is read before the test for room, so surplus widths are dropped while
                // the h widths behind them are still read from the right place.
                if (f->snapVCount < 12) // the hinter's room
                    f->snapV[f->snapVCount++] = w;
            }
            for (uint32_t k = 0; k < h; ++k) {
                const int32_t w = item.S16();
                if (f->snapHCount < 12)
                    f->snapH[f->snapHCount++] = w;
            }
        } else if (type == 4) {
            const uint32_t n = item.U8();
            const int32_t base = int32_t(item.U16());
            const uint32_t flags = item.U8();
            *pairs = static_cast<KerningItem*>(
                FontMemory_Realloc(mem, *pairs, uint32_t(*pairCount + int32_t(n) + 1) * sizeof(KerningItem)));
            if (!*pairs)
                *pairs = static_cast<KerningItem*>(FontMemory_Alloc(mem, (n + 1) * sizeof(KerningItem)));
            for (uint32_t k = 0; k < n && !item.bad; ++k) {
                KerningItem& pair = (*pairs)[(*pairCount)++];
                pair.first = uint16_t(flags & 1 ? item.U16() : item.U8());
                pair.second = uint16_t(flags & 1 ? item.U16() : item.U8());
                // The base is read unsigned, and the cast to 16 bits gives the sum its sign: a
                // base of 0xFFF6 (65526) with an adjustment of 4 makes 65530, which is stored as
                // -6.
                pair.value = int16_t(base + (flags & 2 ? item.S16() : int32_t(item.U8())));
            }
        }
    }
}

// Walks the auxiliary records, each a 2-byte length that includes the 4-byte header, then a 2-byte
// type. A length under 4 would keep the loop in place, so it ends the walk, as does one past the
// data. The first record of type 2 and of type 7 are noted, and type 2 wins when both are long
// enough. The three flags tell the caller that no metric needs to be estimated.
void ReadAuxiliary(PfrFont* f, const uint8_t* data, uint32_t size, bool* haveAscender, bool* haveDescender, bool* haveGap)
{
    uint32_t at = 0;
    const uint8_t* type7 = nullptr;
    uint32_t type7Length = 0;
    const uint8_t* type2 = nullptr;
    uint32_t type2Length = 0;
    while (at + 4 <= size) {
        const uint32_t length = uint32_t(data[at]) << 8 | data[at + 1];
        const uint32_t type = uint32_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 4 || length > size - at)
            break;
        if (type == 2 && !type2) {
            type2 = data + at;
            type2Length = length;
        } else if (type == 7 && !type7) {
            type7 = data + at;
            type7Length = length;
        }
        at += length;
    }
    const auto u16 = [](const uint8_t* r, uint32_t length, uint32_t o) -> int32_t {
        return o + 2 <= length ? int16_t(r[o] << 8 | r[o + 1]) : 0;
    };
    if (type2 && type2Length >= 34) {
        f->ascender = u16(type2, type2Length, 14);
        // Type 2 holds the depth below the baseline as a positive number, so 200 becomes -200; the
        // type 7 branch takes its value with the sign it has.
        f->descender = -u16(type2, type2Length, 16);
        f->lineGap = u16(type2, type2Length, 22);
        f->maxAdvance = u16(type2, type2Length, 26);
        f->auxFlag = (type2[32] & 1) ? 0 : 1;
        *haveAscender = *haveDescender = *haveGap = true;
    } else if (type7 && type7Length >= 22) {
        f->ascender = u16(type7, type7Length, 4);
        f->descender = u16(type7, type7Length, 12);
        f->lineGap = u16(type7, type7Length, 14);
        f->maxAdvance = u16(type7, type7Length, 6);
        f->auxFlag = type7[21];
        *haveAscender = *haveDescender = *haveGap = true;
    }
}

// Fills characters and setWidths, two parallel arrays indexed by glyph. Version 0 records spell
// their fields out, with the physical flags choosing the field sizes. Later versions code each
// field against the record before, so code, width, offset and size have to live across the loop's
// turns.
void ReadCharacters(PfrFont* f, Cursor& c)
{
    FontMemory* mem = f->memory;
    const uint32_t count = c.U16();
    // A record takes at least one byte: no more than the record holds.
    const uint32_t room = c.end > c.at ? c.end - c.at : 0;
    const uint32_t n = count < room ? count : room;
    f->characters = static_cast<PfrCharacter*>(FontMemory_Alloc(mem, (n + 1) * sizeof(PfrCharacter)));
    f->setWidths = static_cast<int16_t*>(FontMemory_Alloc(mem, (n + 1) * sizeof(int16_t)));
    const uint8_t flags = f->physicalFlags;
    int32_t code = -1, width = 0;
    uint32_t offset = 0, size = 0;
    int32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (f->version == 0) {
            code = int32_t(flags & 2 ? c.U16() : c.U8());
            width = flags & 4 ? c.S16() : f->standardWidth;
            if (flags & 8)
                c.U8();
            size = flags & 0x10 ? c.U16() : c.U8();
            offset = flags & 0x20 ? c.U24() : c.U16();
        } else {
            // Two bits each choose how code, width, size and offset are coded. For the first
            // record, bytes 95 41 32 0A 01 00 give code -1 + 1 + 65 = 65, width 0 + 50, size 10 +
            // 256 = 266 and offset 256. Bytes 00 14 after it give code 66, the same width 50, size
            // 20 and offset 256 + 266 = 522, just behind the previous program.
            const uint32_t e = c.U8();
            switch (e & 3) {
            case 0: code = code + 1; break;
            case 1: code = code + 1 + int32_t(c.U8()); break;
            default: code = code + 1 + int32_t(c.U16()); break;
            }
            switch ((e >> 2) & 3) {
            case 0: break;
            case 1: width += int32_t(c.U8()); break;
            case 2: width -= int32_t(c.U8()); break;
            default: width = c.S16(); break;
            }
            // Taken before size is replaced, because the first two offset forms count from the end
            // of the previous character's program.
            const uint32_t previousEnd = offset + size;
            switch ((e >> 4) & 3) {
            case 0: size = c.U8(); break;
            case 1: size = c.U8() + 256; break;
            case 2: size = c.U8() + 512; break;
            default: size = c.U16(); break;
            }
            switch (e >> 6) {
            case 0: offset = previousEnd; break;
            case 1: offset = previousEnd + c.U8(); break;
            case 2: offset = c.U16(); break;
            default: offset = c.U24(); break;
            }
        }
        // A record cut by the end of the data is dropped whole. The ones before it stay usable,
        // and characterCount takes the number kept, not the number announced.
        if (c.bad)
            break;
        PfrCharacter& ch = f->characters[kept];
        ch.code = uint16_t(code);
        ch.size = uint16_t(size > 0xFFFF ? 0xFFFF : size);
        ch.offset = offset;
        f->setWidths[kept] = int16_t(width);
        if (width > f->maxSetWidth)
            f->maxSetWidth = width;
        if (kept == 0 || ch.code < f->firstCode)
            f->firstCode = ch.code;
        if (kept == 0 || ch.code > f->lastCode)
            f->lastCode = ch.code;
        ++kept;
    }
    f->characterCount = kept;
}

// Builds one kerning subtable whose pairs are keyed by glyph index, left glyph in the high 16 bits
// and right glyph in the low 16. Pairs that name a code the font lacks are left out. The loop
// stops at 0xFFFF pairs, the most that the 16-bit nPairs can hold, and the pairs are sorted by
// that point of the build, after the last one is in.
Kerning* MakeKerning(PfrFont* f, KerningItem* items, int32_t count)
{
    FontMemory* mem = f->memory;
    auto* kerning = static_cast<Kerning*>(FontMemory_Alloc(mem, sizeof(Kerning)));
    std::memset(kerning, 0, sizeof *kerning);
    kerning->memory = mem;
    kerning->subtableCount = 1;
    kerning->subtables = static_cast<KerningSubtable*>(FontMemory_Alloc(mem, sizeof(KerningSubtable)));
    KerningSubtable& sub = kerning->subtables[0];
    sub.format = 0;
    sub.length = 20;
    sub.coverage = 1;
    sub.data = static_cast<KerningFormat0*>(FontMemory_Alloc(mem, sizeof(KerningFormat0)));
    std::memset(sub.data, 0, sizeof(KerningFormat0));
    sub.data->pairs = static_cast<KerningPair*>(FontMemory_Alloc(mem, uint32_t(count + 1) * sizeof(KerningPair)));
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < 0xFFFF; ++i) {
        const int32_t a = FindCharacter(f, items[i].first), b = FindCharacter(f, items[i].second);
        if (a < 0 || b < 0)
            continue;
        sub.data->pairs[n++] = {uint32_t(a) << 16 | uint32_t(b), items[i].value};
    }
    sub.data->nPairs = uint16_t(n);
    Kerning_SortPairs(sub.data->pairs, n);
    return kerning;
}

// Reads the physical font record in the order of its bytes, then derives what depends on several
// parts of it. The transform must be set before hint values are scaled, the characters must be
// read before strikes and kerning are resolved, and both must be ready before a glyph is drawn to
// measure the ascender and descender.
void ReadPhysicalFont(PfrFont* f, uint32_t offset, uint32_t size)
{
    FontMemory* mem = f->memory;
    if (uint64_t(offset) + size > f->length)
        Fail(f);
    Cursor c{f->data, offset, offset + size, false};
    c.U16(); // font reference
    f->outlineResolution = int32_t(c.U16());
    f->metricsResolution = int32_t(c.U16());
    if (c.bad || f->outlineResolution == 0 || f->metricsResolution == 0)
        Fail(f);
    for (int16_t& v : f->bbox)
        v = int16_t(c.S16());
    f->physicalFlags = uint8_t(c.U8());
    // The same bit tells ReadCharacters whether version 0 records carry widths of their own; when
    // they do not, each takes this one.
    if (!(f->physicalFlags & 4))
        f->standardWidth = c.S16();
    KerningItem* pairs = nullptr;
    int32_t pairCount = 0;
    if (f->physicalFlags & 0x80)
        ReadExtraItems(f, c, offset + size, &pairs, &pairCount);
    const uint32_t auxSize = c.U24();
    const uint32_t auxAt = c.at;
    // The auxiliary data is stepped over here and read near the end, once the rest of the record
    // is in place. Only its position is kept.
    c.Skip(auxSize);
    const uint32_t blues = c.U8();
    for (uint32_t i = 0; i < blues; ++i) {
        const int32_t v = c.S16();
        if (f->blueCount < 14) // the hinter's room
            f->blueValues[f->blueCount++] = v;
    }
    f->blueFuzz = int32_t(c.U8());
    f->blueScale = int32_t(c.U8());
    f->stdVW = int32_t(c.U16());
    f->stdHW = int32_t(c.U16());
    if (c.bad)
        Fail(f);
    // The glyph transform: outline units to metrics units through the normalised matrix.
    const int32_t s = FixedDiv(f->metricsResolution << 16 >> 0, f->outlineResolution << 16 >> 0);
    // With 1000 metrics units to 2000 outline units s is 0x8000, so under an identity matrix each
    // outline coordinate is halved. From here on, points and hint values come out in metrics
    // units.
    for (int32_t i = 0; i < 4; ++i)
        f->transform[i] = FixedMul(s, f->matrix[i]);
    ReadCharacters(f, c);
    // Hint values in metrics units.
    for (int32_t i = 0; i < f->blueCount; ++i)
        f->blueValues[i] = HintY(f, f->blueValues[i]);
    f->blueFuzz = HintY(f, f->blueFuzz);
    f->blueScale = HintY(f, f->blueScale);
    f->stdVW = HintX(f, f->stdVW);
    f->stdHW = HintY(f, f->stdHW);
    for (int32_t i = 0; i < f->snapVCount; ++i)
        f->snapV[i] = HintX(f, f->snapV[i]);
    for (int32_t i = 0; i < f->snapHCount; ++i)
        f->snapH[i] = HintY(f, f->snapH[i]);
    // Roughly 0.007 of the outline resolution, rounded to the nearest whole number: 1000 gives
    // (459000 + 32768) >> 16 = 7.
    f->blueShift = int32_t((uint32_t(f->outlineResolution) * 459 + 0x8000) >> 16);
    f->compactScale = f->version >= 2 && f->outlineResolution <= 255;
    for (int32_t s2 = 0; s2 < f->strikeCount; ++s2)
        for (int32_t e = 0; e < f->strikes[s2].count; ++e) {
            // Strike tables name character codes, while GetBitmapGlyph searches by glyph index.
            // The marker 0xFFFF can match no glyph, since a 16-bit character count leaves 0xFFFE
            // as the highest index.
            const int32_t g = FindCharacter(f, f->strikes[s2].entries[e].code);
            f->strikes[s2].entries[e].glyph = uint16_t(g < 0 ? 0xFFFF : g);
        }
    if (pairCount > 0)
        f->kerning = MakeKerning(f, pairs, pairCount);
    FontMemory_Free(mem, pairs);
    bool ascender = false, descender = false, gap = false;
    if (auxSize && uint64_t(auxAt) + auxSize <= offset + size)
        ReadAuxiliary(f, f->data + auxAt, auxSize, &ascender, &descender, &gap);
    // A nonzero maximum advance from the auxiliary data replaces the largest width that
    // ReadCharacters found.
    if (ascender && f->maxAdvance)
        f->maxSetWidth = f->maxAdvance;
    // Estimates a metric by drawing a character and taking its highest or lowest y. It calls
    // GetGlyph on the font being opened, which works because the characters, the transform and the
    // program section's bounds are already set. A code that is absent, or that sits at index 0,
    // gives false, and the caller falls back to a fraction of the metrics resolution.
    const auto extreme = [&](uint16_t code, bool top, int32_t* out) {
        const int32_t g = FindCharacter(f, code);
        if (g <= 0)
            return false;
        int16_t advance = 0;
        int32_t units = 0;
        GlyphRecord* glyph = PfrFont::GetGlyph(f, g, &advance, &units, nullptr);
        const bool any = Glyph_ExtremeY(glyph, top, out);
        Glyph_Release(glyph);
        return any;
    };
    if (!ascender && !extreme(102, true, &f->ascender))
        f->ascender = f->metricsResolution * 3 / 4;
    if (!descender && !extreme(103, false, &f->descender))
        f->descender = -(f->metricsResolution / 4);
    // The gap is what ascender and descender leave of the metrics resolution, and not less than 0.
    // With 1000 units, an ascender of 700 and a descender of -200 it is 1000 - 200 - 700 = 100.
    if (!gap) {
        const int32_t g = f->metricsResolution + f->descender - f->ascender;
        f->lineGap = g < 0 ? 0 : g;
    }
}

// The glyph program interpreter's running state.
struct Run
{
    PfrFont* font;
    // Null when the outline alone is wanted. Hint bytes are then still stepped over, since the
    // commands follow them in the same program.
    StemHinter* hinter;
};

// Both encodings deliver their points here in outline units; the current transform, including that
// of the enclosing compound elements, is applied at this point and not earlier.
void AddPoint(PfrFont* f, int32_t x, int32_t y, uint8_t on)
{
    // Past what an outline holds the glyph is damaged (empty), not the font.
    if (f->outline->pointCount >= kPfrMaxPoints) {
        f->damaged = 1;
        return;
    }
    Glyph_AddPoint(f->outline, TransformX(f, x, y), TransformY(f, x, y), on);
}

void RunProgram(Run& run, uint32_t offset, uint32_t size, int32_t depth);

// Version 0 control values: groups of eight behind a bit byte.
void ReadControlValues0(Cursor& c, int32_t xCount, int32_t yCount, int32_t* xs, int32_t* ys)
{
    // Each bit of the mask, lowest first, covers one value: 1 means a signed 16-bit value, 0 an
    // unsigned byte added to the value before. Mask 01 followed by 00 64 and 1E gives 100 and then
    // 130. The running value and the mask carry on from the x list into the y list, so the two
    // cannot be read apart.
    int32_t value = 0, mask = 0;
    for (int32_t i = 0; i < xCount + yCount; ++i) {
        if ((i & 7) == 0)
            mask = int32_t(c.U8());
        value = (mask & 1) ? c.S16() : Wrap(int64_t(value) + int32_t(c.U8()));
        mask >>= 1;
        (i < xCount ? xs[i] : ys[i - xCount]) = value;
    }
}

// Nibble-aligned reading of the compact encoding.
struct Nibbles
{
    Cursor& c;
    uint32_t half = 0; // 1 when the low nibble of byte c.at - 1 is next
    uint8_t current = 0;
    uint32_t Next()
    {
        if (half) {
            half = 0;
            return current & 15;
        }
        current = uint8_t(c.U8());
        half = 1;
        return current >> 4;
    }
    // n is a multiple of 4, and the first nibble read ends up highest.
    uint32_t Bits(int32_t n)
    {
        uint32_t v = 0;
        for (int32_t k = 0; k < n / 4; ++k)
            v = v << 4 | Next();
        return v;
    }
};

// Reads the two lists of control values as running sums of steps. Bits 0-1 of the flags choose how
// the counts are stored and, at 3, make long steps 16 bits wide instead of 12. Counts are held to
// 64, below the 66 places of the caller's arrays. Short steps are unsigned, so a list can go down
// only through a long step.
void ReadControlValuesCompact(Cursor& c, uint32_t flags, int32_t* xCount, int32_t* yCount, int32_t* xs, int32_t* ys)
{
    const uint32_t form = flags & 3;
    *xCount = *yCount = 0;
    if (form == 1) {
        const uint32_t b = c.U8();
        *xCount = int32_t(b & 15);
        *yCount = int32_t(b >> 4);
    } else if (form >= 2) {
        *xCount = int32_t(c.U8());
        *yCount = int32_t(c.U8());
    }
    *xCount = *xCount > 64 ? 64 : *xCount;
    *yCount = *yCount > 64 ? 64 : *yCount;
    Nibbles nib{c};
    uint32_t selectors = 0;
    int32_t selectorBits = 0;
    const auto list = [&](int32_t count, int32_t* out, bool firstLong) {
        int32_t value = 0;
        for (int32_t i = 0; i < count; ++i) {
            bool isLong = i == 0 ? firstLong : false;
            if (i > 0 && (flags & 0x40)) {
                // One nibble holds the choice of short or long for the next four steps, lowest bit
                // first, and is read just before the first of them. Left-over bits serve the y
                // list. With form 1 and flags 0x10 and 0x40 set, the nibbles F E C, 2, 6 4, 0 0 A
                // give -20, then a short step of 100 to 80, then a long step of 10 to 90.
                if (selectorBits == 0) {
                    selectors = nib.Next();
                    selectorBits = 4;
                }
                isLong = selectors & 1;
                selectors >>= 1;
                --selectorBits;
            }
            int32_t delta;
            if (!isLong)
                delta = int32_t(nib.Bits(8));
            else if (form == 3)
                delta = int16_t(nib.Bits(16));
            else
                delta = int32_t(nib.Bits(12) << 20) >> 20;
            value = Wrap(int64_t(value) + delta);
            out[i] = value;
        }
    };
    list(*xCount, xs, (flags & 0x10) != 0);
    list(*yCount, ys, (flags & 0x20) != 0);
    // Doubles the first y value, so that it forms a pair of its own: 0, 700, 720 becomes 0, 0,
    // 700, 720, which RunSimple reads as the stems 0-0 and 700-720. The copy runs from the top
    // down so that no value is overwritten before it has moved.
    if ((flags & 4) && *yCount > 0 && *yCount < 64) {
        for (int32_t i = *yCount; i > 0; --i)
            ys[i] = ys[i - 1];
        ++*yCount;
    }
    // RunSimple takes y values two at a time, so an odd last one is repeated to complete its pair.
    if ((*yCount & 1) && *yCount < 64) {
        ys[*yCount] = ys[*yCount - 1];
        ++*yCount;
    }
}

// Passes a program's extra hints to the hinter: type 1 holds secondary stems and type 2 edge
// offsets, first for x and then for y. Without a hinter the items are merely skipped, which still
// matters because the outline commands begin right after them.
void ReadGlyphExtras(Run& run, Cursor& c)
{
    PfrFont* f = run.font;
    const uint32_t count = c.U8();
    for (uint32_t i = 0; i < count && !c.bad; ++i) {
        const uint32_t size = c.U8();
        const uint32_t type = c.U8();
        Cursor item{c.d, c.at, c.at + size, false};
        c.Skip(size);
        if (!run.hinter || c.bad)
            continue;
        // The number of points drawn before this program. It goes along with each hint, since a
        // compound adds the hints of several programs to one hinter while a single outline grows.
        const int32_t stamp = f->outline->pointCount;
        if (type == 1) {
            for (int32_t axis = 0; axis < 2; ++axis) {
                const uint32_t n = item.U8();
                for (uint32_t k = 0; k < n && !item.bad; ++k) {
                    const int32_t a = item.S16(), b = item.S16();
                    const int32_t lo = axis == 0 ? HintX(f, a) : HintY(f, a);
                    const int32_t hi = axis == 0 ? HintX(f, b) : HintY(f, b);
                    StemHinter::AddSecondaryStem(run.hinter, axis, lo, hi, stamp);
                }
            }
        } else if (type == 2) {
            for (int32_t axis = 0; axis < 2; ++axis) {
                const uint32_t n = item.U8();
                int32_t reference = -1;
                for (uint32_t k = 0; k < n && !item.bad; ++k) {
                    const uint32_t b = item.U8();
                    int32_t threshold = 16, offset;
                    // The long form. The low six bits give the reference plus one, or 0 when a
                    // byte of its own follows; bit 0x40 keeps the threshold at 16; and an offset
                    // byte of 0 announces a 16-bit offset.
                    if (b & 0x80) {
                        reference = (b & 0x3F) ? int32_t(b & 0x3F) - 1 : int32_t(item.U8());
                        if (!(b & 0x40))
                            threshold = int32_t(item.U8());
                        offset = item.S8();
                        if (offset == 0)
                            offset = item.S16();
                    } else {
                        // The short form packs a step of the reference into the high bits and an
                        // offset of -8 to 7 into the low four. As the first entry, 0x1D moves the
                        // reference from -1 to 0 and gives the offset 13 - 16 = -3, with the
                        // threshold left at 16.
                        offset = int32_t(b & 15) >= 8 ? int32_t(b & 15) - 16 : int32_t(b & 15);
                        reference += int32_t(b >> 4);
                    }
                    offset = axis == 0 ? HintX(f, offset) : HintY(f, offset);
                    StemHinter::AddEdgeOffset(run.hinter, axis, threshold, offset, reference, stamp);
                }
            }
        }
    }
}

// One point of a version-0 command: x in bits 0-1, y in 2-3 of the format. A control-value
// index past its list marks the program bad (the glyph is then empty).
void Argument(Cursor& c, uint32_t format, const int32_t* xs, int32_t xCount, const int32_t* ys, int32_t yCount,
              int32_t* x, int32_t* y)
{
    switch (format & 3) {
    case 0: {
        const uint32_t i = c.U8();
        // RunCompound passes null lists with a count of 0. For it an index form consumes its byte
        // and gives 0 without marking the cursor bad.
        if (int32_t(i) >= xCount && xs)
            c.bad = true;
        *x = int32_t(i) < xCount ? xs[i] : 0;
        break;
    }
    case 1: *x = c.S16(); break;
    case 2: *x = Wrap(int64_t(*x) + c.S8()); break;
    // Format 3 reads nothing and leaves the coordinate at the value passed in, which is how purely
    // horizontal or vertical steps are written. Format 2 also builds on that value, so x and y
    // must hold the previous point on entry.
    default: break;
    }
    switch ((format >> 2) & 3) {
    case 0: {
        const uint32_t i = c.U8();
        if (int32_t(i) >= yCount && ys)
            c.bad = true;
        *y = int32_t(i) < yCount ? ys[i] : 0;
        break;
    }
    case 1: *y = c.S16(); break;
    case 2: *y = Wrap(int64_t(*y) + c.S8()); break;
    default: break;
    }
}

// Ends the contour in progress, if there is one. Moves and the end of a program both come here,
// and the flag keeps a contour from being ended twice.
void Close(PfrFont* f)
{
    if (f->contourOpen) {
        Glyph_EndContour(f->outline);
        f->contourOpen = 0;
    }
}

// The compact encoding's outline commands: a nibble stream that moves a pen through the
// glyph's control values and relative steps.
class CompactPen
{
public:
    // Step finds its neighbours by binary search, so the pen works on sorted copies; the lists
    // themselves may go down where a long step was negative. The hinter was given the unsorted
    // lists, whose order decides the pairs.
    CompactPen(PfrFont* f, Cursor& c, const int32_t* xs, int32_t xCount, const int32_t* ys, int32_t yCount)
        : mF(f), mC(c), mNib{c}, mCount{xCount, yCount}
    {
        std::copy(xs, xs + xCount, mSorted[0]);
        std::copy(ys, ys + yCount, mSorted[1]);
        std::sort(mSorted[0], mSorted[0] + xCount);
        std::sort(mSorted[1], mSorted[1] + yCount);
    }

    void Run()
    {
        // The string opens with a move whose command nibble is left out.
        bool first = true;
        while (!mC.bad) {
            const uint32_t left = NibblesLeft();
            if (left == 0)
                break;
            // Points gather in mPoints and are handed over once their command has been read whole,
            // so a command cut short adds nothing to the outline.
            mPending = 0;
            const uint32_t command = first ? 6 : mNib.Next();
            first = false;
            Command(command);
            if (mC.bad) {
                // A command cut by the string's end is its padding nibble; anything longer
                // is damage, and the glyph comes out empty.
                if (left > 1)
                    mF->damaged = 1;
                break;
            }
            for (uint32_t i = 0; i < mPending; ++i)
                Add(mPoints[i]);
        }
        Close(mF);
    }

private:
    struct PenPoint
    {
        int32_t x, y;
        uint8_t on;
    };

    // Two for each unread byte, plus the low nibble of the byte already taken. No command fits in
    // a single nibble, which is why Run can treat a lone last one as padding.
    uint32_t NibblesLeft() const { return (mC.end > mC.at ? (mC.end - mC.at) * 2 : 0) + mNib.half; }
    int32_t SignedByte() { return int8_t(mNib.Bits(8)); }
    // Three nibbles as a signed 12-bit value; one within a signed byte's range is the high byte
    // of a 16-bit value whose low byte follows.
    int32_t Variable()
    {
        // The nibbles 1 2 C give 300, which stands as it is. The nibbles 0 0 2 give 2, small
        // enough for a signed byte, so another byte follows: with 58 the result is 2 * 256 + 88 =
        // 600.
        const int32_t v = int32_t(mNib.Bits(12) << 20) >> 20;
        return v >= -128 && v <= 127 ? v * 256 + SignedByte() : v;
    }
    // The k-th control value above (k > 0) or below (k < 0) v on the axis, clamped to the list;
    // k = 0 goes on in the axis's last direction. Without a value that way v stays.
    int32_t Step(int32_t axis, int32_t v, int32_t k) const
    {
        if (k == 0) {
            if (mDirection[axis] == 0)
                return v;
            k = mDirection[axis];
        }
        const int32_t* list = mSorted[axis];
        const int32_t n = mCount[axis];
        if (k > 0) {
            // With the values 0, 100, 400 and v = 50, k = 1 gives 100, k = 2 and anything larger
            // give 400, and k = -1 gives 0. A v that is itself in the list is passed over by both
            // searches: from 100, k = 1 leads to 400 and k = -1 to 0.
            const int32_t above = int32_t(std::upper_bound(list, list + n, v) - list);
            return above < n ? list[std::min(above + k - 1, n - 1)] : v;
        }
        const int32_t below = int32_t(std::lower_bound(list, list + n, v) - list) - 1;
        return below >= 0 ? list[std::max(below + k + 1, 0)] : v;
    }
    int32_t Axis(uint32_t format, int32_t axis, int32_t v)
    {
        switch (format & 3) {
        case 1: return Wrap(int64_t(v) + int32_t(mNib.Next()) - 8);
        case 2: {
            const int32_t b = SignedByte();
            // Bytes from -8 to 7 would repeat what the one-nibble form can say, so they count
            // control values instead: 0 is the next value above, 1 the second above and -1 the
            // next below. Larger bytes are plain distances.
            return b < -8 || b > 7 ? Wrap(int64_t(v) + b) : Step(axis, v, b >= 0 ? b + 1 : b);
        }
        case 3: return Wrap(int64_t(v) + Variable());
        default: return v;
        }
    }
    // A point of 4 format bits (x in bits 0-1, y in 2-3) from a start; it becomes the pen.
    void Point(uint32_t format, int32_t x, int32_t y, uint8_t on)
    {
        x = Axis(format, 0, x);
        y = Axis(format >> 2, 1, y);
        Move(x, y, on);
    }
    // Records the pen's new place as a pending point. An axis that does not change keeps its
    // earlier direction, which Step uses for k = 0. At most three points can be pending, as Run
    // clears the count before each command and a curve makes three.
    void Move(int32_t x, int32_t y, uint8_t on)
    {
        if (x != mX)
            mDirection[0] = x > mX ? 1 : -1;
        if (y != mY)
            mDirection[1] = y > mY ? 1 : -1;
        // The last movement is kept for commands 13 to 15, which continue a curve in the direction
        // in which it arrived.
        mLastDx = x - mX;
        mLastDy = y - mY;
        mX = x;
        mY = y;
        mPoints[mPending++] = {x, y, on};
    }
    void Add(const PenPoint& p) { AddPoint(mF, p.x, p.y, p.on); }
    // Draws a cubic: two control points and an end point. The word holds four format bits for
    // each, the first point lowest. The 2210 of command 7 is 0x8A2: x alone moves for the first
    // point, both axes for the second and y alone for the end. The 680 of command 8 is 0x2A8, the
    // same with the axes exchanged.
    void Curve(uint32_t command, uint32_t word)
    {
        static constexpr uint16_t kCurve9[16] = {1105, 1106, 1121, 1122, 1169, 1170, 1185, 1186,
                                                 2129, 2130, 2145, 2146, 2193, 2194, 2209, 2210};
        static constexpr uint16_t kCurve10[16] = {340, 344, 356, 360, 404, 408, 420, 424,
                                                  596, 600, 612, 616, 660, 664, 676, 680};
        static constexpr uint16_t kCurve13[16] = {4095, 938, 3242, 2723, 2732, 2730, 682, 2218,
                                                  2722, 2728, 170, 1365, 341, 1109, 1361, 1364};
        static constexpr uint8_t kA[8] = {1, 2, 4, 5, 6, 8, 9, 10};
        static constexpr uint8_t kB[4] = {5, 6, 9, 10};
        switch (command) {
        case 9: word = kCurve9[mNib.Next()]; break;
        case 10: word = kCurve10[mNib.Next()]; break;
        case 11: {
            // Eight bits are spread over the word: two for the first point's x, four for the
            // second point and two for the end point's y. The byte AA gives 2 + (0x8A << 4) =
            // 0x8A2, the word of command 7. Command 12 gets its counterpart by a plain shift, AA *
            // 4 = 0x2A8.
            const uint32_t f = mNib.Bits(8);
            word = (f & 3) + (((f & 0xC0) + ((f >> 2) & 15)) << 4);
            break;
        }
        case 12: word = mNib.Bits(8) * 4; break;
        case 13: word = kCurve13[mNib.Next()]; break;
        case 14: {
            const uint32_t f = mNib.Bits(8);
            word = (uint32_t(kA[f >> 5]) << 8) + (uint32_t(kB[(f >> 3) & 3]) << 4) + kA[f & 7];
            break;
        }
        case 15: {
            const uint32_t high = mNib.Next();
            word = high * 256 + mNib.Bits(8);
            break;
        }
        default: break;
        }
        if (command >= 13) {
            // From the pen moved on by the last movement, each point from the one before.
            const int32_t startX = Wrap(int64_t(mX) + mLastDx), startY = Wrap(int64_t(mY) + mLastDy);
            // After a movement of (20, 0) that ended at (100, 0), the first control point is
            // counted from (120, 0), so steps of zero leave it on the tangent of the previous
            // segment.
            Point(word, startX, startY, 0);
            Point(word >> 4, mX, mY, 0);
            Point(word >> 8, mX, mY, 1);
        } else if (command == 7 || command == 9 || command == 11) {
            // Leaving along x: the second point from the next x value, the end from the next y.
            Point(word, mX, mY, 0);
            // The order of the calls matters: Point moves the pen and sets the direction, and Step
            // with k = 0 follows the direction left by the points before it. The format's own step
            // is then added to the control value found.
            Point(word >> 4, Step(0, mX, 0), mY, 0);
            Point(word >> 8, mX, Step(1, mY, 0), 1);
        } else {
            Point(word, mX, mY, 0);
            Point(word >> 4, mX, Step(1, mY, 0), 0);
            Point(word >> 8, Step(0, mX, 0), mY, 1);
        }
    }
    void Command(uint32_t command)
    {
        switch (command) {
        case 0: {
            const uint32_t n = mNib.Next();
            // Bit 3 chooses the axis and the low three bits a count without zero: 0 to 3 mean 1 to
            // 4 values up, 4 to 7 mean 4 to 1 values down. The nibble F thus goes to the next y
            // value below the pen.
            const int32_t k = (n & 4) ? int32_t(n & 7) - 8 : int32_t(n & 7) + 1;
            if (n & 8)
                Move(mX, Step(1, mY, k), 1);
            else
                Move(Step(0, mX, k), mY, 1);
            break;
        }
        case 1: Move(Wrap(int64_t(mX) + SignedByte()), mY, 1); break;
        case 2: Move(mX, Wrap(int64_t(mY) + SignedByte()), 1); break;
        case 3: Move(Wrap(int64_t(mX) + Variable()), mY, 1); break;
        case 4: Move(mX, Wrap(int64_t(mY) + Variable()), 1); break;
        case 5: Point(mNib.Next(), mX, mY, 1); break;
        case 6: {
            const uint32_t format = mNib.Next();
            Point(format, mX, mY, 1);
            // The old contour is closed before Run adds the new start point, which would otherwise
            // still belong to it. A move cut short leaves the contour for the closing call at the
            // end of Run.
            if (!mC.bad) {
                Close(mF);
                mF->contourOpen = 1;
            }
            break;
        }
        case 7: Curve(7, 2210); break;
        case 8: Curve(8, 680); break;
        default: Curve(command, 0); break;
        }
    }

    PfrFont* mF;
    Cursor& mC;
    Nibbles mNib;
    int32_t mSorted[2][66] = {};
    int32_t mCount[2];
    int32_t mX = 0, mY = 0;
    int32_t mLastDx = 0, mLastDy = 0;
    int32_t mDirection[2] = {0, 0};
    PenPoint mPoints[3] = {};
    uint32_t mPending = 0;
};

// Runs a program that draws: control values, then extra hints if flagged, then outline commands.
// The parts follow each other without markers, so each has to be read in this order even when its
// result is not wanted. Version 0 commands are read byte by byte below; the others go to
// CompactPen.
void RunSimple(Run& run, Cursor& c, uint32_t flags)
{
    PfrFont* f = run.font;
    int32_t xs[66] = {}, ys[66] = {};
    int32_t xCount = 0, yCount = 0;
    if (f->version == 0) {
        if (flags & 4) {
            const uint32_t b = c.U8();
            xCount = int32_t(b & 15);
            yCount = int32_t(b >> 4);
        } else {
            if (flags & 1)
                xCount = int32_t(c.U8());
            if (flags & 2)
                yCount = int32_t(c.U8());
        }
        xCount = xCount > 64 ? 64 : xCount;
        yCount = yCount > 64 ? 64 : yCount;
        ReadControlValues0(c, xCount, yCount, xs, ys);
    } else {
        ReadControlValuesCompact(c, flags, &xCount, &yCount, xs, ys);
    }
    if (flags & 8)
        ReadGlyphExtras(run, c);
    if (run.hinter) {
        const int32_t stamp = f->outline->pointCount;
        // Control values serve twice, as coordinates for the commands and, taken in twos, as stem
        // edges. An axis without a full pair gets a marker in place of stems; an x value left over
        // at the end makes no stem.
        if (xCount < 2)
            StemHinter::AddMarker(run.hinter, 0, stamp);
        for (int32_t i = 0; i + 1 < xCount; i += 2)
            StemHinter::AddStem(run.hinter, 0, HintX(f, xs[i]), HintX(f, xs[i + 1]), stamp);
        if (yCount < 2)
            StemHinter::AddMarker(run.hinter, 1, stamp);
        for (int32_t i = 0; i + 1 < yCount; i += 2)
            StemHinter::AddStem(run.hinter, 1, HintY(f, ys[i]), HintY(f, ys[i + 1]), stamp);
        StemHinter::CountHintedProgram(run.hinter);
    }
    if (f->version != 0) {
        CompactPen(f, c, xs, xCount, ys, yCount).Run();
        return;
    }
    int32_t x = 0, y = 0;
    // Sets the damage mark on whichever way the loop is left, as long as the cursor has gone bad.
    // A version 0 program must therefore end with command 0: one that just runs out of bytes is
    // marked damaged as well.
    struct MarkDamaged
    {
        PfrFont* f;
        Cursor& c;
        ~MarkDamaged()
        {
            if (c.bad)
                f->damaged = 1;
        }
    } mark{f, c};
    while (!c.bad) {
        const uint32_t command = c.U8();
        if (c.bad)
            break;
        const uint32_t low = command & 15;
        switch (command >> 4) {
        case 0:
            Close(f);
            return;
        case 1:
            Argument(c, low, xs, xCount, ys, yCount, &x, &y);
            AddPoint(f, x, y, 1);
            break;
        case 2:
            // The low nibble is itself the index of a control value. Command 2 changes x alone and
            // command 3 y alone, which makes a horizontal or a vertical line without argument
            // bytes.
            if (int32_t(low) >= xCount) {
                f->damaged = 1;
                return;
            }
            x = xs[low];
            AddPoint(f, x, y, 1);
            break;
        case 3:
            if (int32_t(low) >= yCount) {
                f->damaged = 1;
                return;
            }
            y = ys[low];
            AddPoint(f, x, y, 1);
            break;
        case 4:
        case 5:
            Close(f);
            Argument(c, low, xs, xCount, ys, yCount, &x, &y);
            if (c.bad)
                return;
            AddPoint(f, x, y, 1);
            f->contourOpen = 1;
            break;
        default: {
            // 6 and 7 name their three formats; the general curve gives the first point's in
            // the command and the other two in a byte after the first point's arguments.
            const bool general = (command >> 4) >= 8;
            // Four format bits for each point, lowest first. 0xB8E is E, 8, B: x moves by a byte,
            // then x comes from a control value while y moves by a byte, then y alone moves. 0xE2B
            // does the same with the axes exchanged.
            uint32_t formats = (command >> 4) == 6 ? 0xB8E : (command >> 4) == 7 ? 0xE2B : low;
            for (int32_t k = 0; k < 3; ++k) {
                Argument(c, formats & 15, xs, xCount, ys, yCount, &x, &y);
                formats = general && k == 0 ? c.U8() : formats >> 4;
                if (c.bad)
                    return;
                AddPoint(f, x, y, k == 2 ? 1 : 0);
            }
            break;
        }
        }
    }
    Close(f);
}

// Runs a program made of other programs. Each element gives a scale, an offset and the place of
// its program in the section, and is drawn into the same outline. The low six bits of the flags
// hold the number of elements; extra items, if flagged, are skipped unread.
void RunCompound(Run& run, Cursor& c, uint32_t flags, int32_t depth)
{
    PfrFont* f = run.font;
    if (flags & 0x40) {
        const uint32_t count = c.U8();
        for (uint32_t i = 0; i < count && !c.bad; ++i) {
            const uint32_t size = c.U8();
            c.U8();
            c.Skip(size);
        }
    }
    const uint32_t elements = flags & 0x3F;
    uint32_t current = 0; // where the previous program began, for the compact locations
    for (uint32_t e = 0; e < elements && !c.bad; ++e) {
        int32_t xScale = 0x10000, yScale = 0x10000, xOffset = 0, yOffset = 0;
        uint32_t size = 0, offset = 0;
        if (f->version == 0) {
            const uint32_t b = c.U8();
            if (b & 0x10)
                xScale = c.S16() * 16;
            if (b & 0x20)
                yScale = c.S16() * 16;
            Argument(c, b & 15, nullptr, 0, nullptr, 0, &xOffset, &yOffset);
            size = b & 0x40 ? c.U16() : c.U8();
            offset = b & 0x80 ? c.U24() : c.U16();
        } else {
            const uint32_t b = c.U8();
            const auto pair = [&](uint32_t form, int32_t* scale, int32_t* off) {
                // Stored scales are brought to 16.16: a 16-bit value of 0x1000 is 1.0. The single
                // byte counts from one in steps of 1/128, so 127 gives 128 * 512 = 0x10000, again
                // 1.0.
                const auto readScale = [&] { return f->compactScale ? int32_t(c.U8() + 1) * 32 * 16 : c.S16() * 16; };
                switch (form) {
                case 1: *off = c.S8(); break;
                case 2: *off = c.S16(); break;
                case 3: *scale = readScale(); *off = c.S8(); break;
                case 4: *scale = readScale(); *off = c.S16(); break;
                case 5: *scale = 0; break;
                default: break;
                }
            };
            // One byte carries three choices as a mixed-base number, x form + 6 * y form + 36 *
            // location form. 79 is 1 + 6 + 72: an offset byte for x, an offset byte for y, and
            // location form 2, a 16-bit size. Form 5 sets the scale to 0 and form 0 keeps scale 1
            // and offset 0.
            pair(b % 6, &xScale, &xOffset);
            pair((b / 6) % 6, &yScale, &yOffset);
            switch (b / 36) {
            // The first forms place the program directly before the previous element's. With
            // current still 0 for the first element, a nonzero distance back wraps to a huge
            // offset, which the bounds test of RunProgram turns away.
            case 0: size = c.U8(); offset = current - size; break;
            case 1: size = c.U8() + 256; offset = current - size; break;
            case 2: size = c.U16(); offset = current - size; break;
            case 3: {
                // Nine bits of size above fifteen bits of distance: 0x190040 means 50 bytes,
                // starting 64 before the previous element's program.
                const uint32_t g = c.U24();
                size = g >> 15;
                offset = current - (g & 0x7FFF);
                break;
            }
            case 4: {
                const uint32_t g = c.U24();
                size = g >> 15;
                offset = g & 0x7FFF;
                break;
            }
            case 5: {
                const uint32_t g = c.U24();
                size = g >> 15;
                offset = ((g << 8) + c.U8()) & 0x7FFFFF;
                break;
            }
            default:
                size = c.U16();
                offset = c.U24();
                break;
            }
            current = offset;
        }
        if (c.bad)
            return;
        // The element's transform inside the current one.
        const int32_t saved[6] = {f->transform[0], f->transform[1], f->transform[2], f->transform[3], f->tx, f->ty};
        // The offset is taken through the enclosing transform, so tx and ty must be worked out
        // before the four factors are scaled. Inside a parent scaled by one half, an offset of 100
        // moves the element by 50.
        f->tx = Wrap(int64_t(f->tx) + FixedMul(xOffset, f->transform[0]) + FixedMul(yOffset, f->transform[2]));
        f->ty = Wrap(int64_t(f->ty) + FixedMul(xOffset, f->transform[1]) + FixedMul(yOffset, f->transform[3]));
        f->transform[0] = FixedMul(f->transform[0], xScale);
        f->transform[1] = FixedMul(f->transform[1], xScale);
        f->transform[2] = FixedMul(f->transform[2], yScale);
        f->transform[3] = FixedMul(f->transform[3], yScale);
        RunProgram(run, offset, size, depth + 1);
        // Put back so that the next element starts from the enclosing transform, and so that the
        // font is left with its own transform for the next glyph.
        f->transform[0] = saved[0];
        f->transform[1] = saved[1];
        f->transform[2] = saved[2];
        f->transform[3] = saved[3];
        f->tx = saved[4];
        f->ty = saved[5];
    }
}

// The one entry for glyph programs, used by GetGlyph at depth 0 and by RunCompound one level
// deeper. Offsets count from the start of the program section. A call that is turned away by the
// bounds still uses up one unit of the budget.
void RunProgram(Run& run, uint32_t offset, uint32_t size, int32_t depth)
{
    PfrFont* f = run.font;
    // A glyph runs at most so many programs: compounds of compounds would otherwise multiply
    // their elements level by level. Past the budget the glyph is damaged (empty).
    if (f->programBudget <= 0) {
        f->damaged = 1;
        return;
    }
    --f->programBudget;
    // Programs outside the section, and compounds nested past the bound, draw nothing.
    if (depth > kPfrMaxNesting || uint64_t(offset) + size > f->gpsSize ||
        uint64_t(f->gpsOffset) + offset + size > f->length || size == 0)
        return;
    Cursor c{f->data, f->gpsOffset + offset, f->gpsOffset + offset + size, false};
    const uint32_t flags = c.U8();
    if (flags & 0x80)
        RunCompound(run, c, flags, depth);
    else
        RunSimple(run, c, flags);
}

} // namespace

// Opens one logical font of the stream. A file that is too short, lacks the magic or has no such
// logical index yields a font without characters, whose lookups find nothing; damage found further
// on goes through Fail. The header and the section's bounds have to be read first, because
// ReadPhysicalFont may already draw glyphs.
PfrFont* PfrFont::Open(FontMemory* mem, FontStream* stream, int32_t logicalIndex)
{
    auto* f = static_cast<PfrFont*>(FontMemory_Alloc(mem, sizeof(PfrFont)));
    std::memset(f, 0, sizeof *f);
    f->memory = mem;
    f->stream = stream;
    f->data = FontStream_GetWholeContents(stream);
    f->length = FontStream_Length(stream);
    f->logicalIndex = logicalIndex;
    f->opened = 1;
    f->matrix[0] = f->matrix[3] = f->transform[0] = f->transform[3] = 0x10000;
    Cursor h{f->data, 0, f->length, false};
    // The header fields used below end with byte 42, so 43 bytes cover each of them and the cursor
    // h needs no test afterwards.
    if (f->length < 43 || std::memcmp(f->data, "PFR", 3) != 0)
        return f; // no characters
    f->version = f->data[3] - '0';
    h.at = 4;
    f->headerVersion = int32_t(h.U16());
    h.at = 8;
    f->headerSize = int32_t(h.U16());
    h.at = 12;
    const uint32_t directory = h.U16();
    h.at = 22;
    f->maxPhysicalSize = h.U16();
    h.at = 32;
    f->gpsSize = h.U24();
    f->gpsOffset = h.U24();
    h.at = 41;
    // The maximum physical size has its low 16 bits at byte 22 and its high byte here. Past 0xFFFF
    // it also tells that the logical record stores its physical size with a third byte.
    f->maxPhysicalSize |= h.U8() << 16;
    f->headerFlags = uint8_t(h.U8());
    Cursor d{f->data, directory, f->length, false};
    f->logicalCount = int32_t(d.U16());
    // An index past the directory reads like a file without the magic.
    if (d.bad || logicalIndex < 0 || logicalIndex >= f->logicalCount)
        return f;
    // Directory entries take five bytes each, a 16-bit size and a 24-bit offset.
    d.Skip(uint32_t(logicalIndex) * 5);
    const uint32_t logicalSize = d.U16();
    const uint32_t logicalOffset = d.U24();
    if (d.bad || uint64_t(logicalOffset) + logicalSize > f->length)
        Fail(f);
    Cursor l{f->data, logicalOffset, logicalOffset + logicalSize, false};
    int32_t m[4];
    for (int32_t& v : m)
        v = Wrap(int64_t(l.S24()) * 256);
    if (m[3] < 0)
        m[3] = Wrap(-int64_t(m[3]));
    const auto magnitude = [](int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); };
    // The larger magnitude of each matrix row is found, and the smaller of the two becomes the
    // divisor, so that row ends up with a largest entry of 1.0. Rows with maxima 12 and 10 are
    // divided by 10 and come out as 1.2 and 1.0. The factor of 256 applied above cancels here. A
    // row of zeros makes the divisor 0 and the font fails.
    const int64_t ab = magnitude(m[0]) > magnitude(m[1]) ? magnitude(m[0]) : magnitude(m[1]);
    const int64_t cd = magnitude(m[2]) > magnitude(m[3]) ? magnitude(m[2]) : magnitude(m[3]);
    const int32_t norm = int32_t((ab < cd ? ab : cd) > 0x7FFFFFFF ? 0x7FFFFFFF : (ab < cd ? ab : cd));
    if (norm == 0)
        Fail(f);
    for (int32_t i = 0; i < 4; ++i)
        f->matrix[i] = FixedDiv(m[i], norm);
    const uint32_t flags = l.U8();
    if (flags & 4)
        f->strokeThickness = int32_t(flags & 8 ? l.U16() : l.U8());
    else if (flags & 0x10)
        f->boldThickness = int32_t(flags & 0x20 ? l.U16() : l.U8());
    if (flags & 0x40) {
        const uint32_t count = l.U8();
        for (uint32_t i = 0; i < count && !l.bad; ++i) {
            const uint32_t size = l.U8();
            l.U8();
            l.Skip(size);
        }
    }
    uint32_t physicalSize = l.U16();
    const uint32_t physicalOffset = l.U24();
    if (f->maxPhysicalSize > 0xFFFF)
        physicalSize |= l.U8() << 16;
    if (l.bad)
        Fail(f);
    ReadPhysicalFont(f, physicalOffset, physicalSize);
    return f;
}

// Frees what Open allocated. Strike entries go before the array that points to them, and the font
// goes last, with its memory handle saved first. The stream is not closed here. Null is accepted.
void PfrFont::Close(PfrFont* f)
{
    if (!f)
        return;
    FontMemory* mem = f->memory;
    FontMemory_Free(mem, f->characters);
    FontMemory_Free(mem, f->setWidths);
    for (int32_t s = 0; s < f->strikeCount && f->strikes; ++s)
        FontMemory_Free(mem, f->strikes[s].entries);
    FontMemory_Free(mem, f->strikes);
    FontMemory_Free(mem, f->identification);
    Kerning_Delete(f->kerning);
    FontMemory_Free(mem, f);
}

// Builds a new glyph record that the caller releases. An index outside the list gives an empty
// glyph of width 0. Coordinates and width are in metrics units, which is why unitsPerEm receives
// the metrics resolution and not the outline resolution.
GlyphRecord* PfrFont::GetGlyph(PfrFont* f, int32_t glyph, int16_t* advance, int32_t* unitsPerEm, StemHinter* hinter)
{
    // AddPoint and Close draw into whatever outline the font holds. The previous one and its
    // contour state are set aside and put back at the end, while the damage mark and the program
    // budget start afresh for each glyph.
    GlyphRecord* saved = f->outline;
    const int32_t savedOpen = f->contourOpen;
    GlyphRecord* g = Glyph_NewEmpty(f->memory, 0, 0, 0, 0);
    g->curveOrder = 3;
    g->glyphIndex = uint16_t(glyph);
    f->outline = g;
    f->contourOpen = 0;
    int32_t width = 0;
    f->damaged = 0;
    f->programBudget = kPfrProgramBudget;
    if (glyph >= 0 && glyph < f->characterCount) {
        Run run{f, hinter};
        RunProgram(run, f->characters[glyph].offset, f->characters[glyph].size, 0);
        width = f->setWidths[glyph];
    }
    if (f->damaged) {
        // A program that ran past its bytes or named a control value it lacks: empty.
        g->pointCount = 0;
        g->contourCount = 0;
    }
    Glyph_EndContour(g);
    // One width is stored per character; this flag decides whether it is handed on as the
    // horizontal or the vertical advance, with 0 for the other.
    const bool vertical = f->physicalFlags & 1;
    Glyph_SetOutlinePhantoms(g, vertical ? 0 : width, vertical ? width : 0, f->metricsResolution);
    if (advance)
        *advance = int16_t(width);
    if (unitsPerEm)
        *unitsPerEm = f->metricsResolution;
    Glyph_ReverseContoursWithFlags(g);
    f->outline = saved;
    f->contourOpen = savedOpen;
    return g;
}

// Takes the font as an untyped context, so the pointer passed must be a PfrFont. An index outside
// the list gives 0.
uint16_t PfrFont::GetAdvance(void* context, uint16_t glyph)
{
    const auto* f = static_cast<const PfrFont*>(context);
    return glyph < f->characterCount ? uint16_t(f->setWidths[glyph]) : 0;
}

// Index 0 is a real character as well as the answer for an unknown code, so found must be read to
// tell the two apart.
uint16_t PfrFont::GlyphForCode(PfrFont* f, uint16_t code)
{
    const int32_t g = FindCharacter(f, code);
    f->found = g >= 0;
    return uint16_t(g < 0 ? 0 : g);
}

// The copy comes from the font's memory and belongs to the caller; it is null when the font has no
// such item.
char* PfrFont::CopyIdentification(PfrFont* f)
{
    if (!f->identification)
        return nullptr;
    const size_t n = std::strlen(f->identification);
    auto* copy = static_cast<char*>(FontMemory_Alloc(f->memory, uint32_t(n + 1)));
    std::memcpy(copy, f->identification, n + 1);
    return copy;
}

// Looks for an embedded bitmap at exactly the given sizes, without scaling a near one, and returns
// 1 with out filled in or 0 with out all zero. The image program starts with a format byte whose
// bit pairs, from the lowest, choose how origin, dimensions, advance and pixels are stored. The
// bits belong to the caller.
int32_t PfrFont::GetBitmapGlyph(PfrFont* f, uint16_t codeOrGlyph, bool isIndex, int32_t ppemX, int32_t ppemY,
                                PfrBitmap* out)
{
    std::memset(out, 0, sizeof *out);
    int32_t glyph = isIndex ? codeOrGlyph : FindCharacter(f, codeOrGlyph);
    if (glyph < 0 || glyph >= f->characterCount)
        return 0;
    const PfrStrike* strike = nullptr;
    for (int32_t s = 0; s < f->strikeCount && !strike; ++s)
        if (f->strikes[s].ppemX == ppemX && f->strikes[s].ppemY == ppemY)
            strike = &f->strikes[s];
    if (!strike)
        return 0;
    const PfrStrikeEntry* entry = nullptr;
    for (int32_t e = 0; e < strike->count && !entry; ++e)
        if (strike->entries[e].glyph == glyph)
            entry = &strike->entries[e];
    if (!entry || uint64_t(entry->offset) + entry->size > f->gpsSize ||
        uint64_t(f->gpsOffset) + entry->offset + entry->size > f->length)
        return 0;
    Cursor c{f->data, f->gpsOffset + entry->offset, f->gpsOffset + entry->offset + entry->size, false};
    const uint32_t format = c.U8();
    int32_t x = 0, y = 0;
    switch (format & 3) {
    case 0: {
        // Two signed nibbles in whole pixels: F2 gives x = -1 and y = 2, kept as -256 and 512
        // because positions are held in 1/256 pixel.
        const uint32_t b = c.U8();
        x = int32_t(int8_t(b) >> 4);
        y = int32_t(int8_t(b << 4) >> 4);
        x *= 256;
        y *= 256;
        break;
    }
    case 1:
        x = c.S8() * 256;
        y = c.S8() * 256;
        break;
    case 2:
        x = c.S16();
        y = c.S16();
        break;
    default:
        x = int32_t(c.U24() & 0xFFFF) * 256;
        y = int32_t(c.U24() & 0xFFFF) * 256;
        break;
    }
    uint32_t width = 0, height = 0;
    switch ((format >> 2) & 3) {
    case 0: break;
    case 1: {
        const uint32_t b = c.U8();
        width = b >> 4;
        height = b & 15;
        break;
    }
    case 2:
        width = c.U8();
        height = c.U8();
        break;
    default:
        width = c.U16();
        height = c.U16();
        break;
    }
    int32_t advance;
    switch ((format >> 4) & 3) {
    // The forms all end in 16.16 pixels. This one scales the outline width: 500 of 1000 units at
    // 12 pixels per em is 6.0, or 393216.
    case 0: advance = Wrap(int64_t(f->setWidths[glyph]) * ppemX * 65536 / f->metricsResolution); break;
    case 1: advance = c.S8() * 65536; break;
    case 2: advance = c.S16() * 256; break;
    default: advance = Wrap(int64_t(c.U24()) * 256); break;
    }
    if (c.bad)
        return 0;
    // An image its program's bytes cannot cover (packed bits, or runs of at most 15 and 15,
    // or 255 and 255, pixels a byte or pair) passes its section: no bitmap, and no room asked
    // for it.
    const uint64_t left = c.end - c.at;
    const uint32_t form = format >> 6;
    const uint64_t coverable = form == 0 ? left * 8 : form == 1 ? left * 30 : form == 2 ? left / 2 * 510 : 0;
    if (uint64_t(width) * height > coverable)
        return 0;
    const uint32_t rowBytes = (width + 7) / 8;
    uint8_t* bits = nullptr;
    // An image without pixels is a valid result: bits stays null, the loop below does nothing, and
    // the bearings and advance are still returned.
    if (width && height) {
        bits = static_cast<uint8_t*>(FontMemory_Alloc(f->memory, rowBytes * height));
        std::memset(bits, 0, size_t(rowBytes) * height);
    }
    // Pixels in order from the bottom row upward, left to right.
    const uint64_t total = uint64_t(width) * height;
    uint64_t pixel = 0;
    const auto paint = [&](uint64_t count, bool black) {
        for (; count > 0 && pixel < total; --count, ++pixel) {
            if (!black)
                continue;
            // The data begins with the bottom row while the buffer begins with the top one. In an
            // image 10 wide and 3 high, pixel 12 is column 2 of the second row from the bottom, so
            // buffer row 1, byte 2, mask 0x20. Rows are not padded in the data, so runs and packed
            // bytes may cross from one row into the next.
            const uint32_t row = height - 1 - uint32_t(pixel / width), column = uint32_t(pixel % width);
            bits[row * rowBytes + column / 8] |= uint8_t(0x80 >> (column & 7));
        }
    };
    const uint32_t image = format >> 6;
    while (pixel < total && !c.bad) {
        if (image == 0) {
            const uint32_t b = c.U8();
            if (c.bad)
                break;
            for (int32_t k = 7; k >= 0; --k)
                paint(1, (b >> k) & 1);
        } else if (image == 1) {
            const uint32_t b = c.U8();
            if (c.bad)
                break;
            paint(b >> 4, false);
            paint(b & 15, true);
        } else if (image == 2) {
            const uint32_t white = c.U8(), black = c.U8();
            if (c.bad)
                break;
            paint(white, false);
            paint(black, true);
        } else {
            break;
        }
    }
    // The data ended before the image was full. The partial buffer is freed and out stays zero, so
    // the caller gets no half-drawn glyph.
    if (pixel < total) {
        FontMemory_Free(f->memory, bits);
        return 0;
    }
    out->bits = bits;
    out->width = int32_t(width);
    out->height = int32_t(height);
    out->rowBytes = int32_t(rowBytes);
    // The bearings are the bottom-left corner in 1/256 pixel: 26.6 left edge and top edge.
    out->left = x / 4;
    // With y = -512 (two pixels below the baseline) and a height of 10, the top is -128 + 640 =
    // 512, or eight pixels above it.
    out->top = y / 4 + int32_t(height) * 64;
    out->advance = advance;
    return 1;
}

} // namespace ZoText
