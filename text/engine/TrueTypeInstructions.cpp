// The interpreter's instruction handlers and their dispatch table. Stack pops name the top
// entry first; every point, zone, contour, control value and storage number is checked (see
// TrueTypeMachine.h) and a bad one ends the run through the error exit.
#include "text/engine/FixedPoint.h"
#include "text/engine/TrueTypeInterpreter.h"
#include "text/engine/TrueTypeMachine.h"

#include <array>
#include <cstdlib>

namespace ZoText {

using namespace TtMachine;

namespace {

// --- Helpers -------------------------------------------------------------------------------

// The loop count of a loop instruction (SLOOP n gives n points; 0 none), reset after use.
int32_t TakeLoop(TtExecContext* c)
{
    // The field holds the count minus one, so its reset value of 0 means a single pass. SLOOP 5
    // stores 4 and gives 5 here, SLOOP 0 stores -1 and gives 0, and lower counts also end up as 0.
    const int32_t n = int32_t(c->loop) + 1;
    c->loop = 0;
    return n < 0 ? 0 : n;
}

// Keeps the low half and extends its sign: 0x1FFFF becomes -1.
int16_t Low16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// Goes through the pointer that SetRound and Sround install, so the result depends on the current
// round state.
int32_t Round(TtExecContext* c, int32_t d) { return c->global->currentState.round(c, d, 0); }

// Measured from pb to pa, so the result is positive when pa lies further along the projection
// vector. Callers rely on this sign when they turn a distance into a move.
int32_t ProjectCurrent(TtExecContext* c, const TtZone* a, int32_t pa, const TtZone* b, int32_t pb)
{
    return c->project(c, Sub(a->currentX[pa], b->currentX[pb]), Sub(a->currentY[pa], b->currentY[pb]));
}

// Uses the dual vector, which differs from the projection vector after Sdpvtl, so distances in the
// original outline are measured along its own direction.
int32_t DualOriginal(TtExecContext* c, const TtZone* a, int32_t pa, const TtZone* b, int32_t pb)
{
    return c->dualProject(c, Sub(a->originalX[pa], b->originalX[pb]), Sub(a->originalY[pa], b->originalY[pb]));
}

// The unit vector of (dx, dy) (26.6 differences) as 2.14 components; (0, 0) for coincident
// points. The perpendicular form turns (x, y) into (-y, x).
void UnitVector(int32_t dx, int32_t dy, bool perpendicular, int16_t* outX, int16_t* outY)
{
    // Scaling by 1024 gives short vectors more precision. Both parts are then halved together
    // until they fit, which keeps the direction. A difference of (64, 0) becomes (65536, 0) and
    // ends as (0x4000, 0).
    int64_t x = int64_t(dx) * 1024, y = int64_t(dy) * 1024;
    while (std::llabs(x) >= 0x20000000 || std::llabs(y) >= 0x20000000) {
        x /= 2;
        y /= 2;
    }
    int32_t vx = int32_t(x), vy = int32_t(y);
    const int32_t length = FixedLength(vx, vy);
    if (length != 0) {
        vx = FixedDiv(vx, length);
        vy = FixedDiv(vy, length);
    }
    // Rounds the 16.16 quotient to 2.14, where 0x4000 stands for 1.
    int16_t ux = int16_t(Add(vx, 1) >> 2), uy = int16_t(Add(vy, 1) >> 2);
    if (perpendicular) {
        const int16_t t = ux;
        ux = int16_t(-uy);
        uy = t;
    }
    *outX = ux;
    *outY = uy;
}

// The axis versions of these functions hold only for vectors lying on an axis, so an instruction
// that sets a free projection vector must put the general ones back.
void UseGeneralFunctions(TtExecContext* c)
{
    c->project = &TtProject;
    c->dualProject = &TtDualProject;
    c->move = &TtMovePoint;
}

// Skips the inline data of the opcode just read.
void SkipData(TtExecContext* c, uint8_t op)
{
    // Push instructions carry data in the code. Without skipping it, a data byte such as 0x59
    // would be taken for an EIF. Opcode 0xB0 has 1 byte, 0xB8 has 2, and the two counted forms
    // read their length first.
    int32_t bytes = 0;
    if (op == 0x40 || op == 0x41) {
        if (c->ip >= c->codeEnd)
            TtFatalError(c);
        const int32_t n = *c->ip++;
        bytes = op == 0x40 ? n : 2 * n;
    } else if (op >= 0xB0 && op <= 0xB7) {
        bytes = op - 0xAF;
    } else if (op >= 0xB8 && op <= 0xBF) {
        bytes = 2 * (op - 0xB7);
    }
    if (bytes > c->codeEnd - c->ip)
        TtFatalError(c);
    c->ip += bytes;
}

// Skips from after an IF (false) or an ELSE (end of a true branch) to after the matching EIF,
// or, for the IF, to after an ELSE at its own level.
void SkipConditional(TtExecContext* c, bool stopAtElse)
{
    // Counts the open IFs. An inner IF raises the level, so its ELSE and EIF cannot end the search
    // for the outer one.
    int32_t level = 1;
    for (;;) {
        if (c->ip >= c->codeEnd)
            TtFatalError(c);
        const uint8_t op = *c->ip++;
        SkipData(c, op);
        if (op == 0x58) {
            ++level;
        } else if (op == 0x59) {
            if (--level == 0)
                return;
        } else if (op == 0x1B && stopAtElse && level == 1) {
            return;
        }
    }
}

// Records the body that starts at the instruction pointer and skips to after its ENDF.
void RecordBody(TtExecContext* c, TtFunctionDef* def)
{
    // The body is not copied, just located, so the program's bytes must stay in place for as long
    // as the definition can be called.
    const uint8_t* body = c->ip;
    for (;;) {
        if (c->ip >= c->codeEnd)
            TtFatalError(c);
        const uint8_t op = *c->ip++;
        if (op == 0x2D)
            break;
        SkipData(c, op);
    }
    // The instruction pointer is already past the ENDF, and the subtraction keeps that opcode out
    // of the recorded length.
    const int64_t length = (c->ip - 1) - body;
    const TtCodeRange& range = c->global->codeRanges[c->currentRange];
    // The body is stored as an offset into its code range, with a 16-bit length, so that a call
    // from another program can still find it.
    if (length > 0xFFFF || !range.base || body < range.base)
        TtFatalError(c);
    def->offset = int32_t(body - range.base);
    def->length = uint16_t(length);
    def->codeRange = c->currentRange;
    def->defined = 1;
}

void Jump(TtExecContext* c, int32_t offset)
{
    // The offset counts from the jump opcode, while the instruction pointer is one past it. A jump
    // at position 10 with offset 5 gives 11 + 5 - 1 = 15. A target exactly at the end of the code
    // is allowed.
    const int64_t target = (c->ip - c->codeStart) + int64_t(offset) - 1;
    if (target < 0 || target > c->codeEnd - c->codeStart)
        TtFatalError(c);
    c->ip = c->codeStart + target;
}

// Moves point p of zone z by (dx, dy) on every axis the freedom vector frees, touching those axes.
void ShiftPoint(TtExecContext* c, TtZone* z, int32_t p, int32_t dx, int32_t dy)
{
    // The touch bit is set even for a shift of 0, which stops Iup from moving the point on that
    // axis later.
    if (c->freeX) {
        z->currentX[p] = Add(z->currentX[p], dx);
        z->touch[p] |= kTtTouchX;
    }
    if (c->freeY) {
        z->currentY[p] = Add(z->currentY[p], dy);
        z->touch[p] |= kTtTouchY;
    }
}

// The displacement of the reference point of SHP, SHC and SHZ along the freedom vector.
void ReferenceShift(TtExecContext* c, TtZone** zone, int32_t* point, int32_t* dx, int32_t* dy)
{
    // The low opcode bit selects the reference: odd means rp1 in zp0, even means rp2 in zp1.
    if (c->opcode & 1) {
        *zone = c->zp0;
        *point = c->rp1;
    } else {
        *zone = c->zp1;
        *point = c->rp2;
    }
    TtZone* z = *zone;
    CheckPoint(c, z, *point);
    // How far the reference has travelled from its original place, measured along the projection
    // vector.
    const int32_t d = c->project(c, Sub(z->currentX[*point], z->originalX[*point]), Sub(z->currentY[*point], z->originalY[*point]));
    *dx = *dy = 0;
    // 0x4000 is a dot product of 1, where the projected distance equals the travel along the
    // freedom vector. Otherwise the travel is longer by 1 / fdotp: with freeX 0x4000, fdotp 0x2000
    // and d 64, dx is 128. The shift by 4 carries extra bits through the division.
    if (c->fdotp == 0x4000) {
        if (c->freeX)
            *dx = FixedMul2Dot14(d, c->freeX);
        if (c->freeY)
            *dy = FixedMul2Dot14(d, c->freeY);
    } else {
        if (c->freeX)
            *dx = Add(FixedMul(d, FixedDiv(Shl(c->freeX, 4), c->fdotp)), 4) >> 4;
        if (c->freeY)
            *dy = Add(FixedMul(d, FixedDiv(Shl(c->freeY, 4), c->fdotp)), 4) >> 4;
    }
}

// The single width rule of MDRP and MIRP.
int32_t ApplySingleWidth(TtExecContext* c, int32_t a)
{
    const TtGraphicsState& gs = c->global->currentState;
    // A cut-in of 0 switches the rule off. With a cut-in of 10 and a width of 100, a distance of
    // 95 becomes 100 and -95 becomes -100, while 120 stays as it is.
    if (gs.singleWidthCutIn == 0)
        return a;
    const int32_t sw = c->singleWidth(c);
    if (a >= 0) {
        if (Abs(Sub(a, sw)) < gs.singleWidthCutIn)
            return sw;
    } else if (Abs(Sub(Neg(a), sw)) < gs.singleWidthCutIn) {
        return Neg(sw);
    }
    return a;
}

// --- Vectors -------------------------------------------------------------------------------

void Svtca(TtExecContext* c)
{
    // The odd opcode selects the x axis. With both vectors on the same axis the fast functions
    // apply and the dot product is known to be 1.
    const bool x = c->opcode & 1;
    c->projX = c->freeX = c->dualX = x ? 0x4000 : 0;
    c->projY = c->freeY = c->dualY = x ? 0 : 0x4000;
    c->project = c->dualProject = x ? &TtProjectX : &TtProjectY;
    c->move = x ? &TtMovePointX : &TtMovePointY;
    c->fdotp = 0x4000;
}

void Spvtca(TtExecContext* c)
{
    const bool x = c->opcode & 1;
    c->projX = c->dualX = x ? 0x4000 : 0;
    c->projY = c->dualY = x ? 0 : 0x4000;
    c->project = c->dualProject = x ? &TtProjectX : &TtProjectY;
    // The freedom vector is left alone and may point elsewhere, so the axis-only move no longer
    // fits and the dot product must be worked out again.
    c->move = &TtMovePoint;
    TtComputeFdotP(c);
}

void Sfvtca(TtExecContext* c)
{
    const bool x = c->opcode & 1;
    c->freeX = x ? 0x4000 : 0;
    c->freeY = x ? 0 : 0x4000;
    // Just the freedom vector changes, so the projection functions stay valid while move and fdotp
    // have to follow.
    c->move = &TtMovePoint;
    TtComputeFdotP(c);
}

void Spvtl(TtExecContext* c)
{
    const int32_t p2 = Pop(c), p1 = Pop(c);
    CheckPoint(c, c->zp1, p1);
    CheckPoint(c, c->zp2, p2);
    // The vector runs from p2 in zp2 to p1 in zp1; the odd opcode turns it by a quarter.
    UnitVector(Sub(c->zp1->currentX[p1], c->zp2->currentX[p2]), Sub(c->zp1->currentY[p1], c->zp2->currentY[p2]),
               c->opcode & 1, &c->projX, &c->projY);
    // Keeping the dual vector equal makes original and current distances comparable. Sdpvtl is the
    // instruction that sets them apart.
    c->dualX = c->projX;
    c->dualY = c->projY;
    UseGeneralFunctions(c);
    TtComputeFdotP(c);
}

void Sfvtl(TtExecContext* c)
{
    const int32_t p2 = Pop(c), p1 = Pop(c);
    CheckPoint(c, c->zp1, p1);
    CheckPoint(c, c->zp2, p2);
    UnitVector(Sub(c->zp1->currentX[p1], c->zp2->currentX[p2]), Sub(c->zp1->currentY[p1], c->zp2->currentY[p2]),
               c->opcode & 1, &c->freeX, &c->freeY);
    c->move = &TtMovePoint;
    TtComputeFdotP(c);
}

void Sdpvtl(TtExecContext* c)
{
    const int32_t p2 = Pop(c), p1 = Pop(c);
    CheckPoint(c, c->zp1, p1);
    CheckPoint(c, c->zp2, p2);
    const bool perpendicular = c->opcode & 1;
    UnitVector(Sub(c->zp1->currentX[p1], c->zp2->currentX[p2]), Sub(c->zp1->currentY[p1], c->zp2->currentY[p2]),
               perpendicular, &c->projX, &c->projY);
    // The same two points in their original places give the dual vector, so earlier moves of these
    // points do not bend the measuring of original distances.
    UnitVector(Sub(c->zp1->originalX[p1], c->zp2->originalX[p2]), Sub(c->zp1->originalY[p1], c->zp2->originalY[p2]),
               perpendicular, &c->dualX, &c->dualY);
    UseGeneralFunctions(c);
    TtComputeFdotP(c);
}

void Spvfs(TtExecContext* c)
{
    const int32_t y = Pop(c), x = Pop(c);
    // The components are taken as raw 2.14 values and are not normalised here, so the program is
    // expected to supply a unit vector.
    c->projX = c->dualX = Low16(x);
    c->projY = c->dualY = Low16(y);
    UseGeneralFunctions(c);
    TtComputeFdotP(c);
}

void Sfvfs(TtExecContext* c)
{
    const int32_t y = Pop(c), x = Pop(c);
    c->freeX = Low16(x);
    c->freeY = Low16(y);
    c->move = &TtMovePoint;
    TtComputeFdotP(c);
}

void Gpv(TtExecContext* c)
{
    Push(c, c->projX);
    Push(c, c->projY);
}

void Gfv(TtExecContext* c)
{
    Push(c, c->freeX);
    Push(c, c->freeY);
}

void Sfvtpv(TtExecContext* c)
{
    c->freeX = c->projX;
    c->freeY = c->projY;
    c->move = &TtMovePoint;
    // Both vectors are now the same, so for a unit vector the dot product is 1 and needs no
    // computing.
    c->fdotp = 0x4000;
}

// --- Reference points, zones, graphics state ----------------------------------------------

void Srp(TtExecContext* c)
{
    // The number is stored unchecked, since the zone it refers to may still change before use. The
    // instructions that read a reference point call CheckPoint themselves.
    const int32_t p = Pop(c);
    (c->opcode == 0x10 ? c->rp0 : c->opcode == 0x11 ? c->rp1 : c->rp2) = p;
}

void Szp(TtExecContext* c)
{
    // Opcodes 0x13 to 0x15 set one zone pointer and 0x16 sets the three together.
    TtZone* zone = Zone(c, Pop(c));
    switch (c->opcode) {
    case 0x13: c->zp0 = zone; break;
    case 0x14: c->zp1 = zone; break;
    case 0x15: c->zp2 = zone; break;
    default: c->zp0 = c->zp1 = c->zp2 = zone; break;
    }
}

// Stored as the count minus one, the form TakeLoop expects.
void Sloop(TtExecContext* c) { c->loop = Low16(Sub(Pop(c), 1)); }

void SetRound(TtExecContext* c)
{
    TtRoundFn f = &TtRoundToGrid;
    switch (c->opcode) {
    case 0x19: f = &TtRoundToHalfGrid; break;
    case 0x3D: f = &TtRoundToDoubleGrid; break;
    case 0x7A: f = &TtRoundOff; break;
    case 0x7C: f = &TtRoundUpToGrid; break;
    case 0x7D: f = &TtRoundDownToGrid; break;
    default: break;
    }
    // The round function is part of the graphics state, so a choice made in the control program
    // carries over to the glyph programs.
    c->global->currentState.round = f;
}

void Smd(TtExecContext* c) { c->global->currentState.minimumDistance = Pop(c); }
void Scvtci(TtExecContext* c) { c->global->currentState.controlValueCutIn = Pop(c); }
void Sswci(TtExecContext* c) { c->global->currentState.singleWidthCutIn = Pop(c); }

void Ssw(TtExecContext* c)
{
    const int32_t v = Pop(c);
    TtGraphicsState& gs = c->global->currentState;
    gs.singleWidthUnits = Low16(v);
    // Scaled once here, in addition to the font-unit value kept above.
    gs.singleWidth = TtScale(c->global, v);
}

void FlipOn(TtExecContext* c) { c->global->currentState.autoFlip = c->opcode == 0x4D ? 1 : 0; }
void Sdb(TtExecContext* c) { c->global->currentState.deltaBase = uint16_t(Pop(c)); }
void Sds(TtExecContext* c) { c->global->currentState.deltaShift = uint16_t(Pop(c)); }
void Sangw(TtExecContext* c) { c->global->currentState.angleWeight = uint16_t(Pop(c)); }

void Sround(TtExecContext* c)
{
    const bool diagonal = c->opcode == 0x77;
    SetSuperRound(c, Pop(c), diagonal);
    c->global->currentState.round = diagonal ? &TtSuperRound45 : &TtSuperRound;
}

void Scanctrl(TtExecContext* c)
{
    TtGraphicsState& gs = c->global->currentState;
    // Control and type are joined into the same word layout that TrueTypeHinting_ScanWord returns,
    // with the type in the high half.
    const uint32_t word = (uint32_t(gs.scanType) << 16 | gs.scanControl) & 0xFFFF0000u;
    const uint32_t v = word | uint32_t(Pop(c));
    gs.scanControl = uint16_t(v);
    gs.scanType = uint16_t(v >> 16);
}

void Scantype(TtExecContext* c)
{
    const int32_t n = Pop(c);
    // Entries of 0 make TrueTypeHinting_DropoutOn answer false whatever the control bits say.
    // Numbers outside 0 to 7 leave the type unchanged.
    static const uint16_t kTypes[8] = {5, 1, 0, 0, 7, 3, 0, 0};
    if (n >= 0 && n <= 7)
        c->global->currentState.scanType = kTypes[n];
}

void Instctrl(TtExecContext* c)
{
    const int32_t s = Pop(c), v = Pop(c);
    // Ignored in glyph programs, where preProgram is 0. Both operands have been popped by then, so
    // the stack stays in step.
    if (!c->global->preProgram || (s != 1 && s != 2))
        return;
    uint32_t& word = c->global->currentState.instructionControl;
    // Selector 1 governs the bit of value 2 and selector 2 the bit of value 4. The operand must
    // carry that same bit to set it; otherwise it is cleared.
    const uint32_t bit = 1u << s;
    word = (word & ~bit) | (uint32_t(v) & bit);
}

// --- Stack -----------------------------------------------------------------------------------

void Dup(TtExecContext* c)
{
    const int32_t v = Pop(c);
    Push(c, v);
    Push(c, v);
}

void PopOne(TtExecContext* c) { Pop(c); }
void Clear(TtExecContext* c) { c->sp = 0; }

void Swap(TtExecContext* c)
{
    const int32_t a = Pop(c), b = Pop(c);
    // The former top goes back first, which leaves the other value above it.
    Push(c, a);
    Push(c, b);
}

void Depth(TtExecContext* c) { Push(c, c->sp); }

void Cindex(TtExecContext* c)
{
    const int32_t k = Pop(c);
    // Tested after the index itself is popped, so index 1 means the entry now on top.
    if (k < 1 || k > c->sp)
        TtFatalError(c);
    Push(c, c->global->stack[c->sp - k]);
}

void Mindex(TtExecContext* c)
{
    const int32_t k = Pop(c);
    if (k < 1 || k > c->sp)
        TtFatalError(c);
    int32_t* s = c->global->stack;
    const int32_t at = c->sp - k;
    const int32_t v = s[at];
    // Closes the gap from below, then puts the value on top. Entries 5 6 7 with 7 on top and index
    // 3 become 6 7 5.
    for (int32_t i = at; i < c->sp - 1; ++i)
        s[i] = s[i + 1];
    s[c->sp - 1] = v;
}

void Roll(TtExecContext* c)
{
    // The depth is checked once because the three entries are rearranged in place, without Pop.
    // Entries a b c, with c on top, become b c a.
    Need(c, 3);
    int32_t* s = c->global->stack + c->sp - 3;
    const int32_t a = s[0];
    s[0] = s[1];
    s[1] = s[2];
    s[2] = a;
}

void Npush(TtExecContext* c)
{
    if (c->ip >= c->codeEnd)
        TtFatalError(c);
    const int32_t n = *c->ip++;
    const bool words = c->opcode == 0x41;
    // The whole run of data is checked against the end of the code here, so the loop can read
    // without testing each item.
    if ((words ? 2 * n : n) > c->codeEnd - c->ip)
        TtFatalError(c);
    for (int32_t i = 0; i < n; ++i) {
        if (words) {
            // Words are big-endian and keep their sign; bytes are pushed as 0 to 255.
            Push(c, int16_t(uint16_t(c->ip[0] << 8 | c->ip[1])));
            c->ip += 2;
        } else {
            Push(c, *c->ip++);
        }
    }
}

void Pushb(TtExecContext* c)
{
    // Opcode 0xB0 pushes one byte and 0xB7 pushes eight.
    const int32_t n = c->opcode - 0xAF;
    if (n > c->codeEnd - c->ip)
        TtFatalError(c);
    for (int32_t i = 0; i < n; ++i)
        Push(c, *c->ip++);
}

void Pushw(TtExecContext* c)
{
    const int32_t n = c->opcode - 0xB7;
    if (2 * n > c->codeEnd - c->ip)
        TtFatalError(c);
    for (int32_t i = 0; i < n; ++i) {
        // The opcode fixes the count, from one word at 0xB8 to eight at 0xBF, with the same sign
        // extension as Npush.
        Push(c, int16_t(uint16_t(c->ip[0] << 8 | c->ip[1])));
        c->ip += 2;
    }
}

// --- Storage and control values -------------------------------------------------------------

void Ws(TtExecContext* c)
{
    const int32_t v = Pop(c), i = Pop(c);
    // The storage array can be null when the font asks for no storage. Its size is then 0 and this
    // test rejects each index.
    if (i < 0 || i >= c->global->storageSize)
        TtFatalError(c);
    c->global->storage[i] = v;
}

void Rs(TtExecContext* c)
{
    const int32_t i = Pop(c);
    if (i < 0 || i >= c->global->storageSize)
        TtFatalError(c);
    Push(c, c->global->storage[i]);
}

void Wcvtp(TtExecContext* c)
{
    int32_t v = Pop(c);
    const int32_t i = Pop(c);
    CheckCvt(c, i);
    // With unequal sizes per axis, a pixel value along the projection vector is divided by that
    // direction's ratio to fit the common scale of the table. At ratio 0x8000 a value of 64 is
    // stored as 128. The extra bit, shifted in and out, rounds the quotient.
    if (!c->global->squareScaling) {
        const int32_t ratio = TtAspectRatio(c);
        if (ratio != 0x10000 && ratio != 0)
            v = Add(FixedDiv(Shl(v, 1), ratio), 1) >> 1;
    }
    c->global->cvt[i] = v;
}

void Wcvtf(TtExecContext* c)
{
    const int32_t v = Pop(c), i = Pop(c);
    CheckCvt(c, i);
    // This operand is in font units, so it takes the same scaling that TrueTypeHinting_SetSize
    // applies to the whole table.
    c->global->cvt[i] = TtScale(c->global, v);
}

void Rcvt(TtExecContext* c)
{
    const int32_t i = Pop(c);
    Push(c, c->readCvt(c, i));
}

// --- Flow ----------------------------------------------------------------------------------

void If(TtExecContext* c)
{
    // A true condition simply runs on. If an ELSE is then met, its handler skips the false branch.
    if (Pop(c) == 0)
        SkipConditional(c, true);
}

// Reached at the end of a true branch, so an ELSE is not a place to stop and the search goes on to
// the matching EIF.
void Else(TtExecContext* c) { SkipConditional(c, false); }
void Eif(TtExecContext*) {}

void Jmpr(TtExecContext* c) { Jump(c, Pop(c)); }

void Jrot(TtExecContext* c)
{
    // Both operands are popped whether or not the jump is taken. Opcode 0x78 jumps on a nonzero
    // condition, 0x79 on zero.
    const int32_t e = Pop(c), offset = Pop(c);
    if ((e != 0) == (c->opcode == 0x78))
        Jump(c, offset);
}

void Fatal(TtExecContext* c) { TtFatalError(c); }

void Fdef(TtExecContext* c)
{
    const int32_t f = Pop(c);
    TtGlobalState* g = c->global;
    if (f < 0 || f >= g->functionCount)
        TtFatalError(c);
    // Defining a number a second time overwrites the first body.
    RecordBody(c, &g->functions[f]);
}

void Idef(TtExecContext* c)
{
    const uint8_t op = uint8_t(Pop(c));
    TtGlobalState* g = c->global;
    TtFunctionDef* def = nullptr;
    // An opcode that already has an entry reuses it, so a redefinition does not use up capacity.
    for (int32_t i = 0; i < g->instructionDefCount; ++i)
        if (g->instructionDefs[i].opcode == op)
            def = &g->instructionDefs[i];
    if (!def) {
        if (g->instructionDefCount >= g->instructionDefCapacity)
            TtFatalError(c);
        def = &g->instructionDefs[g->instructionDefCount++];
    }
    def->opcode = op;
    RecordBody(c, def);
}

void Call(TtExecContext* c)
{
    const int32_t f = Pop(c);
    TtGlobalState* g = c->global;
    if (f < 0 || f >= g->functionCount)
        TtFatalError(c);
    ++c->instructionCount;
    RunDefinition(c, g->functions[f]);
}

void Loopcall(TtExecContext* c)
{
    const int32_t f = Pop(c);
    const int32_t n = Low16(Pop(c));
    TtGlobalState* g = c->global;
    if (f < 0 || f >= g->functionCount)
        TtFatalError(c);
    for (int32_t i = 0; i < n; ++i) {
        // Each turn counts against the instruction limit, so a long loop over an empty body still
        // comes to an end. A count of zero or less runs nothing.
        if (++c->instructionCount > c->instructionLimit)
            TtFatalError(c);
        RunDefinition(c, g->functions[f]);
    }
}

// Handles the opcodes the dispatch table leaves free, so an IDEF can add an instruction but does
// not replace a built-in one. Without a matching definition the run ends in the error exit.
void Unassigned(TtExecContext* c)
{
    TtGlobalState* g = c->global;
    for (int32_t i = 0; i < g->instructionDefCount; ++i) {
        if (g->instructionDefs[i].opcode == c->opcode && g->instructionDefs[i].defined) {
            RunDefinition(c, g->instructionDefs[i]);
            return;
        }
    }
    TtFatalError(c);
}

void Debug(TtExecContext* c) { Pop(c); }

// --- Arithmetic and logic --------------------------------------------------------------------

void Compare(TtExecContext* c)
{
    // The second operand is on top, so after pushing 3 and then 5, opcode 0x50 tests 3 < 5.
    const int32_t e2 = Pop(c), e1 = Pop(c);
    bool r = false;
    switch (c->opcode) {
    case 0x50: r = e1 < e2; break;
    case 0x51: r = e1 <= e2; break;
    case 0x52: r = e1 > e2; break;
    case 0x53: r = e1 >= e2; break;
    case 0x54: r = e1 == e2; break;
    default: r = e1 != e2; break;
    }
    Push(c, r ? 1 : 0);
}

void OddEven(TtExecContext* c)
{
    // Rounds to the grid whatever the current round state is. Bit 6 is then the lowest bit of the
    // whole pixel count: 192 is 3 pixels and counts as odd.
    const int32_t r = TtRoundToGrid(c, Pop(c), 0);
    const int32_t bit = (r >> 6) & 1;
    Push(c, c->opcode == 0x56 ? bit : 1 - bit);
}

void Logic(TtExecContext* c)
{
    const int32_t e2 = Pop(c), e1 = Pop(c);
    Push(c, c->opcode == 0x5A ? (e1 && e2) : (e1 || e2));
}

void Not(TtExecContext* c) { Push(c, Pop(c) == 0 ? 1 : 0); }

void Arith(TtExecContext* c)
{
    const int32_t e2 = Pop(c), e1 = Pop(c);
    int32_t r = 0;
    switch (c->opcode) {
    case 0x60: r = Add(e1, e2); break;
    case 0x61: r = Sub(e1, e2); break;
    case 0x62:
        if (e2 == 0)
            TtFatalError(c);
        // Multiplying by 64 first keeps the quotient in 26.6, and 64 bits hold the product. 2.0 by
        // 0.5 is 128 * 64 / 32 = 256, or 4.0.
        r = int32_t(uint32_t(int64_t(e1) * 64 / e2));
        break;
    case 0x63: r = FixedMulShift6(e1, e2); break;
    case 0x8B: r = e1 > e2 ? e1 : e2; break;
    default: r = e1 < e2 ? e1 : e2; break;
    }
    Push(c, r);
}

void Unary(TtExecContext* c)
{
    const int32_t e = Pop(c);
    int32_t r = e;
    switch (c->opcode) {
    case 0x64: r = Abs(e); break;
    case 0x65: r = Neg(e); break;
    // Clearing the low six bits rounds down for negative values too: -10 becomes -64. The ceiling
    // below adds 63 first, so 10 becomes 64.
    case 0x66: r = int32_t(uint32_t(e) & ~63u); break;
    default: r = int32_t(uint32_t(Add(e, 63)) & ~63u); break;
    }
    Push(c, r);
}

// The low opcode bits, which tell the four forms apart, are not read; they round alike.
void RoundValue(TtExecContext* c) { Push(c, Round(c, Pop(c))); }
void NoRound(TtExecContext* c) { Push(c, Pop(c)); }

void Mppem(TtExecContext* c) { Push(c, TtCurrentPpem(c)); }
void Mps(TtExecContext* c) { Push(c, c->global->pointSize); }

void Getinfo(TtExecContext* c)
{
    const int32_t s = Pop(c);
    // Request bit 0 is answered with 1 as the version. Bits 1 and 2 ask about the two transform
    // flags, with answers at 0x100 and 0x200. A request of 7 with just the first flag set gives
    // 0x101.
    int32_t r = s & 1;
    if ((s & 2) && (c->global->transformFlags & 1))
        r |= 0x100;
    if ((s & 4) && (c->global->transformFlags & 2))
        r |= 0x200;
    Push(c, r);
}

// Pushes the glyph's original advance width.
void OriginalAdvance(TtExecContext* c)
{
    const TtZone* glyph = &c->zones[1];
    // The zone's point count includes the four phantom points, so this index is the origin and the
    // next one the advance point. In the font and control programs zone 1 is empty and the answer
    // is 0.
    const int32_t n = glyph->pointCount - 4;
    if (n < 0 || !glyph->originalX) {
        Push(c, 0);
        return;
    }
    Push(c, Sub(glyph->originalX[n + 1], glyph->originalX[n]));
}

// --- Measuring -------------------------------------------------------------------------------

void Gc(TtExecContext* c)
{
    const int32_t p = Pop(c);
    TtZone* z = c->zp2;
    CheckPoint(c, z, p);
    // Opcode 0x46 reads the current position, 0x47 the original one through the dual vector.
    if (c->opcode == 0x46)
        Push(c, c->project(c, z->currentX[p], z->currentY[p]));
    else
        Push(c, c->dualProject(c, z->originalX[p], z->originalY[p]));
}

void Scfs(TtExecContext* c)
{
    const int32_t v = Pop(c), p = Pop(c);
    TtZone* z = c->zp2;
    CheckPoint(c, z, p);
    c->move(c, z, p, Sub(v, c->project(c, z->currentX[p], z->currentY[p])));
    // Twilight points have no outline behind them, so the new position also becomes the original
    // that later distances are measured from.
    if (IsTwilight(c, z)) {
        z->originalX[p] = z->currentX[p];
        z->originalY[p] = z->currentY[p];
    }
}

void Md(TtExecContext* c)
{
    const int32_t p2 = Pop(c), p1 = Pop(c);
    CheckPoint(c, c->zp0, p1);
    CheckPoint(c, c->zp1, p2);
    if (c->opcode == 0x49) {
        Push(c, ProjectCurrent(c, c->zp0, p1, c->zp1, p2));
    } else {
        // Projects the font-unit difference and scales the result once, which avoids the rounding
        // already present in the scaled coordinates.
        const int32_t d = c->dualProject(c, int32_t(c->zp0->fontX[p1]) - c->zp1->fontX[p2],
                                         int32_t(c->zp0->fontY[p1]) - c->zp1->fontY[p2]);
        Push(c, TtScale(c->global, d));
    }
}

// --- Moving points ---------------------------------------------------------------------------

void Mdap(TtExecContext* c)
{
    const int32_t p = Pop(c);
    TtZone* z = c->zp0;
    CheckPoint(c, z, p);
    // Opcode 0x2E keeps a distance of 0 but still goes through move, and the point becomes both
    // reference points in either form.
    int32_t distance = 0;
    if (c->opcode == 0x2F) {
        const int32_t d = c->project(c, z->currentX[p], z->currentY[p]);
        distance = Sub(Round(c, d), d);
    }
    c->move(c, z, p, distance);
    c->rp0 = c->rp1 = p;
}

void Miap(TtExecContext* c)
{
    const int32_t index = Pop(c), p = Pop(c);
    TtZone* z = c->zp0;
    CheckPoint(c, z, p);
    int32_t a = c->readCvt(c, index);
    // A twilight point is created here, at the control value's distance from the zero point along
    // the projection vector, so it must be placed before its position is measured.
    if (IsTwilight(c, z)) {
        z->originalX[p] = z->currentX[p] = FixedMul2Dot14(a, c->projX);
        z->originalY[p] = z->currentY[p] = FixedMul2Dot14(a, c->projY);
    }
    const int32_t d = c->project(c, z->currentX[p], z->currentY[p]);
    if (c->opcode & 1) {
        // A control value too far from the point's own position is dropped in favour of that
        // position. With a cut-in of 68, a value of 200 and a point at 100, the difference of 100
        // is too large, so 100 is what gets rounded.
        if (Abs(Sub(a, d)) > c->global->currentState.controlValueCutIn)
            a = d;
        a = Round(c, a);
    }
    c->move(c, z, p, Sub(a, d));
    c->rp0 = c->rp1 = p;
}

void Mdrp(TtExecContext* c)
{
    const int32_t p = Pop(c);
    const int32_t ref = c->rp0;
    TtZone* zp = c->zp1;
    TtZone* zr = c->zp0;
    CheckPoint(c, zp, p);
    CheckPoint(c, zr, ref);
    const TtGraphicsState& gs = c->global->currentState;
    int32_t a;
    // Twilight points have no meaningful font coordinates, so their scaled originals are used.
    // Outline points are measured in font units for precision.
    if (IsTwilight(c, zr) || IsTwilight(c, zp)) {
        a = DualOriginal(c, zp, p, zr, ref);
    } else {
        a = TtScale(c->global, c->dualProject(c, int32_t(zp->fontX[p]) - zr->fontX[ref], int32_t(zp->fontY[p]) - zr->fontY[ref]));
    }
    a = ApplySingleWidth(c, a);
    // Opcode bit 0x04 asks for rounding, 0x08 for the minimum distance and 0x10 for making the
    // point the new rp0.
    int32_t b = (c->opcode & 0x04) ? Round(c, a) : a;
    if (c->opcode & 0x08) {
        // The sign comes from the distance before rounding, so a small gap cannot collapse or turn
        // over. With a minimum of 64, a distance of 20 that rounds to 0 becomes 64, and -20
        // becomes -64.
        if (a >= 0) {
            if (b < gs.minimumDistance)
                b = gs.minimumDistance;
        } else if (b > Neg(gs.minimumDistance)) {
            b = Neg(gs.minimumDistance);
        }
    }
    // The move is the wanted distance less the distance the two points have now.
    c->move(c, zp, p, Sub(b, ProjectCurrent(c, zp, p, zr, ref)));
    c->rp1 = ref;
    c->rp2 = p;
    if (c->opcode & 0x10)
        c->rp0 = p;
}

void Mirp(TtExecContext* c)
{
    const int32_t index = Pop(c), p = Pop(c);
    const int32_t ref = c->rp0;
    TtZone* zp = c->zp1;
    TtZone* zr = c->zp0;
    CheckPoint(c, zp, p);
    CheckPoint(c, zr, ref);
    const TtGraphicsState& gs = c->global->currentState;
    int32_t a = ApplySingleWidth(c, c->readCvt(c, index));
    c->rp1 = ref;
    c->rp2 = p;
    if (c->opcode & 0x10)
        c->rp0 = p;
    // Places the twilight point relative to the reference's original position. This has to precede
    // the two measurements below, which would otherwise use its old place.
    if (IsTwilight(c, zp)) {
        zp->originalX[p] = zp->currentX[p] = Add(zr->originalX[ref], FixedMul2Dot14(a, c->projX));
        zp->originalY[p] = zp->currentY[p] = Add(zr->originalY[ref], FixedMul2Dot14(a, c->projY));
    }
    const int32_t b = DualOriginal(c, zp, p, zr, ref);
    const int32_t cur = ProjectCurrent(c, zp, p, zr, ref);
    // The exclusive or is negative when the signs differ. A control value of 100 for an original
    // distance of -90 is turned into -100, so one value serves both directions. It comes before
    // the cut-in test, which would otherwise compare opposite signs.
    if (gs.autoFlip && (a ^ b) < 0)
        a = Neg(a);
    if (c->opcode & 0x04) {
        if (Abs(Sub(a, b)) > gs.controlValueCutIn)
            a = b;
        a = Round(c, a);
    }
    if (c->opcode & 0x08) {
        // The direction is judged by the original distance b, not by the control value that may
        // have replaced it.
        if (b >= 0) {
            if (a < gs.minimumDistance)
                a = gs.minimumDistance;
        } else if (a > Neg(gs.minimumDistance)) {
            a = Neg(gs.minimumDistance);
        }
    }
    c->move(c, zp, p, Sub(a, cur));
}

void Msirp(TtExecContext* c)
{
    const int32_t d = Pop(c), p = Pop(c);
    const int32_t ref = c->rp0;
    TtZone* zp = c->zp1;
    TtZone* zr = c->zp0;
    CheckPoint(c, zp, p);
    CheckPoint(c, zr, ref);
    // As in Mirp, a twilight point first gets its place from the reference's original position,
    // here with the popped distance.
    if (IsTwilight(c, zp)) {
        zp->originalX[p] = zp->currentX[p] = Add(zr->originalX[ref], FixedMul2Dot14(d, c->projX));
        zp->originalY[p] = zp->currentY[p] = Add(zr->originalY[ref], FixedMul2Dot14(d, c->projY));
    }
    // The popped distance is applied exactly, without rounding, cut-in or minimum.
    c->move(c, zp, p, Sub(d, ProjectCurrent(c, zp, p, zr, ref)));
    c->rp1 = ref;
    c->rp2 = p;
    if (c->opcode & 1)
        c->rp0 = p;
}

void Alignrp(TtExecContext* c)
{
    const int32_t n = TakeLoop(c);
    CheckPoint(c, c->zp0, c->rp0);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = Pop(c);
        CheckPoint(c, c->zp1, p);
        // Moving by the negated distance brings the point level with rp0 along the projection
        // vector.
        c->move(c, c->zp1, p, Neg(ProjectCurrent(c, c->zp1, p, c->zp0, c->rp0)));
    }
}

void Alignpts(TtExecContext* c)
{
    const int32_t p2 = Pop(c), p1 = Pop(c);
    CheckPoint(c, c->zp0, p2);
    CheckPoint(c, c->zp1, p1);
    const int32_t d = ProjectCurrent(c, c->zp0, p2, c->zp1, p1);
    // The second move takes what the first left over, so nothing is lost on odd distances: for 5,
    // p1 moves by 2 and p2 by -3.
    const int32_t half = d >> 1;
    c->move(c, c->zp1, p1, half);
    c->move(c, c->zp0, p2, Sub(half, d));
}

void Utp(TtExecContext* c)
{
    const int32_t p = Pop(c);
    CheckPoint(c, c->zp0, p);
    // Just the axes the freedom vector can move are cleared, which lets a later Iup interpolate
    // the point there again.
    uint8_t clear = 0;
    if (c->freeX)
        clear |= kTtTouchX;
    if (c->freeY)
        clear |= kTtTouchY;
    c->zp0->touch[p] = uint8_t(c->zp0->touch[p] & ~clear);
}

void Shp(TtExecContext* c)
{
    TtZone* rz;
    int32_t rp, dx, dy;
    // Worked out once before the loop, because the reference itself may be among the shifted
    // points and its displacement would then change halfway.
    ReferenceShift(c, &rz, &rp, &dx, &dy);
    const int32_t n = TakeLoop(c);
    TtZone* z = c->zp2;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = Pop(c);
        CheckPoint(c, z, p);
        ShiftPoint(c, z, p, dx, dy);
    }
}

