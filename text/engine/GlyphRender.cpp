// Rendering one glyph at the scaler's size and transformation: the outline is read, composite
// glyphs are resolved component by component, the points are scaled to 26.6 pixels, the
// advances come from the phantom points, and the scan converter (when the program has one)
// makes the image.
#include "text/engine/EmbeddedBitmaps.h"
#include "text/engine/FixedPoint.h"
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/OutlineScanConverter.h"
#include "text/engine/PfrFont.h"
#include "text/engine/ScanConverter.h"
#include "text/engine/CharacterMap.h"
#include "text/engine/SfntTables.h"
#include "text/engine/StemHinter.h"
#include "text/engine/SubpixelFilter.h"
#include "text/engine/TrueTypeGlyph.h"
#include "text/engine/TrueTypeHinter.h"
#include "text/engine/Type1Font.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace ZoText {

namespace {

// Shared by all scalers and replaced as a whole through SetScanConverter, hence atomic. It may
// hold null, in which case glyphs get metrics but no outline image.
std::atomic<IScanConverter*> gScanConverter{OutlineScanConverter()};

// Shifts through unsigned because coordinates can be negative, and shifting a negative signed
// value left is not defined in older C++ standards.
int32_t ShiftLeft(int32_t v, int bits) { return int32_t(uint32_t(v) << bits); }

// The sum of two transformed coordinates, held at the ends of the range (a skewed matrix of a
// hostile font can take a point past them).
int32_t ClampedSum(int32_t a, int32_t b)
{
    // The lower end is INT32_MIN + 1, which keeps the range symmetric, so a result can be negated
    // without overflow.
    const int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN + 1, INT32_MAX));
}

// The glyphs of the composite chain being rendered, outermost first.
struct ComponentChain
{
    // One entry more than the depth bound, because index 0 holds the requested glyph and the
    // components start at depth 1.
    uint16_t glyphs[kMaxComponentDepth + 1];
    int32_t depth;
    int32_t loads; // components loaded so far at all levels
};

// The scaler's matrix while a component is rendered. RenderComposite puts the component's own
// matrix in the scaler for that time and needs the composite's back afterwards.
struct SavedTransform
{
    int32_t xx, xy, yx, yy, isIdentity;
};

SavedTransform SaveTransform(const GlyphScaler* s) { return {s->xx, s->xy, s->yx, s->yy, s->isIdentity}; }

void RestoreTransform(GlyphScaler* s, const SavedTransform& t)
{
    s->xx = t.xx;
    s->xy = t.xy;
    s->yx = t.yx;
    s->yy = t.yy;
    s->isIdentity = t.isIdentity;
}

// Whether the outline can be grid fitted: TrueType outlines of a usable size, and Type 1
// outlines by their stem hints.
bool CanGridFit(const GlyphScaler* scaler)
{
    const FontObject* font = scaler->font;
    // These two kinds are fitted by stem hints alone, so the tests below on the head table do not
    // apply to them.
    if (font->type1 || font->pfr)
        return font->stemHinter != nullptr;
    if (font->cff)
        return false;
    if (!font->head)
        return false;
    const int16_t format = font->head->glyphDataFormat;
    if (format >= 2000 && format <= 2002)
        return false;
    if (FontObject_FindTable(font, SfntTag('C', 'F', 'F', ' ')))
        return false;
    // Both axes have to reach the font's smallest recommended size: with a lowestRecPPEM of 9, a
    // glyph at 12 by 8 pixels per em is not fitted.
    return scaler->pixelsPerEmX >= font->head->lowestRecPPEM && scaler->pixelsPerEmY >= font->head->lowestRecPPEM;
}

// The font's hinter at the scaler's size, made on the first grid-fitted glyph.
TrueTypeHinting* HinterAtSize(GlyphScaler* scaler)
{
    FontObject* font = scaler->font;
    if (!font->trueTypeHinting)
        font->trueTypeHinting = TrueTypeHinting_New(scaler->memory, font->stream, font);
    TrueTypeHinting* hinter = font->trueTypeHinting;
    // The hinter belongs to the font, not to the scaler, so its flags and size are set again on
    // each call. Bit 0 tells of a rotated or skewed matrix, bit 1 of unequal sizes across and
    // down.
    hinter->global.transformFlags = ((scaler->xy != 0 || scaler->yx != 0) ? 1u : 0u) |
                                    (scaler->pixelsPerEmX != scaler->pixelsPerEmY ? 2u : 0u);
    TrueTypeHinting_SetSize(hinter, scaler->pixelsPerEmX, scaler->pixelsPerEmY);
    return hinter;
}

// Font units to 26.6 pixels. The product is taken in 64 bits and half an em is added to round:
// 1000 units at 12 pixels per em and 2048 units per em give 769024 / 2048, which is 375, or about
// 5.86 pixels. unitsPerEm must not be 0.
int32_t UnitsToPixels26(int32_t units, int32_t ppem, int32_t unitsPerEm)
{
    return int32_t((int64_t(ppem) * units * 64 + unitsPerEm / 2) / unitsPerEm);
}

