#pragma once
// The TrueType bytecode interpreter: the machine that runs a font's programs (font program,
// control value program, glyph programs) over two zones of points, with its stack, storage,
// control values, graphics state, function and instruction definitions. Instruction meanings
// are those of the published instruction set; the handlers live in TrueTypeInstructions.cpp.
//
// Every program is outside input, so the machine bounds everything it touches: a pop from an
// empty stack or a push past its size, a point, contour, control value, storage, function or
// definition number outside its array, a zone other than 0 and 1, a jump, skip or push that
// leaves the code, calls nested deeper than kTtMaxCallDepth, a division by zero and more than
// kTtMaxInstructions instructions in one run (a glyph program: its budget, see
// TtGlyphProgramBudget) all end the run through the error exit with kTtErrorFatal. Points
// moved before the error keep their positions.

#include <cstdint>

namespace ZoText {

inline constexpr int32_t kTtErrorFatal = 0x1101;
inline constexpr int32_t kTtMaxCallDepth = 64;
inline constexpr int64_t kTtMaxInstructions = 10'000'000;
// A glyph program runs at most kTtGlyphBudgetBase instructions and kTtGlyphBudgetPerItem more
// for each point it hints and each byte of it: what a glyph's hints need, where a loop that
// never ends would otherwise run the full kTtMaxInstructions for every glyph drawn.
inline constexpr int64_t kTtGlyphBudgetBase = 100'000;
inline constexpr int64_t kTtGlyphBudgetPerItem = 1'000;
inline constexpr int64_t TtGlyphProgramBudget(int32_t points, int32_t length)
{
    const int64_t budget = kTtGlyphBudgetBase + kTtGlyphBudgetPerItem * (int64_t(points) + int64_t(length));
    return budget < kTtMaxInstructions ? budget : kTtMaxInstructions;
}

struct TtExecContext;
struct TtGlobalState;
struct TtZone;

using TtHandler = void (*)(TtExecContext*);
using TtRoundFn = int32_t (*)(TtExecContext*, int32_t distance, int32_t compensation);
using TtMoveFn = void (*)(TtExecContext*, TtZone* zone, int32_t point, int32_t distance);
using TtProjectFn = int32_t (*)(TtExecContext*, int32_t dx, int32_t dy);
using TtCvtFn = int32_t (*)(TtExecContext*, int32_t index);
using TtSingleWidthFn = int32_t (*)(TtExecContext*);
using TtLoopFn = void (*)(TtExecContext*, const uint8_t* start, const uint8_t* end);
using TtTraceHook = void (*)(TtExecContext*);

// One zone: zone 0 the twilight zone, zone 1 the glyph zone (its four phantom points after the
// contour points). pointCount bounds every point number of the zone.
struct TtZone
{
    int32_t* currentX;
    int32_t* currentY;
    int32_t* originalX;
    int32_t* originalY;
    int16_t* fontX;
    int16_t* fontY;
    uint8_t* onCurve;
    int16_t contourCount;
    int16_t* contourStarts;
    int16_t* contourEnds;
    uint8_t* touch; // bit 0 touched in x, bit 1 in y
    int32_t pointCount;
};

inline constexpr uint8_t kTtTouchX = 1;
inline constexpr uint8_t kTtTouchY = 2;

struct TtFunctionDef
{
    int32_t offset; // from the base of its code range
    uint16_t length; // up to its ENDF
    uint8_t codeRange;
    uint8_t opcode; // instruction definitions only
    uint8_t defined;
};

struct TtGraphicsState
{
    int32_t controlValueCutIn;
    int32_t singleWidthCutIn;
    int32_t singleWidth; // scaled
    uint16_t scanControl;
    uint16_t scanType;
    uint32_t instructionControl;
    int32_t minimumDistance;
    TtRoundFn round;
    int32_t superRoundMask;
    int32_t period45; // pixels, 2.30
    int16_t roundPeriod;
    int16_t roundPhase;
    int16_t roundThreshold;
    uint16_t deltaBase;
    uint16_t deltaShift;
    uint16_t angleWeight;
    int16_t singleWidthUnits;
    uint8_t autoFlip;
};

// The extent of a code range: 0 the control value program, 1 the font program, 2 the glyph
// program of the current run.
struct TtCodeRange
{
    const uint8_t* base;
    int32_t length;
};

inline constexpr int kTtCodeRanges = 3;
inline constexpr uint8_t kTtRangeControl = 0;
inline constexpr uint8_t kTtRangeFont = 1;
inline constexpr uint8_t kTtRangeGlyph = 2;

struct TtGlobalState
{
    int32_t* stack;
    int32_t stackSize;
    int32_t* storage;
    int32_t storageSize;
    int32_t* cvt;
    int32_t cvtSize;
    uint16_t ppem;
    int16_t pointSize;
    int32_t ppemFixed;
    TtGraphicsState defaultState;
    TtGraphicsState currentState;
    const TtHandler* dispatch;
    TtFunctionDef* functions;
    int32_t functionCount;
    TtFunctionDef* instructionDefs;
    int32_t instructionDefCapacity;
    uint16_t instructionDefCount;
    TtCodeRange codeRanges[kTtCodeRanges];
    // Font units to 26.6: method 0 ((v * m + a) >> s), 1 (rounded division by d), 2 FixedMul.
    int16_t scaleMethod;
    int32_t scaleMultiplier;
    int32_t scaleShift;
    int32_t scaleDivisor;
    int32_t scaleAddend;
    int32_t scaleFactor;
    uint8_t squareScaling;
    int32_t xRatio, yRatio;
    const int16_t* aaDirections; // 20 (x, y) pairs
    const int16_t* aaCosts;      // 20
    uint8_t preProgram;
    uint8_t codeRange; // 0 control value or glyph program, 1 font program
    uint32_t transformFlags; // bit 0 rotated, bit 1 stretched
};

struct TtExecContext
{
    const uint8_t* ip;
    uint8_t opcode;
    TtZone* zp0;
    TtZone* zp1;
    TtZone* zp2;
    int16_t projX, projY;
    int16_t freeX, freeY;
    int16_t dualX, dualY;
    int32_t sp; // the next free entry
    TtZone* zones; // zone 0, then zone 1
    TtGlobalState* global;
    int32_t rp0, rp1, rp2;
    int16_t roundState;
    int16_t loop; // loop count minus one
    int32_t fdotp;
    TtMoveFn move;
    TtProjectFn project;
    TtProjectFn dualProject;
    TtLoopFn runLoop;
    TtCvtFn readCvt;
    TtSingleWidthFn singleWidth;
    TtTraceHook trace;
    // Bounds of the code the innermost loop runs, the range it belongs to, the call depth and
    // the instructions run so far.
    const uint8_t* codeStart;
    const uint8_t* codeEnd;
    uint8_t currentRange;
    int32_t callDepth;
    int64_t instructionCount;
    int64_t instructionLimit; // the run's budget
};

// Runs [codeStart, codeEnd) on the zone table (zone 0, zone 1): 0 on completion, kTtErrorFatal
// when the program ended through the error exit. The range is global->codeRange (1 the font
// program), the control value program when preProgram is set, else the glyph program.
int32_t TtRunProgram(TtZone* zones, const uint8_t* codeStart, const uint8_t* codeEnd, TtGlobalState* global,
                     TtTraceHook trace);
// Stores the dispatch table and the two AA tables in the global state.
void TtInstallTables(TtGlobalState* global);
// Leaves through the error exit of the run; never returns.
[[noreturn]] void TtFatalError(TtExecContext* context);

// Font units to 26.6 by the global state's scale method.
int32_t TtScale(const TtGlobalState* global, int32_t v);

// Rounding functions (context, distance, compensation).
int32_t TtRoundToGrid(TtExecContext*, int32_t d, int32_t c);
int32_t TtRoundToHalfGrid(TtExecContext*, int32_t d, int32_t c);
int32_t TtRoundToDoubleGrid(TtExecContext*, int32_t d, int32_t c);
int32_t TtRoundDownToGrid(TtExecContext*, int32_t d, int32_t c);
int32_t TtRoundUpToGrid(TtExecContext*, int32_t d, int32_t c);
int32_t TtRoundOff(TtExecContext*, int32_t d, int32_t c);
int32_t TtSuperRound(TtExecContext*, int32_t d, int32_t c);
int32_t TtSuperRound45(TtExecContext*, int32_t d, int32_t c);

void TtMovePointX(TtExecContext*, TtZone* zone, int32_t point, int32_t d);
void TtMovePointY(TtExecContext*, TtZone* zone, int32_t point, int32_t d);
void TtMovePoint(TtExecContext*, TtZone* zone, int32_t point, int32_t d);

int32_t TtProjectX(TtExecContext*, int32_t dx, int32_t dy);
int32_t TtProjectY(TtExecContext*, int32_t dx, int32_t dy);
int32_t TtProject(TtExecContext*, int32_t dx, int32_t dy);
int32_t TtDualProject(TtExecContext*, int32_t dx, int32_t dy);

int32_t TtReadCvt(TtExecContext*, int32_t index);
int32_t TtReadCvtScaled(TtExecContext*, int32_t index);
int32_t TtGetSingleWidth(TtExecContext*);
int32_t TtGetSingleWidthScaled(TtExecContext*);
void TtAddToCvt(TtExecContext*, TtZone* zone, int32_t index, int32_t delta);
int32_t TtAspectRatio(TtExecContext*);
// The ppem MPPEM and the DELTA instructions see.
int32_t TtCurrentPpem(TtExecContext*);
// F·P after a vector change, with values below 1/16 in magnitude replaced by +-0x4000.
void TtComputeFdotP(TtExecContext*);

// The plain and the traced run loops.
void TtExecLoop(TtExecContext*, const uint8_t* start, const uint8_t* end);
void TtExecLoopTraced(TtExecContext*, const uint8_t* start, const uint8_t* end);

} // namespace ZoText
