/*
 * Owns the interpreter's long-lived state for a font and decides when its three kinds of program
 * run. TrueTypeHinting_New sizes the arrays, loads the tables and runs the font program, which
 * must come first because it defines the functions the others call. TrueTypeHinting_SetSize then
 * rescales the control values and runs the control program, whose final graphics state is kept as
 * the default. TrueTypeHinting_RunGlyph starts from that default and lends the glyph's own arrays
 * to zone 1 for the length of the run. The scan word functions read the state left behind to
 * decide on drop-out control.
 */
#include "text/engine/TrueTypeHinter.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/SfntTables.h"

#include <cstring>

namespace ZoText {

namespace {

// A count of zero gives a null pointer rather than an empty block, so the sizes stored beside
// these arrays are what guard their use.
void* AllocateCleared(FontMemory* mem, int64_t bytes)
{
    if (bytes <= 0)
        return nullptr;
    void* p = FontMemory_Alloc(mem, uint32_t(bytes));
    std::memset(p, 0, size_t(bytes));
    return p;
}

// The bytes of table tag, copied; none when the font has no such table. A table outside the
// font's bytes fails with 10025.
uint8_t* ReadTable(FontMemory* mem, FontStream* s, const FontObject* font, uint32_t tag, int32_t* length)
{
    *length = 0;
    const SfntTableEntry* e = FontObject_FindTable(font, tag);
    if (!e)
        return nullptr;
    // The sum is made in 64 bits so that a large offset plus length cannot wrap past the test. The
    // second bound keeps the length positive as an int32_t.
    if (uint64_t(e->offset) + e->length > FontStream_Length(s) || e->length > 0x7FFFFFF0u)
        FontMemory_Fail(mem, kFontErrorBadData);
    if (e->length == 0)
        return nullptr;
    // The substream serves this one copy and is released at once; the returned bytes belong to the
    // caller.
    FontStream* t = FontStream_NewSub(mem, s, e->offset, e->length, false, nullptr);
    auto* bytes = static_cast<uint8_t*>(FontMemory_Alloc(mem, e->length));
    FontStream_ReadBytes(t, bytes, int32_t(e->length));
    FontStream_Release(t, nullptr);
    *length = int32_t(e->length);
    return bytes;
}

void SetDefaultState(TtGraphicsState* gs)
{
    std::memset(gs, 0, sizeof *gs);
    // Distances are 26.6, so 68 is 1 1/16 pixels and the minimum distance of 64 is one pixel.
    gs->controlValueCutIn = 68;
    gs->singleWidthCutIn = 0;
    // The default word splits into control 0x07C0 and type 3, the reverse of how
    // TrueTypeHinting_ScanWord joins them.
    gs->scanControl = uint16_t(kTtDefaultScanWord & 0xFFFF);
    gs->scanType = uint16_t(kTtDefaultScanWord >> 16);
    gs->instructionControl = 0;
    gs->minimumDistance = 64;
    gs->round = &TtRoundToGrid;
    gs->superRoundMask = -64;
    gs->roundPeriod = 64;
    gs->roundPhase = 0;
    gs->roundThreshold = 32;
    gs->deltaBase = 9;
    // A shift of 3 makes the smallest delta step 64 >> 3 = 8, an eighth of a pixel.
    gs->deltaShift = 3;
    gs->angleWeight = 128;
    gs->singleWidthUnits = 0;
    gs->autoFlip = 1;
}

// Twilight points: current x, y, original x, y (32-bit), font-unit x, y (16-bit), flag, touch.
constexpr int32_t kTwilightPointBytes = 4 * 4 + 2 * 2 + 2;

// Carves the block into eight arrays, widest elements first so that each stays aligned. For 10
// points the 16-bit arrays start at byte 160, the flags at 200 and the touch bytes at 210, ending
// at 220.
void LayOutTwilight(TrueTypeHinting* h, int32_t points)
{
    TtZone& z = h->zones[0];
    uint8_t* b = h->twilightBlock;
    z.pointCount = points;
    z.currentX = reinterpret_cast<int32_t*>(b);
    z.currentY = z.currentX + points;
    z.originalX = z.currentY + points;
    z.originalY = z.originalX + points;
    z.fontX = reinterpret_cast<int16_t*>(z.originalY + points);
    z.fontY = z.fontX + points;
    z.onCurve = reinterpret_cast<uint8_t*>(z.fontY + points);
    z.touch = z.onCurve + points;
    h->twilightContour[0] = 0;
    h->twilightContour[1] = 0;
    z.contourCount = points > 0 ? 1 : 0;
    z.contourStarts = &h->twilightContour[0];
    z.contourEnds = &h->twilightContour[1];
}

void RunControlProgram(TrueTypeHinting* h)
{
    TtGlobalState& g = h->global;
    if (!h->controlProgram)
        return;
    g.currentState = g.defaultState;
    // Instctrl has an effect only while this is set, which is the case for the font and control
    // programs.
    g.preProgram = 1;
    g.codeRange = kTtRangeControl;
    h->controlProgramResult =
        TtRunProgram(h->zones, h->controlProgram, h->controlProgram + h->controlProgramLength, &g, nullptr);
    ++h->controlProgramRuns;
    // Glyph programs begin from defaultState, so this copy is how the control program's settings
    // reach them.
    g.defaultState = g.currentState;
}

} // namespace

TrueTypeHinting* TrueTypeHinting_New(FontMemory* mem, FontStream* s, const FontObject* font)
{
    auto* h = static_cast<TrueTypeHinting*>(AllocateCleared(mem, sizeof(TrueTypeHinting)));
    h->memory = mem;
    // No real size matches -1, so the first TrueTypeHinting_SetSize does its full work.
    h->lastPpemX = h->lastPpemY = -1;
    h->unitsPerEm = font->head && font->head->unitsPerEm ? font->head->unitsPerEm : 2048;
    TtGlobalState& g = h->global;
    const SfntMaxProfile* maxp = font->maxp;
    const int32_t stack = maxp ? maxp->maxStackElements : 0;
    const int32_t storage = maxp ? maxp->maxStorage : 0;
    const int32_t functions = maxp ? maxp->maxFunctionDefs : 0;
    const int32_t idefs = maxp ? maxp->maxInstructionDefs : 0;
    const int32_t twilight = maxp ? maxp->maxTwilightPoints : 0;
    const int32_t points = maxp ? (maxp->maxPoints > maxp->maxCompositePoints ? maxp->maxPoints : maxp->maxCompositePoints) : 0;

    g.stack = static_cast<int32_t*>(AllocateCleared(mem, int64_t(stack) * 4));
    g.stackSize = stack;
    g.storage = static_cast<int32_t*>(AllocateCleared(mem, int64_t(storage) * 4));
    g.storageSize = storage;
    g.functions = static_cast<TtFunctionDef*>(AllocateCleared(mem, int64_t(functions) * int64_t(sizeof(TtFunctionDef))));
    g.functionCount = functions;
    g.instructionDefs = static_cast<TtFunctionDef*>(AllocateCleared(mem, int64_t(idefs) * int64_t(sizeof(TtFunctionDef))));
    g.instructionDefCapacity = idefs;
    h->scratchPoints = points + kGlyphPhantomPoints;
    // Nine bytes per point: two 32-bit original coordinates and one touch byte. The four phantom
    // points are already counted in.
    h->scratch = static_cast<uint8_t*>(AllocateCleared(mem, int64_t(h->scratchPoints) * 9));
    h->twilightBlock = static_cast<uint8_t*>(AllocateCleared(mem, int64_t(twilight) * kTwilightPointBytes));
    LayOutTwilight(h, h->twilightBlock ? twilight : 0);
    // The dispatch table has to be in place before the font program runs below.
    TtInstallTables(&g);

    int32_t cvtBytes = 0;
    uint8_t* cvt = ReadTable(mem, s, font, SfntTag('c', 'v', 't', ' '), &cvtBytes);
    // An odd last byte is dropped: 7 bytes give 3 values. Without the table the count is 0 and the
    // loop never reads the null pointer.
    h->cvtCount = cvtBytes / 2;
    h->cvtUnits = static_cast<int16_t*>(AllocateCleared(mem, int64_t(h->cvtCount) * 2));
    for (int32_t i = 0; i < h->cvtCount; ++i)
        h->cvtUnits[i] = int16_t(uint16_t(cvt[2 * i] << 8 | cvt[2 * i + 1]));
    FontMemory_Free(mem, cvt);
    g.cvt = static_cast<int32_t*>(AllocateCleared(mem, int64_t(h->cvtCount) * 4));
    g.cvtSize = h->cvtCount;
    h->controlProgram = ReadTable(mem, s, font, SfntTag('p', 'r', 'e', 'p'), &h->controlProgramLength);
    h->fontProgram = ReadTable(mem, s, font, SfntTag('f', 'p', 'g', 'm'), &h->fontProgramLength);

    SetDefaultState(&g.defaultState);
    g.currentState = g.defaultState;
    g.squareScaling = 1;
    g.xRatio = g.yRatio = 0x10000;
    g.scaleMethod = 2;
    g.scaleFactor = 0;
    // No size is known yet, so this program sees control values that are all still zero.
    if (h->fontProgram) {
        g.preProgram = 1;
        g.codeRange = kTtRangeFont;
        h->fontProgramResult = TtRunProgram(h->zones, h->fontProgram, h->fontProgram + h->fontProgramLength, &g, nullptr);
    }
    return h;
}

void TrueTypeHinting_SetSize(TrueTypeHinting* h, int32_t ppemX, int32_t ppemY)
{
    if (!h || (ppemX == h->lastPpemX && ppemY == h->lastPpemY))
        return;
    h->lastPpemX = ppemX;
    h->lastPpemY = ppemY;
    TtGlobalState& g = h->global;
    g.xRatio = g.yRatio = 0x10000;
    int32_t ppem = ppemX;
    if (ppemX == ppemY) {
        g.squareScaling = 1;
    } else {
        g.squareScaling = 0;
        // The larger size becomes the common scale and the other axis gets a ratio below one. For
        // 20 by 10 ppem the scale is 20 and yRatio is 0x8000.
        if (ppemY < ppemX) {
            ppem = ppemX;
            g.yRatio = FixedDiv(ppemY, ppemX);
        } else {
            ppem = ppemY;
            g.xRatio = FixedDiv(ppemX, ppemY);
        }
    }
    if (ppem < 0)
        ppem = 0;
    // The upper limit keeps both the 16-bit fields and the shift by 16 below within range.
    if (ppem > 0x7FFF)
        ppem = 0x7FFF;
    g.ppem = uint16_t(ppem);
    g.pointSize = int16_t(ppem);
    g.ppemFixed = ppem << 16;
    std::memset(h->perSize, 0, sizeof h->perSize);
    const ScalingRecord r = GlyphScaler_MakeScaling(ppem, h->unitsPerEm);
    g.scaleMethod = r.kind;
    g.scaleMultiplier = r.numerator;
    g.scaleShift = r.shift;
    g.scaleDivisor = r.denominator;
    g.scaleAddend = r.half;
    g.scaleFactor = r.scale;
    // Scaling starts again from the font units, which discards whatever programs wrote into the
    // table at the previous size.
    for (int32_t i = 0; i < h->cvtCount; ++i)
        g.cvt[i] = TtScale(&g, h->cvtUnits[i]);
    if (h->twilightBlock)
        std::memset(h->twilightBlock, 0, size_t(h->zones[0].pointCount) * kTwilightPointBytes);
    // Runs last, because the program reads the new scale and control values and may place twilight
    // points.
    RunControlProgram(h);
}

int32_t TrueTypeHinting_RunGlyph(TrueTypeHinting* h, GlyphRecord* glyph)
{
    if (!h || !glyph || !glyph->instructions || glyph->instructionLength <= 0 || !glyph->x || !glyph->fontX)
        return 0;
    const int32_t n = glyph->pointCount;
    const int32_t total = n + kGlyphPhantomPoints;
    if (total > h->scratchPoints) {
        FontMemory_Free(h->memory, h->scratch);
        // Cleared before the new allocation, so that if this does not return,
        // TrueTypeHinting_Delete will not see a freed pointer.
        h->scratch = nullptr;
        h->scratch = static_cast<uint8_t*>(AllocateCleared(h->memory, int64_t(total) * 9));
        h->scratchPoints = total;
    }
    TtGlobalState& g = h->global;
    TtZone& z = h->zones[1];
    z.currentX = glyph->x;
    z.currentY = glyph->y;
    z.originalX = reinterpret_cast<int32_t*>(h->scratch);
    z.originalY = z.originalX + total;
    z.touch = reinterpret_cast<uint8_t*>(z.originalY + total);
    // Copied before the phantom points are rounded, so the original coordinates keep the unrounded
    // advance.
    std::memcpy(z.originalX, glyph->x, size_t(total) * 4);
    std::memcpy(z.originalY, glyph->y, size_t(total) * 4);
    std::memset(z.touch, 0, size_t(total));
    z.fontX = glyph->fontX;
    z.fontY = glyph->fontY;
    z.onCurve = glyph->onCurve;
    // A composite's negative count becomes 0, which leaves the contour instructions nothing to
    // walk.
    z.contourCount = glyph->contourCount < 0 ? 0 : glyph->contourCount;
    z.contourStarts = glyph->startPoints;
    z.contourEnds = glyph->endPoints;
    z.pointCount = total;
    // The interpreter has one scale for both axes, so the stretch is put into the font coordinates
    // instead. This changes the record's own arrays.
    if (!g.squareScaling) {
        for (int32_t p = 0; p < total; ++p) {
            if (g.xRatio != 0x10000)
                glyph->fontX[p] = int16_t(FixedMul(glyph->fontX[p], g.xRatio));
            if (g.yRatio != 0x10000)
                glyph->fontY[p] = int16_t(FixedMul(glyph->fontY[p], g.yRatio));
        }
    }
    int32_t* x = glyph->x;
    int32_t* y = glyph->y;
    // The distances are taken first and rounded separately, so the hinted width does not depend on
    // where the origin falls. Points at 40 and 670 become 64 and 704, a width of 640; rounding 670
    // by itself would give 640 and a width of 576.
    const int32_t advance = int32_t(uint32_t(x[n + 1]) - uint32_t(x[n]));
    const int32_t height = int32_t(uint32_t(y[n + 3]) - uint32_t(y[n + 2]));
    x[n] = int32_t((uint32_t(x[n]) + 32) & ~63u);
    x[n + 1] = int32_t(uint32_t(x[n]) + ((uint32_t(advance) + 32) & ~63u));
    y[n + 2] = int32_t((uint32_t(y[n + 2]) + 32) & ~63u);
    y[n + 3] = int32_t(uint32_t(y[n + 2]) + ((uint32_t(height) + 32) & ~63u));
    g.currentState = g.defaultState;
    g.preProgram = 0;
    g.codeRange = kTtRangeControl;
    h->glyphProgramResult = TtRunProgram(h->zones, glyph->instructions, glyph->instructions + glyph->instructionLength, &g, nullptr);
    // The zone points at the glyph only while its program runs.
    z = TtZone{};
    return h->glyphProgramResult;
}

void TrueTypeHinting_Delete(TrueTypeHinting* h)
{
    if (!h)
        return;
    // Taken out first, because the record holding the pointer is itself freed last.
    FontMemory* mem = h->memory;
    TtGlobalState& g = h->global;
    FontMemory_Free(mem, g.stack);
    FontMemory_Free(mem, g.storage);
    FontMemory_Free(mem, g.cvt);
    FontMemory_Free(mem, h->cvtUnits);
    FontMemory_Free(mem, g.functions);
    FontMemory_Free(mem, g.instructionDefs);
    FontMemory_Free(mem, h->fontProgram);
    FontMemory_Free(mem, h->controlProgram);
    FontMemory_Free(mem, h->scratch);
    FontMemory_Free(mem, h->twilightBlock);
    FontMemory_Free(mem, h);
}

uint32_t TrueTypeHinting_ScanWord(const TrueTypeHinting* h)
{
    if (!h)
        return kTtDefaultScanWord;
    return uint32_t(h->global.currentState.scanType) << 16 | h->global.currentState.scanControl;
}

// The first tests switch drop-out control on and the later ones can veto it, so their order
// matters. The default control 0x07C0 has threshold 192 and no veto bits: on up to 192 ppem, and
// above that only for a rotated or stretched glyph.
bool TrueTypeHinting_DropoutOn(uint32_t word, int32_t ppem, bool rotated, bool stretched)
{
    const uint32_t control = word & 0xFFFF;
    const uint32_t threshold = control & 0xFF;
    if ((word >> 16) == 0)
        return false;
    bool on = threshold == 0xFF;
    const bool small = threshold == 0xFF || ppem <= int32_t(threshold);
    if ((control & 0x100) && small)
        on = true;
    if ((control & 0x200) && rotated)
        on = true;
    if ((control & 0x400) && stretched)
        on = true;
    if ((control & 0x800) && !small)
        on = false;
    if ((control & 0x1000) && !rotated)
        on = false;
    if ((control & 0x2000) && !stretched)
        on = false;
    return on;
}

} // namespace ZoText
