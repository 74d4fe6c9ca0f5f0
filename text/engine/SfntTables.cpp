/*
 * Turns the tables of an sfnt font, alone or in a collection, into records held by a FontObject,
 * and frees them again. Sfnt_ParseTables drives the work: it drops the records of an earlier
 * parse, picks the font, reads the directory, then opens tables by tag and hands them to their
 * readers. The order matters, since glyph locations need the format from the head record and the
 * metrics need counts from the header and maxp records. Readers consume fields in file order from
 * the stream's current position. Bad data leaves through FontMemory_Fail, and the code after a
 * failed check relies on that call not coming back.
 */
#include "text/engine/SfntTables.h"
#include "text/engine/StrokeFont.h"

#include "text/engine/CharacterMap.h"
#include "text/engine/EmbeddedBitmaps.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/Kerning.h"

#include <cstring>

namespace ZoText {

namespace {

// Builds a record as zeroed bytes without running a constructor, so the type must be valid when
// all its bytes are zero and must have a memory field. Array pointers in it stay null until their
// own allocation. Keeping the context in the record lets the delete functions for collections,
// directories, locations, metrics and segments work from the record alone.
template <class tRecord>
tRecord* NewRecord(FontMemory* mem)
{
    auto* record = static_cast<tRecord*>(FontMemory_Alloc(mem, sizeof(tRecord)));
    std::memset(static_cast<void*>(record), 0, sizeof(tRecord));
    record->memory = mem;
    return record;
}

// Bytes left before the end of the stream, and 0 rather than a wrapped unsigned difference when
// the position is at or past the end. The readers compare a count from the file with this before
// they allocate, so a damaged count cannot ask for a huge block.
uint32_t Remaining(const FontStream* s) { return s->position < s->end ? s->end - s->position : 0; }

// A sub-stream over the table (a plain block), or null when the font has no such table.
FontStream* OpenTable(FontObject* font, FontStream* s, uint32_t tag)
{
    // Table offsets count from the start of the whole font stream, not from the directory, so s
    // has to be the stream the directory came from. The caller releases the sub-stream it gets.
    const SfntTableEntry* entry = Sfnt_FindTable(font->directory, tag);
    if (!entry)
        return nullptr;
    return FontStream_NewSub(font->memory, s, entry->offset, entry->length, false, nullptr);
}

// Multiplies the header's distances by 8 in place, so it must run just once on a freshly read
// header: an ascender of 1000 becomes 8000. Results are cut back to 16 bits, so signed values fit
// from -4096 to 4095 and advanceMax up to 8191. The caret fields and the metric count are not
// distances of this kind and stay as read. A null header, for a font without that table, is
// skipped.
void ScaleMetrics(SfntHorizontalHeader* header)
{
    if (!header)
        return;
    header->ascender = int16_t(header->ascender * 8);
    header->descender = int16_t(header->descender * 8);
    header->lineGap = int16_t(header->lineGap * 8);
    header->advanceMax = uint16_t(header->advanceMax * 8);
    header->minLeadingBearing = int16_t(header->minLeadingBearing * 8);
    header->minTrailingBearing = int16_t(header->minTrailingBearing * 8);
    header->maxExtent = int16_t(header->maxExtent * 8);
}

} // namespace

// Frees the records that Sfnt_ParseTables creates and clears their pointers, so that a second call
// or a new parse does not free a block twice. Plain values such as the CFF and signature ranges
// are not touched here; the parse resets those itself.
void Sfnt_ReleaseTables(FontObject* font)
{
    FontMemory* mem = font->memory;
    Sfnt_DeleteCollection(font->collection);
    Sfnt_DeleteDirectory(font->directory);
    Sfnt_DeleteRecord(mem, font->head);
    Sfnt_DeleteRecord(mem, font->hhea);
    Sfnt_DeleteRecord(mem, font->vhea);
    Sfnt_DeleteMetrics(font->hmtx);
    Sfnt_DeleteMetrics(font->vmtx);
    Sfnt_DeleteRecord(mem, font->maxp);
    Sfnt_DeleteLocations(font->loca);
    Sfnt_DeleteLocationSegments(font->locationSegments);
    Kerning_Delete(font->kerning);
    FreeStrokeFontStyle(font->strokeStyle);
    FreeStrokeFontAdvances(font->strokeAdvances);
    font->strokeStyle = nullptr;
    font->strokeAdvances = nullptr;
    EmbeddedBitmaps_Free(font->bitmapLocations);
    EmbeddedBitmaps_FreeScaling(mem, font->bitmapScaling);
    font->bitmapLocations = nullptr;
    font->bitmapScaling = nullptr;
    font->collection = nullptr;
    font->directory = nullptr;
    font->head = nullptr;
    font->hhea = font->vhea = nullptr;
    font->hmtx = font->vmtx = nullptr;
    font->maxp = nullptr;
    font->loca = nullptr;
    font->locationSegments = nullptr;
    font->kerning = nullptr;
}

// Returns null for a font that is not a collection, which is a normal result and not an error. In
// both cases the stream is back at its start, so a single font can be read from there at once,
// while for a collection the caller still has to seek to the chosen font's offset.
SfntCollection* Sfnt_ReadCollection(FontMemory* mem, FontStream* s)
{
    FontStream_Rewind(s);
    // The length is tested first so that a stream shorter than a tag is never read.
    if (FontStream_Length(s) < 4 || FontStream_ReadUInt32(s) != SfntTag('t', 't', 'c', 'f')) {
        FontStream_Rewind(s);
        return nullptr;
    }
    auto* collection = NewRecord<SfntCollection>(mem);
    collection->version = FontStream_ReadUInt32(s);
    collection->count = FontStream_ReadUInt32(s);
    // Each offset takes 4 bytes. Bounding the count by the bytes left also keeps count * 4 below
    // from overflowing 32 bits.
    if (collection->count > Remaining(s) / 4)
        FontMemory_Fail(mem, kFontErrorBadData);
    collection->offsets = static_cast<uint32_t*>(FontMemory_Alloc(mem, collection->count * 4));
    for (uint32_t i = 0; i < collection->count; ++i)
        collection->offsets[i] = FontStream_ReadUInt32(s);
    FontStream_Rewind(s);
    return collection;
}

// Reads from the current position, so for a collection the stream must already stand at the chosen
// font's offset.
SfntDirectory* Sfnt_ReadDirectory(FontMemory* mem, FontStream* s)
{
    auto* directory = NewRecord<SfntDirectory>(mem);
    directory->sfntVersion = FontStream_ReadUInt32(s);
    directory->numTables = FontStream_ReadUInt16(s);
    directory->searchRange = FontStream_ReadUInt16(s);
    directory->entrySelector = FontStream_ReadUInt16(s);
    directory->rangeShift = FontStream_ReadUInt16(s);
    // A table entry is four 32-bit fields, 16 bytes: with 40 bytes left at most 2 entries are
    // accepted.
    if (directory->numTables > Remaining(s) / 16)
        FontMemory_Fail(s->memory, kFontErrorBadData);
    directory->entries = static_cast<SfntTableEntry*>(FontMemory_Alloc(mem, uint32_t(sizeof(SfntTableEntry) * directory->numTables)));
    for (uint32_t i = 0; i < directory->numTables; ++i) {
        SfntTableEntry& e = directory->entries[i];
        e.tag = FontStream_ReadUInt32(s);
        e.checkSum = FontStream_ReadUInt32(s);
        e.offset = FontStream_ReadUInt32(s);
        e.length = FontStream_ReadUInt32(s);
    }
    return directory;
}

// Searches in file order, so the entries need not be sorted by tag, and the first of two entries
// with the same tag wins. The result points into the directory and is valid only as long as it is;
// null means no such table or no directory.
const SfntTableEntry* Sfnt_FindTable(const SfntDirectory* directory, uint32_t tag)
{
    if (!directory)
        return nullptr;
    for (uint32_t i = 0; i < directory->numTables; ++i)
        if (directory->entries[i].tag == tag)
            return &directory->entries[i];
    return nullptr;
}

// Serves both 'head' and 'bhed', which share one layout. The stream has no signed reads, so signed
// fields are read as unsigned 16-bit values and cast: 0xFFFF becomes -1.
SfntHead* Sfnt_ReadHead(FontMemory* mem, FontStream* s)
{
    auto* head = NewRecord<SfntHead>(mem);
    head->version = FontStream_ReadUInt32(s);
    head->fontRevision = FontStream_ReadUInt32(s);
    head->checkSumAdjustment = FontStream_ReadUInt32(s);
    head->magicNumber = FontStream_ReadUInt32(s);
    head->flags = FontStream_ReadUInt16(s);
    head->unitsPerEm = FontStream_ReadUInt16(s);
    for (uint32_t& v : head->created)
        v = FontStream_ReadUInt32(s);
    for (uint32_t& v : head->modified)
        v = FontStream_ReadUInt32(s);
    head->xMin = int16_t(FontStream_ReadUInt16(s));
    head->yMin = int16_t(FontStream_ReadUInt16(s));
    head->xMax = int16_t(FontStream_ReadUInt16(s));
    head->yMax = int16_t(FontStream_ReadUInt16(s));
    head->macStyle = int16_t(FontStream_ReadUInt16(s));
    head->lowestRecPPEM = int16_t(FontStream_ReadUInt16(s));
    head->fontDirectionHint = int16_t(FontStream_ReadUInt16(s));
    head->indexToLocFormat = int16_t(FontStream_ReadUInt16(s));
    head->glyphDataFormat = int16_t(FontStream_ReadUInt16(s));
    return head;
}

// Serves 'hhea' and 'vhea' alike, as the two tables have the same field layout; for the vertical
// one the leading and trailing sides are top and bottom. The reserved words must be read too, or
// the last two fields would come from the wrong place.
SfntHorizontalHeader* Sfnt_ReadHorizontalHeader(FontMemory* mem, FontStream* s)
{
    auto* h = NewRecord<SfntHorizontalHeader>(mem);
    h->version = FontStream_ReadUInt32(s);
    h->ascender = int16_t(FontStream_ReadUInt16(s));
    h->descender = int16_t(FontStream_ReadUInt16(s));
    h->lineGap = int16_t(FontStream_ReadUInt16(s));
    h->advanceMax = FontStream_ReadUInt16(s);
    h->minLeadingBearing = int16_t(FontStream_ReadUInt16(s));
    h->minTrailingBearing = int16_t(FontStream_ReadUInt16(s));
    h->maxExtent = int16_t(FontStream_ReadUInt16(s));
    h->caretSlopeRise = int16_t(FontStream_ReadUInt16(s));
    h->caretSlopeRun = int16_t(FontStream_ReadUInt16(s));
    h->caretOffset = int16_t(FontStream_ReadUInt16(s));
    for (int16_t& r : h->reserved)
        r = int16_t(FontStream_ReadUInt16(s));
    h->metricDataFormat = int16_t(FontStream_ReadUInt16(s));
    h->numberOfLongMetrics = FontStream_ReadUInt16(s);
    return h;
}

SfntMaxProfile* Sfnt_ReadMaxProfile(FontMemory* mem, FontStream* s)
{
    auto* m = NewRecord<SfntMaxProfile>(mem);
    m->version = FontStream_ReadUInt32(s);
    m->numGlyphs = FontStream_ReadUInt16(s);
    // The pointers stand in the order of the fields in the file, because the loop below fills them
    // one after another from the stream. Moving one would shift values into the wrong fields.
    uint16_t* fields[13] = {&m->maxPoints,         &m->maxContours,           &m->maxCompositePoints,
                            &m->maxCompositeContours, &m->maxZones,            &m->maxTwilightPoints,
                            &m->maxStorage,        &m->maxFunctionDefs,       &m->maxInstructionDefs,
                            &m->maxStackElements,  &m->maxSizeOfInstructions, &m->maxComponentElements,
                            &m->maxComponentDepth};
    // Values for a table of any version but 1.0. The short form ends after the glyph count, so
    // nothing more is read and, for example, maxPoints becomes 4 and maxZones 1.
    static const uint16_t defaults[13] = {4, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 13; ++i)
        *fields[i] = m->version == 0x00010000 ? FontStream_ReadUInt16(s) : defaults[i];
    return m;
}

// Builds byte offsets into the glyph data whatever the stored format. Format 0 holds 16-bit values
// of half the offset, so a stored 0x50 becomes 0xA0; format 1 holds 32-bit offsets as they are.
SfntLocations* Sfnt_ReadLocations(FontMemory* mem, FontStream* s, int16_t format, uint32_t tableLength)
{
    if (format != 0 && format != 1) {
        FontMemory_Fail(mem, kFontErrorBadData);
        return nullptr;
    }
    // The shift divides by the entry size, 2 bytes for format 0 and 4 for format 1, and drops an
    // incomplete last entry: 11 bytes of format 0 give 5 entries. The format has to be checked
    // before this, as it sets the shift.
    const uint32_t count = tableLength >> (format + 1);
    if (count > Remaining(s) >> (format + 1))
        FontMemory_Fail(s->memory, kFontErrorBadData);
    auto* loca = NewRecord<SfntLocations>(mem);
    loca->format = format;
    loca->count = int32_t(count);
    loca->offsets = static_cast<uint32_t*>(FontMemory_Alloc(mem, count * 4));
    for (uint32_t i = 0; i < count; ++i)
        loca->offsets[i] = format == 1 ? FontStream_ReadUInt32(s) : uint32_t(FontStream_ReadUInt16(s)) * 2;
    return loca;
}

// Expands the table to one advance and one bearing for each glyph, so that lookups need no special
// case. The first longMetrics glyphs have an advance and a bearing in the file, the rest only a
// bearing. With 5 glyphs and 3 long metrics, glyphs 3 and 4 get the advance of glyph 2.
SfntMetrics* Sfnt_ReadMetrics(int32_t longMetrics, FontMemory* mem, FontStream* s, int32_t glyphCount)
{
    // Long metrics beyond the glyph count are not read, which keeps the loop within the two
    // arrays.
    if (longMetrics > glyphCount)
        longMetrics = glyphCount;
    // At least one long metric is required, since without it the glyphs would have no advance to
    // repeat.
    if (glyphCount <= 0 || longMetrics <= 0 || glyphCount > 0xFFFF) {
        FontMemory_Fail(mem, kFontErrorBadData);
        return nullptr;
    }
    auto* metrics = NewRecord<SfntMetrics>(mem);
    metrics->glyphCount = glyphCount;
    metrics->longMetrics = longMetrics;
    metrics->bearings = static_cast<int16_t*>(FontMemory_Alloc(mem, uint32_t(glyphCount) * 2));
    metrics->advances = static_cast<uint16_t*>(FontMemory_Alloc(mem, uint32_t(glyphCount) * 2));
    // Lives outside the loop because it carries the last long advance over to the glyphs that
    // store none.
    uint16_t advance = 0;
    for (int32_t g = 0; g < glyphCount; ++g) {
        if (g < longMetrics)
            advance = FontStream_ReadUInt16(s);
        metrics->advances[g] = advance;
        metrics->bearings[g] = int16_t(FontStream_ReadUInt16(s));
    }
    return metrics;
}

// Reads the segments but not the correction bytes after them, of which only the position is kept.
// Sfnt_LocateGlyphBySegments fetches the one byte it needs, so it must be given the same stream
// this was read from.
SfntLocationSegments* Sfnt_ReadGlyphLocationSegments(FontMemory* mem, FontStream* s)
{
    auto* record = NewRecord<SfntLocationSegments>(mem);
    record->version = FontStream_ReadUInt32(s);
    record->segmentCount = FontStream_ReadUInt16(s);
    // A segment is 8 bytes in the file: two 16-bit fields and one of 32 bits.
    if (record->segmentCount > Remaining(s) / 8)
        FontMemory_Fail(s->memory, kFontErrorBadData);
    record->segments =
        static_cast<SfntLocationSegment*>(FontMemory_Alloc(mem, uint32_t(sizeof(SfntLocationSegment) * record->segmentCount)));
    for (uint32_t i = 0; i < record->segmentCount; ++i) {
        SfntLocationSegment& seg = record->segments[i];
        seg.firstGlyph = FontStream_ReadUInt16(s);
        seg.span = FontStream_ReadUInt16(s);
        seg.baseOffset = FontStream_ReadUInt32(s);
    }
    // This word lies between the segments and the corrections, so it has to be consumed before the
    // position is taken.
    record->reserved = FontStream_ReadUInt32(s);
    record->correctionsPosition = FontStream_Tell(s);
    return record;
}

// Estimates a glyph's offset by a straight line across its segment, then subtracts the glyph's
// correction byte. With a segment from glyph 10, span 90 and base 1000, and the next one from
// glyph 20, glyph 13 gives 90 * 3 / 9 = 30; a correction of 5 makes the result 1000 + 30 - 5 =
// 1025.
uint32_t Sfnt_LocateGlyphBySegments(const SfntLocationSegments* record, FontStream* s, int32_t glyph)
{
    // Added in 64 bits so that a position near the 32-bit limit cannot wrap round and pass the
    // range test.
    const uint64_t at = uint64_t(record->correctionsPosition) + uint64_t(uint32_t(glyph));
    // Used when the glyph is negative or its byte would lie past the end of the stream; such a
    // glyph is treated as if its byte were 255.
    int32_t correction = 255;
    if (glyph >= 0 && at + s->origin < s->end) {
        FontStream_Seek(s, uint32_t(at));
        correction = FontStream_ReadUInt8(s);
    }
    const SfntLocationSegment* seg = record->segments;
    int32_t lo = 0;
    // The last segment only marks where the one before it ends, so the search stops at the last
    // but one and seg[mid + 1] is always inside the array. With no segments or just one, hi starts
    // below lo, the loop does not run and the lookup fails.
    int32_t hi = int32_t(record->segmentCount) - 2;
    int32_t found = -1;
    while (hi >= lo) {
        const int32_t mid = (lo + hi + 1) / 2;
        if (glyph < seg[mid].firstGlyph)
            hi = mid - 1;
        else if (glyph < seg[mid + 1].firstGlyph) {
            found = mid;
            break;
        } else
            lo = mid + 1;
    }
    if (found < 0) {
        // No segment holds the glyph: the table cannot place it.
        FontMemory_Fail(s->memory, kFontErrorBadData);
        return 0;
    }
    const int64_t f = seg[found].firstGlyph;
    const int64_t n = seg[found + 1].firstGlyph;
    const int64_t divisor = (n - 1) - f;
    // A segment of one glyph (the next starts one later) has nothing to interpolate.
    const int64_t step = divisor == 0 ? 0 : int64_t(seg[found].span) * (glyph - f) / divisor;
    return uint32_t(step + int64_t(seg[found].baseOffset) - correction);
}

// For records that own no other block, such as the head, header and maxp records. They come as
// untyped pointers, so the caller has to supply the context.
void Sfnt_DeleteRecord(FontMemory* mem, void* record) { FontMemory_Free(mem, record); }

void Sfnt_DeleteCollection(SfntCollection* collection)
{
    if (!collection)
        return;
    FontMemory_Free(collection->memory, collection->offsets);
    FontMemory_Free(collection->memory, collection);
}

// The entries go before the directory because the directory holds the pointer to them and the
// context that frees them; the other delete functions keep the same order.
void Sfnt_DeleteDirectory(SfntDirectory* directory)
{
    if (!directory)
        return;
    FontMemory_Free(directory->memory, directory->entries);
    FontMemory_Free(directory->memory, directory);
}

void Sfnt_DeleteLocations(SfntLocations* locations)
{
    if (!locations)
        return;
    FontMemory_Free(locations->memory, locations->offsets);
    FontMemory_Free(locations->memory, locations);
}

void Sfnt_DeleteMetrics(SfntMetrics* metrics)
{
    if (!metrics)
        return;
    FontMemory_Free(metrics->memory, metrics->bearings);
    FontMemory_Free(metrics->memory, metrics->advances);
    FontMemory_Free(metrics->memory, metrics);
}

void Sfnt_DeleteLocationSegments(SfntLocationSegments* segments)
{
    if (!segments)
        return;
    FontMemory_Free(segments->memory, segments->segments);
    FontMemory_Free(segments->memory, segments);
}

// Fills the font from stream s and returns 1; errors do not return but leave through
// FontMemory_Fail. Each record is stored in the font as soon as its reader returns, so after a
// failure Sfnt_ReleaseTables can find those already finished. fontIndex counts only within a
// collection and is ignored for a single font.
int32_t Sfnt_ParseTables(FontObject* font, FontStream* s, int32_t fontIndex)
{
    FontMemory* mem = font->memory;
    Sfnt_ReleaseTables(font);
    font->cffOffset = font->cffLength = 0;
    font->signatureOffset = font->signatureLength = 0;

    font->collection = Sfnt_ReadCollection(mem, s);
    if (font->collection) {
        // The negative case is tested first, because the cast in the second test would turn it
        // into a large unsigned number.
        if (fontIndex < 0 || uint32_t(fontIndex) >= font->collection->count)
            FontMemory_Fail(mem, kFontErrorBadData);
        font->fontCount = int32_t(font->collection->count);
        FontStream_Seek(s, font->collection->offsets[fontIndex]);
    }
    font->directory = Sfnt_ReadDirectory(mem, s);

    FontStream* t = OpenTable(font, s, SfntTag('h', 'e', 'a', 'd'));
    if (!t)
        t = OpenTable(font, s, SfntTag('b', 'h', 'e', 'd'));
    // Every glyph needs the location format, the glyph-data format and the em size.
    if (!t)
        FontMemory_Fail(mem, kFontErrorBadData);
    font->head = Sfnt_ReadHead(mem, t);
    FontStream_Release(t, nullptr);
    // Font units are scaled to a size by dividing by the em, so a zero em cannot be used.
    if (font->head->unitsPerEm == 0)
        FontMemory_Fail(mem, kFontErrorBadData);
    const int16_t glyphFormat = font->head->glyphDataFormat;

    if ((t = OpenTable(font, s, SfntTag('h', 'h', 'e', 'a')))) {
        font->hhea = Sfnt_ReadHorizontalHeader(mem, t);
        FontStream_Release(t, nullptr);
    }
    if ((t = OpenTable(font, s, SfntTag('v', 'h', 'e', 'a')))) {
        font->vhea = Sfnt_ReadHorizontalHeader(mem, t);
        FontStream_Release(t, nullptr);
    }
    // Runs after both headers are read, and ScaleMetrics accepts a missing one. Only the headers
    // are scaled here, not the advances and bearings read further down.
    if (glyphFormat == 2002) {
        ScaleMetrics(font->hhea);
        ScaleMetrics(font->vhea);
    }
    if (!(t = OpenTable(font, s, SfntTag('m', 'a', 'x', 'p'))))
        FontMemory_Fail(mem, kFontErrorBadData);
    font->maxp = Sfnt_ReadMaxProfile(mem, t);
    FontStream_Release(t, nullptr);

    // Opened by hand rather than through OpenTable because the reader also needs the table's
    // length to work out the number of entries. A font without this table is accepted, as one with
    // CFF outlines has none.
    if (const SfntTableEntry* e = Sfnt_FindTable(font->directory, SfntTag('l', 'o', 'c', 'a'))) {
        t = FontStream_NewSub(mem, s, e->offset, e->length, false, nullptr);
        font->loca = Sfnt_ReadLocations(mem, t, font->head->indexToLocFormat, e->length);
        FontStream_Release(t, nullptr);
    }
    if (const SfntTableEntry* e = Sfnt_FindTable(font->directory, SfntTag('C', 'F', 'F', ' '))) {
        font->cffOffset = e->offset;
        font->cffLength = e->length;
    }
    if (const SfntTableEntry* e = Sfnt_FindTable(font->directory, SfntTag('D', 'S', 'I', 'G'))) {
        font->signatureOffset = e->offset;
        font->signatureLength = e->length;
    }
    if (const SfntTableEntry* e = Sfnt_FindTable(font->directory, SfntTag('s', 'l', 'o', 'c'))) {
        // Read from the font's own stream and not from a sub-stream, so that the stored
        // corrections position remains usable after this parse.
        FontStream_Seek(s, e->offset);
        font->locationSegments = Sfnt_ReadGlyphLocationSegments(mem, s);
    }
    // The stroke style ('ffst', defaults without one unless the font has CFF outlines) and the
    // compact advances ('ffhm', not used outside versions 1.x).
    if ((t = OpenTable(font, s, SfntTag('f', 'f', 's', 't')))) {
        font->strokeStyle = ReadStrokeFontStyle(mem, t, FontStream_Length(t));
        FontStream_Release(t, nullptr);
    } else if (!Sfnt_FindTable(font->directory, SfntTag('C', 'F', 'F', ' '))) {
        font->strokeStyle = ReadStrokeFontStyle(mem, nullptr, 0);
    }
    if ((t = OpenTable(font, s, SfntTag('f', 'f', 'h', 'm')))) {
        font->strokeAdvances = ReadStrokeFontAdvances(mem, t);
        FontStream_Release(t, nullptr);
        // A null result leaves the advance provider as it was.
        if (font->strokeAdvances) {
            font->advanceProvider = &StrokeFontAdvance;
            font->advanceProviderContext = font->strokeAdvances;
        }
    }
    // Embedded bitmaps: the nearest strike may stand in for a size only in fonts without
    // outlines.
    const SfntTableEntry* glyf = Sfnt_FindTable(font->directory, SfntTag('g', 'l', 'y', 'f'));
    // An empty 'glyf' table counts as no outlines, so a font that holds only bitmaps may still use
    // the nearest strike.
    const bool outlines = (glyf && glyf->length > 0) || Sfnt_FindTable(font->directory, SfntTag('C', 'F', 'F', ' '));
    // The second tag is tried only when the first is absent, so t never holds two open streams.
    if ((t = OpenTable(font, s, SfntTag('E', 'B', 'L', 'C'))) || (t = OpenTable(font, s, SfntTag('b', 'l', 'o', 'c')))) {
        font->bitmapLocations = EmbeddedBitmaps_Open(mem, !outlines, t);
        FontStream_Release(t, nullptr);
    }
    if ((t = OpenTable(font, s, SfntTag('E', 'B', 'S', 'C')))) {
        font->bitmapScaling = EmbeddedBitmaps_ReadScaling(mem, t);
        FontStream_Release(t, nullptr);
    }
    const SfntTableEntry* data = Sfnt_FindTable(font->directory, SfntTag('E', 'B', 'D', 'T'));
    if (!data)
        data = Sfnt_FindTable(font->directory, SfntTag('b', 'd', 'a', 't'));
    // Only the range of the bitmap data is noted; no glyph bitmap is read here.
    font->bitmapDataOffset = data ? data->offset : 0;
    font->bitmapDataLength = data ? data->length : 0;
    if (!data) { // strikes without their data draw nothing
        EmbeddedBitmaps_Free(font->bitmapLocations);
        font->bitmapLocations = nullptr;
    }

    // The advance table cannot be read alone: the header gives the number of long metrics and maxp
    // the number of glyphs.
    if (font->hhea && font->maxp) {
        if ((t = OpenTable(font, s, SfntTag('h', 'm', 't', 'x')))) {
            font->hmtx = Sfnt_ReadMetrics(font->hhea->numberOfLongMetrics, mem, t, FontObject_GetGlyphCount(font));
            FontStream_Release(t, nullptr);
            // The hook runs on the finished horizontal metrics; the vertical ones below do not
            // pass through it.
            if (font->metricsHook.function)
                font->metricsHook.function(font->hmtx, mem, FontObject_GetUnitsPerEm(font), &font->metricsHook.data[0]);
        }
    }
    if (font->vhea && font->maxp) {
        if ((t = OpenTable(font, s, SfntTag('v', 'm', 't', 'x')))) {
            font->vmtx = Sfnt_ReadMetrics(font->vhea->numberOfLongMetrics, mem, t, FontObject_GetGlyphCount(font));
            FontStream_Release(t, nullptr);
        }
    }
    const SfntTableEntry* kern = Sfnt_FindTable(font->directory, SfntTag('k', 'e', 'r', 'n'));
    // Kerning is left out for a font with an 'fvar' table, that is a variable font, and for a
    // table of 8 bytes or fewer, which has no room for any pairs.
    if (kern && !Sfnt_FindTable(font->directory, SfntTag('f', 'v', 'a', 'r')) && kern->length > 8) {
        t = FontStream_NewSub(mem, s, kern->offset, kern->length, false, nullptr);
        font->kerning = Kerning_Read(mem, t);
        FontStream_Release(t, nullptr);
    }
    font->underlinePosition = 0;
    font->underlineThickness = 0;
    font->isFixedPitch = 0;
    if ((t = OpenTable(font, s, SfntTag('p', 'o', 's', 't')))) {
        // Skips the version and the italic angle, 4 bytes each, to reach the underline position.
        FontStream_Seek(t, 8);
        font->underlinePosition = int16_t(FontStream_ReadUInt16(t));
        font->underlineThickness = int16_t(FontStream_ReadUInt16(t));
        font->isFixedPitch = FontStream_ReadUInt32(t);
        FontStream_Release(t, nullptr);
    }
    // Without an 'OS/2' table the range takes in all 16-bit codes, so no character is ruled out by
    // it.
    font->firstChar = 0;
    font->lastChar = 0xFFFF;
    if ((t = OpenTable(font, s, SfntTag('O', 'S', '/', '2')))) {
        // The first and last character codes lie at bytes 64 and 66 of the table.
        FontStream_Seek(t, 64);
        font->firstChar = FontStream_ReadUInt16(t);
        font->lastChar = FontStream_ReadUInt16(t);
        FontStream_Release(t, nullptr);
    }
    return 1;
}

// Gives the horizontal adjustment for a glyph pair from the first subtable, and only when that is
// of format 0. In the other cases dx stays 0, and dy is 0 for any pair, so the caller can add both
// without testing for a kerning table.
void FontObject_GetKerning(const FontObject* font, int16_t left, int16_t right, int16_t* dx, int16_t* dy)
{
    *dx = 0;
    *dy = 0;
    const Kerning* kerning = font->kerning;
    if (!kerning || kerning->subtableCount < 1)
        return;
    const KerningSubtable& first = kerning->subtables[0];
    if (first.format == 0 && first.data)
        *dx = Kerning_Find(first.data, left, right);
}

} // namespace ZoText
