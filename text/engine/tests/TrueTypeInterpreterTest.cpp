// The bytecode interpreter on small machines: a glyph zone of two contours (points 0-2 and
// 3-5, then four phantom points) and a twilight zone of four points, scaled one font unit to
// one 26.6 unit. Expected values are worked out by hand from the instruction rules; the stack
// after a program is read by a trace hook on a trailing EIF (a no-op).

#include "text/engine/TrueTypeInterpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZoText;

namespace {

using Code = std::vector<uint8_t>;

struct Machine
{
    static constexpr int kGlyphPoints = 10;
    static constexpr int kTwilight = 4;
    int32_t stack[32] = {};
    int32_t storage[4] = {};
    int32_t cvt[4] = {};
    TtFunctionDef functions[4] = {};
    TtFunctionDef idefs[2] = {};
    TtGlobalState g{};
    int32_t cx[kGlyphPoints], cy[kGlyphPoints], ox[kGlyphPoints], oy[kGlyphPoints];
    int16_t fx[kGlyphPoints], fy[kGlyphPoints];
    uint8_t on[kGlyphPoints], touch[kGlyphPoints];
    int16_t starts[2] = {0, 3}, ends[2] = {2, 5};
    int32_t tcx[kTwilight] = {}, tcy[kTwilight] = {}, tox[kTwilight] = {}, toy[kTwilight] = {};
    int16_t tfx[kTwilight] = {}, tfy[kTwilight] = {};
    uint8_t ton[kTwilight] = {}, ttouch[kTwilight] = {};
    int16_t tstart = 0, tend = 0;
    TtZone zones[2]{};
    // What the trace hook saw before the last instruction.
    std::vector<int32_t> lastStack;
    int32_t lastFdotP = 0;
    int64_t traced = 0; // instructions the trace hook saw

    Machine()
    {
        const int32_t xs[kGlyphPoints] = {0, 50, 100, 0, 40, 80, 0, 200, 100, 100};
        const int32_t ys[kGlyphPoints] = {0, 0, 0, 64, 64, 64, 0, 0, 300, -50};
        for (int p = 0; p < kGlyphPoints; ++p) {
            cx[p] = ox[p] = fx[p] = int16_t(xs[p]);
            cy[p] = oy[p] = fy[p] = int16_t(ys[p]);
            on[p] = 1;
            touch[p] = 0;
        }
        zones[0] = TtZone{tcx, tcy, tox, toy, tfx, tfy, ton, 1, &tstart, &tend, ttouch, kTwilight};
        zones[1] = TtZone{cx, cy, ox, oy, fx, fy, on, 2, starts, ends, touch, kGlyphPoints};
        g.stack = stack;
        g.stackSize = 32;
        g.storage = storage;
        g.storageSize = 4;
        g.cvt = cvt;
        g.cvtSize = 4;
        g.ppem = 16;
        g.pointSize = 16;
        g.ppemFixed = 16 << 16;
        g.functions = functions;
        g.functionCount = 4;
        g.instructionDefs = idefs;
        g.instructionDefCapacity = 2;
        g.scaleMethod = 0; // v * 1 >> 0
        g.scaleMultiplier = 1;
        g.squareScaling = 1;
        g.xRatio = g.yRatio = 0x10000;
        TtGraphicsState& s = g.defaultState;
        s.controlValueCutIn = 68;
        s.minimumDistance = 64;
        s.round = &TtRoundToGrid;
        s.roundPeriod = 64;
        s.roundThreshold = 32;
        s.superRoundMask = -64;
        s.deltaBase = 9;
        s.deltaShift = 3;
        s.angleWeight = 128;
        s.autoFlip = 1;
        s.scanControl = 0x07C0;
        s.scanType = 3;
        g.currentState = s;
        TtInstallTables(&g);
    }

    static Machine*& Current()
    {
        static Machine* current = nullptr;
        return current;
    }

    static void Trace(TtExecContext* c)
    {
        Machine* m = Current();
        m->lastStack.assign(c->global->stack, c->global->stack + c->sp);
        m->lastFdotP = c->fdotp;
        ++m->traced;
    }