void Shc(TtExecContext* c)
{
    TtZone* rz;
    int32_t rp, dx, dy;
    ReferenceShift(c, &rz, &rp, &dx, &dy);
    const int32_t number = Pop(c);
    TtZone* z = c->zp2;
    if (number < 0)
        TtFatalError(c);
    // A contour number past the end is ignored, while a negative one ends the run.
    if (number >= z->contourCount)
        return;
    int32_t start, end;
    Contour(c, z, number, &start, &end);
    for (int32_t p = start; p <= end; ++p) {
        // The reference has already made this move, so shifting it again would double its
        // displacement.
        if (z == rz && p == rp)
            continue;
        // Unlike ShiftPoint, an axis with no displacement is left untouched here, so Iup may still
        // interpolate it.
        if (c->freeX && dx) {
            z->currentX[p] = Add(z->currentX[p], dx);
            z->touch[p] |= kTtTouchX;
        }
        if (c->freeY && dy) {
            z->currentY[p] = Add(z->currentY[p], dy);
            z->touch[p] |= kTtTouchY;
        }
    }
}

// Every moved axis of a shifted point is touched.
void Shz(TtExecContext* c)
{
    TtZone* rz;
    int32_t rp, dx, dy;
    ReferenceShift(c, &rz, &rp, &dx, &dy);
    TtZone* z = Zone(c, Pop(c));
    if (z->contourCount <= 0)
        return;
    int32_t first, unused, last;
    Contour(c, z, 0, &first, &unused);
    // The points run from the start of the first contour to the end of the last, which leaves the
    // phantom points out.
    Contour(c, z, z->contourCount - 1, &unused, &last);
    for (int32_t p = first; p <= last; ++p) {
        if (z == rz && p == rp)
            continue;
        ShiftPoint(c, z, p, dx, dy);
    }
}