// The sub-pixel filter's colour cube: the three channel levels (0..12 each) of entry
// 169 r + 13 g + b map to 36 R + 6 G + B of a 6 x 6 x 6 palette (levels 0..5).
constexpr std::array<uint8_t, kColourCubeSize> MakePaletteCube()
{
    std::array<uint8_t, kColourCubeSize> cube{};
    // Each level is rounded from 0..12 to 0..5: 1 gives 11 / 12 = 0, 2 gives 16 / 12 = 1, 6 gives
    // 3 and 12 gives 5. The largest entry is 36 * 5 + 6 * 5 + 5 = 215, so it fits a byte.
    for (int32_t r = 0; r < kColourCubeLevels; ++r)
        for (int32_t g = 0; g < kColourCubeLevels; ++g)
            for (int32_t b = 0; b < kColourCubeLevels; ++b)
                cube[size_t(169 * r + 13 * g + b)] =
                    uint8_t(36 * ((r * 5 + 6) / 12) + 6 * ((g * 5 + 6) / 12) + (b * 5 + 6) / 12);
    return cube;
}

// Built at compile time, so ApplySubpixelFilter can hand it out from any thread without setting it
// up first.
constexpr std::array<uint8_t, kColourCubeSize> kPaletteCube = MakePaletteCube();

// Three times v, held within what the scan converter rejects as too large rather than wrapped.
int32_t TripleClamped(int32_t v)
{
    constexpr int64_t kLimit = int64_t(1) << 30;
    // The product is formed in 64 bits because three times a large coordinate would overflow an
    // int32_t before it could be compared with the limit.
    const int64_t t = int64_t(v) * 3;
    return int32_t(t > kLimit ? kLimit : t < -kLimit ? -kLimit : t);
}

// Drops the glyph and image of the previous render. An image the scaler does not own is only
// forgotten, not released. Clearing the pointers lets this run again without releasing anything
// twice.
void ReleaseOutput(GlyphScaler* scaler)
{
    Glyph_Release(scaler->glyph);
    scaler->glyph = nullptr;
    if (scaler->image && scaler->imageOwned)
        FontMemory_ReleaseScratch(scaler->memory, scaler->image, kScratchImage);
    scaler->image = nullptr;
    scaler->imageOwned = 0;
}

// Declared ahead because the two functions call each other: RenderOutline hands a composite to
// RenderComposite, which renders each component through RenderOutline.
void RenderOutline(GlyphScaler* scaler, uint16_t code, uint8_t level, uint16_t flags, ComponentChain& chain);

