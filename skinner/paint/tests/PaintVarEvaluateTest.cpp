// The evaluation of paint-variable programs for one point: ranges, curves, combines, the
// sources that read the body regions, and the generator's draws (expected draws worked out by
// a Python loop of the same generator step).
#include "skinner/paint/PaintVarEvaluate.h"

#include "skinner/paint/PaintRegions.h"
#include "skinner/paint/PaintStampMesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Skinner;

namespace {

class PaintVarEvaluateTest : public ::testing::Test
{
protected:
    // The region table is shared between tests, so it is cleared here as well as in TearDown. The
    // inputs hold pointers to the fixture's arrays and random state, so a change a test makes to
    // those members is seen by its next Run.
    void SetUp() override
    {
        PaintRegionTable().clear();
        for (int i = 0; i < kPaintVarCount; ++i)
            mVars[i] = kPaintVarDefaults[i];
        mInputs.mBoundsMin = mMin;
        mInputs.mBoundsMax = mMax;
        mInputs.mRegionWords = mWords;
        mInputs.mRegionWordCount = 2;
        mInputs.mRandomState = &mState;
    }
    void TearDown() override { PaintRegionTable().clear(); }
    // Variables and random state carry over from one Run to the next within a test; a test that
    // loops has to reset what it compares.
    void Run(float age = 0.0f, uint32_t vertex = 0)
    {
        EvaluatePaintVars(mProgram, mVars, age, mPosition, mNormal, vertex, mInputs);
    }
    // A source of the kind, and an operation setting the variable from it over [lo, hi] to
    // [0, 1] in the mode.
    uint8_t Source(uint8_t kind, float x = 0, float y = 0, float z = 0, uint8_t count = kPaintVarCount)
    {
        // The returned index is what an operation stores as its source. For kSourceVariable the
        // count field names the variable to read, which is why a test passes a variable there.
        PaintVarSource s;
        s.mKind = kind;
        s.mCount = count;
        s.mVector[0] = x, s.mVector[1] = y, s.mVector[2] = z;
        mProgram.mSources.push_back(s);
        return uint8_t(mProgram.mSources.size() - 1);
    }
    // An accepted input e gives vlo + (vhi - vlo) * (e - lo) / (hi - lo). Passing the same pair
    // for both ranges therefore hands the source's value through unchanged.
    void Ranged(uint8_t variable, uint8_t source, float lo, float hi, uint8_t mode = kRangeClosed, float vlo = 0,
                float vhi = 1)
    {
        mProgram.mOps.push_back({lo, hi, vlo, vhi, variable, source, kCombineSet, mode});
    }