void Shpix(TtExecContext* c)
{
    const int32_t d = Pop(c);
    const int32_t n = TakeLoop(c);
    // The distance is laid directly along the freedom vector and the projection vector plays no
    // part.
    const int32_t dx = FixedMul2Dot14(d, c->freeX), dy = FixedMul2Dot14(d, c->freeY);
    TtZone* z = c->zp2;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = Pop(c);
        CheckPoint(c, z, p);
        ShiftPoint(c, z, p, dx, dy);
    }
}

void Ip(TtExecContext* c)
{
    const int32_t n = TakeLoop(c);
    TtZone* z1 = c->zp0;
    TtZone* z2 = c->zp1;
    CheckPoint(c, z1, c->rp1);
    CheckPoint(c, z2, c->rp2);
    const int32_t curRange = ProjectCurrent(c, z2, c->rp2, z1, c->rp1);
    const int32_t orgRange = DualOriginal(c, z2, c->rp2, z1, c->rp1);
    // A zero original range falls back to a ratio of 1, which avoids the division and keeps the
    // original distances. With an original range of 640 and a current one of 704, a point
    // originally at 320 is aimed at 352.
    const int32_t ratio = orgRange ? FixedDiv(curRange, orgRange) : 0x10000;
    TtZone* z = c->zp2;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = Pop(c);
        CheckPoint(c, z, p);
        const int32_t target = FixedMul(DualOriginal(c, z, p, z1, c->rp1), ratio);
        c->move(c, z, p, Sub(target, ProjectCurrent(c, z, p, z1, c->rp1)));
    }
}

