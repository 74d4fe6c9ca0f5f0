/*
 * Runs one TrueType program and supplies the functions its instruction handlers reach through
 * pointers to round, move, project and read control values. TtRunProgram builds a fresh
 * TtExecContext, records where the code lies, installs the dispatch table and enters a run loop
 * that hands each opcode byte to its handler. RunDefinition enters the same loop again for a
 * function body, so loops nest and each puts back the code bounds it found. Control values,
 * graphics state and code ranges sit in TtGlobalState and outlive the run. A failed check throws
 * through all nested loops back to TtRunProgram.
 */
#include "text/engine/TrueTypeInterpreter.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/TrueTypeMachine.h"

#include <cstring>

namespace ZoText {

using namespace TtMachine;

namespace {

// The error exit of a run: thrown by TtFatalError, caught only by TtRunProgram.
struct TtRunFailure
{
};

// Rounds the magnitude with f and gives the result d's sign; a non-zero d whose rounded value
// changed sign gives 0.
template <class tRound>
int32_t RoundSigned(int32_t d, int32_t c, tRound&& f)
{
    // A compensation can outweigh the distance: for TtRoundToGrid, d = 10 and c = -60 give -64,
    // which becomes 0. A d of 0 is exempt and keeps whatever f returns.
    if (d >= 0) {
        const int32_t r = f(Add(d, c));
        return (d != 0 && r < 0) ? 0 : r;
    }
    // Working on the magnitude makes both signs round alike: on the grid -32 goes to -64 as 32
    // goes to 64, where masking -32 + 32 directly would give 0.
    const int32_t r = Neg(f(Add(Neg(d), c)));
    return r > 0 ? 0 : r;
}

} // namespace

// The throw skips the restore steps of the loops it passes. That does no harm, because the context
// they would repair is local to TtRunProgram.
void TtFatalError(TtExecContext*) { throw TtRunFailure{}; }

// The product is formed in 64 bits before the shift or division. Method 0 with multiplier 3,
// addend 2 and shift 2 turns 1000 into 3002 >> 2 = 750.
int32_t TtScale(const TtGlobalState* g, int32_t v)
{
    switch (g->scaleMethod) {
    case 0:
        return int32_t(uint32_t((int64_t(v) * g->scaleMultiplier + g->scaleAddend) >> g->scaleShift));
    case 1: {
        if (g->scaleDivisor == 0)
            return 0;
        const int64_t e = int64_t(v) * g->scaleMultiplier;
        // Division truncates toward zero, so a negative product is handled as a mirrored positive
        // one. With addend 5 and divisor 10, a product of 15 gives 2 and -15 gives -2.
        return int32_t(uint32_t(e >= 0 ? (g->scaleAddend + e) / g->scaleDivisor : -((g->scaleAddend - e) / g->scaleDivisor)));
    }
    default:
        return FixedMul(v, g->scaleFactor);
    }
}

// --- Rounding ---------------------------------------------------------------------------

int32_t TtRoundToGrid(TtExecContext*, int32_t d, int32_t c)
{
    // Distances are 26.6, so 64 is one pixel and adding 32 before the mask rounds to the nearest:
    // 31 gives 0, 32 gives 64.
    return RoundSigned(d, c, [](int32_t v) { return int32_t(uint32_t(Add(v, 32)) & ~63u); });
}

// Results lie in the middle of a pixel: 10 gives 32 and 70 gives 96. RoundSigned does not fit
// here, since a result that changed sign must become the nearest half, 32 or -32, and not 0.
int32_t TtRoundToHalfGrid(TtExecContext*, int32_t d, int32_t c)
{
    const auto f = [](int32_t v) { return Add(int32_t(uint32_t(v) & ~63u), 32); };
    if (d >= 0) {
        const int32_t r = f(Add(d, c));
        return (d != 0 && r < 0) ? 32 : r;
    }
    const int32_t r = Neg(f(Add(Neg(d), c)));
    return r > 0 ? -32 : r;
}

int32_t TtRoundToDoubleGrid(TtExecContext*, int32_t d, int32_t c)
{
    return RoundSigned(d, c, [](int32_t v) { return int32_t(uint32_t(Add(v, 16)) & ~31u); });
}

int32_t TtRoundDownToGrid(TtExecContext*, int32_t d, int32_t c)
{
    return RoundSigned(d, c, [](int32_t v) { return int32_t(uint32_t(v) & ~63u); });
}

int32_t TtRoundUpToGrid(TtExecContext*, int32_t d, int32_t c)
{
    // Adding 63 lifts any started pixel to the next one, while whole pixels stay: 1 gives 64 and
    // 64 gives 64.
    return RoundSigned(d, c, [](int32_t v) { return int32_t(uint32_t(Add(v, 63)) & ~63u); });
}

int32_t TtRoundOff(TtExecContext*, int32_t d, int32_t) { return d; }

int32_t TtSuperRound(TtExecContext* ctx, int32_t d, int32_t c)
{
    const TtGraphicsState& gs = ctx->global->currentState;
    const int32_t phase = gs.roundPhase, threshold = gs.roundThreshold, mask = gs.superRoundMask;
    // The phase is taken off before the mask and put back after it, so results are multiples of
    // the period shifted by the phase. With phase 16, threshold 32 and mask ~63, 50 becomes 66,
    // then 64, then 80.
    const auto f = [&](int32_t v) { return Add(phase, int32_t(uint32_t(Sub(Add(v, threshold), phase)) & uint32_t(mask))); };
    if (d >= 0) {
        const int32_t r = f(Add(d, c));
        return (d != 0 && r < 0) ? phase : r;
    }
    const int32_t r = Neg(f(Add(Neg(d), c)));
    return r > 0 ? Neg(phase) : r;
}

int32_t TtSuperRound45(TtExecContext* ctx, int32_t d, int32_t c)
{
    const TtGraphicsState& gs = ctx->global->currentState;
    const int32_t phase = gs.roundPhase, threshold = gs.roundThreshold;
    const int32_t period = gs.period45 >> 14;
    const auto f = [&](int32_t v) {
        // This period need not be a power of two, so a mask alone cannot find its multiples. The
        // value is divided into periods, the fraction of the 26.6 quotient is cut, and the rest is
        // multiplied back. With a period of 0.7071 pixel and no phase or threshold, 100 is 1.0
        // pixel and 36 more: about 141 in periods, cut to 128, or two periods.
        const int32_t q = int32_t(uint32_t(FixedDiv(Sub(Add(v, threshold), phase), period)) & ~63u);
        return Add(phase, FixedMul(q, period));
    };
    if (d >= 0) {
        const int32_t r = f(Add(d, c));
        return (d != 0 && r < 0) ? phase : r;
    }
    const int32_t r = Neg(f(Add(Neg(d), c)));
    return r > 0 ? Neg(phase) : r;
}

// --- Moving and projecting -----------------------------------------------------------------

void TtMovePointX(TtExecContext* c, TtZone* zone, int32_t point, int32_t d)
{
    CheckPoint(c, zone, point);
    zone->currentX[point] = Add(zone->currentX[point], d);
    // The point counts as touched even when the distance is 0.
    zone->touch[point] |= kTtTouchX;
}

void TtMovePointY(TtExecContext* c, TtZone* zone, int32_t point, int32_t d)
{
    CheckPoint(c, zone, point);
    zone->currentY[point] = Add(zone->currentY[point], d);
    zone->touch[point] |= kTtTouchY;
}

void TtMovePoint(TtExecContext* c, TtZone* zone, int32_t point, int32_t d)
{
    CheckPoint(c, zone, point);
    int32_t dx, dy;
    if (c->fdotp == 0x4000) {
        dx = FixedMul2Dot14(d, c->freeX);
        dy = FixedMul2Dot14(d, c->freeY);
    } else {
        // The point must travel along the freedom vector until its projection has changed by d,
        // hence the division by fdotp. Four extra bits are carried through and shifted out at the
        // end. With freeX 0x4000, fdotp 0x2000 and d = 64, dx is 128, whose projection at one half
        // is 64 again.
        dx = int32_t(Add(FixedMul(d, FixedDiv(Shl(c->freeX, 4), c->fdotp)), 4)) >> 4;
        dy = int32_t(Add(FixedMul(d, FixedDiv(Shl(c->freeY, 4), c->fdotp)), 4)) >> 4;
    }
    // An axis with no freedom is neither moved nor marked as touched.
    if (c->freeX != 0) {
        zone->currentX[point] = Add(zone->currentX[point], dx);
        zone->touch[point] |= kTtTouchX;
    }
    if (c->freeY != 0) {
        zone->currentY[point] = Add(zone->currentY[point], dy);
        zone->touch[point] |= kTtTouchY;
    }
}

int32_t TtProjectX(TtExecContext*, int32_t dx, int32_t) { return dx; }

int32_t TtProjectY(TtExecContext*, int32_t, int32_t dy) { return dy; }

int32_t TtProject(TtExecContext* c, int32_t dx, int32_t dy)
{
    return Add(FixedMul2Dot14(dx, c->projX), FixedMul2Dot14(dy, c->projY));
}

int32_t TtDualProject(TtExecContext* c, int32_t dx, int32_t dy)
{
    return Add(FixedMul2Dot14(dx, c->dualX), FixedMul2Dot14(dy, c->dualY));
}

void TtComputeFdotP(TtExecContext* c)
{
    const int32_t y = (int32_t(c->freeY) * c->projY + 0x2000) >> 14;
    const int32_t x = (int32_t(c->freeX) * c->projX + 0x2000) >> 14;
    int32_t f = x + y;
    // TtMovePoint divides by this value, so nearly perpendicular vectors would throw points far
    // away, and perpendicular ones would divide by zero. The smallest magnitude let through, 1024,
    // limits the factor for unit vectors to 16.
    if (f > -1024 && f < 1024)
        f = f < 0 ? -0x4000 : 0x4000;
    c->fdotp = f;
}

// --- Control values ------------------------------------------------------------------------

int32_t TtAspectRatio(TtExecContext* c)
{
    const TtGlobalState* g = c->global;
    if (c->projY == 0)
        return g->xRatio;
    if (c->projX == 0)
        return g->yRatio;
    // The squares of a unit vector's parts add up to about 1, so they serve as weights. At 45
    // degrees both are 0x2000 and the result is the mean of the two ratios.
    const int32_t yy = (int32_t(c->projY) * c->projY + 0x2000) >> 14;
    const int32_t xx = (int32_t(c->projX) * c->projX + 0x2000) >> 14;
    return Add(FixedMul2Dot14(g->yRatio, int16_t(yy)), FixedMul2Dot14(g->xRatio, int16_t(xx)));
}

int32_t TtReadCvt(TtExecContext* c, int32_t index)
{
    CheckCvt(c, index);
    return c->global->cvt[index];
}

int32_t TtReadCvtScaled(TtExecContext* c, int32_t index)
{
    CheckCvt(c, index);
    // One extra bit is kept through the multiplication so that the final shift rounds: a value of
    // 5 at ratio 0.5 gives 10, 5, then 6 >> 1 = 3.
    return Add(FixedMul(Shl(c->global->cvt[index], 1), TtAspectRatio(c)), 1) >> 1;
}

int32_t TtGetSingleWidth(TtExecContext* c) { return c->global->currentState.singleWidth; }

int32_t TtGetSingleWidthScaled(TtExecContext* c)
{
    return FixedMul(c->global->currentState.singleWidth, TtAspectRatio(c));
}

void TtAddToCvt(TtExecContext* c, TtZone*, int32_t index, int32_t delta)
{
    CheckCvt(c, index);
    c->global->cvt[index] = Add(c->global->cvt[index], delta);
}

int32_t TtCurrentPpem(TtExecContext* c)
{
    const TtGlobalState* g = c->global;
    if (g->squareScaling)
        return g->ppem;
    // Without square scaling the answer depends on the projection vector and can change within one
    // program.
    return Add(FixedMul(Shl(g->ppem, 1), TtAspectRatio(c)), 1) >> 1;
}

// --- Run loops -----------------------------------------------------------------------------

void TtExecLoop(TtExecContext* c, const uint8_t* start, const uint8_t* end)
{
    const uint8_t* savedIp = c->ip;
    const uint8_t* savedStart = c->codeStart;
    const uint8_t* savedEnd = c->codeEnd;
    c->codeStart = start;
    c->codeEnd = end;
    c->ip = start;
    const TtHandler* dispatch = c->global->dispatch;
    while (c->ip < end) {
        // The count lives in the context and is not reset by nested loops, so function bodies draw
        // on the same budget as their caller.
        if (++c->instructionCount > c->instructionLimit)
            TtFatalError(c);
        c->opcode = *c->ip++;
        dispatch[c->opcode](c);
        // A handler may move ip, so it is checked before the next fetch. Standing exactly at end
        // is the normal finish.
        if (c->ip < start || c->ip > end)
            TtFatalError(c);
    }
    c->ip = savedIp;
    c->codeStart = savedStart;
    c->codeEnd = savedEnd;
}

void TtExecLoopTraced(TtExecContext* c, const uint8_t* start, const uint8_t* end)
{
    const uint8_t* savedIp = c->ip;
    const uint8_t* savedStart = c->codeStart;
    const uint8_t* savedEnd = c->codeEnd;
    c->codeStart = start;
    c->codeEnd = end;
    c->ip = start;
    const TtHandler* dispatch = c->global->dispatch;
    while (c->ip < end) {
        const TtRoundFn r = c->global->currentState.round;
        c->roundState = r == &TtRoundToHalfGrid ? 0
                      : r == &TtRoundToGrid     ? 1
                      : r == &TtRoundToDoubleGrid ? 2
                      : r == &TtRoundDownToGrid ? 3
                      : r == &TtRoundUpToGrid   ? 4
                      : r == &TtRoundOff        ? 5
                      : r == &TtSuperRound      ? 6
                      : r == &TtSuperRound45    ? 7
                                                : -1;
        if (c->trace)
            c->trace(c);
        // The hook may clear trace to stop the run. Enclosing loops then stop the same way before
        // their next instruction, and the bounds are still restored.
        if (!c->trace)
            break;
        if (++c->instructionCount > c->instructionLimit)
            TtFatalError(c);
        c->opcode = *c->ip++;
        dispatch[c->opcode](c);
        if (c->ip < start || c->ip > end)
            TtFatalError(c);
    }
    c->ip = savedIp;
    c->codeStart = savedStart;
    c->codeEnd = savedEnd;
}

void TtMachine::RunDefinition(TtExecContext* c, const TtFunctionDef& def)
{
    if (!def.defined || def.codeRange >= kTtCodeRanges)
        TtFatalError(c);
    const TtCodeRange& range = c->global->codeRanges[def.codeRange];
    // The whole body must lie inside its range; the sum is 64-bit so that a large offset cannot
    // wrap. Offset 90 with length 20 fails in a range of 100. A null base means that the range
    // holds no code now.
    if (!range.base || def.offset < 0 || int64_t(def.offset) + def.length > range.length)
        TtFatalError(c);
    if (c->callDepth >= kTtMaxCallDepth)
        TtFatalError(c);
    ++c->callDepth;
    const uint8_t savedRange = c->currentRange;
    c->currentRange = def.codeRange;
    const uint8_t* body = range.base + def.offset;
    // Going through runLoop keeps a traced run traced inside functions.
    c->runLoop(c, body, body + def.length);
    c->currentRange = savedRange;
    --c->callDepth;
}

int32_t TtRunProgram(TtZone* zones, const uint8_t* codeStart, const uint8_t* codeEnd, TtGlobalState* g, TtTraceHook trace)
{
    TtExecContext c;
    // Zero is the wanted start for the counters, the reference points and the y parts of the
    // vectors; loop = 0 means one repetition.
    std::memset(&c, 0, sizeof c);
    c.zones = zones;
    c.global = g;
    TtZone* start = g->preProgram ? &zones[0] : &zones[1];
    c.zp0 = c.zp1 = c.zp2 = start;
    // Vectors and function pointers must agree: all start on the x axis, where fdotp is 1.0.
    c.projX = c.freeX = c.dualX = 0x4000;
    c.fdotp = 0x4000;
    c.project = &TtProjectX;
    c.dualProject = &TtProjectX;
    c.move = &TtMovePointX;
    c.readCvt = &TtReadCvt;
    c.singleWidth = &TtGetSingleWidth;
    c.trace = trace;

    if (g->codeRange != kTtRangeFont) {
        // Sizes too small to hint count as success without running anything, and the recorded code
        // ranges stay as they were. The font program skips these tests because it does not depend
        // on a size.
        if (g->ppem < 2)
            return 0;
        if (!g->squareScaling) {
            c.readCvt = &TtReadCvtScaled;
            c.singleWidth = &TtGetSingleWidthScaled;
            if (FixedMul(g->ppemFixed, g->xRatio) <= 0x10000 || FixedMul(g->ppemFixed, g->yRatio) <= 0x10000)
                return 0;
        }
        if (!g->preProgram && g->currentState.singleWidthUnits != 0)
            g->currentState.singleWidth = TtScale(g, g->currentState.singleWidthUnits);
    }
    c.sp = 0;
    const uint8_t range = g->codeRange == kTtRangeFont ? kTtRangeFont : g->preProgram ? kTtRangeControl : kTtRangeGlyph;
    if (codeEnd < codeStart)
        codeEnd = codeStart;
    // RunDefinition finds bodies through this base, so it must be set before the loop starts.
    // Entries of the font and control value programs remain after the run, so their bytes must
    // stay in memory while their functions can be called.
    g->codeRanges[range].base = codeStart;
    g->codeRanges[range].length = int32_t(codeEnd - codeStart);
    c.currentRange = range;
    // A glyph of 50 points with 200 bytes of code may run 100,000 + 1,000 * 250 = 350,000
    // instructions.
    c.instructionLimit = range == kTtRangeGlyph ? TtGlyphProgramBudget(zones[1].pointCount, int32_t(codeEnd - codeStart))
                                                : kTtMaxInstructions;
    g->instructionDefCount = 0;
    TtInstallTables(g);
    c.runLoop = trace ? &TtExecLoopTraced : &TtExecLoop;
    try {
        c.runLoop(&c, codeStart, codeEnd);
    } catch (const TtRunFailure&) {
        // The failed run clears the entry too, so a definition left pointing into this glyph's
        // code meets the null base check in RunDefinition.
        if (range == kTtRangeGlyph)
            g->codeRanges[kTtRangeGlyph] = TtCodeRange{nullptr, 0};
        return kTtErrorFatal;
    }
    // A glyph's code is gone after its run: functions it defined cannot be called later.
    if (range == kTtRangeGlyph)
        g->codeRanges[kTtRangeGlyph] = TtCodeRange{nullptr, 0};
    return 0;
}

} // namespace ZoText