// Resolves a composite glyph whose record was just read: renders every component at the next
// depth and merges them; returns the merged glyph (the scaler's glyph).
GlyphRecord* RenderComposite(GlyphScaler* scaler, GlyphRecord* composite, uint16_t flags, bool gridFit,
                             int16_t advanceWidth, ComponentChain& chain)
{
    FontMemory* mem = scaler->memory;
    const FontObject* font = scaler->font;
    // The component records and instructions are taken out of the record and their pointers
    // cleared, so that Glyph_Release leaves them alone. The record itself goes before the
    // components are read, and they are free to use its memory.
    int16_t* components = composite->components;
    const int32_t length = composite->componentLength;
    uint8_t* instructions = composite->instructions;
    const int32_t instructionLength = composite->instructionLength;
    composite->components = nullptr;
    composite->instructions = nullptr;
    Glyph_Release(composite);
    // Each component render starts with ReleaseOutput, which would release the composite's record
    // a second time if the pointer stayed.
    scaler->glyph = nullptr;

    const SavedTransform saved = SaveTransform(scaler);
    // A scaler without an em size gets 2048, which keeps the divisions below from dividing by
    // zero.
    const int32_t unitsPerEm = scaler->unitsPerEm ? scaler->unitsPerEm : 2048;
    GlyphRecord* accumulated = nullptr;
    uint16_t allFlags = 0;
    int32_t i = 0;
    // i counts 16-bit words. A component needs at least three: flags, glyph index and both
    // arguments packed in one word. A record cut short ends the loop, and the components merged
    // until then are kept.
    while (i + 3 <= length) {
        const uint16_t componentFlags = uint16_t(components[i]);
        const uint16_t glyph = uint16_t(components[i + 1]);
        int32_t a, b;
        if (componentFlags & kComponentArgsAreWords) {
            if (i + 4 > length)
                break;
            a = components[i + 2];
            b = components[i + 3];
            i += 4;
        } else {
            // The first argument is the high byte, the second the low one. Offsets are signed and
            // point numbers are not: 0xFE05 gives -2 and 5 as offsets, but 254 and 5 as point
            // numbers.
            const uint16_t both = uint16_t(components[i + 2]);
            if (componentFlags & kComponentArgsAreXY) {
                a = int8_t(both >> 8);
                b = int8_t(both & 0xFF);
            } else {
                a = both >> 8;
                b = both & 0xFF;
            }
            i += 3;
        }
        allFlags |= componentFlags;
        if (componentFlags & kComponentArgsAreXY) {
            // Offsets are scaled by the size alone and are not multiplied by the component's own
            // matrix, which is read only after this. Point numbers must stay as they are.
            a = UnitsToPixels26(a, scaler->pixelsPerEmX, unitsPerEm);
            b = UnitsToPixels26(b, scaler->pixelsPerEmY, unitsPerEm);
        }
        int32_t xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;
        if (componentFlags & kComponentHaveScale) {
            if (i + 1 > length)
                break;
            // The file's scale has 14 fraction bits and the scaler's matrix 16, hence the factor
            // 4: 0x4000 becomes 0x10000, which is 1, and 0x2000 becomes 0x8000, a half.
            xx = yy = int32_t(components[i]) * 4;
            i += 1;
        } else if (componentFlags & kComponentHaveXYScale) {
            if (i + 2 > length)
                break;
            xx = int32_t(components[i]) * 4;
            yy = int32_t(components[i + 1]) * 4;
            i += 2;
        } else if (componentFlags & kComponentHaveTwoByTwo) {
            if (i + 4 > length)
                break;
            // The order matters: the second word is the share of x in the new y and the third the
            // share of y in the new x, matching how RenderOutline applies yx and xy.
            xx = int32_t(components[i]) * 4;
            yx = int32_t(components[i + 1]) * 4;
            xy = int32_t(components[i + 2]) * 4;
            yy = int32_t(components[i + 3]) * 4;
            i += 4;
        }
        // A chain deeper than the bound, or a component that is one of the glyphs it is part
        // of, would never end; more loads than the budget would not end in time.
        if (chain.depth + 1 > kMaxComponentDepth || ++chain.loads > kMaxComponentLoads)
            FontMemory_Fail(mem, kFontErrorNoOutline);
        // Only the glyphs on the way down to this one are compared, so the same component may
        // appear twice side by side, as two dots of an accent do. Entry 0 was set by RenderOutline
        // at depth 0.
        for (int32_t k = 0; k <= chain.depth; ++k)
            if (chain.glyphs[k] == glyph)
                FontMemory_Fail(mem, kFontErrorNoOutline);
        // The component's matrix replaces the composite's instead of being multiplied with it. The
        // composite's own is applied later, to the merged points, when the outer RenderOutline
        // goes on.
        scaler->xx = xx;
        scaler->xy = xy;
        scaler->yx = yx;
        scaler->yy = yy;
        scaler->isIdentity = xx == 0x10000 && xy == 0 && yx == 0 && yy == 0x10000;
        ++chain.depth;
        chain.glyphs[chain.depth] = glyph;
        RenderOutline(scaler, glyph, 0, uint16_t((flags & 0x9D) | 0x0C), chain);
        --chain.depth;
        // Restored before anything else uses the scaler, since HinterAtSize below and the outer
        // RenderOutline both read the matrix and must see the composite's.
        RestoreTransform(scaler, saved);
        GlyphRecord* part = scaler->glyph;
        // Takes the part away from the scaler; otherwise the next component's render would release
        // it, and the first part is the accumulated glyph itself.
        scaler->glyph = nullptr;
        if (!part)
            continue;
        // Offsets snap to whole pixels only in a fitted render; an unfitted one keeps the
        // outline as designed.
        const uint16_t mergeFlags = gridFit ? componentFlags : uint16_t(componentFlags & ~kComponentRoundXYToGrid);
        Glyph_MergeComponent(&accumulated, part, mergeFlags, a, b);
        // The first part became the accumulated glyph and must live on. Later parts were copied
        // into it, so their own records can go.
        if (part != accumulated)
            Glyph_Release(part);
        if (!(componentFlags & kComponentMore))
            break;
    }
    FontMemory_Free(mem, components);
    // With no component rendered the result is an empty glyph that still carries the composite's
    // advance width.
    if (!accumulated)
        accumulated = Glyph_NewEmpty(mem, 0, advanceWidth, 0, 0);
    scaler->glyph = accumulated;
    // The accumulated record can still hold the instructions of its first component, which have
    // already run. They make way for the composite's own, taken out at the top.
    if (accumulated->instructions)
        FontMemory_ReleaseScratch(mem, accumulated->instructions, kScratchInstructions);
    accumulated->instructions = instructions;
    accumulated->instructionLength = instructions ? instructionLength : 0;
    accumulated->contourCount = accumulated->contourCount < 0 ? 0 : accumulated->contourCount;

    const int32_t n = accumulated->pointCount;
    // Unless a component supplies the metrics, origin and advance come from the composite. In a
    // fitted render the advance is rounded to whole pixels: 375 becomes 407 & ~63 = 384, six
    // pixels.
    if (!(allFlags & kComponentUseMyMetrics)) {
        accumulated->fontX[n] = 0;
        accumulated->x[n] = 0;
        accumulated->fontX[n + 1] = advanceWidth;
        int32_t x = UnitsToPixels26(advanceWidth, scaler->pixelsPerEmX, unitsPerEm);
        if (gridFit)
            x = (x + 32) & ~63;
        accumulated->x[n + 1] = x;
    }
    // Merging moved only the scaled points, so the font-unit ones no longer describe the
    // composite. They are worked back before its instructions run: at 12 pixels per em and 2048
    // units per em the factor is 2048 / 768, and 384 becomes 1024 units.
    if (gridFit && !font->type1 && !font->pfr) {
        const int32_t toUnitsX = FixedDiv(unitsPerEm, int32_t(scaler->pixelsPerEmX) * 64);
        const int32_t toUnitsY = FixedDiv(unitsPerEm, int32_t(scaler->pixelsPerEmY) * 64);
        for (int32_t p = 0; p < n + kGlyphPhantomPoints; ++p) {
            accumulated->fontX[p] = int16_t(FixedMul(accumulated->x[p], toUnitsX));
            accumulated->fontY[p] = int16_t(FixedMul(accumulated->y[p], toUnitsY));
        }
        TrueTypeHinting_RunGlyph(HinterAtSize(scaler), accumulated);
    }
    return accumulated;
}