void Isect(TtExecContext* c)
{
    // Line a lies in zp1, line b in zp0, and the point to move in zp2.
    const int32_t b1 = Pop(c), b0 = Pop(c), a1 = Pop(c), a0 = Pop(c), p = Pop(c);
    TtZone* za = c->zp1;
    TtZone* zb = c->zp0;
    TtZone* zp = c->zp2;
    CheckPoint(c, zb, b0);
    CheckPoint(c, zb, b1);
    CheckPoint(c, za, a0);
    CheckPoint(c, za, a1);
    CheckPoint(c, zp, p);
    const int32_t xa0 = za->currentX[a0], ya0 = za->currentY[a0], xa1 = za->currentX[a1], ya1 = za->currentY[a1];
    const int32_t xb0 = zb->currentX[b0], yb0 = zb->currentY[b0], xb1 = zb->currentX[b1], yb1 = zb->currentY[b1];
    const int32_t dxa = Sub(xa1, xa0), dya = Sub(ya1, ya0), dxb = Sub(xb1, xb0), dyb = Sub(yb1, yb0);
    // The crossing lies at a0 plus A / B of line a. These first values suit a horizontal line b;
    // the branches below replace or correct them for other slopes.
    int32_t A = Sub(ya0, yb0), B = Neg(dya);
    int32_t px = 0, py = 0;
    bool done = false;
    if (yb0 != yb1) {
        const int32_t G = Sub(xa0, xb0);
        if (xb0 == xb1) {
            // A horizontal line a meeting a vertical line b needs no division: y comes from a and
            // x from b.
            if (ya0 == ya1) {
                px = xb0;
                py = ya0;
                done = true;
            } else {
                A = G;
                B = Neg(dxa);
            }
        } else if (Abs(dyb) < Abs(dxb)) {
            // Dividing the smaller difference by the larger keeps the slope at 1 or below in size,
            // so the products stay in range.
            const int32_t t = FixedDiv(dyb, dxb);
            A = Sub(A, FixedMul(G, t));
            B = Add(B, FixedMul(dxa, t));
        } else {
            const int32_t t = FixedDiv(dxb, dyb);
            A = Sub(Add(FixedMul(A, t), xb0), xa0);
            B = Sub(dxa, FixedMul(dya, t));
        }
    } else if (xa0 == xa1) {
        px = xa0;
        py = yb0;
        done = true;
    }
    if (!done) {
        // Parallel lines do not cross, so the average of the two midpoints is used instead.
        if (B == 0) {
            px = Add(Add(Add(xa0, dxa >> 1), dxb >> 1), xb0) >> 1;
            py = Add(Add(Add(ya0, dya >> 1), dyb >> 1), yb0) >> 1;
        } else if (Abs(A) < Abs(B)) {
            const int32_t t = FixedDiv(A, B);
            px = Add(xa0, FixedMul(dxa, t));
            py = Add(ya0, FixedMul(dya, t));
        } else if (A != 0) {
            // Here A is at least as large as B, so the inverse fraction is formed and divided by,
            // again keeping the quotient small.
            const int32_t t = FixedDiv(B, A);
            px = Add(xa0, FixedDiv(dxa, t));
            py = Add(ya0, FixedDiv(dya, t));
        } else {
            px = xa0;
            py = ya0;
        }
    }
    // Written directly rather than through move, so the freedom vector has no say, and both axes
    // count as touched.
    zp->currentX[p] = px;
    zp->currentY[p] = py;
    zp->touch[p] |= kTtTouchX | kTtTouchY;
}

