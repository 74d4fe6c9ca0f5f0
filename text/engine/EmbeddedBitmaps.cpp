/*
 * Finds, decodes and scales pre-drawn glyph images. Opening the location table copies its strikes
 * and index arrays into memory, so later lookups need no stream for it. Locating a glyph chooses a
 * strike, then an index entry, and yields a location that fetching the image takes together with a
 * stream over the data table. Decoding works at the strike's own size, calling itself and the
 * locator for composites, and the result is resampled afterwards when the requested size differs.
 */
#include "text/engine/EmbeddedBitmaps.h"

#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"

#include <cstdlib>
#include <cstring>

namespace ZoText {

namespace {

// Bytes of a strike in the table: four 32-bit words, two line metrics of 12 bytes, two glyph
// numbers and four single bytes, 16 + 24 + 4 + 4.
constexpr uint32_t kStrikeRecord = 48;
// Two line metrics of 12 bytes and four ppem bytes.
constexpr uint32_t kScaleRecord = 28;

bool VersionTwo(uint32_t version) { return version >= 0x20000 && version <= 0x2FFFF; }

// Every field is a single byte, so the 12 stored bytes are copied straight in with no byte
// swapping.
void ReadLineMetrics(FontStream* s, BitmapLineMetrics* m)
{
    FontStream_ReadBytes(s, m, sizeof(BitmapLineMetrics));
}

void ReadBigMetrics(FontStream* s, BitmapBigMetrics* m) { FontStream_ReadBytes(s, m, sizeof(BitmapBigMetrics)); }

// Index memory a subtable needs (in 32-bit words), or -1 when it is damaged: a range that runs
// backwards, or arrays past the table.
int64_t SubtableWords(FontStream* s, uint32_t tableLength, uint32_t at, uint16_t first, uint16_t last)
{
    // Sums are made in 64 bits here and below, so that an offset near the top of the 32-bit range
    // cannot wrap and pass the check.
    if (first > last || uint64_t(at) + 8 > tableLength)
        return -1;
    FontStream_Seek(s, at);
    const uint16_t format = FontStream_ReadUInt16(s);
    FontStream_ReadUInt16(s);
    FontStream_ReadUInt32(s);
    const uint64_t glyphs = uint64_t(last - first) + 1;
    switch (format) {
    // Formats 1 and 3 hold one offset more than there are glyphs, so that the last image's length
    // is a difference too. Format 3 stores 16-bit offsets but needs as many words, as they are
    // widened on reading.
    case 1:
        return uint64_t(at) + 8 + 4 * (glyphs + 1) <= tableLength ? int64_t(glyphs + 1) : -1;
    case 3:
        return uint64_t(at) + 8 + 2 * (glyphs + 1) <= tableLength ? int64_t(glyphs + 1) : -1;
    case 2:
        return uint64_t(at) + 20 <= tableLength ? 0 : -1;
    // There are n + 1 pairs of glyph and offset. Each gets a word for the offset and a word's room
    // for the glyph, so 3 glyphs need 8 words.
    case 4: {
        if (uint64_t(at) + 12 > tableLength)
            return -1;
        const uint64_t n = FontStream_ReadUInt32(s);
        return uint64_t(at) + 12 + 4 * (n + 1) <= tableLength ? int64_t(2 * (n + 1)) : -1;
    }
    // The glyph count lies at byte 20, behind the 8-byte header, the image size and the big
    // metrics. Three 16-bit glyph numbers reserve (3 + 1) / 2 + 1 = 3 words.
    case 5: {
        if (uint64_t(at) + 24 > tableLength)
            return -1;
        FontStream_Seek(s, at + 20);
        const uint64_t n = FontStream_ReadUInt32(s);
        return uint64_t(at) + 24 + 2 * n <= tableLength ? int64_t((n + 1) / 2 + 1) : -1;
    }
    default:
        return -1;
    }
}

// Fills an entry whose glyph range is already set and moves words past the arrays it uses. It
// checks nothing itself: SubtableWords must have accepted the subtable, and each advance here has
// to equal the count returned there, or later arrays would run past the index block.
void ReadSubtable(FontStream* s, uint32_t at, BitmapIndexEntry* e, uint32_t*& words)
{
    FontStream_Seek(s, at);
    e->indexFormat = FontStream_ReadUInt16(s);
    e->imageFormat = FontStream_ReadUInt16(s);
    e->imageDataOffset = FontStream_ReadUInt32(s);
    const uint32_t glyphs = uint32_t(e->lastGlyph - e->firstGlyph) + 1;
    switch (e->indexFormat) {
    case 1:
    case 3:
        e->offsets = words;
        // The base is added while reading, so the stored offsets count from the start of the data
        // table and a lookup uses them as they are.
        for (uint32_t i = 0; i <= glyphs; ++i)
            e->offsets[i] =
                e->imageDataOffset + (e->indexFormat == 1 ? FontStream_ReadUInt32(s) : FontStream_ReadUInt16(s));
        words += glyphs + 1;
        break;
    case 2:
        e->imageSize = FontStream_ReadUInt32(s);
        ReadBigMetrics(s, &e->metrics);
        break;
    case 4:
        e->count = FontStream_ReadUInt32(s);
        e->offsets = words;
        // The glyph numbers go right behind the count + 1 offsets, in the same run of words.
        e->glyphs = reinterpret_cast<uint16_t*>(words + e->count + 1);
        for (uint32_t i = 0; i <= e->count; ++i) {
            e->glyphs[i] = FontStream_ReadUInt16(s);
            e->offsets[i] = e->imageDataOffset + FontStream_ReadUInt16(s);
        }
        words += 2 * (e->count + 1);
        break;
    case 5:
        e->imageSize = FontStream_ReadUInt32(s);
        ReadBigMetrics(s, &e->metrics);
        e->count = FontStream_ReadUInt32(s);
        e->glyphs = reinterpret_cast<uint16_t*>(words);
        for (uint32_t i = 0; i < e->count; ++i)
            e->glyphs[i] = FontStream_ReadUInt16(s);
        words += (e->count + 1) / 2 + 1;
        break;
    default:
        break;
    }
}

// The first strike in table order with exactly these ppems wins.
const BitmapStrike* Exact(const EmbeddedBitmaps* t, uint8_t x, uint8_t y)
{
    for (uint32_t i = 0; i < t->strikeCount; ++i) {
        const BitmapStrike& k = t->strikes[i];
        if (k.ppemX == x && k.ppemY == y && (t->wantedDepth == 0 || k.bitDepth == t->wantedDepth))
            return &k;
    }
    return nullptr;
}

// A pixel too small costs four times a pixel too large, so shrinking is preferred to enlarging.
// For a request of 12, a strike of 10 costs 8 and one of 16 costs 4, so 16 wins.
int32_t Cost(int32_t strike, int32_t requested) { return strike >= requested ? strike - requested : 4 * (requested - strike); }

// Adds half the strike before dividing: 9 in a strike of 10 becomes (12 * 9 + 5) / 10 = 11 at size
// 12. The strike must not be 0, which holds because EmbeddedBitmaps_Open drops such strikes.
int32_t Scale(int32_t value, int32_t requested, int32_t strike)
{
    if (requested == strike)
        return value;
    return (requested * value + strike / 2) / strike;
}

// Along is the axis the ascender is measured on, y for horizontal lines and x for vertical ones;
// across is the other. The two caret slope terms lie on different axes, so each is scaled by its
// own.
void ScaleLine(const BitmapLineMetrics& in, ScaledLineMetrics* out, int32_t alongReq, int32_t alongStrike, int32_t acrossReq,
               int32_t acrossStrike)
{
    out->ascender = Scale(in.ascender, alongReq, alongStrike);
    out->descender = Scale(in.descender, alongReq, alongStrike);
    out->caretSlopeDenominator = Scale(in.caretSlopeDenominator, alongReq, alongStrike);
    out->widthMax = Scale(in.widthMax, acrossReq, acrossStrike);
    out->caretSlopeNumerator = Scale(in.caretSlopeNumerator, acrossReq, acrossStrike);
    // From here to minAfterBL the stored values are passed on unscaled.
    out->caretOffset = in.caretOffset;
    out->minOriginSB = in.minOriginSB;
    out->minAdvanceSB = in.minAdvanceSB;
    out->maxBeforeBL = in.maxBeforeBL;
    out->minAfterBL = in.minAfterBL;
    // Doubles both slope terms together while they stay within 0xFFFF, which keeps their ratio: 1
    // over 3 becomes 16384 over 49152.
    for (int i = 0; i < 16; ++i) {
        const int32_t n = 2 * out->caretSlopeNumerator, d = 2 * out->caretSlopeDenominator;
        if (std::abs(n) > 0xFFFF || std::abs(d) > 0xFFFF)
            break;
        out->caretSlopeNumerator = n;
        out->caretSlopeDenominator = d;
    }
}

} // namespace

// Goes over the records twice: the first pass adds up the room needed, the second fills one block
// of records and one of index words. A table that is too short or of another version gives null,
// while impossible counts go to FontMemory_Fail.
EmbeddedBitmaps* EmbeddedBitmaps_Open(FontMemory* mem, bool allowNearest, FontStream* s)
{
    const uint32_t length = FontStream_Length(s);
    if (length < 8)
        return nullptr;
    FontStream_Seek(s, 0);
    const uint32_t version = FontStream_ReadUInt32(s);
    if (!VersionTwo(version))
        return nullptr;
    const uint32_t sizes = FontStream_ReadUInt32(s);
    // Must come before the loops: it also keeps their 32-bit seek positions from wrapping.
    if (uint64_t(sizes) * kStrikeRecord + 8 > length)
        FontMemory_Fail(mem, kFontErrorBadData);
    // First pass: the room every strike's subtables need.
    uint64_t entries = 0, words = 0;
    for (uint32_t i = 0; i < sizes; ++i) {
        FontStream_Seek(s, 8 + i * kStrikeRecord);
        const uint32_t arrayOffset = FontStream_ReadUInt32(s);
        FontStream_ReadUInt32(s);
        const uint32_t count = FontStream_ReadUInt32(s);
        if (uint64_t(arrayOffset) + uint64_t(count) * 8 > length)
            continue; // the strike's array lies outside the table: the strike is dropped below
        // Strikes with a ppem of 0 and damaged subtables are counted here although the second pass
        // drops them, so the room can be too large but not too small.
        entries += count;
        for (uint32_t j = 0; j < count; ++j) {
            FontStream_Seek(s, arrayOffset + 8 * j);
            const uint16_t first = FontStream_ReadUInt16(s), last = FontStream_ReadUInt16(s);
            const uint64_t at = uint64_t(arrayOffset) + FontStream_ReadUInt32(s);
            const int64_t need = at <= 0xFFFFFFFFu ? SubtableWords(s, length, uint32_t(at), first, last) : -1;
            if (need > 0)
                words += uint64_t(need);
        }
    }
    // Strikes may name the same array and entries the same subtable, so the table's length alone
    // does not bound these sums. The cap on words keeps their byte count, at most 0x10000000,
    // within 32 bits.
    if (entries > 0x100000 || words > 0x4000000)
        FontMemory_Fail(mem, kFontErrorBadData);
    const uint64_t recordBytes = sizeof(EmbeddedBitmaps) + sizes * sizeof(BitmapStrike) + entries * sizeof(BitmapIndexEntry);
    auto* t = static_cast<EmbeddedBitmaps*>(FontMemory_Alloc(mem, uint32_t(recordBytes)));
    std::memset(t, 0, size_t(recordBytes));
    t->memory = mem;
    t->allowNearest = allowNearest;
    t->version = version;
    // One block holds the header, room for all strikes and then room for all entries, so a single
    // free releases them.
    t->strikes = reinterpret_cast<BitmapStrike*>(t + 1);
    auto* entry = reinterpret_cast<BitmapIndexEntry*>(t->strikes + sizes);
    t->indexMemory = words ? FontMemory_Alloc(mem, uint32_t(words * 4)) : nullptr;
    uint32_t* word = static_cast<uint32_t*>(t->indexMemory);
    for (uint32_t i = 0; i < sizes; ++i) {
        BitmapStrike k{};
        FontStream_Seek(s, 8 + i * kStrikeRecord);
        k.indexArrayOffset = FontStream_ReadUInt32(s);
        k.indexTablesSize = FontStream_ReadUInt32(s);
        const uint32_t count = FontStream_ReadUInt32(s);
        k.colourRef = FontStream_ReadUInt32(s);
        ReadLineMetrics(s, &k.horizontal);
        ReadLineMetrics(s, &k.vertical);
        k.firstGlyph = FontStream_ReadUInt16(s);
        k.lastGlyph = FontStream_ReadUInt16(s);
        k.ppemX = FontStream_ReadUInt8(s);
        k.ppemY = FontStream_ReadUInt8(s);
        k.bitDepth = FontStream_ReadUInt8(s);
        k.flags = int8_t(FontStream_ReadUInt8(s));
        // A ppem of 0 would divide the metric scaling; an array outside the table holds nothing.
        if (k.ppemX == 0 || k.ppemY == 0 || uint64_t(k.indexArrayOffset) + uint64_t(count) * 8 > length)
            continue;
        // Kept entries are packed from here on and a dropped subtable leaves no gap, so entries
        // and indexCount describe an unbroken run.
        k.entries = entry;
        for (uint32_t j = 0; j < count; ++j) {
            FontStream_Seek(s, k.indexArrayOffset + 8 * j);
            BitmapIndexEntry e{};
            e.firstGlyph = FontStream_ReadUInt16(s);
            e.lastGlyph = FontStream_ReadUInt16(s);
            const uint64_t at = uint64_t(k.indexArrayOffset) + FontStream_ReadUInt32(s);
            // Repeats the first pass's test: a subtable refused there got no room, and reading it
            // would overrun the index block.
            if (at > 0xFFFFFFFFu || SubtableWords(s, length, uint32_t(at), e.firstGlyph, e.lastGlyph) < 0)
                continue;
            ReadSubtable(s, uint32_t(at), &e, word);
            *entry++ = e;
            ++k.indexCount;
        }
        // Kept strikes close up over dropped ones, so strikeCount may end below the table's own
        // count.
        t->strikes[t->strikeCount++] = k;
    }
    return t;
}

void EmbeddedBitmaps_Free(EmbeddedBitmaps* tables)
{
    if (!tables)
        return;
    // The context pointer lives in the other block, so the index memory has to go first.
    FontMemory_Free(tables->memory, tables->indexMemory);
    FontMemory_Free(tables->memory, tables);
}

// The records follow the 8-byte header without gaps and are read in one run. They share a block
// with the struct, so one free releases both.
BitmapScaling* EmbeddedBitmaps_ReadScaling(FontMemory* mem, FontStream* s)
{
    const uint32_t length = FontStream_Length(s);
    if (length < 8)
        return nullptr;
    FontStream_Seek(s, 0);
    if (!VersionTwo(FontStream_ReadUInt32(s)))
        return nullptr;
    const uint32_t count = FontStream_ReadUInt32(s);
    if (uint64_t(count) * kScaleRecord + 8 > length)
        FontMemory_Fail(mem, kFontErrorBadData);
    auto* scaling =
        static_cast<BitmapScaling*>(FontMemory_Alloc(mem, uint32_t(sizeof(BitmapScaling) + count * sizeof(BitmapScaleRecord))));
    scaling->count = count;
    scaling->records = reinterpret_cast<BitmapScaleRecord*>(scaling + 1);
    for (uint32_t i = 0; i < count; ++i) {
        BitmapScaleRecord& r = scaling->records[i];
        ReadLineMetrics(s, &r.horizontal);
        ReadLineMetrics(s, &r.vertical);
        r.ppemX = FontStream_ReadUInt8(s);
        r.ppemY = FontStream_ReadUInt8(s);
        r.substitutePpemX = FontStream_ReadUInt8(s);
        r.substitutePpemY = FontStream_ReadUInt8(s);
    }
    return scaling;
}

void EmbeddedBitmaps_FreeScaling(FontMemory* mem, BitmapScaling* scaling) { FontMemory_Free(mem, scaling); }

// Tries an exact strike, then the scaling table's substitute, then the nearest strike if that is
// allowed. With a wanted depth set only the exact try is made.
const BitmapStrike* EmbeddedBitmaps_ChooseStrike(const EmbeddedBitmaps* t, const BitmapScaling* scaling, uint8_t ppemX,
                                                 uint8_t ppemY)
{
    if (!t)
        return nullptr;
    if (const BitmapStrike* k = Exact(t, ppemX, ppemY))
        return k;
    if (t->wantedDepth)
        return nullptr;
    if (scaling)
        for (uint32_t i = 0; i < scaling->count; ++i)
            if (scaling->records[i].ppemX == ppemX && scaling->records[i].ppemY == ppemY) {
                if (const BitmapStrike* k = Exact(t, scaling->records[i].substitutePpemX, scaling->records[i].substitutePpemY))
                    return k;
                // Only the first record for the size counts; if its substitute strike is absent,
                // the search moves on to the nearest one.
                break;
            }
    if (!t->allowNearest)
        return nullptr;
    const BitmapStrike* best = nullptr;
    int32_t bestCost = 0;
    for (uint32_t i = 0; i < t->strikeCount; ++i) {
        const BitmapStrike& k = t->strikes[i];
        const int32_t cost = Cost(k.ppemX, ppemX) + Cost(k.ppemY, ppemY);
        // The strict comparison keeps the earlier of two strikes with equal cost.
        if (!best || cost < bestCost) {
            best = &k;
            bestCost = cost;
        }
    }
    return best;
}

bool EmbeddedBitmaps_LineMetrics(const EmbeddedBitmaps* t, const BitmapScaling* scaling, uint8_t ppemX, uint8_t ppemY,
                                 ScaledLineMetrics* horizontal, ScaledLineMetrics* vertical)
{
    const BitmapStrike* k = EmbeddedBitmaps_ChooseStrike(t, scaling, ppemX, ppemY);
    if (!k)
        return false;
    ScaleLine(k->horizontal, horizontal, ppemY, k->ppemY, ppemX, k->ppemX);
    ScaleLine(k->vertical, vertical, ppemX, k->ppemX, ppemY, k->ppemY);
    // A positive descender beside a negative minAfterBL shows that the descent was stored as a
    // plain distance, so its sign is turned. The horizontal values decide for both directions.
    if (horizontal->descender > 0 && horizontal->minAfterBL < 0) {
        horizontal->descender = -horizontal->descender;
        vertical->descender = -vertical->descender;
    }
    return true;
}

// The first entry covering the glyph decides: if it has no image, later entries are not tried. out
// is written only on success.
bool EmbeddedBitmaps_Locate(const EmbeddedBitmaps* t, const BitmapScaling* scaling, uint16_t glyph, uint8_t ppemX,
                            uint8_t ppemY, BitmapGlyphLocation* out)
{
    const BitmapStrike* k = EmbeddedBitmaps_ChooseStrike(t, scaling, ppemX, ppemY);
    if (!k || glyph < k->firstGlyph || glyph > k->lastGlyph)
        return false;
    for (uint32_t i = 0; i < k->indexCount; ++i) {
        const BitmapIndexEntry& e = k->entries[i];
        if (glyph < e.firstGlyph || glyph > e.lastGlyph)
            continue;
        BitmapGlyphLocation at{};
        const uint32_t n = uint32_t(glyph - e.firstGlyph);
        switch (e.indexFormat) {
        case 1:
        case 3:
            at.offset = e.offsets[n];
            // The extra offset makes n + 1 valid for the range's last glyph as well. Offsets 100,
            // 140, 140 give the first glyph 40 bytes and the second none.
            if (e.offsets[n + 1] <= e.offsets[n])
                return false; // no image for this glyph
            at.length = e.offsets[n + 1] - e.offsets[n];
            break;
        case 2:
            // Images of one size need no offsets: glyph 12 in a range from 10 with 50-byte images
            // lies 100 bytes past imageDataOffset.
            at.offset = uint32_t(uint64_t(e.imageDataOffset) + uint64_t(n) * e.imageSize);
            at.length = e.imageSize;
            at.hasMetrics = true;
            at.metrics = e.metrics;
            break;
        case 4: {
            uint32_t j = 0;
            // The search is linear, so the list need not be sorted. The pair after the last glyph
            // is not searched; it only supplies the end offset.
            while (j < e.count && e.glyphs[j] != glyph)
                ++j;
            if (j == e.count || e.offsets[j + 1] <= e.offsets[j])
                return false;
            at.offset = e.offsets[j];
            at.length = e.offsets[j + 1] - e.offsets[j];
            break;
        }
        case 5: {
            uint32_t j = 0;
            while (j < e.count && e.glyphs[j] != glyph)
                ++j;
            if (j == e.count)
                return false;
            // The place in the glyph list counts here, not the distance from firstGlyph, as the
            // range may have gaps.
            at.offset = uint32_t(uint64_t(e.imageDataOffset) + uint64_t(j) * e.imageSize);
            at.length = e.imageSize;
            at.hasMetrics = true;
            at.metrics = e.metrics;
            break;
        }
        default:
            return false;
        }
        // The data table opens with its version, so no image can start at 0.
        if (at.offset == 0)
            return false;
        at.glyph = glyph;
        at.requestedX = ppemX;
        at.requestedY = ppemY;
        at.strikeX = k->ppemX;
        at.strikeY = k->ppemY;
        at.bitDepth = k->bitDepth;
        at.flags = k->flags;
        at.imageFormat = e.imageFormat;
        *out = at;
        return true;
    }
    return false;
}

} // namespace ZoText