    // Runs code as a glyph program (or the program of the given kind) with a trailing EIF
    // through the traced loop.
    int32_t Run(Code code, bool pre = false, uint8_t range = kTtRangeControl, bool trace = true)
    {
        if (trace)
            code.push_back(0x59);
        g.preProgram = pre ? 1 : 0;
        g.codeRange = range;
        Current() = this;
        return TtRunProgram(zones, code.data(), code.data() + code.size(), &g, trace ? &Trace : nullptr);
    }
};

TEST(TrueTypeInterpreterTest, AnEmptyProgramReturnsZeroAndChangesNothing)
{
    Machine m;
    const Machine before;
    EXPECT_EQ(m.Run({}, false, kTtRangeControl, false), 0);
    EXPECT_EQ(std::memcmp(m.cx, before.cx, sizeof m.cx), 0);
    EXPECT_EQ(std::memcmp(m.touch, before.touch, sizeof m.touch), 0);
}

TEST(TrueTypeInterpreterTest, SizesBelowTwoPixelsRunOnlyTheFontProgram)
{
    const Code move = {0xB1, 1, 64, 0x38}; // PUSHB 1 64, SHPIX: point 1 by one pixel in x
    Machine glyph;
    glyph.g.ppem = 1;
    EXPECT_EQ(glyph.Run(move), 0);
    EXPECT_EQ(glyph.cx[1], 50);
    Machine font;
    font.g.ppem = 1;
    // The font program starts in the twilight zone.
    EXPECT_EQ(font.Run(move, true, kTtRangeFont), 0);
    EXPECT_EQ(font.tcx[1], 64);
}

TEST(TrueTypeInterpreterTest, StretchedSizesWithAnAxisOfOnePixelRunNoGlyphProgram)
{
    Machine m;
    m.g.squareScaling = 0;
    m.g.xRatio = 0x1000; // 16 ppem x 1/16 = one pixel
    EXPECT_EQ(m.Run({0xB1, 1, 64, 0x38}), 0);
    EXPECT_EQ(m.cx[1], 50);
    m.g.xRatio = 0x2000; // two pixels: runs
    EXPECT_EQ(m.Run({0xB1, 1, 64, 0x38}), 0);
    EXPECT_EQ(m.cx[1], 114);
}

TEST(TrueTypeInterpreterTest, CoincidentPointsGiveTheZeroVectorAndAxisMovesStillHappen)
{
    Machine m;
    // SPVTL of points 0 and 0, GPV, then SHPIX of point 1 by 64 along F (the x axis).
    EXPECT_EQ(m.Run({0xB1, 0, 0, 0x06, 0x0C, 0xB1, 1, 64, 0x38}), 0);
    EXPECT_EQ(m.lastFdotP, 0x4000);
    ASSERT_EQ(m.lastStack.size(), 2u);
    EXPECT_EQ(m.lastStack[0], 0);
    EXPECT_EQ(m.lastStack[1], 0);
    EXPECT_EQ(m.cx[1], 114);
    EXPECT_EQ(m.touch[1], kTtTouchX);
}

TEST(TrueTypeInterpreterTest, FreedomProjectionProductsBelowOneSixteenthBecomeOne)
{
    struct Case
    {
        int16_t px;
        int32_t fdotp;
    } cases[] = {{1023, 0x4000}, {-1023, -0x4000}, {1024, 1024}, {-1024, -1024}};
    for (const Case& k : cases) {
        Machine m;
        // SPVFS (px, 0x3FE0): F stays the x axis, F·P = px.
        const uint16_t x = uint16_t(k.px);
        EXPECT_EQ(m.Run({0xB8 + 1, uint8_t(x >> 8), uint8_t(x), 0x3F, 0xE0, 0x0A}), 0);
        EXPECT_EQ(m.lastFdotP, k.fdotp) << k.px;
    }
}

TEST(TrueTypeInterpreterTest, RoundingFunctions)
{
    Machine m;
    TtExecContext c{};
    c.global = &m.g;
    EXPECT_EQ(TtRoundToHalfGrid(&c, -10, 0), -32);
    EXPECT_EQ(TtRoundToHalfGrid(&c, 0, 0), 32);
    EXPECT_EQ(TtRoundToGrid(&c, -32, 0), -64);
    EXPECT_EQ(TtRoundToGrid(&c, 31, 0), 0);
    EXPECT_EQ(TtRoundToDoubleGrid(&c, 47, 0), 32);
    EXPECT_EQ(TtRoundDownToGrid(&c, -100, 0), -64);
    EXPECT_EQ(TtRoundUpToGrid(&c, -1, 0), -64);
    EXPECT_EQ(TtRoundOff(&c, -7, 0), -7);
}

TEST(TrueTypeInterpreterTest, EndfInStraightCodeEndsTheRunKeepingEarlierMoves)
{
    Machine m;
    EXPECT_EQ(m.Run({0xB1, 1, 64, 0x38, 0x2D, 0xB1, 2, 64, 0x38}), kTtErrorFatal);
    EXPECT_EQ(m.cx[1], 114);
    EXPECT_EQ(m.cx[2], 100);
}

// Programs whose result is the stack they leave.
TEST(TrueTypeInterpreterTest, StackResults)
{
    struct Case
    {
        const char* what;
        Code code;
        std::vector<int32_t> stack;
    } cases[] = {
        {"PUSHB 0xB2 pushes three bytes", {0xB2, 1, 2, 3}, {1, 2, 3}},
        {"PUSHW 0xB8 of 0xFFFF", {0xB8, 0xFF, 0xFF}, {-1}},
        {"NPUSHB 0 advances two bytes", {0x40, 0, 0xB0, 7}, {7}},
        {"a false IF skips NPUSHB data 0x59 and 0x1B", {0xB0, 0, 0x58, 0x40, 2, 0x59, 0x1B, 0xB0, 9, 0x59, 0xB0, 5}, {5}},
        {"IF false continues after its ELSE", {0xB0, 0, 0x58, 0xB0, 1, 0x1B, 0xB0, 2, 0x59}, {2}},
        {"IF true skips its ELSE branch", {0xB0, 1, 0x58, 0xB0, 1, 0x1B, 0xB0, 2, 0x59}, {1}},
        {"JMPR 1 goes on with the next instruction", {0xB0, 1, 0x1C, 0xB0, 7}, {7}},
        {"JMPR over an instruction", {0xB0, 3, 0x1C, 0xB0, 7, 0xB0, 8}, {8}},
        {"SLOOP 0 handles no point", {0xB0, 3, 0xB0, 0, 0x17, 0x3C}, {3}},
        {"SLOOP 1 handles one point", {0xB1, 4, 3, 0xB0, 1, 0x17, 0x3C}, {4}},
        {"DIV 1 by 3", {0xB1, 1, 3, 0x62}, {21}},
        {"MUL 64 by 64", {0xB1, 64, 64, 0x63}, {64}},
        {"ROLL", {0xB2, 1, 2, 3, 0x8A}, {2, 3, 1}},
        {"MINDEX 3", {0xB3, 1, 2, 3, 3, 0x26}, {2, 3, 1}},
        {"CINDEX 2", {0xB2, 1, 2, 2, 0x25}, {1, 2, 1}},
        {"CEILING and FLOOR", {0xB1, 65, 127, 0x67, 0x23, 0x66}, {128, 64}},
        {"ROUND to grid", {0xB0, 95, 0x68}, {64}},
        {"MPPEM", {0x4B}, {16}},
        {"GETINFO answers version 1", {0xB0, 1, 0x88}, {1}},
        {"opcode 0x28 pushes the original advance", {0x28}, {200}},
        {"MD 0x49 of current points", {0xB1, 2, 0, 0x49}, {100}},
        {"an IDEF for 0x91 runs", {0xB0, 0x91, 0x89, 0xB0, 5, 0x2D, 0x91}, {5}},
        {"FDEF and CALL", {0xB0, 1, 0x2C, 0xB0, 6, 0x2D, 0xB0, 1, 0x2B}, {6}},
        {"LOOPCALL three times", {0xB0, 1, 0x2C, 0xB0, 6, 0x2D, 0xB1, 3, 1, 0x2A}, {6, 6, 6}},
        {"WS and RS", {0xB1, 2, 77, 0x42, 0xB0, 2, 0x43}, {77}},
        {"WCVTF scales font units", {0xB1, 1, 120, 0x70, 0xB0, 1, 0x45}, {120}},
    };
    for (const Case& k : cases) {
        Machine m;
        EXPECT_EQ(m.Run(k.code), 0) << k.what;
        EXPECT_EQ(m.lastStack, k.stack) << k.what;
    }
}

TEST(TrueTypeInterpreterTest, OddOf96PushesZeroInEveryRoundState)
{
    for (const uint8_t round : {0x18, 0x19, 0x3D, 0x7A, 0x7C, 0x7D, 0x76}) {
        Machine m;
        Code code;
        if (round == 0x76)
            code = {0xB0, 0x48, 0x76};
        else
            code = {round};
        code.insert(code.end(), {0xB0, 96, 0x56});
        EXPECT_EQ(m.Run(code), 0);
        EXPECT_EQ(m.lastStack, std::vector<int32_t>{0}) << int(round);
    }
}

TEST(TrueTypeInterpreterTest, DeltaP1AtItsBaseMovesByTheArgumentStep)
{
    struct Case
    {
        uint8_t argument;
        int32_t moved;
    } cases[] = {{0x07, -64 >> 3}, {0x08, 64 >> 3}, {0x0F, 8 * 64 >> 3}, {0x17, 0}};
    for (const Case& k : cases) {
        Machine m;
        m.g.ppem = 9;
        EXPECT_EQ(m.Run({0xB2, k.argument, 1, 1, 0x5D}), 0);
        EXPECT_EQ(m.cx[1], 50 + k.moved) << int(k.argument);
        EXPECT_TRUE(m.lastStack.empty());
    }
}

TEST(TrueTypeInterpreterTest, SroundSelector0x48)
{
    Machine m;
    EXPECT_EQ(m.Run({0xB0, 0x48, 0x76}), 0);
    EXPECT_EQ(m.g.currentState.roundPeriod, 64);
    EXPECT_EQ(m.g.currentState.roundPhase, 0);
    EXPECT_EQ(m.g.currentState.roundThreshold, 32);
    EXPECT_EQ(m.g.currentState.round, &TtSuperRound);
}

TEST(TrueTypeInterpreterTest, MirpUsesTheCutInOnlyWithItsRoundBit)
{
    // Point 1 at 50 from point 0; the control value says 200, far beyond the cut-in 68.
    Machine plain;
    plain.cvt[0] = 200;
    EXPECT_EQ(plain.Run({0xB1, 1, 0, 0xE0}), 0); // MIRP[0]: rp0 = 0
    EXPECT_EQ(plain.cx[1], 200);
    Machine rounded;
    rounded.cvt[0] = 200;
    EXPECT_EQ(rounded.Run({0xB1, 1, 0, 0xE4}), 0); // MIRP[round]: the original 50, rounded
    EXPECT_EQ(rounded.cx[1], 64);
}

TEST(TrueTypeInterpreterTest, Md0x4AOnTheTwilightZoneReadsFontUnits)
{
    Machine m;
    m.tfx[1] = 10;
    m.tfx[2] = 50;
    m.tox[1] = 1000;
    // SZPS 0, MD 0x4A of twilight points 1 and 2: scale(10 - 50).
    EXPECT_EQ(m.Run({0xB0, 0, 0x16, 0xB1, 1, 2, 0x4A}), 0);
    EXPECT_EQ(m.lastStack, std::vector<int32_t>{-40});
}

// Point instructions, worked by hand on the glyph zone.
TEST(TrueTypeInterpreterTest, PointInstructions)
{
    struct Move
    {
        int point;
        int32_t x, y;
        uint8_t touch;
    };
    struct Case
    {
        const char* what;
        Code code;
        std::vector<Move> after;
    } cases[] = {
        // SHPIX point 0 by 10 and point 2 by 20, then IUP x: point 1 at 10 + (50 + 50 x 110) / 100.
        {"IUP between two touched points",
         {0xB1, 0, 10, 0x38, 0xB1, 2, 20, 0x38, 0x31},
         {{0, 10, 0, 1}, {1, 65, 0, 0}, {2, 120, 0, 1}}},
        {"IUP with one touched point shifts the contour",
         {0xB1, 4, 7, 0x38, 0x31},
         {{3, 7, 64, 0}, {4, 47, 64, 1}, {5, 87, 64, 0}, {1, 50, 0, 0}}},
        // rp1 = 0 (moved to 10), rp2 = 2 (moved to 120): ratio FixedDiv(110, 100) = 72089; point 1
        // at 10 + FixedMul(50, 72089), whose partial products give (50 x 6553 >> 16) + 50 = 54.
        {"IP",
         {0xB1, 0, 10, 0x38, 0xB1, 2, 20, 0x38, 0xB0, 0, 0x11, 0xB0, 2, 0x12, 0xB0, 1, 0x39},
         {{1, 64, 0, 1}}},
        {"SHP by rp2's displacement",
         {0xB1, 0, 10, 0x38, 0xB0, 0, 0x12, 0xB0, 1, 0x32},
         {{1, 60, 0, 1}}},
        {"SHC shifts contour 1",
         {0xB1, 0, 10, 0x38, 0xB0, 0, 0x12, 0xB0, 1, 0x34},
         {{3, 10, 64, 1}, {4, 50, 64, 1}, {5, 90, 64, 1}, {1, 50, 0, 0}}},
        {"SHZ shifts the zone but its reference and the phantom points, touching x",
         {0xB1, 0, 10, 0x38, 0xB0, 0, 0x12, 0xB0, 1, 0x36},
         {{0, 10, 0, 1}, {1, 60, 0, 1}, {5, 90, 64, 1}, {6, 0, 0, 0}}},
        // ISECT of a0 a1 = points 0 2 and b0 b1 = 3 5 (both horizontal): the parallel rule,
        // ((0 + 50 + 40 + 0) / 2, (0 + 0 + 0 + 64) / 2).
        {"ISECT of parallel lines",
         {0xB4, 1, 0, 2, 3, 5, 0x0F},
         {{1, 45, 32, 3}}},
        // MDRP of point 1 from rp0 = 0, rounded, minimum distance.
        {"MDRP rounds the original distance", {0xB0, 0, 0x10, 0xB0, 1, 0xCD}, {{1, 64, 0, 1}}},
        {"MDAP rounds the position", {0xB0, 1, 0x2F}, {{1, 64, 0, 1}}},
        {"ALIGNRP", {0xB0, 4, 0x10, 0xB0, 1, 0x3C}, {{1, 40, 0, 1}}},
        {"FLIPPT toggles the on-curve flag", {0xB0, 1, 0x80}, {{1, 50, 0, 0}}},
        // SFVTCA y, AA of point 1 placed at (100, 5) from rp0 = 0: levelled to y = 0.
        {"AA levels a nearly flat line", {0xB0, 0, 0x10, 0x04, 0xB0, 1, 0x7F}, {{1, 100, 0, 2}}},
    };
    for (const Case& k : cases) {
        Machine m;
        if (std::string(k.what).rfind("AA", 0) == 0) {
            m.cx[1] = 100;
            m.cy[1] = 5;
        }
        ASSERT_EQ(m.Run(k.code), 0) << k.what;
        for (const Move& mv : k.after) {
            EXPECT_EQ(m.cx[mv.point], mv.x) << k.what << " point " << mv.point;
            EXPECT_EQ(m.cy[mv.point], mv.y) << k.what << " point " << mv.point;
            EXPECT_EQ(m.touch[mv.point], mv.touch) << k.what << " point " << mv.point;
        }
        if (std::string(k.what).rfind("FLIPPT", 0) == 0) {
            EXPECT_EQ(m.on[1], 0);
        }
    }
}

TEST(TrueTypeInterpreterTest, IsectOfAVerticalLine)
{
    // a: (0, 0)-(100, 100), b: (64, 0)-(64, 100); t = FixedDiv(-64, -100), p = 100 t each.
    Machine m;
    m.cx[3] = 64;
    m.cy[3] = 0;
    m.cx[5] = 64;
    m.cy[5] = 100;
    m.cx[2] = 100;
    m.cy[2] = 100;
    ASSERT_EQ(m.Run({0xB4, 1, 0, 2, 3, 5, 0x0F}), 0);
    EXPECT_EQ(m.cx[1], 63);
    EXPECT_EQ(m.cy[1], 63);
    // A horizontal a meets the vertical b at (64, 0).
    Machine h;
    h.cx[3] = h.cx[5] = 64;
    h.cy[5] = 100;
    ASSERT_EQ(h.Run({0xB4, 1, 0, 2, 3, 5, 0x0F}), 0);
    EXPECT_EQ(h.cx[1], 64);
    EXPECT_EQ(h.cy[1], 0);
}

// Every bad program ends with the error exit; moves made before stay.
TEST(TrueTypeInterpreterTest, FaultsEndTheRun)
{
    struct Case
    {
        const char* what;
        Code code;
    } cases[] = {
        {"pop from an empty stack", {0x21}},
        {"push past the stack", {0xB7, 1, 2, 3, 4, 5, 6, 7, 8, 0xB7, 1, 2, 3, 4, 5, 6, 7, 8, 0xB7, 1, 2, 3, 4, 5, 6, 7, 8,
                                  0xB7, 1, 2, 3, 4, 5, 6, 7, 8, 0xB0, 1}},
        {"a point outside the zone", {0xB0, 10, 0x2F}},
        {"a twilight point outside the zone", {0xB0, 0, 0x16, 0xB0, 4, 0x2F}},
        {"a negative contour", {0xB0, 1, 0x65, 0x34}},
        {"a control value outside the table", {0xB0, 4, 0x45}},
        {"a storage entry outside the area", {0xB1, 4, 1, 0x42}},
        {"a function outside the definitions", {0xB0, 4, 0x2C, 0x2D}},
        {"an undefined function", {0xB0, 2, 0x2B}},
        {"more instruction definitions than room", {0xB0, 0x91, 0x89, 0x2D, 0xB0, 0x92, 0x89, 0x2D, 0xB0, 0x93, 0x89, 0x2D}},
        {"zone 2", {0xB0, 2, 0x13}},
        {"a jump past the end", {0xB0, 50, 0x1C}},
        {"a jump before the start", {0xB8, 0xFF, 0x80, 0x1C}},
        {"an IF without its EIF", {0xB0, 0, 0x58, 0xB0, 1}},
        {"an FDEF without its ENDF", {0xB0, 0, 0x2C, 0xB0, 1}},
        {"push data past the end", {0xB2, 1}},
        {"NPUSHW data past the end", {0x41, 3, 0, 1}},
        {"calls deeper than 64", {0xB0, 0, 0x2C, 0xB0, 0, 0x2B, 0x2D, 0xB0, 0, 0x2B}},
        {"DIV by 0", {0xB1, 1, 0, 0x62}},
        {"opcode 0x7B", {0x7B}},
        {"0x91 without a definition", {0x91}},
        {"a backward jump that never ends", {0xB8, 0xFF, 0xFD, 0x1C}},
        {"DELTAP with more pairs than the stack", {0xB1, 1, 3, 0x5D}},
    };
    for (const Case& k : cases) {
        Machine m;
        Code code = {0xB1, 1, 64, 0x38};
        code.insert(code.end(), k.code.begin(), k.code.end());
        EXPECT_EQ(m.Run(code, false, kTtRangeControl, false), kTtErrorFatal) << k.what;
        EXPECT_EQ(m.cx[1], 114) << k.what;
    }
}

TEST(TrueTypeInterpreterTest, AGlyphProgramThatLoopsStopsAtItsBudgetKeepingItsMoves)
{
    // PUSHB 1 64, SHPIX (point 1 one pixel right), then PUSHW -3, JMPR back to the PUSHW for
    // ever. Ten points and nine bytes (with the trailing EIF): 100,000 + 1,000 x 19 = 119,000
    // instructions, the hook seeing the one refused as well.
    Machine m;
    EXPECT_EQ(m.Run({0xB1, 1, 64, 0x38, 0xB8, 0xFF, 0xFD, 0x1C}), kTtErrorFatal);
    EXPECT_EQ(m.traced, 119'001);
    EXPECT_EQ(m.cx[1], 50 + 64);
}

TEST(TrueTypeInterpreterTest, AContourOutsideItsZoneEndsTheRun)
{
    Machine m;
    m.ends[1] = 40;
    EXPECT_EQ(m.Run({0xB1, 1, 64, 0x38, 0x31}, false, kTtRangeControl, false), kTtErrorFatal);
    EXPECT_EQ(m.cx[1], 114);
}

} // namespace