// Interpolates the untouched points between the touched points a and b of one axis.
void InterpolateRange(TtZone* z, bool xAxis, int32_t a, int32_t b, int32_t first, int32_t last)
{
    int32_t* cur = xAxis ? z->currentX : z->currentY;
    const int32_t* org = xAxis ? z->originalX : z->originalY;
    const int16_t* fu = xAxis ? z->fontX : z->fontY;
    int32_t lo = a, hi = b;
    // Ordered by font coordinate, so the span below is never negative and the outside tests have a
    // fixed direction.
    if (fu[b] < fu[a]) {
        lo = b;
        hi = a;
    }
    const int32_t uLo = fu[lo], uHi = fu[hi];
    const int32_t oLo = org[lo], oHi = org[hi], cLo = cur[lo], cHi = cur[hi];
    const int32_t dLo = Sub(cLo, oLo), dHi = Sub(cHi, oHi);
    const int32_t count = last - first + 1;
    const int32_t uSpan = uHi - uLo, cSpan = Sub(cHi, cLo);
    // Large spans use a 16.16 ratio worked out once. Smaller ones divide per point in 64 bits,
    // which is more exact.
    const bool large = uSpan > 0x7FFF || cSpan > 0x7FFF;
    const int32_t ratio = (uSpan != 0 && large) ? FixedDiv(cSpan, uSpan) : 0;
    // Walks from a to b in contour order, going from the last point back to the first when the
    // range crosses the contour's start.
    for (int32_t p = a + 1;; ++p) {
        if (p > last)
            p = first;
        if (p == b)
            break;
        const int32_t o = org[p];
        // Both ends share one font coordinate, so there is nothing to interpolate over and the
        // points follow lo.
        if (uSpan == 0) {
            cur[p] = Add(o, dLo);
        } else if (large) {
            if (o <= oLo)
                cur[p] = Add(o, dLo);
            else if (o >= oHi)
                cur[p] = Add(o, dHi);
            else
                cur[p] = Add(cLo, FixedMul(int32_t(fu[p]) - uLo, ratio));
        } else {
            // Points outside the two ends move with the nearer end; if both tests hold, the hi end
            // wins. Inside, the font coordinate sets the position, and half the span is added to
            // round: with units 0 to 1000 and positions 0 to 640, unit 500 gives (500 + 320000) /
            // 1000 = 320.
            if (o <= oLo && !(o >= oHi))
                cur[p] = Add(o, dLo);
            else if (o >= oHi)
                cur[p] = Add(o, dHi);
            else
                cur[p] = int32_t(uint32_t(cLo + (uSpan / 2 + int64_t(int32_t(fu[p]) - uLo) * cSpan) / uSpan));
        }
        (void)count;
    }
}