void RenderOutline(GlyphScaler* scaler, uint16_t code, uint8_t level, uint16_t flags, ComponentChain& chain)
{
    FontMemory* mem = scaler->memory;
    FontObject* font = scaler->font;
    const bool gridFit = (flags & kRenderGridFit) && CanGridFit(scaler);
    if (level > 5)
        FontMemory_Fail(mem, kFontErrorBadLevel);
    // Comes before the new glyph is read, because glyph after glyph shares the same scratch slots.
    ReleaseOutput(scaler);
    // FontObject_GetGlyph is given the font but not the scaler, so the current scale is placed on
    // the font before the call.
    font->scaleX = scaler->scaleX;
    font->scaleY = scaler->scaleY;

    const uint16_t index = (flags & kRenderGlyphIndex) ? code : FontObject_CharToGlyph(font, code);
    int16_t advanceWidth = 0;
    FontVerticalOut vertical{};
    GlyphRecord* glyph = FontObject_GetGlyph(font, index, uint8_t(gridFit), &advanceWidth, &vertical);
    // The code below uses glyph without testing it again, so it depends on FontMemory_Fail not
    // returning.
    if (!glyph)
        FontMemory_Fail(mem, kFontErrorNoOutline);
    // Only the requested glyph sets these; its components pass through here too and must not
    // replace the reported index or depth. Entry 0 of the chain is what stops a composite from
    // containing itself.
    if (chain.depth == 0) {
        scaler->glyphIndex = index;
        scaler->bitsPerPixel = level == 0 ? 1 : scaler->greyDepth8 ? 8 : 7;
        chain.glyphs[0] = index;
    }
    scaler->glyph = glyph;
    if (!glyph->pointBlock) {
        // An outline of no contours still carries its metrics in the phantom points.
        Glyph_AllocatePoints(glyph, 0);
        glyph->pointCount = 0;
        glyph->fontX[1] = advanceWidth;
    }

    if (glyph->contourCount < 0) {
        if (gridFit && (font->type1 || font->pfr))
            StemHinter::ResetGlyph(font->stemHinter); // the components are fitted by their own hints
        // The record passed in is released inside, so glyph has to take the returned one before it
        // is used again.
        glyph = RenderComposite(scaler, glyph, flags, gridFit, advanceWidth, chain);
    } else if (gridFit && (font->type1 || font->pfr)) {
        // Fitted by the stems the reader recorded, with the font's zones and widths.
        StemHinter* hinter = font->stemHinter;
        // Scale and font hints are set before each fit. This branch does not scale the points
        // itself: FitGlyph is given the record, and the code below reads the x and y it leaves
        // there.
        StemHinter::SetScale(hinter, scaler->pixelsPerEmX, scaler->pixelsPerEmY);
        if (const Type1Font* t = font->type1)
            StemHinter::SetFontHints(hinter, t->blueCount, t->blueFuzz, t->blueScale, t->blueShift, t->blueValues,
                                     t->stdVW, t->stdHW, t->snapV, t->snapH, t->snapVCount, t->snapHCount);
        else if (const PfrFont* p = font->pfr)
            StemHinter::SetFontHints(hinter, p->blueCount, p->blueFuzz, p->blueScale, p->blueShift, p->blueValues,
                                     p->stdVW, p->stdHW, p->snapV, p->snapH, p->snapVCount, p->snapHCount);
        StemHinter::FitGlyph(hinter, glyph->pointCount, kGlyphPhantomPoints, glyph);
    } else {
        // Scaled and, when grid fitting, fitted by the glyph's instructions.
        for (int32_t p = 0; p < glyph->pointCount + kGlyphPhantomPoints; ++p) {
            // Phantom points are scaled along with the outline, since the advances are later read
            // from them.
            glyph->x[p] = GlyphScaler_Apply(scaler->xScaling, glyph->fontX[p]);
            glyph->y[p] = GlyphScaler_Apply(scaler->yScaling, glyph->fontY[p]);
        }
        if (gridFit)
            TrueTypeHinting_RunGlyph(HinterAtSize(scaler), glyph);
    }

    // Metrics from the phantom points.
    const int32_t n = glyph->pointCount;
    int32_t* x = glyph->x;
    int32_t* y = glyph->y;
    int32_t linearX = ShiftLeft(uint16_t(advanceWidth), 16);
    int32_t verticalLinearY = ShiftLeft(uint16_t(vertical.advanceHeight), 16);
    int32_t linearY = 0, verticalLinearX = 0;
    // Only the requested glyph is moved to its origin; components keep their place for merging.
    // With the origin at 10 and the advance point at 385, the shift gives 0 and 375, and the
    // advance is then rounded to 384, also when the glyph is not fitted.
    if (chain.depth == 0) {
        const int32_t ox = x[n], oy = y[n];
        if (ox || oy)
            for (int32_t p = 0; p < n + kGlyphPhantomPoints; ++p) {
                x[p] -= ox;
                y[p] -= oy;
            }
        x[n] = (x[n] + 32) & ~63;
        x[n + 1] = x[n] + ((x[n + 1] - x[n] + 32) & ~63);
    }
    linearX = FixedMul(linearX, scaler->scaleX);
    verticalLinearY = FixedMul(verticalLinearY, scaler->scaleY);
    // The phantom points go from 6 to 16 fraction bits, so 64 becomes 65536. The matrix then works
    // on them with finer steps and the advances come out in 16.16. The real points stay in 26.6.
    for (int32_t p = n; p < n + kGlyphPhantomPoints; ++p) {
        x[p] = ShiftLeft(x[p], 10);
        y[p] = ShiftLeft(y[p], 10);
    }
    if (!scaler->isIdentity) {
        const bool mixed = scaler->xy != 0 || scaler->yx != 0;
        for (int32_t p = 0; p < n + kGlyphPhantomPoints; ++p) {
            if (mixed) {
                // Both old coordinates are kept first, because the new x is written before the new
                // y is worked out from them.
                const int32_t px = x[p], py = y[p];
                x[p] = ClampedSum(FixedMul(scaler->xy, py), FixedMul(scaler->xx, px));
                y[p] = ClampedSum(FixedMul(scaler->yy, py), FixedMul(scaler->yx, px));
            } else {
                x[p] = FixedMul(scaler->xx, x[p]);
                y[p] = FixedMul(scaler->yy, y[p]);
            }
        }
        // Both linear values are read before any is overwritten. A skewed matrix gives the
        // horizontal advance a y part and the vertical one an x part.
        const int32_t linX = linearX, linY = verticalLinearY;
        linearX = FixedMul(scaler->xx, linX);
        linearY = FixedMul(scaler->yx, linX);
        verticalLinearX = FixedMul(scaler->xy, linY);
        verticalLinearY = FixedMul(scaler->yy, linY);
    }
    scaler->linearAdvanceX = linearX;
    scaler->linearAdvanceY = linearY;
    scaler->verticalLinearAdvanceX = verticalLinearX;
    scaler->verticalLinearAdvanceY = verticalLinearY;
    // The advances are differences of phantom points, so a shift common to both drops out. This
    // has to happen before the points go back to 26.6 below.
    scaler->advanceX = x[n + 1] - x[n];
    scaler->advanceY = y[n + 1] - y[n];
    scaler->verticalAdvanceX = x[n + 2] - x[n + 3];
    scaler->verticalAdvanceY = y[n + 2] - y[n + 3];
    for (int32_t p = n; p < n + kGlyphPhantomPoints; ++p) {
        x[p] >>= 10;
        y[p] >>= 10;
    }
    // Cleared so that a glyph without an image, such as a space, does not keep the size or
    // bearings of the one before.
    scaler->width = scaler->height = scaler->rowBytes = 0;
    scaler->image = nullptr;
    scaler->imageOwned = 0;
    scaler->top = scaler->left = scaler->verticalTop = scaler->verticalLeft = 0;

    // Drop-out control: by the hinter's scan control and type for a fitted glyph, else on with
    // the default type up to 255 pixels.
    glyph->dropoutControl = 1;
    bool rule1 = true, rule2 = false;
    const int32_t threshold = 255;
    if (scaler->pixelsPerEmX > threshold)
        glyph->dropoutControl = 0;
    if (gridFit && font->trueTypeHinting) {
        // The high half of the word holds the type bits: bit 0 allows drop-out control at all,
        // bits 1 and 2 choose the rules. For a fitted glyph this replaces the size test above.
        const uint32_t word = TrueTypeHinting_ScanWord(font->trueTypeHinting);
        const uint32_t type = word >> 16;
        glyph->dropoutControl = (type & 1) && TrueTypeHinting_DropoutOn(word, scaler->pixelsPerEmX,
                                                                      scaler->xy != 0 || scaler->yx != 0,
                                                                      scaler->pixelsPerEmX != scaler->pixelsPerEmY);
        rule1 = (type & 2) != 0;
        rule2 = (type & 4) != 0;
    }

    // Loaded once into a local, so the converter tested for null is the one called even if
    // SetScanConverter runs in between.
    IScanConverter* converter = gScanConverter.load();
    if ((flags & kRenderImage) && n > 0 && glyph->imageMarker <= 0 && converter) {
        bool dropoutA = glyph->dropoutControl, dropoutB = glyph->dropoutControl;
        DropoutCache* cache = scaler->dropoutCache;
        // The cache holds one bit per glyph in each of two maps, set when an earlier render got by
        // without that kind of drop-out control. It is used only for one-bit images under the
        // identity matrix, as other renders could need it where this one does not. Glyph 77 is
        // byte 9, mask 0x20.
        const bool cached = level == 0 && scaler->isIdentity && index < 2048 && cache && index / 8 < cache->bytes;
        const uint8_t bit = uint8_t(1u << (index & 7));
        if (cached) {
            if (cache->bits[0] && (cache->bits[0][index / 8] & bit))
                dropoutA = false;
            if (cache->bits[1] && (cache->bits[1][index / 8] & bit))
                dropoutB = false;
        }
        ScanConverterInput in{};
        in.contourCount = glyph->contourCount;
        in.startPoints = glyph->startPoints;
        in.endPoints = glyph->endPoints;
        in.x = x;
        in.y = y;
        in.onCurve = glyph->onCurve;
        in.level = level;
        in.curveOrder = glyph->curveOrder;
        in.dropoutA = dropoutA;
        in.dropoutB = dropoutB;
        in.rule1 = rule1;
        in.rule2 = rule2;
        in.minOversampling = scaler->minOversampling;
        in.greyDepth8 = scaler->greyDepth8 != 0;
        in.boundsOnly = (flags & kRenderMetricsOnly) != 0;
        // A sub-pixel render samples the outline at three times the resolution across the
        // stripes (0..126 grey, which the filter expects); the points are put back after.
        const uint16_t subpixel = chain.depth == 0 && level > 0 ? uint16_t(flags & kRenderSubpixelMask) : 0;
        // Vertical stripe orders are sampled along y, the others along x. Components never come
        // here as sub-pixel renders, because subpixel is 0 below the requested glyph.
        int32_t* across = (subpixel & (kSubpixelVertical | kSubpixelVerticalReversed)) ? y : x;
        if (subpixel) {
            in.greyDepth8 = false;
            for (int32_t p = 0; p < n; ++p)
                across[p] = TripleClamped(across[p]);
        }
        ScanConverterOutput out{};
        converter->Render(mem, in, &out);
        if (subpixel)
            for (int32_t p = 0; p < n; ++p)
                across[p] /= 3;
        scaler->width = out.width;
        scaler->height = out.height;
        scaler->rowBytes = out.rowBytes;
        scaler->imageOwned = out.imageOwned;
        if (cached) {
            if (!out.usedDropoutA && cache->bits[0])
                cache->bits[0][index / 8] |= bit;
            if (!out.usedDropoutB && cache->bits[1])
                cache->bits[1][index / 8] |= bit;
        }
        // The vertical bearings are measured from the top phantom point, the horizontal ones from
        // the origin. The latter are rounded down to whole pixels, so -10 becomes -64.
        scaler->verticalLeft = out.left26 - x[n + 2];
        scaler->verticalTop = out.top26 - y[n + 2];
        scaler->image = out.image;
        scaler->left = (out.left26 - x[n]) & ~63;
        scaler->top = (out.top26 - y[n]) & ~63;
    }
    // With the keep flag the record stays in scaler->glyph until the next ReleaseOutput;
    // RenderComposite picks up its components there.
    if (!(flags & kRenderKeepGlyph)) {
        Glyph_Release(glyph);
        scaler->glyph = nullptr;
    }
}