    PaintVarProgram mProgram;
    float mVars[kPaintVarCount];
    // Z has no extent, which the flat-axis test depends on; x runs to 2 and y to 4.
    float mMin[3] = {0, 0, 0}, mMax[3] = {2, 4, 0};
    // The upper 16 bits of a vertex's word name its joint: joint 0 for vertex 0 and joint 1 for
    // vertex 1.
    uint32_t mWords[2] = {0x19, 0x22 | 1u << 16};
    float mPosition[3] = {1, 1, 0};
    float mNormal[3] = {0, 0, 1};
    uint32_t mState = 1;
    PaintVarInputs mInputs;
};

// Size stays at 7, so the final clamp to 0 to 1 touches the two alphas and not the size.
TEST_F(PaintVarEvaluateTest, AnEmptyProgramOnlyClampsTheAlphas)
{
    mVars[kVarAlpha] = 1.5f;
    mVars[kVarSpecularAlpha] = -0.5f;
    mVars[kVarSize] = 7.0f;
    Run();
    EXPECT_EQ(mVars[kVarAlpha], 1.0f);
    EXPECT_EQ(mVars[kVarSpecularAlpha], 0.0f);
    EXPECT_EQ(mVars[kVarSize], 7.0f);
    EXPECT_EQ(mState, 1u) << "no draws";
}

TEST_F(PaintVarEvaluateTest, ConstantsCombineAndADivideByZeroGivesTheLargestFloat)
{
    // A constant operation takes its operand from the low value. Size goes 3, then 3 + 2 = 5, then
    // 5 * 4 = 20; rotation goes from 2 to 2 / 4 = 0.5. The division of aspect by 0 has to end in a
    // finite number, not infinity.
    mProgram.mOps = {{0, 1, 3, 1, kVarSize, kNoPaintSource, kCombineSet, 0},
                     {0, 1, 2, 1, kVarSize, kNoPaintSource, kCombineAdd, 0},
                     {0, 1, 4, 1, kVarSize, kNoPaintSource, kCombineMultiply, 0},
                     {0, 1, 0, 1, kVarAspect, kNoPaintSource, kCombineDivide, 0},
                     {0, 1, 4, 1, kVarRotation, kNoPaintSource, kCombineDivide, 0}};
    mVars[kVarRotation] = 2.0f;
    Run();
    EXPECT_EQ(mVars[kVarSize], 20.0f);
    EXPECT_EQ(mVars[kVarAspect], 3.4028235e38f);
    EXPECT_EQ(mVars[kVarRotation], 0.5f);
}

TEST_F(PaintVarEvaluateTest, ACurvePicksItsPointByAge)
{
    mProgram.mValues = {1, 2, 3};
    // The curve sits in slot 2 behind two empty sources, the same layout the script commands
    // build.
    mProgram.mSources = {PaintVarSource{}, PaintVarSource{}, {{0, 0, 0}, kSourceCurve, 3, 0}};
    mProgram.mOps = {{0, 0, 0, 0, kVarSize, 2, kCombineMultiply, 0}};
    // Three points span two intervals, so age 0.25 lands at 0.5, halfway between 1 and 2, giving
    // 1.5. Age 0 gives the last point, not the first, while age -1 gives the first.
    for (auto [age, expected] : {std::pair{0.0f, 3.0f}, {0.25f, 1.5f}, {1.0f, 3.0f}, {-1.0f, 1.0f}}) {
        // The operation multiplies, so the variable returns to 1 before each age; otherwise the
        // results would build up.
        mVars[kVarSize] = 1.0f;
        Run(age);
        EXPECT_FLOAT_EQ(mVars[kVarSize], expected) << age;
    }
    // The draws happen even though this curve has no variation or offset, so adding a curve
    // operation shifts the random numbers that later operations receive.
    EXPECT_NE(mState, 1u) << "two draws per curve operation";
}

TEST_F(PaintVarEvaluateTest, ACurvesVariationAndOffsetComeFromTwoDraws)
{
    mProgram.mValues = {2};
    // The vector holds the variation 0.5 and the offset range 1 to 3. The point 2 becomes about
    // 1.0000039 * 2 + 2.7018001 = 4.70181, and a change in the order of the two draws would alter
    // that sum.
    mProgram.mSources = {PaintVarSource{}, PaintVarSource{}, {{0.5f, 1, 3}, kSourceCurve, 1, 0}};
    mProgram.mOps = {{0, 0, 0, 0, kVarUser1, 2, kCombineAdd, 0}};
    Run();
    // r1 = 0.5000039339, r2 = 0.8509000540: V = r1 + 0.5, E = 1 + 2 r2.
    const double v = 0.5000039339065552 * 1.0 + 0.5, e = 1.0 + 0.8509000539779663 * 2.0;
    EXPECT_NEAR(mVars[kVarUser1], v * 2.0 + e, 1e-5);
}

TEST_F(PaintVarEvaluateTest, RangeModesSkipClampWrapAndMirror)
{
    struct Case
    {
        float e;
        uint8_t mode;
        bool skipped;
        float expected;
    };
    // Closed accepts the upper end, where open skips it. Clamp skips an input below the range,
    // while clamp2 pulls it up to the low end. Past the top, 1.25 mirrors to 0.75 and wraps to
    // 0.25, giving 0.625 and 0.375; wrap2 also takes -0.25, which becomes 0.75.
    for (const Case& c : {Case{1.5f, kRangeClosed, true, 0}, Case{1.0f, kRangeClosed, false, 0.75f},
                          Case{1.0f, kRangeOpen, true, 0}, Case{-3.0f, kRangeClamp, true, 0},
                          Case{-3.0f, kRangeClamp2, false, 0.25f}, Case{5.0f, kRangeClamp, false, 0.75f},
                          Case{1.25f, kRangeMirror, false, 0.25f + 0.5f * 0.75f},
                          Case{1.25f, kRangeWrap, false, 0.25f + 0.5f * 0.25f},
                          Case{-0.25f, kRangeWrap2, false, 0.25f + 0.5f * 0.75f}}) {
        // Source and Ranged append, so each case starts from an empty program to keep its source
        // at index 0.
        mProgram = PaintVarProgram{};
        const uint8_t s = Source(kSourceVariable, 0, 1, 0, kVarUser1);
        Ranged(kVarUser2, s, 0, 1, c.mode, 0.25f, 0.75f);
        mVars[kVarUser1] = c.e;
        // No case expects -9, so finding it afterwards proves that the operation wrote nothing.
        mVars[kVarUser2] = -9.0f;
        Run();
        if (c.skipped)
            EXPECT_EQ(mVars[kVarUser2], -9.0f) << c.e << " mode " << int(c.mode);
        else
            EXPECT_FLOAT_EQ(mVars[kVarUser2], c.expected) << c.e << " mode " << int(c.mode);
    }
}

TEST_F(PaintVarEvaluateTest, OneRandomSourceDrawsOncePerRunOfOperations)
{
    const uint8_t random = Source(kSourceRandom);
    const uint8_t age = Source(kSourceAge, 0, 1);
    // The value read from a source is kept until an operation names a different source. The
    // constant names none, so the second random operation shares the first draw; the age operation
    // ends the run, and the fourth variable gets the second draw.
    Ranged(kVarUser1, random, 0, 1);
    mProgram.mOps.push_back({0, 1, 5, 1, kVarSize, kNoPaintSource, kCombineSet, 0});
    Ranged(kVarUser2, random, 0, 1);
    Ranged(kVarUser3, age, 0, 1);
    Ranged(kVarUser4, random, 0, 1);
    Run(0.5f);
    EXPECT_FLOAT_EQ(mVars[kVarUser1], 0.5000039339065552f);
    EXPECT_FLOAT_EQ(mVars[kVarUser2], 0.5000039339065552f) << "a constant between keeps the draw";
    EXPECT_FLOAT_EQ(mVars[kVarUser3], 0.5f);
    EXPECT_FLOAT_EQ(mVars[kVarUser4], 0.8509000539779663f) << "after another source: a new draw";
}

TEST_F(PaintVarEvaluateTest, WithoutJointsBoneSourcesGiveTheirNoJointValues)
{
    const uint8_t bone = Source(kSourceBoneAngle, 0, 1, 0);
    Ranged(kVarUser1, bone, 0, 180);
    const uint8_t limbType = Source(kSourceLimbType);
    Ranged(kVarUser2, limbType, -2, 0, kRangeClosed, -2, 0); // -1 maps to -1
    const uint8_t torso = Source(kSourceTorsoPos);
    // The range -1 to 1 maps onto itself, so the expected 0 is the torso source's own value.
    Ranged(kVarUser3, torso, -1, 1, kRangeClosed, -1, 1);
    mVars[kVarUser1] = 42.0f;
    Run(0.0f, 1); // vertex 1's word names joint 1, past an empty table
    EXPECT_EQ(mVars[kVarUser1], 42.0f) << "boneAngle -1 lies outside 0 to 180";
    EXPECT_FLOAT_EQ(mVars[kVarUser2], -1.0f);
    EXPECT_FLOAT_EQ(mVars[kVarUser3], 0.0f);

    // With one entry the table is no longer empty, so this checks the joint index against the
    // table's size and not just for emptiness.
    PaintRegionTable().resize(1);
    Run(0.0f, 1);
    EXPECT_EQ(mVars[kVarUser1], 42.0f) << "joint 1 is still past a table of one";
}

TEST_F(PaintVarEvaluateTest, JointSourcesReadTheRegionTable)
{
    PaintRegionTable().resize(2);
    // The reference stays valid because the table is not resized again in this test.
    PaintRegionJoint& limb = PaintRegionTable()[1];
    limb.mChildren = 0;
    limb.mRoot = 0;
    limb.mLimbClass = 3;
    limb.mLength = 2.0f;
    limb.mPosition[1] = 2.0f; // one unit along row 1 from the point at y = 1
    // The point lies 1 unit along a limb of length 2, so the bone position is 0.5. The limb
    // position places that within 0.2 to 0.6: 0.2 + 0.4 * 0.5 = 0.4.
    limb.mRangeStart = 0.2f, limb.mRangeEnd = 0.6f;
    PaintRegionTable()[0].mRangeStart = 0.0f;
    PaintRegionTable()[0].mRangeEnd = 0.5f;
    struct Case
    {
        uint8_t kind;
        float expected;
    };
    for (const Case& c : {Case{kSourceBonePos, 0.5f}, Case{kSourceLimbPos, 0.4f}, Case{kSourceLimbType, 0.5f},
                          Case{kSourceRegion, 1.0f}, Case{kSourcePaintMask, 2.0f}, Case{kSourceTorsoPos, 0.0f},
                          Case{kSourceBoneAngle, 90.0f}}) {
        mProgram = PaintVarProgram{};
        const uint8_t s = Source(c.kind, 1, 0, 0);
        // The range maps onto itself and is wide enough for all the expected values, from 0 to 90,
        // so no case is skipped by its range.
        Ranged(kVarUser1, s, -10, 200, kRangeClosed, -10, 200);
        Run(0.0f, 1);
        EXPECT_NEAR(mVars[kVarUser1], c.expected, 1e-3) << int(c.kind);
    }
}

TEST_F(PaintVarEvaluateTest, AFlatAxisNormalisesToZero)
{
    // Dividing by the z extent would be 0 / 0, so the source has to yield 0 for such an axis. On x
    // the point at 1 within 0 to 2 gives 0.5.
    const uint8_t s = Source(kSourceWorldPos, 0, 0, 1);
    Ranged(kVarUser1, s, 0, 1, kRangeClamp2);
    const uint8_t x = Source(kSourceWorldPos, 1, 0, 0);
    Ranged(kVarUser2, x, 0, 1, kRangeClamp2);
    Run();
    EXPECT_EQ(mVars[kVarUser1], 0.0f) << "z has no extent";
    EXPECT_FLOAT_EQ(mVars[kVarUser2], 0.5f);
}

TEST_F(PaintVarEvaluateTest, OperationsNamingOutsideTheTablesAreSkipped)
{
    // Each operation breaks one lookup: a variable index, a source index, a combine code, a
    // curve's values and an empty source. Had one of them run, size or aspect could have moved
    // away from its default of 1, or memory outside the tables could have been touched.
    mProgram.mOps = {{0, 1, 3, 1, 19, kNoPaintSource, kCombineSet, 0},
                     {0, 1, 3, 1, kVarSize, 7, kCombineSet, 0},
                     {0, 1, 3, 1, kVarSize, kNoPaintSource, 9, 0}};
    mProgram.mSources = {PaintVarSource{}, PaintVarSource{}, {{0, 0, 0}, kSourceCurve, 4, 2}};
    mProgram.mOps.push_back({1, 1, 0, 0, kVarAspect, 2, kCombineSet, 0}); // its points lie past the values
    mProgram.mOps.push_back({1, 1, 0, 0, kVarAspect, 0, kCombineSet, 0}); // a placeholder slot
    Run();
    EXPECT_EQ(mVars[kVarSize], 1.0f);
    EXPECT_EQ(mVars[kVarAspect], 1.0f);
}

TEST(PaintNumerics, TheGeneratorStepAndTheFloorSplit)
{
    uint32_t state = 0;
    // The state is taken by reference and advanced by the call, so two callers sharing a state
    // share one sequence.
    EXPECT_EQ(PaintRandom(state), 0.5f);
    EXPECT_EQ(state, 12345u);
    const SplitFloat a = SplitFloor(-0.25f), b = SplitFloor(-1.0f), c = SplitFloor(2.75f);
    EXPECT_EQ(a.mFraction, 0.75f);
    EXPECT_EQ(a.mWhole, -1.0f);
    // A negative whole number splits into fraction 1 and the next lower whole, not fraction 0. The
    // two parts still add up to the input, 1 + -2 = -1, but code using the fraction must accept 1
    // itself.
    EXPECT_EQ(b.mFraction, 1.0f);
    EXPECT_EQ(b.mWhole, -2.0f);
    EXPECT_EQ(c.mFraction, 0.75f);
    EXPECT_EQ(c.mWhole, 2.0f);
    for (float x : {-1.0f, -0.5f, 0.0f, 0.3f, 0.99f})
        EXPECT_NEAR(FastAcos(x), std::acos(x), 1e-4) << x;
}

} // namespace