void Iup(TtExecContext* c)
{
    const bool xAxis = c->opcode & 1;
    const uint8_t bit = xAxis ? kTtTouchX : kTtTouchY;
    TtZone* z = c->zp2;
    // Works contour by contour, so the phantom points, which belong to none, are not interpolated.
    for (int32_t k = 0; k < z->contourCount; ++k) {
        int32_t first, last;
        Contour(c, z, k, &first, &last);
        int32_t start = -1;
        for (int32_t p = first; p <= last; ++p)
            if (z->touch[p] & bit) {
                start = p;
                break;
            }
        // A contour with no touched point on this axis keeps its current shape.
        if (start < 0)
            continue;
        int32_t cur = start;
        bool single = true;
        for (;;) {
            int32_t next = cur;
            // Looks for the next touched point around the closed contour and stops at the start if
            // there is no other.
            do {
                next = next == last ? first : next + 1;
            } while (next != start && !(z->touch[next] & bit));
            if (next == start && cur == start && single) {
                // One touched point: every other point follows it.
                int32_t* cc = xAxis ? z->currentX : z->currentY;
                const int32_t* oo = xAxis ? z->originalX : z->originalY;
                const int32_t d = Sub(cc[start], oo[start]);
                for (int32_t p = first; p <= last; ++p)
                    if (p != start)
                        cc[p] = Add(oo[p], d);
                break;
            }
            single = false;
            // Counts the steps around the contour. With points 0 to 9, cur 8 and next 1, it gives
            // 1 + 10 - 8 = 3, so points 9 and 0 lie between. A gap of 1 leaves nothing to fill.
            const int32_t gap = next > cur ? next - cur : next + (last - first + 1) - cur;
            if (gap > 1)
                InterpolateRange(z, xAxis, cur, next, first, last);
            cur = next;
            if (cur == start)
                break;
        }
    }
}