// The glyph from an embedded strike at the scaler's size: its image (one bit at level 0, else
// 0..126, or 0..255 with greyDepth8) and its metrics. False when the size or the glyph has no
// strike image; the outline is then rendered.
bool RenderStrikeGlyph(GlyphScaler* scaler, uint16_t code, uint8_t level, uint16_t flags)
{
    FontObject* font = scaler->font;
    // Strike sizes are passed on as uint8_t below, so a size past 255 must be refused here; 300
    // would otherwise look up the strike for 44.
    const int32_t ppemX = scaler->pixelsPerEmX, ppemY = scaler->pixelsPerEmY;
    if (!font->bitmapLocations || ppemX <= 0 || ppemY <= 0 || ppemX > 255 || ppemY > 255)
        return false;
    const uint16_t index = (flags & kRenderGlyphIndex) ? code : FontObject_CharToGlyph(font, code);
    BitmapGlyphLocation at{};
    // Returning false here or below leaves the scaler's earlier output alone, as nothing in it has
    // been changed yet.
    if (!EmbeddedBitmaps_Locate(font->bitmapLocations, font->bitmapScaling, index, uint8_t(ppemX), uint8_t(ppemY), &at))
        return false;
    FontMemory* mem = scaler->memory;
    FontStream* data = FontStream_NewSub(mem, font->stream, font->bitmapDataOffset, font->bitmapDataLength, false, nullptr);
    BitmapGlyphImage image{};
    // A default sub-pixel request widens the strike image three times across, as 0x1000 does;
    // the filter takes the engine's grey scale.
    const bool subpixel = level > 0 && (flags & kRenderSubpixelMask);
    const uint16_t requestFlags = uint16_t((flags & kSubpixelDefault) && !(flags & 0xF000) ? flags | kSubpixelRgb : flags);
    int32_t outputLevel = 0;
    // Level 0 asks for one-bit output. A sub-pixel request gets 126 even with greyDepth8;
    // otherwise a non-zero strikeLevel is used as it stands, and without one the choice is 255 or
    // 126.
    if (level > 0)
        outputLevel = subpixel || scaler->strikeLevel == 0 ? (scaler->greyDepth8 && !subpixel ? 255 : 126)
                                                           : scaler->strikeLevel;
    const bool wantImage = !(flags & kRenderMetricsOnly);
    const bool found = EmbeddedBitmaps_GetBitmap(font->bitmapLocations, font->bitmapScaling, at, data, outputLevel,
                                                 wantImage, level > 0 ? requestFlags : uint16_t(flags & ~kRenderSubpixelMask),
                                                 &image);
    // Released before the result is tested, so that the failing path gives the stream back too.
    FontStream_Release(data, nullptr);
    if (!found)
        return false;
    ReleaseOutput(scaler);
    scaler->glyphIndex = index;
    scaler->image = image.bitmap;
    scaler->imageOwned = image.bitmap != nullptr;
    scaler->width = image.width;
    scaler->height = image.height;
    scaler->rowBytes = image.stride;
    scaler->bitsPerPixel = outputLevel == 0 ? 1 : outputLevel == 126 ? 7 : 8;
    // The strike's metrics are whole pixels: bearings are multiplied by 64 for 26.6 and advances
    // shifted for 16.16, so a bearing of 2 becomes 128 and an advance of 7 becomes 458752. The
    // linear advances take the same rounded values.
    scaler->left = image.horiBearingX * 64;
    scaler->top = image.horiBearingY * 64;
    scaler->advanceX = image.horiAdvance << 16;
    scaler->advanceY = 0;
    scaler->linearAdvanceX = scaler->advanceX;
    scaler->linearAdvanceY = 0;
    scaler->verticalLeft = image.vertBearingX * 64;
    scaler->verticalTop = image.vertBearingY * 64;
    scaler->verticalAdvanceX = 0;
    scaler->verticalAdvanceY = image.vertAdvance << 16;
    scaler->verticalLinearAdvanceX = 0;
    scaler->verticalLinearAdvanceY = scaler->verticalAdvanceY;
    scaler->usedEmbeddedBitmap = 1;
    scaler->hasHorizontalMetrics = 1;
    scaler->hasVerticalMetrics = 1;
    return true;
}

