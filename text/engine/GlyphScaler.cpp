/*
 * Turns a font, a point-size matrix and a resolution into the numbers that place glyphs on a pixel
 * grid. A scaler is made first, then given a transform, which splits the matrix into a size per
 * axis and a leftover unit-scale matrix; distances are later multiplied by the size and then bent
 * by the matrix. Line metrics, rounding records and the dropout cache are rebuilt from that split,
 * so they hold only for the latest transform. The scaler shares its FontObject and memory context
 * rather than owning them, and writes the current pixel size back into the font. Work that can
 * fail runs inside an armed call that reports through errorOut.
 */
#include "text/engine/GlyphScaler.h"
#include "text/engine/TrueTypeHinter.h"

#include "text/engine/CharacterMap.h"
#include "text/engine/EmbeddedBitmaps.h"
#include "text/engine/FixedPoint.h"
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/Type1Font.h"

#include <cstdlib>
#include <cstring>

namespace ZoText {

namespace {

// A stamp at each end of the struct is compared, so a pointer to something else, or a scaler
// overwritten at either end, is refused before Delete frees what it points to.
bool ScalerIsSound(const GlyphScaler* scaler)
{
    return scaler && scaler->stamp == kGlyphScalerStamp && scaler->endStamp == kGlyphScalerEndStamp;
}

// The pointers are nulled after freeing because both GetName and Delete come through here, and the
// second pass must not free the same strings again.
void FreeNames(GlyphScaler* scaler)
{
    FontMemory_Free(scaler->memory, scaler->nameText8);
    FontMemory_Free(scaler->memory, scaler->nameText16);
    scaler->nameText8 = nullptr;
    scaler->nameText16 = nullptr;
}

void ReleaseImage(GlyphScaler* scaler)
{
    // Only an image marked as owned goes back to the scratch pool; otherwise the pointer is merely
    // dropped.
    if (scaler->image && scaler->imageOwned)
        FontMemory_ReleaseScratch(scaler->memory, scaler->image, kScratchImage);
    scaler->image = nullptr;
    scaler->imageOwned = 0;
}

// A horizontal line has its ascender, descender and gap measured up the y axis and its advance
// along x; a vertical line swaps the two. Choosing the pair of scaling functions once lets the
// same statements serve both. Each result is an (x, y) vector, since a rotation can turn a pure
// height into a sideways offset.
void ScaleLineMetrics(GlyphScaler* scaler, const FontLineMetrics& in, ScalerLineMetrics* out, bool horizontal)
{
    const auto along = horizontal ? &GlyphScaler_ScaleVertical : &GlyphScaler_ScaleHorizontal;
    const auto across = horizontal ? &GlyphScaler_ScaleHorizontal : &GlyphScaler_ScaleVertical;
    out->valid = in.valid;
    along(scaler, in.ascender, &out->ascender.x, &out->ascender.y);
    along(scaler, in.descender, &out->descender.x, &out->descender.y);
    along(scaler, in.lineGap, &out->lineGap.x, &out->lineGap.y);
    across(scaler, in.maxAdvance, &out->maxAdvance.x, &out->maxAdvance.y);
    out->caretRun = in.caretRun;
    out->caretRise = in.caretRise;
    // The caret is a direction, so it takes the matrix but no size. Both products read the input
    // values, not the already changed output. With xy at 0.25, an upright caret of run 0 and rise
    // 1000 becomes run 250.
    if (!scaler->isIdentity) {
        out->caretRun = FixedMul(scaler->xx, in.caretRun) + FixedMul(scaler->xy, in.caretRise);
        out->caretRise = FixedMul(scaler->yx, in.caretRun) + FixedMul(scaler->yy, in.caretRise);
    }
    if (horizontal) {
        along(scaler, in.underlinePosition, &out->underlinePosition.x, &out->underlinePosition.y);
        along(scaler, in.underlineThickness, &out->underlineThickness.x, &out->underlineThickness.y);
    } else {
        // Vertical lines get a zero underline, which also wipes values left by an earlier
        // transform.
        out->underlinePosition = {};
        out->underlineThickness = {};
    }
}

// Where the size's glyphs come from a strike, so do its line metrics (whole pixels, as 16.16):
// ascender, descender and widest glyph, and the caret slope (rise, run). The line gap and the
// underline, which strikes do not carry, stay the outline tables' own.
void TakeStrikeLineMetrics(GlyphScaler* scaler)
{
    const FontObject* font = scaler->font;
    const int32_t ppemX = scaler->pixelsPerEmX, ppemY = scaler->pixelsPerEmY;
    // The strike look-up takes each size as one byte, so only 1 to 255 pixels per em can match.
    // Every early return leaves the outline metrics already scaled by SetTransform in place.
    if (!font->bitmapLocations || ppemX <= 0 || ppemY <= 0 || ppemX > 255 || ppemY > 255)
        return;
    ScaledLineMetrics horizontal{}, vertical{};
    if (!EmbeddedBitmaps_LineMetrics(font->bitmapLocations, font->bitmapScaling, uint8_t(ppemX), uint8_t(ppemY),
                                     &horizontal, &vertical))
        return;
    // Shifting as unsigned keeps negative values well defined: a descender of -3 becomes -196608,
    // which is -3.0.
    const auto whole = [](int32_t v) { return int32_t(uint32_t(v) << 16); };
    ScalerLineMetrics& h = scaler->horizontalLine;
    h.valid = 1;
    // Axes are written directly, without the matrix, because strikes are used only when it is the
    // identity.
    h.ascender = {0, whole(horizontal.ascender)};
    h.descender = {0, whole(horizontal.descender)};
    h.maxAdvance = {whole(horizontal.widthMax), 0};
    h.caretRise = horizontal.caretSlopeNumerator;
    h.caretRun = horizontal.caretSlopeDenominator;
    ScalerLineMetrics& v = scaler->verticalLine;
    v.valid = 1;
    v.ascender = {whole(vertical.ascender), 0};
    v.descender = {whole(vertical.descender), 0};
    v.maxAdvance = {0, whole(vertical.widthMax)};
    v.caretRise = vertical.caretSlopeNumerator;
    v.caretRun = vertical.caretSlopeDenominator;
}

// Keeps two bit planes with one bit per glyph, for at most the first 2048 glyphs. The planes are
// allocated once and reused across transforms, so only the size check below decides when their
// contents expire.
void UpdateDropoutCache(GlyphScaler* scaler)
{
    FontMemory* mem = scaler->memory;
    if (!scaler->dropoutCache) {
        auto* cache = static_cast<DropoutCache*>(FontMemory_Alloc(mem, sizeof(DropoutCache)));
        std::memset(cache, 0, sizeof *cache);
        int32_t glyphs = scaler->font->glyphCount;
        glyphs = glyphs < 0 ? 0 : glyphs > 2048 ? 2048 : glyphs;
        // Rounds up to whole bytes: 10 glyphs take 2 bytes and 2048 take 256. Glyphs past the
        // limit have no bit, so an index must be checked against this count before use.
        cache->bytes = (glyphs + 7) / 8;
        // No real pixel size is -1, so the first call always reaches the clearing step below,
        // which is what zeroes the newly allocated planes.
        cache->sizeX = cache->sizeY = -1;
        scaler->dropoutCache = cache;
        if (cache->bytes > 0) {
            cache->bits[0] = static_cast<uint8_t*>(FontMemory_Alloc(mem, uint32_t(cache->bytes)));
            cache->bits[1] = static_cast<uint8_t*>(FontMemory_Alloc(mem, uint32_t(cache->bytes)));
        }
    }
    DropoutCache* cache = scaler->dropoutCache;
    // Either pixel size changing clears the cache: a glyph that needed no correction at one
    // height may need one at another.
    if (cache->sizeX != scaler->pixelsPerEmX || cache->sizeY != scaler->pixelsPerEmY) {
        cache->sizeX = scaler->pixelsPerEmX;
        cache->sizeY = scaler->pixelsPerEmY;
        for (uint8_t* bits : cache->bits)
            if (bits)
                std::memset(bits, 0, size_t(cache->bytes));
    }
}

// The order matters: the matrix is combined and split first, since hinting, rounding records,
// dropout cache and line metrics all read the sizes that result.
void SetTransform(GlyphScaler* scaler, int32_t setUpNow, int32_t resolutionX, int32_t resolutionY,
                  const int32_t* matrix, int32_t enableEmbeddedBitmaps)
{
    FontMemory* mem = scaler->memory;
    // The matrix is read straight after these checks, so they rely on FontMemory_Fail not
    // returning.
    if (!matrix)
        FontMemory_Fail(mem, kFontErrorNoMatrix);
    if (resolutionX < 1 || resolutionY < 1)
        FontMemory_Fail(mem, kFontErrorBadResolution);
    FontObject* font = scaler->font;
    int32_t xx = matrix[0], xy = matrix[1], yx = matrix[2], yy = matrix[3];
    // A Type 1 font's own matrix goes before the caller's: its scale is the em the reader
    // reports (a matrix of 1/em is the identity), and a skew or rotation in it slants or turns
    // every glyph. (CFF fonts' matrices give only their em.)
    if (const Type1Font* t1 = font->type1) {
        // Brings the font's matrix to a scale where its own em counts as 1.0. With 2000 units per
        // em the factor is 2.0, so a stored 0x8000 becomes 0x10000 and counts as identity.
        const auto normalised = [t1](int32_t m) { return FixedMul(m, FixedDiv(t1->unitsPerEm << 16, 1000 << 16)); };
        const int32_t a = normalised(t1->matrixA), b = normalised(t1->matrixB);
        const int32_t c = normalised(t1->matrixC), d = normalised(t1->matrixD);
        if (a != 0x10000 || b != 0 || c != 0 || d != 0x10000) {
            // (x, y) goes to (a x + c y, b x + d y), then through the caller's matrix.
            const int32_t cxx = FixedMul(xx, a) + FixedMul(xy, b), cxy = FixedMul(xx, c) + FixedMul(xy, d);
            const int32_t cyx = FixedMul(yx, a) + FixedMul(yy, b), cyy = FixedMul(yx, c) + FixedMul(yy, d);
            xx = cxx;
            xy = cxy;
            yx = cyx;
            yy = cyy;
        }
    }
    const uint16_t unitsPerEm = FontObject_GetUnitsPerEm(font);
    scaler->unitsPerEm = unitsPerEm;
    int32_t sx, sy;
    // Each axis size is the length of its matrix column when both off-diagonal terms are set, as
    // in a rotation: xx 0 and yx 12 give 12. With only one set, as in a slant, the diagonal alone
    // is used, so slanting does not enlarge the glyph.
    if (xy != 0 && yx != 0) {
        sx = FixedLength(xx, yx);
        sy = FixedLength(xy, yy);
    } else {
        sx = std::abs(xx);
        sy = std::abs(yy);
    }
    // Points to pixels as 16.16, at 72 points to the inch. At 96 dpi this is 87381, slightly under
    // 4/3 because the division truncates.
    const int32_t dpiX = int32_t(int64_t(resolutionX) * 65536 / 72);
    const int32_t dpiY = int32_t(int64_t(resolutionY) * 65536 / 72);
    scaler->sizeX = FixedMul(sx, dpiX);
    scaler->sizeY = FixedMul(sy, dpiY);
    // Pixels per font unit; an em of 32,768 units or more does not fit the divisor's 16.16
    // form and is divided directly.
    const auto perUnit = [unitsPerEm](int32_t size) {
        return unitsPerEm < 0x8000 ? FixedDiv(size, int32_t(unitsPerEm) * 65536) : size / int32_t(unitsPerEm);
    };
    scaler->scaleX = perUnit(scaler->sizeX);
    scaler->scaleY = perUnit(scaler->sizeY);
    // Rounds to the nearest whole pixel, in 64 bits so that adding the half cannot overflow. A
    // 12-point size at 96 dpi arrives as 1048572, just below 16.0, and still gives 16. The cap at
    // 0x7FFF lets the value fit the scaler's 16-bit fields.
    int32_t ppemX = int32_t((int64_t(scaler->sizeX) + 0x8000) >> 16);
    int32_t ppemY = int32_t((int64_t(scaler->sizeY) + 0x8000) >> 16);
    ppemX = ppemX > 0x7FFF ? 0x7FFF : ppemX;
    ppemY = ppemY > 0x7FFF ? 0x7FFF : ppemY;
    // A size that rounds to zero collapses the matrix. This also keeps a zero sx or sy away from
    // the divisions below, since a zero length always gives zero pixels.
    if (ppemX < 1 || ppemY < 1) {
        xx = xy = yx = yy = 0;
    } else {
        // Dividing each column by its own length leaves only rotation, slant or mirroring. A plain
        // 12-point matrix becomes the identity, while a yy of -12 becomes -1.0 and does not.
        xx = FixedDiv(xx, sx);
        yx = FixedDiv(yx, sx);
        xy = FixedDiv(xy, sy);
        yy = FixedDiv(yy, sy);
    }
    font->pixelsPerEmX = ppemX;
    font->pixelsPerEmY = ppemY;
    scaler->xx = xx;
    scaler->xy = xy;
    scaler->yx = yx;
    scaler->yy = yy;
    scaler->isIdentity = xx == 0x10000 && xy == 0 && yx == 0 && yy == 0x10000;
    scaler->pixelsPerEmX = int16_t(ppemX);
    scaler->pixelsPerEmY = int16_t(ppemY);
    // Hinting is set up only on request and only for a new size. When setUpNow is zero the
    // remembered size stays as it was, so a later call that asks for set-up still does it.
    if (setUpNow && (scaler->hintedSizeX != ppemX || scaler->hintedSizeY != ppemY)) {
        if (font->trueTypeHinting)
            TrueTypeHinting_SetSize(font->trueTypeHinting, ppemX, ppemY);
        scaler->hintedSizeX = ppemX;
        scaler->hintedSizeY = ppemY;
    }
    scaler->xScaling = GlyphScaler_MakeScaling(ppemX, unitsPerEm);
    scaler->yScaling = GlyphScaler_MakeScaling(ppemY, unitsPerEm);
    UpdateDropoutCache(scaler);
    // Integer division makes this 0 until the smaller pixel size reaches 1/32 of the em: with 2048
    // units, 63 pixels give 0 and 64 give 1.
    scaler->minOversampling = (ppemY < ppemX ? ppemY : ppemX) * 64 / (int32_t(unitsPerEm) * 2);

    // Marked invalid before the font is queried, so a failure there cannot leave the previous
    // size's metrics looking current.
    scaler->horizontalLine.valid = 0;
    scaler->verticalLine.valid = 0;
    const bool hasBitmaps = font->pfr || font->bitmapLocations;
    // Bitmaps cannot be rotated or slanted here, so any matrix other than the identity turns them
    // off even when the caller enables them.
    scaler->embeddedBitmaps = enableEmbeddedBitmaps && hasBitmaps && scaler->isIdentity;
    FontLineMetrics horizontal{}, vertical{};
    FontObject_GetLineMetrics(font, &horizontal, &vertical);
    ScaleLineMetrics(scaler, horizontal, &scaler->horizontalLine, true);
    ScaleLineMetrics(scaler, vertical, &scaler->verticalLine, false);
    // Must follow the outline metrics, since it overwrites some of their fields and keeps the
    // rest.
    if (scaler->embeddedBitmaps)
        TakeStrikeLineMetrics(scaler);
}

} // namespace

// Builds the fraction p * 64 / u, which takes font units to 1/64 pixel, and picks the cheapest
// exact way to apply it. 16 pixels over 2048 units reduces to 1/2 and uses a shift (kind 0); 12
// over 1000 reduces to 96/125 and needs a division (kind 1).
ScalingRecord GlyphScaler_MakeScaling(int32_t p, int32_t u)
{
    ScalingRecord record{};
    int32_t n = p * 64, d = u;
    while (n != 0 && d != 0 && (n & 1) == 0 && (d & 1) == 0) {
        n /= 2;
        d /= 2;
    }
    record.scale = FixedDiv(n, d);
    record.kind = 2;
    // A numerator too wide for 16 bits stays kind 2, which multiplies by the 16.16 scale instead.
    // For example, 1001 pixels over 1001 units gives 64064/1001, which has no common factor of two
    // to remove.
    if (n < -32767 || n > 32767 || d <= 0)
        return record;
    record.numerator = int16_t(n);
    // Finds the lowest set bit of the denominator; if nothing is left above it, the denominator is
    // a power of two and a shift can replace the division.
    int16_t shift = 0;
    while (shift < 31 && ((d >> shift) & 1) == 0)
        ++shift;
    record.shift = shift;
    record.half = d >> 1;
    record.denominator = d;
    record.kind = (d >> shift) == 1 ? 0 : 1;
    return record;
}

int32_t GlyphScaler_Apply(const ScalingRecord& record, int32_t v)
{
    switch (record.kind) {
    case 0:
        // Ties round upwards: at 1/2, a value of 3 gives 2 and -3 gives -1. The 64-bit product
        // keeps large inputs from overflowing before the shift.
        return int32_t((int64_t(record.half) + int64_t(record.numerator) * v) >> record.shift);
    case 1: {
        const int64_t e = int64_t(record.numerator) * v;
        // Negative values are rounded as positives and negated, so results mirror around zero,
        // unlike the shift case. At 96/125, 500 gives (62 + 48000) / 125 = 384, or 6 pixels, and
        // -500 gives -384.
        return int32_t(e >= 0 ? (record.half + e) / record.denominator : -((record.half - e) / record.denominator));
    }
    default:
        return FixedMul(record.scale, v);
    }
}

GlyphScaler* GlyphScaler_New(FontMemory* mem, FontObject* font, int* errorOut)
{
    // Without a memory context there is nothing to arm, so this error is written directly.
    if (!mem) {
        if (errorOut)
            *errorOut = kFontErrorNoMemoryContext;
        return nullptr;
    }
    return FontEngine_Armed(mem, errorOut, static_cast<GlyphScaler*>(nullptr), [&] {
        auto* scaler = static_cast<GlyphScaler*>(FontMemory_Alloc(mem, sizeof(GlyphScaler)));
        // Zeroing makes the glyph, image, name and cache pointers null, the state the release
        // helpers and the lazy cache set-up start from.
        std::memset(scaler, 0, sizeof *scaler);
        scaler->stamp = kGlyphScalerStamp;
        scaler->endStamp = kGlyphScalerEndStamp;
        scaler->memory = mem;
        scaler->font = font;
        scaler->fontCount = font->fontCount;
        scaler->isFixedPitch = font->isFixedPitch;
        scaler->firstChar = font->firstChar;
        scaler->lastChar = font->lastChar;
        // -1 matches no pixel size, so the first transform with setUpNow set prepares the hinter.
        scaler->hintedSizeX = scaler->hintedSizeY = -1;
        font->mapPlatform = -1;
        font->mapEncoding = -1;
        return scaler;
    });
}

// The scaler is dereferenced before the armed region begins, so it must not be null.
void GlyphScaler_SetTransform(GlyphScaler* scaler, int32_t setUpNow, int32_t resolutionX, int32_t resolutionY,
                              const int32_t* matrix, int32_t enableEmbeddedBitmaps, int* errorOut)
{
    FontEngine_ArmedVoid(scaler->memory, errorOut,
                         [&] { SetTransform(scaler, setUpNow, resolutionX, resolutionY, matrix, enableEmbeddedBitmaps); });
}

// Levels are cumulative: any level drops the current glyph, above 0 also gives up the image, and
// from 100 the scratch block behind images is freed too.
void GlyphScaler_Purge(GlyphScaler* scaler, int32_t level, int* errorOut)
{
    FontEngine_ArmedVoid(scaler->memory, errorOut, [&] {
        Glyph_Release(scaler->glyph);
        scaler->glyph = nullptr;
        if (level > 0) {
            ReleaseImage(scaler);
            FontMemory* mem = scaler->memory;
            // The image is released first because a block still in use must stay. Blocks of 256
            // bytes or less are kept for reuse.
            if (level >= 100 && mem->scratchBlock[kScratchImage] && mem->scratchFree[kScratchImage] &&
                mem->scratchSize[kScratchImage] > 256) {
                FontMemory_Free(mem, mem->scratchBlock[kScratchImage]);
                mem->scratchBlock[kScratchImage] = nullptr;
                mem->scratchSize[kScratchImage] = 0;
                mem->scratchFree[kScratchImage] = 1;
            }
        }
    });
}

void GlyphScaler_Delete(GlyphScaler* scaler, int* errorOut)
{
    FontMemory* mem = scaler ? scaler->memory : nullptr;
    FontEngine_ArmedVoid(mem, errorOut, [&] {
        if (!ScalerIsSound(scaler))
            FontMemory_Fail(mem, kFontErrorBadScaler);
        Glyph_Release(scaler->glyph);
        scaler->glyph = nullptr;
        ReleaseImage(scaler);
        // This buffer belongs to the font but is freed here, so the FontObject must outlive its
        // scaler.
        FontMemory_Free(mem, scaler->font->nameBuffer);
        scaler->font->nameBuffer = nullptr;
        FreeNames(scaler);
        if (DropoutCache* cache = scaler->dropoutCache) {
            FontMemory_Free(mem, cache->bits[0]);
            FontMemory_Free(mem, cache->bits[1]);
            FontMemory_Free(mem, cache);
        }
        FontMemory_FreeAllScratch(mem);
        // Freed last, because the steps above still read the scaler's fields. The memory context
        // and the font itself remain with the caller.
        FontMemory_Free(mem, scaler);
    });
}

// The strings belong to the scaler and last only until the next GetName or Delete, so a caller
// that needs them longer must copy them.
void GlyphScaler_GetName(GlyphScaler* scaler, int16_t languageId, int16_t nameId, int* errorOut)
{
    FontEngine_ArmedVoid(scaler->memory, errorOut, [&] {
        FreeNames(scaler);
        // Type 1 and bare CFF fonts name themselves from their records, sfnt fonts from their
        // 'name' table.
        FontObject_GetNameString(scaler->font, languageId, nameId, &scaler->nameText8, &scaler->nameText16);
    });
}

uint16_t GlyphScaler_CharToGlyph(GlyphScaler* scaler, uint16_t code, int* errorOut)
{
    return FontEngine_Armed(scaler->memory, errorOut, uint16_t(0),
                            [&] { return FontObject_CharToGlyph(scaler->font, code); });
}

// Leaves the glyph it found in scaler->glyphIndex as well as answering 1 or 0, so a query changes
// the scaler's state.
int32_t GlyphScaler_GlyphExists(GlyphScaler* scaler, uint16_t code, uint16_t flags, int* errorOut)
{
    if (flags & kRenderGlyphIndex) {
        if (errorOut)
            *errorOut = 0;
        // With the index flag set, code is already a glyph number and only its range is checked:
        // 100 glyphs accept 0 to 99. Index 0 counts as existing here, unlike a character that maps
        // to it.
        if (code >= scaler->font->glyphCount) {
            scaler->glyphIndex = 0;
            return 0;
        }
        scaler->glyphIndex = code;
        return 1;
    }
    return FontEngine_Armed(scaler->memory, errorOut, int32_t(0), [&] {
        const uint16_t glyph = FontObject_CharToGlyph(scaler->font, code);
        scaler->glyphIndex = glyph;
        // Glyph 0 is the missing glyph of sfnt fonts; the record-based kinds would answer
        // from their own look-up.
        return glyph != 0 ? 1 : 0;
    });
}

// Takes whole font units and gives 16.16 pixels: 1024 units at a scale of 1/128 give 8.0. The size
// is applied first, then the matrix's x column, so a rotated advance gains a y part. Since v moves
// up 16 bits, it must fit in a signed 16-bit range.
void GlyphScaler_ScaleHorizontal(const GlyphScaler* scaler, int32_t v, int32_t* x, int32_t* y)
{
    const int32_t b = FixedMul(int32_t(uint32_t(v) << 16), scaler->scaleX);
    if (scaler->isIdentity) {
        *x = b;
        *y = 0;
    } else {
        *x = FixedMul(scaler->xx, b);
        *y = FixedMul(scaler->yx, b);
    }
}

// The y-axis counterpart, using scaleY and the xy, yy column. Under a slant with xy at 0.25, a
// height of 8 pixels also shifts 2 pixels in x.
void GlyphScaler_ScaleVertical(const GlyphScaler* scaler, int32_t v, int32_t* x, int32_t* y)
{
    const int32_t b = FixedMul(int32_t(uint32_t(v) << 16), scaler->scaleY);
    if (scaler->isIdentity) {
        *x = 0;
        *y = b;
    } else {
        *x = FixedMul(scaler->xy, b);
        *y = FixedMul(scaler->yy, b);
    }
}

} // namespace ZoText