// --- DELTA, SROUND, AA, point flags ------------------------------------------------------

void Delta(TtExecContext* c)
{
    const int32_t n = Pop(c);
    if (n < 0 || int64_t(n) * 2 > c->sp)
        TtFatalError(c);
    // The pairs are used in place, argument below number, after the stack pointer drops beneath
    // them. This works because the loop pushes nothing.
    const int32_t base = c->sp - 2 * n;
    const int32_t* slots = c->global->stack + base;
    c->sp = base;
    const TtGraphicsState& gs = c->global->currentState;
    int32_t group = 0;
    bool point = true;
    switch (c->opcode) {
    case 0x71: group = 16; break;
    case 0x72: group = 32; break;
    case 0x73: point = false; break;
    case 0x74: group = 16; point = false; break;
    case 0x75: group = 32; point = false; break;
    default: break;
    }
    // Each opcode covers 16 sizes. With delta base 9, opcode 0x71 and 30 ppem, this is 30 - 25 =
    // 5, so arguments whose upper bits equal 5 * 16 = 80 apply.
    const int32_t relative = TtCurrentPpem(c) - (int32_t(gs.deltaBase) + group);
    if (relative < 0 || relative > 15)
        return;
    const int32_t target = relative * 16;
    const int32_t slotCount = 2 * n;
    // Jumps ahead over pairs for smaller sizes, halving the step each time. It counts on the pairs
    // being sorted by size; s stays even so that f lands on an argument, not on a number.
    int32_t f = 0, s = n & ~1;
    while (s > 2) {
        if (f + s < slotCount && int32_t(uint32_t(slots[f + s]) & ~15u) < target)
            f += s;
        if (s <= 7)
            break;
        s = (s / 2) & ~1;
    }
    // Shifting a 32-bit value by more than 31 is undefined, so the program's value is capped.
    const int shift = gs.deltaShift > 31 ? 31 : gs.deltaShift;
    for (int32_t k = f; k + 1 < slotCount; k += 2) {
        const int32_t argument = slots[k];
        const int32_t cleared = int32_t(uint32_t(argument) & ~15u);
        if (cleared > target)
            break;
        if (cleared != target)
            continue;
        const int32_t step = argument & 15;
        // Steps 0 to 7 mean -8 to -1 and 8 to 15 mean 1 to 8, so a move of zero cannot be written.
        // Argument 0x5A has step 10, which is 3, and with a delta shift of 3 moves by 24, three
        // eighths of a pixel.
        const int32_t magnitude = ((step < 8 ? step - 8 : step - 7) * 64) >> shift;
        const int32_t number = slots[k + 1];
        if (point) {
            CheckPoint(c, c->zp0, number);
            c->move(c, c->zp0, number, magnitude);
        } else {
            int32_t m = magnitude;
            // The same conversion as in Wcvtp, since the table holds values in the common scale.
            if (!c->global->squareScaling) {
                const int32_t ratio = TtAspectRatio(c);
                if (ratio != 0x10000 && ratio != 0)
                    m = Add(FixedDiv(Shl(m, 1), ratio), 1) >> 1;
            }
            TtAddToCvt(c, c->zp0, number, m);
        }
    }
}

const int16_t kAaDirections[40] = {
    0,      16384, -11586, 11585, -7328, 14654, -5182, 15543, -9089, 13632, -3974, 15894, -9831,  13107, -3214, 16065,
    -6085,  15212, -8430,  14049, -2694, 16161, -10236, 12793, -2318, 16219, -4502, 15753, -6454, 15059, -10489, 12586,
    -8129,  14225, -2033,  16257, -5753, 15340, -9524, 13332,
};
// Entry i belongs to the direction pair at 2 * i above. The costs must stay in ascending order,
// because Aa ends its search at the first one that is not below the best total.
const int16_t kAaCosts[20] = {64, 91, 143, 202, 231, 264, 320, 326, 345, 373, 389, 410, 453, 466, 487, 500, 516, 516, 547, 551};

void Aa(TtExecContext* c)
{
    const int32_t p = Pop(c);
    TtZone* z = c->zp1;
    TtZone* zr = c->zp0;
    CheckPoint(c, z, p);
    CheckPoint(c, zr, c->rp0);
    const int32_t dx = Sub(z->currentX[p], zr->currentX[c->rp0]);
    const int32_t dy = Sub(z->currentY[p], zr->currentY[c->rp0]);
    const int32_t adx = Abs(dx), ady = Abs(dy);
    // Folding the line into a single octant lets one short list of directions serve every angle.
    // The swap and the signs are put back once a direction is chosen.
    const int32_t big = adx > ady ? adx : ady, small = adx > ady ? ady : adx;
    int16_t hx, hy;
    UnitVector(Neg(small), big, false, &hx, &hy);
    const TtGlobalState* g = c->global;
    const int16_t* dirs = g->aaDirections ? g->aaDirections : kAaDirections;
    const int16_t* costs = g->aaCosts ? g->aaCosts : kAaCosts;
    int32_t best = 640, chosen = -1;
    for (int32_t i = 0; i < 20 && costs[i] < best; ++i) {
        const int32_t nx = dirs[2 * i], ny = dirs[2 * i + 1];
        const int32_t ex = std::abs(nx - hx), ey = std::abs(ny - hy);
        // Estimates the length of the difference as the larger part plus half the smaller, which
        // avoids a square root.
        const int32_t distance = (ex > ey ? ex : ey) + (ex > ey ? ey : ex) / 2;
        if (distance > 3217)
            continue;
        // How far the point lies off the candidate direction. It is weighted by angleWeight / 64,
        // so the default of 128 doubles it: 10 units off add 20 to the cost.
        const int32_t across = Abs(Add(FixedMul2Dot14(small, int16_t(ny)), FixedMul2Dot14(big, int16_t(nx))));
        const int32_t total = int32_t(costs[i] + ((int64_t(across) * g->currentState.angleWeight) >> 6));
        if (total < best) {
            best = total;
            chosen = i;
        }
    }
    const int16_t savedX = c->projX, savedY = c->projY;
    const int32_t savedF = c->fdotp;
    int32_t distance = 0;
    if (chosen >= 0) {
        int16_t px = dirs[2 * chosen], py = dirs[2 * chosen + 1];
        if (adx < ady) {
            const int16_t t = px;
            px = py;
            py = t;
        }
        if (dx < 0)
            px = int16_t(-px);
        if (dy < 0)
            py = int16_t(-py);
        // Replaced for this one move so that TtMovePoint works against the chosen direction, then
        // restored below. The distance is computed by hand because the project function still
        // belongs to the old vector.
        c->projX = px;
        c->projY = py;
        TtComputeFdotP(c);
        distance = Add(FixedMul2Dot14(Sub(zr->currentX[c->rp0], z->currentX[p]), c->projX),
                       FixedMul2Dot14(Sub(zr->currentY[c->rp0], z->currentY[p]), c->projY));
    }
    // Called directly, because move may be an axis version that ignores the temporary vector. With
    // no direction chosen the distance is 0.
    TtMovePoint(c, z, p, distance);
    c->projX = savedX;
    c->projY = savedY;
    c->fdotp = savedF;
}