// The glyph from a PFR bitmap strike of exactly the scaler's size: one bit at level 0, else
// bytes of 0 or full coverage (126, or 255 with greyDepth8). False when there is none.
bool RenderPfrStrikeGlyph(GlyphScaler* scaler, uint16_t code, uint8_t level, uint16_t flags)
{
    FontObject* font = scaler->font;
    PfrBitmap bitmap{};
    if (!PfrFont::GetBitmapGlyph(font->pfr, code, (flags & kRenderGlyphIndex) != 0, scaler->pixelsPerEmX,
                                 scaler->pixelsPerEmY, &bitmap))
        return false;
    FontMemory* mem = scaler->memory;
    ReleaseOutput(scaler);
    scaler->glyphIndex = (flags & kRenderGlyphIndex) ? code : PfrFont::GlyphForCode(font->pfr, code);
    const bool wantImage = !(flags & kRenderMetricsOnly) && bitmap.bits;
    scaler->width = bitmap.width;
    scaler->height = bitmap.height;
    // A one-bit image keeps the strike's packed rows. A grey one has a byte per pixel, so its row
    // is as long as the width.
    if (level == 0) {
        scaler->rowBytes = bitmap.rowBytes;
        scaler->bitsPerPixel = 1;
    } else {
        scaler->rowBytes = bitmap.width;
        scaler->bitsPerPixel = scaler->greyDepth8 ? 8 : 7;
    }
    if (wantImage) {
        // rowBytes was set just above for the chosen format, so the same product sizes both kinds
        // of image. An empty bitmap still asks for one byte.
        const uint32_t bytes = uint32_t(scaler->rowBytes) * uint32_t(bitmap.height);
        auto* image = static_cast<uint8_t*>(FontMemory_GetScratch(mem, bytes ? bytes : 1, kScratchImage));
        if (level == 0) {
            std::memcpy(image, bitmap.bits, bytes);
        } else {
            const uint8_t full = scaler->greyDepth8 ? 255 : 126;
            // Bits run from the highest down: column 10 is read from byte 1 of the row with mask
            // 0x20. No grey in between arises, as the strike has one bit per pixel.
            for (int32_t r = 0; r < bitmap.height; ++r)
                for (int32_t c = 0; c < bitmap.width; ++c)
                    image[r * bitmap.width + c] =
                        (bitmap.bits[r * bitmap.rowBytes + c / 8] & (0x80 >> (c & 7))) ? full : 0;
        }
        scaler->image = image;
        scaler->imageOwned = 1;
    }
    // The pixels have been copied by now, and with a metrics-only request they are not needed, so
    // the strike's buffer goes in either case.
    FontMemory_Free(mem, bitmap.bits);
    scaler->left = bitmap.left & ~63;
    scaler->top = bitmap.top & ~63;
    scaler->advanceX = bitmap.advance;
    scaler->advanceY = 0;
    scaler->linearAdvanceX = bitmap.advance;
    scaler->linearAdvanceY = 0;
    scaler->verticalLeft = scaler->verticalTop = 0;
    scaler->verticalAdvanceX = scaler->verticalAdvanceY = 0;
    scaler->verticalLinearAdvanceX = scaler->verticalLinearAdvanceY = 0;
    scaler->usedEmbeddedBitmap = 1;
    scaler->hasHorizontalMetrics = 1;
    scaler->hasVerticalMetrics = 0;
    return true;
}

