/*
 * Opens a font of one of several formats into a single font object and answers questions about
 * glyphs, advances, line metrics and names from it. Opening fills the record with the reader that
 * fits the kind and installs an advance lookup; later calls branch on which reader or table
 * pointers are set. Blocks come from the font's memory context, and the stream is read again
 * whenever an sfnt glyph or name is asked for. Overloads with an error output arm the engine's
 * exit, while the others leave a failure to an armed caller. After a failure caught on the font's
 * context, the font object is gone too.
 */
#include "text/engine/FontObject.h"


#include "text/engine/CffFont.h"
#include "text/engine/CharacterMap.h"
#include "text/engine/CompactGlyph.h"
#include "text/engine/EmbeddedBitmaps.h"
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/Kerning.h"
#include "text/engine/PfrFont.h"
#include "text/engine/SfntTables.h"
#include "text/engine/StemHinter.h"
#include "text/engine/StrokeFont.h"
#include "text/engine/TrueTypeGlyph.h"
#include "text/engine/TrueTypeHinter.h"
#include "text/engine/Type1Font.h"

#include <cstdlib>
#include <cstring>

namespace ZoText {

namespace {

bool IsSfntHeader(uint32_t first)
{
    // The tags 'true' and 'ttcf' are left out on purpose of this test: DetectKind accepts them as
    // TrueType without looking into a directory.
    return first == SfntTag('O', 'T', 'T', 'O') || first == 0x00010000u || first == 0x00020000u;
}

// Reads the directory at the start of s into a throw-away context and tells whether it has
// one of the tags.
bool DirectoryHasAny(FontStream* s, const uint32_t* tags, int count)
{
    int error = 0;
    FontMemory* scratch = FontMemory_CreateDefault(&error);
    if (!scratch) {
        // No scratch context exists to fail on, so the failure is raised on the stream's own
        // context, which the caller has armed.
        FontMemory_Fail(s->memory, error);
        return false;
    }
    bool found = false;
    // The armed entry above destroys only the stream's context. The scratch context therefore has
    // to be destroyed here before the failure goes on, whichever of the two it was raised on.
    try {
        FontStream_Rewind(s);
        SfntDirectory* directory = Sfnt_ReadDirectory(scratch, s);
        for (int i = 0; i < count && !found; ++i)
            found = Sfnt_FindTable(directory, tags[i]) != nullptr;
        Sfnt_DeleteDirectory(directory);
    } catch (const FontEngineFailure&) {
        FontMemory_DestroyAfterError(scratch);
        // The rethrown failure may name the context just destroyed, so a handler may use its code
        // but must not follow its memory pointer.
        throw;
    }
    FontMemory_Destroy(scratch);
    // The directory read moved the stream. DetectKind calls this twice and then reads the head,
    // each time from the start.
    FontStream_Rewind(s);
    return found;
}

// The tests run from the most specific signature to the loosest: sfnt version, collection or
// 'true' tag, PFR, bare CFF, then a Type 1 comment. An sfnt header whose directory has none of the
// wanted tags falls through to the later tests. Each step leaves the stream rewound.
int32_t DetectKind(FontStream* s)
{
    FontStream_Rewind(s);
    const uint32_t first = FontStream_ReadUInt32(s);
    FontStream_Rewind(s);
    if (IsSfntHeader(first)) {
        // Either tag is enough, so a signed font with 'glyf' outlines is also OpenType here. Open
        // therefore looks for 'glyf' before it takes the CFF reader.
        static const uint32_t openType[] = {SfntTag('D', 'S', 'I', 'G'), SfntTag('C', 'F', 'F', ' ')};
        if (DirectoryHasAny(s, openType, 2))
            return kFontKindOpenType;
        // The bitmap tables count as well as 'loca', so that a face with strikes and no outlines
        // is recognised.
        static const uint32_t trueType[] = {SfntTag('l', 'o', 'c', 'a'), SfntTag('s', 'l', 'o', 'c'),
                                            SfntTag('E', 'B', 'D', 'T'), SfntTag('b', 'l', 'o', 'c')};
        if (DirectoryHasAny(s, trueType, 4))
            return kFontKindTrueType;
    }
    if (first == SfntTag('t', 't', 'c', 'f') || first == SfntTag('t', 'r', 'u', 'e'))
        return kFontKindTrueType;
    // Only the first three bytes are compared; the fourth may have any value.
    if ((first >> 8) == ((uint32_t('P') << 16) | (uint32_t('F') << 8) | uint32_t('R')))
        return kFontKindPfr;
    uint8_t head[150];
    FontStream_ReadBytes(s, head, sizeof head);
    FontStream_Rewind(s);
    const uint32_t h = head[2];
    // Byte 2 of a CFF header is its size h, and the name index follows. With one name and one-byte
    // offsets, byte h + 4 is the end offset b of that name, and byte h + b + 4 is the first one
    // after the index, the high byte of the next count. For h = 4 and a name of 6 characters, b is
    // 7 and the byte is at 15. The limits on h and b keep the highest index at 149, the last byte
    // of head.
    if (head[0] == 1 && h <= 145) {
        const uint32_t b = head[h + 4];
        if (b != 0 && b < 146 - h && head[h + b + 4] == 0)
            return kFontKindBareCff;
    }
    // The first '%' need not be at byte 0, since a binary segment header can precede it. That
    // first one decides: without '!' behind it the kind is unknown, and no later '%' is tried.
    for (int i = 0; i < 14; ++i) {
        if (head[i] == '%')
            return head[i + 1] == '!' ? kFontKindType1 : kFontKindUnknown;
    }
    return kFontKindUnknown;
}

uint16_t HmtxAdvance(void* context, uint16_t glyph)
{
    // The context must be the SfntMetrics set together with this function. A glyph past the table
    // has advance 0.
    const auto* metrics = static_cast<const SfntMetrics*>(context);
    return glyph < metrics->glyphCount ? metrics->advances[glyph] : 0;
}

uint16_t UnitsPerEmAdvance(void* context, uint16_t /*glyph*/)
{
    return FontObject_GetUnitsPerEm(static_cast<FontObject*>(context));
}

// Picks the function and its context as a pair. Each lookup casts the context to its own type
// without a check, so the two must always be changed together. The choice reads head, hmtx and
// advanceProvider, and these have to be final before the call.
void ChooseAdvanceLookup(FontObject* font)
{
    if (font->head && font->head->glyphDataFormat == 2002 && font->advanceProvider) {
        // The compact advances of 'ffhm', through the cache.
        font->advanceWidth = &FontObject_CachedAdvanceWidth;
        font->advanceContext = font;
        return;
    }
    if (font->head && font->head->glyphDataFormat == 2002 && !font->advanceProvider && font->hmtx) {
        // Without the private metrics table a 2002 font gives every glyph the em.
        font->advanceWidth = &UnitsPerEmAdvance;
        font->advanceContext = font;
        return;
    }
    if (font->hmtx) {
        font->advanceWidth = &HmtxAdvance;
        font->advanceContext = font->hmtx;
        return;
    }
    // Without 'hmtx' the cached lookup asks the provider, and gives 0 when there is none.
    font->advanceWidth = &FontObject_CachedAdvanceWidth;
    font->advanceContext = font;
}

// The font values a Type 1, bare CFF or PFR font's record gives: units per em, pitch, character
// range and the advance lookup (through the cache).
void OpenRecordFont(FontObject* font)
{
    // The provider and its context are set as a pair, as in ChooseAdvanceLookup. PFR records set
    // no underline values, which stay 0 from the cleared font object.
    if (Type1Font* t = font->type1) {
        font->unitsPerEm = uint16_t(t->unitsPerEm);
        font->isFixedPitch = uint32_t(t->fixedPitch);
        font->firstChar = t->firstChar;
        font->lastChar = t->lastChar;
        font->underlinePosition = int16_t(t->underlinePosition);
        font->underlineThickness = int16_t(t->underlineThickness);
        font->advanceProvider = &Type1Font::GetAdvance;
        font->advanceProviderContext = t;
    } else if (CffFont* c = font->cff) {
        font->unitsPerEm = uint16_t(c->unitsPerEm);
        font->isFixedPitch = uint32_t(c->top.isFixedPitch != 0);
        font->firstChar = c->firstChar;
        font->lastChar = c->lastChar;
        font->underlinePosition = int16_t(c->top.underlinePosition);
        font->underlineThickness = int16_t(c->top.underlineThickness);
        font->advanceProvider = &CffFont::GetAdvance;
        font->advanceProviderContext = c;
    } else if (PfrFont* p = font->pfr) {
        font->unitsPerEm = uint16_t(p->metricsResolution);
        // The flag marks proportional pitch, so a clear bit means a fixed one.
        font->isFixedPitch = (p->physicalFlags & 4) ? 0 : 1;
        font->firstChar = p->firstCode;
        font->lastChar = p->lastCode;
        font->advanceProvider = &PfrFont::GetAdvance;
        font->advanceProviderContext = p;
    }
    font->advanceWidth = &FontObject_CachedAdvanceWidth;
    font->advanceContext = font;
}

// Builds the font object for one kind. Type 1, bare CFF and PFR return from inside the switch with
// values from their own record; the sfnt kinds leave the switch and share the steps after it. A
// failure needs no cleanup here, because the armed entry destroys the whole context.
FontObject* Open(FontMemory* mem, int16_t kind, int32_t fontIndex, FontStream* s, FontStream* aux,
                 const FontMetricsHook* metricsHook, int* errorOut)
{
    auto* font = static_cast<FontObject*>(FontMemory_Alloc(mem, sizeof(FontObject)));
    // FontMemory_Alloc does not clear. Null pointers are how the rest of the code sees which
    // readers and tables a font has.
    std::memset(font, 0, sizeof(FontObject));
    font->stream = s;
    font->auxStream = aux;
    font->memory = mem;
    font->fontCount = 1;
    // Negative values mean that no size or character map has been chosen yet; zero would be a
    // valid platform or encoding.
    font->pixelsPerEmX = -1;
    font->pixelsPerEmY = -1;
    font->mapPlatform = -1;
    font->mapEncoding = -1;
    font->lastChar = 0xFFFF;
    font->strokeWeight = 0x8000;
    font->strokeSecond = 0x8000;
    font->strokeOutline = 1;
    FontObject_SetMetricsHook(font, metricsHook);
    switch (kind) {
    case kFontKindOpenType:
    case kFontKindTrueType:
    case kFontKindTrueTypeAlt:
        Sfnt_ParseTables(font, s, fontIndex);
        // 'glyf' outlines win over CFF ones. When no CFF reader is opened, FontObject_GetGlyph
        // goes on to the sfnt branches.
        if (kind == kFontKindOpenType && font->cffOffset && !FontObject_FindTable(font, SfntTag('g', 'l', 'y', 'f')))
            font->cff = CffFont::OpenInSfnt(mem, s, fontIndex, font->cffOffset, font->cffLength);
        break;
    case kFontKindType1:
        // A kind with a reader fails as the sfnt kinds do, through the exit: a caller can tell
        // a lost context (any kind with a reader) from a kept one (a kind without).
        font->type1 = Type1Font::Open(mem, s, FontStream_Length(s));
        if (!font->type1)
            FontMemory_Fail(mem, kFontErrorBadData);
        OpenRecordFont(font);
        // Comes after OpenRecordFont, which sets the unitsPerEm the hinter is created with.
        font->stemHinter = StemHinter::Create(mem, font->unitsPerEm);
        // For Type 1 the second stream is the metrics text, from which the kerning pairs are
        // taken.
        if (aux) {
            const uint8_t* text = FontStream_GetWholeContents(aux);
            Kerning* kerning = NewAfmKerningTable(font->type1, mem, reinterpret_cast<const char*>(text),
                                                  FontStream_Length(aux));
            // A table without pairs is dropped, so a non-null font->kerning from here has at least
            // one pair.
            if (kerning->subtables[0].data->nPairs == 0)
                Kerning_Delete(kerning);
            else
                font->kerning = kerning;
        }
        font->glyphCount = font->type1->glyphCount;
        return font;
    case kFontKindBareCff:
        font->cff = CffFont::OpenBare(mem, s, fontIndex);
        OpenRecordFont(font);
        font->glyphCount = font->cff->glyphCount;
        return font;
    case kFontKindPfr: {
        PfrFont* pfr = PfrFont::Open(mem, s, fontIndex);
        font->pfr = pfr;
        // A font without characters (no magic, an index past the directory) is refused.
        if (pfr->characterCount <= 0)
            FontMemory_Fail(mem, kFontErrorBadData);
        OpenRecordFont(font);
        // The kerning table moves from the PFR record to the font object. Clearing the record's
        // pointer leaves it with a single owner.
        font->kerning = pfr->kerning;
        pfr->kerning = nullptr;
        font->stemHinter = StemHinter::Create(mem, pfr->metricsResolution);
        font->glyphCount = pfr->characterCount;
        return font;
    }
    default:
        // A kind without a reader gives nothing and the context stays.
        FontMemory_Free(mem, font);
        *errorOut = kFontErrorBadData;
        return nullptr;
    }
    if (font->cff) {
        // An OpenType font with CFF outlines: its advances still come from 'hmtx'.
        font->unitsPerEm = uint16_t(font->cff->unitsPerEm);
        // Must be set before ChooseAdvanceLookup, which reads the provider. The provider is then
        // used only when the font has no 'hmtx'.
        font->advanceProvider = &CffFont::GetAdvance;
        font->advanceProviderContext = font->cff;
    }
    ChooseAdvanceLookup(font);
    // Counted last, because the count depends on which readers and tables were found.
    font->glyphCount = FontObject_GetGlyphCount(font);
    return font;
}

void Delete(FontObject* font)
{
    // Copied first, since the font block that holds the pointer is itself freed at the end. The
    // calls below run for each kind of font, so they are also given the null pointers of readers
    // this font does not have.
    FontMemory* mem = font->memory;
    Type1Font::Close(font->type1);
    CffFont::Close(font->cff);
    PfrFont::Close(font->pfr);
    font->pfr = nullptr;
    StemHinter::Delete(font->stemHinter);
    font->type1 = nullptr;
    font->cff = nullptr;
    font->stemHinter = nullptr;
    TrueTypeHinting_Delete(font->trueTypeHinting);
    font->trueTypeHinting = nullptr;
    Sfnt_ReleaseTables(font);
    CharacterMap_Delete(font->characterMap);
    FontMemory_Free(mem, font->cacheKeys);
    FontMemory_Free(mem, font->cacheValues);
    FontMemory_Free(mem, font);
}

// Doubles the caret vector while both components stay within +-65535 (a zero vector stays).
void ScaleCaret(int32_t* run, int32_t* rise)
{
    // A zero vector would never leave the loop below, as doubling does not change it.
    if (*run == 0 && *rise == 0)
        return;
    // Both parts are doubled together, which keeps the slope. An upright caret (0, 1) ends as (0,
    // 32768), because the next doubling would give 65536.
    while (std::abs(*run * 2) <= 65535 && std::abs(*rise * 2) <= 65535) {
        *run *= 2;
        *rise *= 2;
    }
}

// Serves both 'hhea' and 'vhea', which are read into the same structure. The underline fields are
// left alone, so the caller may set them before.
void FillFromHeader(FontLineMetrics* out, const SfntHorizontalHeader* h)
{
    out->valid = 1;
    out->ascender = h->ascender;
    out->descender = h->descender;
    out->lineGap = h->lineGap;
    out->maxAdvance = int16_t(h->advanceMax);
    out->caretRun = h->caretSlopeRun;
    out->caretRise = h->caretSlopeRise;
    ScaleCaret(&out->caretRun, &out->caretRise);
}

// Reads one glyph through 'loca' and 'glyf'. It returns null when a needed table is absent or the
// index is out of range, and FontObject_GetGlyph then puts an empty glyph in its place. The caller
// must have checked font->head.
GlyphRecord* GetSfntGlyph(FontObject* font, int32_t index, uint8_t hinting, int16_t* advanceOut, FontVerticalOut* verticalOut)
{
    FontMemory* mem = font->memory;
    const SfntTableEntry* glyf = FontObject_FindTable(font, SfntTag('g', 'l', 'y', 'f'));
    // The end of a glyph is the next entry of 'loca', so index + 1 has to exist too: with 5
    // entries the last usable index is 3.
    if (!glyf || !font->loca || !(font->hmtx || font->vmtx) || index < 0 || index >= font->glyphCount ||
        index + 1 >= font->loca->count)
        return nullptr;
    const uint32_t offset = font->loca->offsets[index];
    const uint32_t next = font->loca->offsets[index + 1];
    int16_t lsb = 0;
    // Stands when 'hmtx' is absent or does not cover the glyph.
    int16_t advanceWidth = 2048;
    if (font->hmtx && index < font->hmtx->glyphCount) {
        lsb = font->hmtx->bearings[index];
        advanceWidth = int16_t(font->hmtx->advances[index]);
    }
    int16_t tsb = 0;
    int16_t advanceHeight = 0;
    if (font->vmtx && index < font->vmtx->glyphCount) {
        tsb = font->vmtx->bearings[index];
        advanceHeight = int16_t(font->vmtx->advances[index]);
    } else if (font->vhea) {
        // Without vertical metrics for the glyph, the line height from 'vhea' is used with a tenth
        // of it as bearing: 800, -200 and a gap of 100 give 1100 and 110.
        advanceHeight = int16_t(font->vhea->ascender - font->vhea->descender + font->vhea->lineGap);
        tsb = int16_t(advanceHeight / 10);
    }
    GlyphRecord* glyph;
    if (font->head->glyphDataFormat == 2002) {
        // The private whole-font format has no reader in the engine yet.
        glyph = Glyph_NewEmpty(mem, lsb, advanceWidth, tsb, advanceHeight);
    } else if (offset < next) {
        // The sum is made in 64 bits, as both offsets come from the file and could wrap round to
        // an unrelated place.
        if (uint64_t(glyf->offset) + offset > 0xFFFFFFFFu)
            FontMemory_Fail(mem, kFontErrorBadData);
        FontStream* bytes = FontStream_NewSub(mem, font->stream, glyf->offset + offset, next - offset, true, nullptr);
        if (font->head->glyphDataFormat == 2000) {
            glyph = ReadCompactGlyph(mem, bytes, lsb, advanceWidth, tsb, advanceHeight);
        } else {
            glyph = TrueType_ReadGlyph(bytes, mem, hinting, lsb, advanceWidth, tsb, advanceHeight);
        }
        // The glyph record is complete by now, so the bytes it was read from can go.
        FontStream_Release(bytes, nullptr);
    } else {
        // Equal offsets mark a glyph without an outline, such as a space. Unlike the null return
        // above, it keeps its advance and bearings.
        glyph = Glyph_NewEmpty(mem, lsb, advanceWidth, tsb, advanceHeight);
    }
    *advanceOut = advanceWidth;
    if (verticalOut)
        verticalOut->advanceHeight = advanceHeight;
    return glyph;
}

} // namespace

int32_t FontObject_DetectKind(FontStream* s, int* errorOut)
{
    int error = 0;
    // A failure destroys the stream's context, and with it a stream allocated there.
    const int32_t kind = FontEngine_Armed(s->memory, &error, int32_t(0), [&] { return DetectKind(s); });
    if (errorOut)
        *errorOut = error;
    // One return value carries both results: a failure comes back as its code, 10000 or more, in
    // place of a kind.
    return error ? error : kind;
}

FontObject* FontObject_Open(FontMemory* mem, int16_t kind, int32_t fontIndex, FontStream* s, FontStream* aux,
                            const FontMetricsHook* metricsHook, int* errorOut)
{
    // Without a place for the code the caller could not learn that the context was lost, so
    // nothing is opened. The context is still destroyed, as it is after a failure.
    if (!errorOut) {
        FontMemory_DestroyAfterError(mem);
        return nullptr;
    }
    // FontEngine_Armed writes 0 to *errorOut whenever its body returns normally. The code for a
    // kind without a reader therefore travels in this variable and is written afterwards. After a
    // real failure it is still 0, and the code from the exit stands.
    int kept = 0;
    FontObject* font = FontEngine_Armed(mem, errorOut, static_cast<FontObject*>(nullptr),
                                        [&] { return Open(mem, kind, fontIndex, s, aux, metricsHook, &kept); });
    if (kept)
        *errorOut = kept;
    return font;
}

void FontObject_Delete(FontObject* font, int* errorOut)
{
    if (!font) {
        if (errorOut)
            *errorOut = 0;
        return;
    }
    // Read before the call, because the font no longer exists when the armed entry finishes its
    // bookkeeping on the context.
    FontMemory* mem = font->memory;
    // Without errorOut a failure passes on to an outer armed entry, so such a call belongs inside
    // one.
    FontEngine_ArmedIfAsked(mem, errorOut, 0, [&] {
        Delete(font);
        return 0;
    });
}

int32_t FontObject_GetGlyphCount(const FontObject* font)
{
    if (font->type1)
        return font->type1->glyphCount;
    if (font->pfr)
        return font->pfr->characterCount;
    // Only a bare CFF font is counted by its reader. One inside an sfnt has a directory and is
    // counted through 'maxp'.
    if (font->cff && !font->directory)
        return font->cff->glyphCount;
    if (!font->maxp)
        return 0;
    int32_t count = font->maxp->numGlyphs;
    // A bitmap-only face may carry a placeholder 'loca' over an empty 'glyf': its glyphs are
    // its strikes', as many as 'maxp' says.
    const SfntTableEntry* glyf = FontObject_FindTable(font, SfntTag('g', 'l', 'y', 'f'));
    const bool bitmapOnly = font->bitmapLocations && (!glyf || glyf->length == 0);
    // 'loca' has one entry more than there are glyphs, so a short one lowers the count: with 100
    // glyphs in 'maxp' and 100 entries it becomes 99, while 101 entries leave it at 100.
    if (font->loca && font->loca->count <= count && !bitmapOnly)
        count = font->loca->count - 1;
    return count;
}

// Works the value out once and keeps it in the font, so a later change to head is not seen. The
// result is never 0, which makes it fit as a divisor: a missing or zero header value gives 2048,
// as do fonts with locationSegments.
uint16_t FontObject_GetUnitsPerEm(FontObject* font)
{
    if (font->unitsPerEm)
        return font->unitsPerEm;
    uint16_t units = 2048;
    if (!font->locationSegments && font->head && font->head->unitsPerEm)
        units = font->head->unitsPerEm;
    font->unitsPerEm = units;
    return units;
}

const SfntTableEntry* FontObject_FindTable(const FontObject* font, uint32_t tag)
{
    return Sfnt_FindTable(font->directory, tag);
}

uint16_t FontObject_GetAdvanceWidth(FontObject* font, uint16_t glyph)
{
    // Which lookup runs was settled at opening. A font without one reports 0.
    return font->advanceWidth ? font->advanceWidth(font->advanceContext, glyph) : 0;
}

// A direct-mapped cache in front of the provider. It matches the lookup signature, so
// ChooseAdvanceLookup and OpenRecordFont can install it with the font as context. The arrays are
// made on the first call, so a call can fail through the exit for lack of memory.
uint16_t FontObject_CachedAdvanceWidth(void* context, uint16_t glyph)
{
    auto* font = static_cast<FontObject*>(context);
    if (!font->cacheKeys) {
        // Two bytes for each uint16_t entry.
        font->cacheKeys = static_cast<uint16_t*>(FontMemory_Alloc(font->memory, kAdvanceCacheSize * 2));
        font->cacheValues = static_cast<uint16_t*>(FontMemory_Alloc(font->memory, kAdvanceCacheSize * 2));
        for (int i = 0; i < kAdvanceCacheSize; ++i) {
            // Marks an empty slot. Glyph 0xFFFF matches that mark, so it gets the stored 0 from an
            // untouched slot without a call to the provider.
            font->cacheKeys[i] = 0xFFFF;
            font->cacheValues[i] = 0;
        }
    }
    // Glyphs that differ by a multiple of kAdvanceCacheSize share a slot, and the later one
    // replaces the earlier.
    const int slot = glyph % kAdvanceCacheSize;
    if (font->cacheKeys[slot] == glyph)
        return font->cacheValues[slot];
    const uint16_t value = font->advanceProvider ? font->advanceProvider(font->advanceProviderContext, glyph) : 0;
    font->cacheKeys[slot] = glyph;
    font->cacheValues[slot] = value;
    return value;
}

// Takes the first source the font has, in the order Type 1, PFR, CFF, stroke data, 'glyf'. A
// source that gives no glyph ends in an empty one with zero metrics, so callers get a record even
// for a bad index. This overload arms nothing and is meant to run inside an armed entry.
GlyphRecord* FontObject_GetGlyph(FontObject* font, int32_t glyphIndex, uint8_t hinting, int16_t* advanceOut,
                                 FontVerticalOut* verticalOut)
{
    int16_t advance = 0;
    GlyphRecord* glyph = nullptr;
    if (font->type1) {
        int16_t height = 0;
        // Flexes are straightened by the smaller pixel size when both are set.
        int32_t size = 0;
        // Sizes start at -1, so until both are set the size passed on is 0.
        if (font->pixelsPerEmX > 0 && font->pixelsPerEmY > 0)
            size = font->pixelsPerEmX < font->pixelsPerEmY ? font->pixelsPerEmX : font->pixelsPerEmY;
        // Hinting is switched off by passing no hinter and size 0, not by a flag.
        glyph = Type1Font::BuildGlyph(font->type1, glyphIndex, &advance, &height, hinting ? font->stemHinter : nullptr,
                                      hinting ? size : 0);
        if (verticalOut)
            verticalOut->advanceHeight = height;
    } else if (font->pfr) {
        int32_t units = 0;
        glyph = PfrFont::GetGlyph(font->pfr, glyphIndex, &advance, &units, hinting ? font->stemHinter : nullptr);
        if (verticalOut)
            verticalOut->advanceHeight = int16_t(units);
    } else if (font->cff) {
        int16_t height = 0;
        glyph = CffFont::BuildGlyph(font->cff, glyphIndex, &advance, &height);
        // In an OpenType font the advance is the 'hmtx' one.
        if (font->hmtx && glyphIndex >= 0 && glyphIndex < font->hmtx->glyphCount) {
            advance = int16_t(font->hmtx->advances[glyphIndex]);
            // The glyph record holds the advance too, in the second entry after the outline's
            // points. It has to agree with the value returned through advanceOut.
            glyph->fontX[glyph->pointCount + 1] = advance;
        }
        if (verticalOut)
            verticalOut->advanceHeight = height;
    } else if (font->directory && font->head && font->head->glyphDataFormat == 2002) {
        int16_t height = 0;
        glyph = LoadStrokeGlyph(font, nullptr, glyphIndex, &advance, &height, 0);
        if (verticalOut)
            verticalOut->advanceHeight = height;
    } else if (font->directory && font->head) {
        glyph = GetSfntGlyph(font, glyphIndex, hinting, &advance, verticalOut);
    }
    // Only this path clears the advance. An outline-less glyph from GetSfntGlyph is a real record
    // and keeps its own.
    if (!glyph) {
        glyph = Glyph_NewEmpty(font->memory, 0, 0, 0, 0);
        advance = 0;
        if (verticalOut)
            verticalOut->advanceHeight = 0;
    }
    if (advanceOut)
        *advanceOut = advance;
    // The record holds 16 bits, so the index is cut to its low half: -1 is stored as 0xFFFF.
    glyph->glyphIndex = uint16_t(glyphIndex);
    return glyph;
}

GlyphRecord* FontObject_GetGlyph(FontObject* font, int32_t glyphIndex, uint8_t hinting, int16_t* advanceOut,
                                 FontVerticalOut* verticalOut, int* errorOut)
{
    // On failure the context is destroyed, and the font and glyphs obtained earlier go with it.
    // When called inside another entry armed on the same context, the failure passes to that one
    // instead.
    return FontEngine_Armed(font->memory, errorOut, static_cast<GlyphRecord*>(nullptr),
                            [&] { return FontObject_GetGlyph(font, glyphIndex, hinting, advanceOut, verticalOut); });
}

void FontObject_GetLineMetrics(const FontObject* font, FontLineMetrics* horizontal, FontLineMetrics* vertical)
{
    // Both outputs are cleared first, so valid stays 0 for a direction the font has no header for.
    std::memset(horizontal, 0, sizeof(FontLineMetrics));
    std::memset(vertical, 0, sizeof(FontLineMetrics));
    if (!font->directory) {
        // Type 1 and bare CFF fonts: the reader's metrics.
        int32_t ascent = 0, descent = 0, gap = 0;
        if (font->type1) {
            ascent = font->type1->ascent;
            descent = font->type1->descent;
            gap = font->type1->lineGap;
        } else if (font->cff) {
            ascent = font->cff->ascent;
            descent = font->cff->descent;
            gap = font->cff->lineGap;
        } else if (font->pfr) {
            ascent = font->pfr->ascender;
            descent = font->pfr->descender;
            gap = font->pfr->lineGap;
        } else {
            return;
        }
        horizontal->valid = 1;
        horizontal->ascender = int16_t(ascent);
        horizontal->descender = int16_t(descent);
        horizontal->lineGap = int16_t(gap);
        // These records other than PFR give no widest advance, so the em stands in for it.
        horizontal->maxAdvance = int16_t(font->pfr ? font->pfr->maxSetWidth : font->unitsPerEm);
        // An upright caret, run 0 and rise 1. It is not enlarged by ScaleCaret, as header values
        // are, so only the ratio should be used.
        horizontal->caretRise = 1;
        horizontal->underlinePosition = font->underlinePosition;
        horizontal->underlineThickness = font->underlineThickness;
        return;
    }
    horizontal->underlinePosition = font->underlinePosition;
    horizontal->underlineThickness = font->underlineThickness;
    // A font with a directory but without 'hhea' still reports its underline values, with valid at
    // 0.
    if (font->hhea)
        FillFromHeader(horizontal, font->hhea);
    if (font->vhea)
        FillFromHeader(vertical, font->vhea);
}

// Gives at most one of the two outputs, and both stay null when nothing matches. For an sfnt name
// the buffer comes from the font's memory context, and the caller gives it back there or loses it
// with the context.
void FontObject_GetNameString(FontObject* font, int16_t languageId, int16_t nameId, char** out8, uint16_t** out16)
{
    *out8 = nullptr;
    *out16 = nullptr;
    if (font->pfr) {
        // A PFR font's one name is its identification string.
        if (nameId == 1 || nameId == 4)
            *out8 = PfrFont::CopyIdentification(font->pfr);
        return;
    }
    if (font->type1 || (font->cff && !font->directory)) {
        // Name 1 is the family, 4 the full name.
        const int32_t kind = nameId == 1 ? 3 : nameId == 4 ? 4 : 0;
        *out8 = font->type1 ? Type1Font::ReadName(font->type1, kind) : CffFont::ReadName(font->cff, kind);
        return;
    }
    const SfntTableEntry* entry = FontObject_FindTable(font, SfntTag('n', 'a', 'm', 'e'));
    if (!entry)
        return;
    FontMemory* mem = font->memory;
    // The sub-stream begins at the table, so the positions sought below count from the table's
    // start.
    FontStream* s = FontStream_NewSub(mem, font->stream, entry->offset, entry->length, false, nullptr);
    FontStream_ReadUInt16(s); // format
    const uint32_t count = FontStream_ReadUInt16(s);
    const uint32_t stringOffset = FontStream_ReadUInt16(s);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t start = FontStream_Tell(s);
        const uint16_t platform = FontStream_ReadUInt16(s);
        const uint16_t encoding = FontStream_ReadUInt16(s);
        const uint16_t language = FontStream_ReadUInt16(s);
        const uint16_t name = FontStream_ReadUInt16(s);
        // Only names for the chosen character map's platform and encoding match. While no map is
        // chosen, the stored -1 compares as 0xFFFF.
        if (platform != uint16_t(font->mapPlatform) || encoding != uint16_t(font->mapEncoding) ||
            language != uint16_t(languageId) || name != uint16_t(nameId)) {
            // A record is six 16-bit fields, 12 bytes, of which four have been read. Seeking from
            // start skips the remaining two.
            FontStream_Seek(s, start + 12);
            continue;
        }
        const uint32_t length = FontStream_ReadUInt16(s);
        const uint32_t offset = FontStream_ReadUInt16(s);
        FontStream_Seek(s, stringOffset + offset);
        // Two bytes more than the text leave room for a terminator in either width.
        auto* buffer = static_cast<uint8_t*>(FontMemory_Alloc(mem, length + 2));
        bool wide = false;
        // The width is judged from the bytes: an even length with a zero among the first ten means
        // 16-bit text. "Arial" stored as 00 41 00 72 ... is wide, while "Aria" in single bytes is
        // not. An empty name takes the 8-bit path.
        if (length % 2 == 0) {
            const uint32_t look = length < 10 ? length : 10;
            uint8_t first[10] = {};
            FontStream_ReadBytes(s, first, int32_t(look));
            for (uint32_t b = 0; b < look; ++b)
                wide = wide || first[b] == 0;
            // The look ahead moved the stream, so the text is read again from its first byte.
            FontStream_Seek(s, stringOffset + offset);
        }
        if (wide) {
            auto* text = reinterpret_cast<uint16_t*>(buffer);
            // Read unit by unit, so that the file's byte order is turned into native 16-bit
            // values.
            for (uint32_t u = 0; u < length / 2; ++u)
                text[u] = FontStream_ReadUInt16(s);
            text[length / 2] = 0;
            *out16 = text;
        } else {
            FontStream_ReadBytes(s, buffer, int32_t(length));
            buffer[length] = 0;
            buffer[length + 1] = 0;
            *out8 = reinterpret_cast<char*>(buffer);
        }
        // The first matching record wins.
        break;
    }
    FontStream_Release(s, nullptr);
}

void FontObject_GetNameString(FontObject* font, int16_t languageId, int16_t nameId, char** out8, uint16_t** out16,
                              int* errorOut)
{
    *out8 = nullptr;
    *out16 = nullptr;
    int error = 0;
    FontEngine_ArmedVoid(font->memory, &error, [&] { FontObject_GetNameString(font, languageId, nameId, out8, out16); });
    // The outputs may have been set before the failure, for instance when releasing the stream
    // fails. Their buffer went with the context, so they must not reach the caller.
    if (error) {
        *out8 = nullptr;
        *out16 = nullptr;
    }
    if (errorOut)
        *errorOut = error;
}

void FontObject_SetMetricsHook(FontObject* font, const FontMetricsHook* hook)
{
    if (hook) {
        // The structure is copied, so the caller's own need not outlive the call, though whatever
        // its members point to must.
        font->metricsHook = *hook;
    } else {
        font->metricsHook.first = nullptr;
        font->metricsHook.function = nullptr;
    }
}

} // namespace ZoText