void Flippt(TtExecContext* c)
{
    const int32_t n = TakeLoop(c);
    TtZone* z = c->zp0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = Pop(c);
        CheckPoint(c, z, p);
        // In the glyph zone these flags are the glyph record's own array, so the change outlives
        // the run.
        z->onCurve[p] ^= 1;
    }
}

void Fliprg(TtExecContext* c)
{
    const int32_t high = Pop(c), low = Pop(c);
    TtZone* z = c->zp0;
    // An empty range returns before either number is checked.
    if (low > high)
        return;
    CheckPoint(c, z, low);
    CheckPoint(c, z, high);
    for (int32_t p = low; p <= high; ++p) {
        if (c->opcode == 0x81)
            z->onCurve[p] |= 1;
        else
            z->onCurve[p] &= uint8_t(~1u);
    }
}

std::array<TtHandler, 256> MakeDispatch()
{
    std::array<TtHandler, 256> t{};
    // Filling the table first means there are no null entries, and opcodes without a line below go
    // to the IDEF lookup.
    t.fill(&Unassigned);
    t[0x00] = t[0x01] = &Svtca;
    t[0x02] = t[0x03] = &Spvtca;
    t[0x04] = t[0x05] = &Sfvtca;
    t[0x06] = t[0x07] = &Spvtl;
    t[0x08] = t[0x09] = &Sfvtl;
    t[0x0A] = &Spvfs;
    t[0x0B] = &Sfvfs;
    t[0x0C] = &Gpv;
    t[0x0D] = &Gfv;
    t[0x0E] = &Sfvtpv;
    t[0x0F] = &Isect;
    t[0x10] = t[0x11] = t[0x12] = &Srp;
    t[0x13] = t[0x14] = t[0x15] = t[0x16] = &Szp;
    t[0x17] = &Sloop;
    t[0x18] = t[0x19] = t[0x3D] = t[0x7A] = t[0x7C] = t[0x7D] = &SetRound;
    t[0x1A] = &Smd;
    t[0x1B] = &Else;
    t[0x1C] = &Jmpr;
    t[0x1D] = &Scvtci;
    t[0x1E] = &Sswci;
    t[0x1F] = &Ssw;
    t[0x20] = &Dup;
    t[0x21] = &PopOne;
    t[0x22] = &Clear;
    t[0x23] = &Swap;
    t[0x24] = &Depth;
    t[0x25] = &Cindex;
    t[0x26] = &Mindex;
    t[0x27] = &Alignpts;
    t[0x28] = &OriginalAdvance;
    t[0x29] = &Utp;
    t[0x2A] = &Loopcall;
    t[0x2B] = &Call;
    t[0x2C] = &Fdef;
    // RecordBody leaves the ENDF out of a body, so one that is executed here stands outside a
    // definition and ends the run.
    t[0x2D] = &Fatal;
    t[0x2E] = t[0x2F] = &Mdap;
    t[0x30] = t[0x31] = &Iup;
    t[0x32] = t[0x33] = &Shp;
    t[0x34] = t[0x35] = &Shc;
    t[0x36] = t[0x37] = &Shz;
    t[0x38] = &Shpix;
    t[0x39] = &Ip;
    t[0x3A] = t[0x3B] = &Msirp;
    t[0x3C] = &Alignrp;
    t[0x3E] = t[0x3F] = &Miap;
    t[0x40] = t[0x41] = &Npush;
    t[0x42] = &Ws;
    t[0x43] = &Rs;
    t[0x44] = &Wcvtp;
    t[0x45] = &Rcvt;
    t[0x46] = t[0x47] = &Gc;
    t[0x48] = &Scfs;
    t[0x49] = t[0x4A] = &Md;
    t[0x4B] = &Mppem;
    t[0x4C] = &Mps;
    t[0x4D] = t[0x4E] = &FlipOn;
    t[0x4F] = &Debug;
    for (int op = 0x50; op <= 0x55; ++op)
        t[op] = &Compare;
    t[0x56] = t[0x57] = &OddEven;
    t[0x58] = &If;
    t[0x59] = &Eif;
    t[0x5A] = t[0x5B] = &Logic;
    t[0x5C] = &Not;
    t[0x5D] = t[0x71] = t[0x72] = t[0x73] = t[0x74] = t[0x75] = &Delta;
    t[0x5E] = &Sdb;
    t[0x5F] = &Sds;
    t[0x60] = t[0x61] = t[0x62] = t[0x63] = t[0x8B] = t[0x8C] = &Arith;
    t[0x64] = t[0x65] = t[0x66] = t[0x67] = &Unary;
    for (int op = 0x68; op <= 0x6B; ++op)
        t[op] = &RoundValue;
    for (int op = 0x6C; op <= 0x6F; ++op)
        t[op] = &NoRound;
    t[0x70] = &Wcvtf;
    t[0x76] = t[0x77] = &Sround;
    t[0x78] = t[0x79] = &Jrot;
    t[0x7B] = &Fatal;
    t[0x7E] = &Sangw;
    t[0x7F] = &Aa;
    t[0x80] = &Flippt;
    t[0x81] = t[0x82] = &Fliprg;
    t[0x85] = &Scanctrl;
    t[0x86] = t[0x87] = &Sdpvtl;
    t[0x88] = &Getinfo;
    t[0x89] = &Idef;
    t[0x8A] = &Roll;
    t[0x8D] = &Scantype;
    t[0x8E] = &Instctrl;
    for (int op = 0xB0; op <= 0xB7; ++op)
        t[op] = &Pushb;
    for (int op = 0xB8; op <= 0xBF; ++op)
        t[op] = &Pushw;
    // The low five bits of these 32 opcodes are options that the handler reads from the opcode
    // itself, and Mirp does the same.
    for (int op = 0xC0; op <= 0xDF; ++op)
        t[op] = &Mdrp;
    for (int op = 0xE0; op <= 0xFF; ++op)
        t[op] = &Mirp;
    return t;
}

const std::array<TtHandler, 256> kDispatch = MakeDispatch();

} // namespace

void TtMachine::SetSuperRound(TtExecContext* c, int32_t selector, bool diagonal)
{
    TtGraphicsState& gs = c->global->currentState;
    // The selector packs three fields: bits 6 and 7 the period, 4 and 5 the phase, 0 to 3 the
    // threshold.
    const int32_t periodCode = (selector >> 6) & 3;
    int32_t period;
    if (diagonal) {
        static const int32_t kPeriods45[4] = {0x16A09E66, 0x2D413CCD, 0x5A82799A, 999};
        gs.period45 = kPeriods45[periodCode];
        // The diagonal period is kept with 24 fraction bits and rounded here: 0x2D413CCD gives 45.
        period = (gs.period45 + 0x800000) >> 24;
    } else {
        static const int32_t kPeriods[4] = {32, 64, 128, 999};
        period = kPeriods[periodCode];
        // For a power of two the negated period is a mask that clears the remainder, as -64 clears
        // the low six bits.
        gs.superRoundMask = -period;
    }
    gs.roundPeriod = int16_t(period);
    int32_t phase = 0;
    switch ((selector >> 4) & 3) {
    // The phase is a quarter, a half or three quarters of the period, rounded: 16, 32 and 48 for a
    // period of 64.
    case 1: phase = (period + 2) >> 2; break;
    case 2: phase = (period + 1) >> 1; break;
    case 3: phase = (3 * period + 2) >> 2; break;
    default: break;
    }
    gs.roundPhase = int16_t(phase);
    const int32_t k = selector & 15;
    // Code 0 gives the largest threshold below the period. The others count eighths from -3 to 11,
    // so code 8 with a period of 64 gives (256 + 4) >> 3 = 32.
    gs.roundThreshold = int16_t(k == 0 ? period - 1 : (period * (k - 4) + 4) >> 3);
}

void TtInstallTables(TtGlobalState* global)
{
    // These point at static tables shared by all hinters, so the global state does not own them
    // and they must not be freed with it.
    global->dispatch = kDispatch.data();
    global->aaDirections = kAaDirections;
    global->aaCosts = kAaCosts;
}

} // namespace ZoText