// The sub-pixel colour filter over the grey image just rendered (three samples per output pixel
// across the stripes), chosen by the request's flags: the image becomes colour-cube indices of
// the narrower (or shorter) size and the metrics follow it.
void ApplySubpixelFilter(GlyphScaler* scaler, uint16_t flags)
{
    // When several order bits are set the first match wins, with the vertical orders before the
    // horizontal ones. The default filter is left when none of the four is set.
    const uint16_t which = (flags & kSubpixelVerticalReversed)   ? kSubpixelVerticalReversed
                           : (flags & kSubpixelVertical)         ? kSubpixelVertical
                           : (flags & kSubpixelBgr)              ? kSubpixelBgr
                           : (flags & kSubpixelRgb)              ? kSubpixelRgb
                                                                 : kSubpixelDefault;
    const bool vertical = which == kSubpixelVertical || which == kSubpixelVerticalReversed;
    SubpixelImage image{};
    image.bitmap = scaler->image;
    image.engineOwned = scaler->image && scaler->imageOwned;
    image.width = scaler->width;
    image.height = scaler->height;
    image.stride = scaler->rowBytes;
    // For vertical stripes the top bearing travels in the verticalLeft field. The block after the
    // filter reads it back from the same field, so the two have to be changed together.
    if (vertical) {
        image.verticalLeft = scaler->top;
        image.verticalTop = scaler->verticalTop;
    } else {
        image.left = scaler->left;
        image.horizontalBearing = scaler->verticalLeft;
        // The default filter takes the advances back from three times the resolution.
        if (which == kSubpixelDefault) {
            // The render left the advances at normal size although the image is three times as
            // wide, so they are tripled for the filter to take back. The product is formed in 64
            // bits and then narrowed.
            image.linearX = int32_t(int64_t(scaler->linearAdvanceX) * 3);
            image.linearY = int32_t(int64_t(scaler->linearAdvanceY) * 3);
            image.advance = int32_t(int64_t(scaler->advanceX) * 3);
        }
    }
    SubpixelFilter_Apply(scaler->memory, &image, which, kPaletteCube.data(), nullptr, nullptr);
    // The image the filter leaves replaces the scaler's, ownership included, so the pointer from
    // before the call must not be used again.
    scaler->image = image.bitmap;
    scaler->imageOwned = image.bitmap != nullptr;
    scaler->width = image.width;
    scaler->height = image.height;
    scaler->rowBytes = image.stride;
    scaler->bitsPerPixel = 8;
    if (vertical) {
        scaler->top = image.verticalLeft;
        scaler->verticalTop = image.verticalTop;
    } else {
        scaler->left = image.left;
        scaler->verticalLeft = image.horizontalBearing;
        if (which == kSubpixelDefault) {
            scaler->linearAdvanceX = image.linearX;
            scaler->linearAdvanceY = image.linearY;
            scaler->advanceX = image.advance;
        }
    }
}

} // namespace