namespace ZoText {

namespace {

// Maps a stored sample to the output range. For 4 bits at level 126, 15 gives 120 + 6 = 126 and 8
// gives 64 + 4 = 68; at other levels the factor 17 spreads 0..15 over 0..255. Level 0 does not
// come here, since the caller uses TopBit for it.
uint8_t Convert(uint32_t v, uint32_t depth, int32_t level)
{
    if (level < 0)
        return uint8_t(v);
    switch (depth) {
    case 1:
        return v ? uint8_t(level) : 0;
    case 2:
        return uint8_t(int32_t(v) * level / 3);
    case 4:
        return level == 126 ? uint8_t(v * 8 + ((v >> 1) & 6)) : uint8_t(v * 17);
    default:
        return level == 126 ? uint8_t((v * 126 + 127) / 255) : uint8_t(v);
    }
}

// Cuts a sample at its half-way mark: at depth 4 the values 8 to 15 set the pixel.
bool TopBit(uint32_t v, uint32_t depth) { return (v >> (depth - 1)) & 1; }

bool OneBit(int32_t level) { return level == 0; }

int32_t Stride(int32_t width, int32_t level) { return OneBit(level) ? (width + 7) / 8 : width; }

// Pixels outside the image are dropped, which clips components reaching past their composite.
// One-bit pixels are only set, never cleared, so the bitmap must start zeroed, as Allocate leaves
// it. With merge the larger value stays, so overlapping parts do not erase each other.
void Put(BitmapGlyphImage* img, int32_t level, int32_t x, int32_t y, uint8_t value, bool merge)
{
    if (x < 0 || y < 0 || x >= img->width || y >= img->height)
        return;
    uint8_t* line = img->bitmap + size_t(y) * size_t(img->stride);
    if (OneBit(level)) {
        if (value)
            line[x >> 3] = uint8_t(line[x >> 3] | (0x80 >> (x & 7)));
    } else if (!merge || value > line[x]) {
        line[x] = value;
    }
}

// Makes no bounds check: x and y must lie inside the image.
uint8_t Get(const BitmapGlyphImage* img, int32_t level, int32_t x, int32_t y)
{
    const uint8_t* line = img->bitmap + size_t(y) * size_t(img->stride);
    return OneBit(level) ? uint8_t((line[x >> 3] >> (7 - (x & 7))) & 1) : line[x];
}

// Needs width and height set. An empty image still gets one byte, because
// EmbeddedBitmaps_GetBitmap takes a null bitmap to mean that only metrics were asked for.
void Allocate(FontMemory* mem, BitmapGlyphImage* img, int32_t level)
{
    img->stride = Stride(img->width, level);
    const uint64_t size = uint64_t(img->stride) * uint64_t(img->height);
    if (size > 0x7FFFFFFFu) // a strike scaled far past what one block holds
        FontMemory_Fail(mem, kFontErrorOutOfMemory);
    img->size = uint32_t(size);
    img->bitmap = static_cast<uint8_t*>(FontMemory_Alloc(mem, img->size ? img->size : 1));
    std::memset(img->bitmap, 0, img->size ? img->size : 1);
}

// parts counts the components taken so far for the glyph being assembled, at every level.
bool Decode(const EmbeddedBitmaps* t, const BitmapScaling* scaling, const BitmapGlyphLocation& at, FontStream* s,
            int32_t level, bool wantImage, int32_t depth, uint32_t* parts, BitmapGlyphImage* out)
{
    const uint32_t length = FontStream_Length(s);
    const uint32_t format = at.imageFormat;
    // The small formats start with 5 bytes of metrics and the big ones with 8. Format 5 has none
    // of its own and depends on those from the index.
    const bool small = format == 1 || format == 2 || format == 8;
    const bool big = format == 6 || format == 7 || format == 9;
    if (!small && !big && !(format == 5 && at.hasMetrics))
        return false;
    uint64_t head = small ? 5 : big ? 8 : 0;
    if (format == 8)
        ++head; // pad byte
    if (uint64_t(at.offset) + head > length)
        return false;
    FontStream_Seek(s, at.offset);
    BitmapGlyphImage img{};
    if (small) {
        img.height = FontStream_ReadUInt8(s);
        img.width = FontStream_ReadUInt8(s);
        // Small metrics describe a single direction, so the same values are given to both.
        img.horiBearingX = img.vertBearingX = int8_t(FontStream_ReadUInt8(s));
        img.horiBearingY = img.vertBearingY = int8_t(FontStream_ReadUInt8(s));
        img.horiAdvance = img.vertAdvance = FontStream_ReadUInt8(s);
    } else {
        BitmapBigMetrics m{};
        if (big)
            ReadBigMetrics(s, &m);
        else
            m = at.metrics;
        img.height = m.height;
        img.width = m.width;
        img.horiBearingX = m.horiBearingX;
        img.horiBearingY = m.horiBearingY;
        img.horiAdvance = m.horiAdvance;
        img.vertBearingX = m.vertBearingX;
        img.vertBearingY = m.vertBearingY;
        img.vertAdvance = m.vertAdvance;
    }
    if (format == 8)
        FontStream_ReadUInt8(s);
    // Other depths are read as one bit, so bits always divides 8, which the sample extraction
    // below relies on.
    const uint32_t bits = at.bitDepth == 2 || at.bitDepth == 4 || at.bitDepth == 8 ? at.bitDepth : 1;
    const uint64_t dataStart = uint64_t(at.offset) + head;
    if (format == 8 || format == 9) {
        if (dataStart + 2 > length)
            return false;
        const uint32_t count = FontStream_ReadUInt16(s);
        if (dataStart + 2 + 4 * uint64_t(count) > length)
            return false;
        if (!wantImage) {
            *out = img;
            return true;
        }
        Allocate(t->memory, &img, level);
        // At the depth limit the components are left out and the blank image counts as a success,
        // which ends a chain of composites naming each other.
        for (uint32_t c = 0; c < count && depth < kBitmapCompositeDepth; ++c) {
            // Decoding the previous component moved the stream, so each 4-byte record is sought
            // afresh.
            FontStream_Seek(s, uint32_t(dataStart + 2 + 4 * c));
            const uint16_t glyph = FontStream_ReadUInt16(s);
            const int32_t dx = int8_t(FontStream_ReadUInt8(s));
            const int32_t dy = int8_t(FontStream_ReadUInt8(s));
            if (++*parts > kBitmapCompositeParts) {
                EmbeddedBitmaps_FreeBitmap(t->memory, &img);
                return false;
            }
            BitmapGlyphLocation part{};
            BitmapGlyphImage piece{};
            // Components are asked for at the strike's own size, so they are joined unscaled and
            // the finished image is scaled once. One that is not found is skipped.
            if (!EmbeddedBitmaps_Locate(t, scaling, glyph, at.strikeX, at.strikeY, &part))
                continue;
            if (!Decode(t, scaling, part, s, level, true, depth + 1, parts, &piece)) {
                // A part that merely cannot be decoded is skipped. Once the shared count is over
                // the limit, each level frees its own image and gives up in turn.
                if (*parts > kBitmapCompositeParts) {
                    EmbeddedBitmaps_FreeBitmap(t->memory, &img);
                    return false;
                }
                continue;
            }
            for (int32_t y = 0; y < piece.height; ++y)
                for (int32_t x = 0; x < piece.width; ++x)
                    Put(&img, level, x + dx, y + dy, Get(&piece, level, x, y), true);
            EmbeddedBitmaps_FreeBitmap(t->memory, &piece);
        }
        *out = img;
        return true;
    }
    // These formats run the rows together and pad only the end; the others start each row on a new
    // byte. At one bit, 10 by 3 pixels take (30 + 7) / 8 = 4 bytes in the first case and 2 * 3 = 6
    // in the second.
    const bool bitAligned = format == 2 || format == 5 || format == 7;
    const uint64_t rowBits = uint64_t(img.width) * bits;
    const uint64_t dataBytes = bitAligned ? (rowBits * uint64_t(img.height) + 7) / 8 : (rowBits + 7) / 8 * uint64_t(img.height);
    if (dataStart + dataBytes > length)
        return false;
    if (!wantImage) {
        *out = img;
        return true;
    }
    Allocate(t->memory, &img, level);
    auto* data = static_cast<uint8_t*>(FontMemory_Alloc(t->memory, uint32_t(dataBytes ? dataBytes : 1)));
    FontStream_Seek(s, uint32_t(dataStart));
    FontStream_ReadBytes(s, data, int32_t(dataBytes));
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) {
            const uint64_t bit = bitAligned ? (uint64_t(y) * rowBits + uint64_t(x) * bits)
                                            : (uint64_t(y) * ((rowBits + 7) / 8) * 8 + uint64_t(x) * bits);
            // A sample never crosses a byte, since it starts at a multiple of its own width. At
            // one bit, bit 14 is data[1] shifted right by 1.
            const uint32_t v = (data[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
            Put(&img, level, x, y, OneBit(level) ? uint8_t(TopBit(v, bits)) : Convert(v, bits, level), false);
        }
    FontMemory_Free(t->memory, data);
    *out = img;
    return true;
}

int32_t ScaleMetric(int32_t value, int32_t requested, int32_t strike) { return (strike / 2 + requested * value) / strike; }

// Picks the old pixel for new pixel k, staying within 0..oldSize - 1. From 10 to 12 pixels, k = 11
// gives n = 115, rounded up to 10, so pixel 9. The clamp is for cases such as oldSize 1 and k = 0,
// where up is 0.
int32_t Source(int32_t k, int32_t oldSize, int32_t newSize)
{
    const int64_t n = int64_t(oldSize / 2) + int64_t(k) * oldSize;
    const int64_t up = (n + newSize - 1) / newSize;
    return int32_t(up - 1 > 0 ? up - 1 : 0);
}

} // namespace

bool EmbeddedBitmaps_GetBitmap(const EmbeddedBitmaps* tables, const BitmapScaling* scaling, const BitmapGlyphLocation& at,
                               FontStream* s, int32_t level, bool wantImage, uint16_t requestFlags, BitmapGlyphImage* out)
{
    *out = {};
    BitmapGlyphImage img{};
    uint32_t parts = 0;
    if (!tables || !Decode(tables, scaling, at, s, level, wantImage, 0, &parts, &img))
        return false;
    if (!img.bitmap) {
        // Metrics only: the stride and size the image would have.
        img.stride = Stride(img.width, level);
        img.size = uint32_t(img.stride) * uint32_t(img.height);
    }
    // A negative level asks for the stored samples, so it is not scaled even when the sizes
    // differ.
    const bool rescale = level >= 0 && (at.strikeX != at.requestedX || at.strikeY != at.requestedY || (requestFlags & 0xF000));
    if (!rescale || at.strikeX == 0 || at.strikeY == 0) {
        *out = img;
        return true;
    }
    int32_t rx = at.requestedX, sx = at.strikeX, ry = at.requestedY, sy = at.strikeY;
    // Tripling applies to the image and its bearings but not to the advances, which use the
    // requested size itself. At strike and request 10 with flag 0x1000, a width of 7 becomes 21
    // while an advance of 7 stays 7.
    if (requestFlags & 0x3000)
        rx *= 3;
    if (requestFlags & 0xC000)
        ry *= 3;
    BitmapGlyphImage scaled = img;
    scaled.width = ScaleMetric(img.width, rx, sx);
    scaled.height = ScaleMetric(img.height, ry, sy);
    scaled.horiBearingX = ScaleMetric(img.horiBearingX, rx, sx);
    scaled.vertBearingX = ScaleMetric(img.vertBearingX, rx, sx);
    scaled.horiAdvance = ScaleMetric(img.horiAdvance, at.requestedX, sx);
    scaled.horiBearingY = ScaleMetric(img.horiBearingY, ry, sy);
    scaled.vertBearingY = ScaleMetric(img.vertBearingY, ry, sy);
    scaled.vertAdvance = ScaleMetric(img.vertAdvance, at.requestedY, sy);
    scaled.bitmap = nullptr;
    if (img.bitmap) {
        Allocate(tables->memory, &scaled, level);
        for (int32_t y = 0; y < scaled.height; ++y)
            for (int32_t x = 0; x < scaled.width; ++x)
                Put(&scaled, level, x, y, Get(&img, level, Source(x, img.width, scaled.width), Source(y, img.height, scaled.height)),
                    false);
        // The strike-sized bitmap is the source of every scaled pixel, so it can go only now. The
        // scaled one passes to the caller, to be released with EmbeddedBitmaps_FreeBitmap.
        EmbeddedBitmaps_FreeBitmap(tables->memory, &img);
    } else {
        scaled.stride = Stride(scaled.width, level);
        scaled.size = uint32_t(scaled.stride) * uint32_t(scaled.height);
    }
    *out = scaled;
    return true;
}

void EmbeddedBitmaps_FreeBitmap(FontMemory* mem, BitmapGlyphImage* image)
{
    // Clearing the pointer makes a second call on the same image do nothing.
    if (image && image->bitmap) {
        FontMemory_Free(mem, image->bitmap);
        image->bitmap = nullptr;
    }
}

} // namespace ZoText