// The converter in use at this moment; it can be null, and another thread can replace it right
// after the call.
IScanConverter* GetScanConverter() { return gScanConverter.load(); }

// Installs a converter and returns the previous one in a single step, so a caller can put it back
// later. Null turns outline images off while metrics go on working. The converter is not owned
// here and has to outlive the renders that use it.
IScanConverter* SetScanConverter(IScanConverter* converter) { return gScanConverter.exchange(converter); }

void GlyphScaler_RenderGlyph(GlyphScaler* scaler, uint16_t code, int32_t offsetX, int32_t offsetY, uint8_t level,
                             uint16_t flags, int* errorOut)
{
    (void)offsetX;
    (void)offsetY;
    FontMemory* mem = scaler->memory;
    // The whole render runs inside the armed call, the state test included, so that a
    // FontMemory_Fail at any depth is handled here and reported through errorOut.
    FontEngine_ArmedVoid(mem, errorOut, [&] {
        if (mem->state != kFontMemorySound)
            FontMemory_Fail(mem, kFontErrorNotSound);
        FontObject* font = scaler->font;
        // Recorded on the font before any glyph is read, since the readers are handed the font and
        // not the request's flags.
        font->gridFitRequested = (flags & kRenderGridFit) ? 1 : 0;
        font->renderLevel = level;
        flags = uint16_t(flags & ~kRenderAccepted);
        scaler->usedEmbeddedBitmap = 0;
        const bool subpixel = level > 0 && (flags & kRenderImage) && (flags & kRenderSubpixelMask);
        // Strikes are tried first, and only when an image is wanted and the scaler allows them. If
        // none fits, control falls through to the outline.
        if ((flags & kRenderImage) && scaler->embeddedBitmaps &&
            (scaler->font->pfr ? RenderPfrStrikeGlyph(scaler, code, level, flags)
                               : RenderStrikeGlyph(scaler, code, level, flags))) {
            // A metrics-only request leaves no image, and the filter is then skipped.
            if (subpixel && scaler->image)
                ApplySubpixelFilter(scaler, flags);
            return;
        }
        // Starts zeroed for each request, so the load budget covers all components of one glyph,
        // however deeply they are nested.
        ComponentChain chain{};
        RenderOutline(scaler, code, level, flags, chain);
        scaler->hasHorizontalMetrics = 1;
        scaler->hasVerticalMetrics = 0;
        if (subpixel && scaler->image)
            ApplySubpixelFilter(scaler, flags);
    });
}

} // namespace ZoText
