// The simulator's random numbers, bit operations, ids, App properties, vector helpers, clock and
// tuning ratings as scripts see them.

#include "lua/bindings/tests/ServerBindingFixture.h"

#include "app/kernel/DirectPropertyList.h"

#include <cmath>
#include <set>

namespace {

using UtilityBindings = ServerBindingFixture;

// Calls the utility functions exactly as a script would and compares their results with values
// worked out by hand. Most checks evaluate one Lua expression and read it back as a number, text
// or id; calls with several results leave them on the Lua stack, where they are read by index from
// 1. Wrong types, missing arguments and empty ranges are covered next to the normal cases, because
// scripts rely on the fallback values. Properties and tuning values are written from C++ first and
// then read through Lua.
TEST_F(UtilityBindings, RandomDrawsFromTheSimulatorInItsDocumentedRanges)
{
    std::set<int> one, two;
    // With 600 draws from at most six values, the chance that one never turns up is negligible, so
    // comparing whole sets is reliable.
    for (int i = 0; i < 600; ++i)
    {
        one.insert(int(Number("math.random(6)")));
        // Unlike the standard Lua function, the two-argument form leaves out its upper bound,
        // while the one-argument form still includes it.
        two.insert(int(Number("math.random(1, 6)")));
    }
    EXPECT_EQ(one, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(two, (std::set<int>{1, 2, 3, 4, 5})); // the upper bound is never drawn
    const float unit = Number("math.random()");
    EXPECT_GE(unit, 0.0f);
    EXPECT_LT(unit, 1.0f);
    // Empty ranges give their lower end instead of drawing from a negative span.
    const struct
    {
        const char* mCall;
        float mExpected;
    } kEmpty[] = {{"math.random(3, 3)", 3}, {"math.random(5, 2)", 5}, {"math.random(0)", 1}, {"math.random(-4)", 1}};
    for (const auto& c : kEmpty)
        EXPECT_EQ(Number(c.mCall), c.mExpected) << c.mCall;
    // More than two arguments raise an error, which carries the chunk name and line in front of
    // its message.
    EXPECT_EQ(Run("math.random(1, 2, 3)"), "test:1: wrong number of arguments");
}

TEST_F(UtilityBindings, BitOperationsWorkOnThirtyTwoBitIntegers)
{
    const struct
    {
        const char* mCall;
        // A double, because 2147483647 needs more digits than a float can hold exactly.
        double mExpected;
    } kCases[] = {
        {"nBit.RShift(-8, 1)", -4},    {"nBit.Xor(5)", 0},          {"nBit.Xor(5, 3)", 6},
        {"nBit.Not(0)", 2147483647},   {"nBit.Not()", 2147483647},  {"nBit.Or(1, 2, 4)", 7},
        {"nBit.Or()", 0},              {"nBit.And(7, 14)", 6},      {"nBit.And()", 0},
        {"nBit.Mask(255, 15, 128)", 112}, {"nBit.Mask(9)", 9},      {"nBit.LShift(1, 33)", 2},
        {"nBit.LShift(1, 2, 3)", 0},   {"nBit.RShift(-1, 31)", -1}, {"nBit.LShift(1, 31)", -2147483648.0},
    };
    for (const auto& c : kCases)
    {
        ASSERT_EQ(Eval(c.mCall), 1) << c.mCall;
        EXPECT_EQ(lua_tonumber(L, 1), c.mExpected) << c.mCall;
    }
}

TEST_F(UtilityBindings, IdsFromNamesAndHexText)
{
    EXPECT_EQ(Id("nUtil.OVID('Lua')"), 0x3681D755u);
    // Names are hashed without regard to case, so both spellings give one id.
    EXPECT_EQ(Id("nUtil.OVID('lua')"), 0x3681D755u);
    EXPECT_EQ(Id("nUtil.OVID(5)"), 0u);
    EXPECT_EQ(Id("nUtil.ToGUID('0x1A2b')"), 0x1A2Bu);
    // The highest 32-bit value must survive the way through Lua without turning negative or losing
    // bits.
    EXPECT_EQ(Id("nUtil.ToGUID('ffffffff')"), 0xFFFFFFFFu);
    EXPECT_EQ(Id("nUtil.ToGUID({})"), 0u);
    EXPECT_EQ(Text("nUtil.GetDataDirectory()"), "");
    // The asset of a name is its catalog entry; its id is the name's id.
    EXPECT_EQ(Id("nUtil.GetAsset('GruntCreature.Noun')"), 0x00000000u + Id("nUtil.OVID('gruntcreature.noun')"));
    // Equal ids alone would only prove the hashing; the lookup shows that the catalog really has
    // an entry for it.
    EXPECT_NE(OV::AssetCatalog::FindAsset(Id("nUtil.GetAsset('GruntCreature.Noun')")), nullptr);
}

TEST_F(UtilityBindings, PropertiesAreReadOnlyInTheirOwnType)
{
    constexpr uint32_t kFloatId = 0x7A000001u, kIntId = 0x7A000002u, kBoolId = 0x7A000003u;
    // The list is shared by the whole application, so the test removes its three properties again
    // at the end.
    cDirectPropertyList& list = AppPropertyList();
    list.SetProperty(kFloatId, ZoVariant(2.5f));
    list.SetProperty(kIntId, ZoVariant(int32_t(-42)));
    list.SetProperty(kBoolId, ZoVariant(true));
    // A property of another type is not converted. The float 2.5 reads as the integer 0, not 2,
    // and below -42 reads as false and as an empty string.
    EXPECT_EQ(Number("nUtil.GetIntProperty(" + std::to_string(kFloatId) + ")"), 0.0f);
    EXPECT_EQ(Number("nUtil.GetIntProperty(" + std::to_string(kIntId) + ")"), -42.0f);
    EXPECT_EQ(Text("nUtil.GetBoolProperty(" + std::to_string(kBoolId) + ")"), "true");
    EXPECT_EQ(Text("nUtil.GetBoolProperty(" + std::to_string(kIntId) + ")"), "false");
    EXPECT_EQ(Text("nUtil.GetStringProperty(" + std::to_string(kIntId) + ")"), "");
    list.RemoveProperty(kFloatId);
    list.RemoveProperty(kIntId);
    list.RemoveProperty(kBoolId);
}

TEST_F(UtilityBindings, VectorHelpers)
{
    ASSERT_EQ(Eval("nMathUtil.RotateVectorByAxisAngle(1, 0, 0, 0, 0, 1, math.pi / 2)"), 3);
    EXPECT_NEAR(lua_tonumber(L, 1), 0.0, 1e-6);
    EXPECT_NEAR(lua_tonumber(L, 2), 1.0, 1e-6);
    // The last four numbers are a quaternion in x, y, z, w order. With z = 1 and w = 0 it turns
    // (0, 2, 0) into (0, -2, 0).
    ASSERT_EQ(Eval("nMathUtil.TransformVector(0, 2, 0, 0, 0, 1, 0)"), 3); // half a turn about z
    EXPECT_NEAR(lua_tonumber(L, 2), -2.0, 1e-6);
    // The line is a segment with ends. This point lies before its start, so the distance goes to
    // the start: the root of 9 + 16 is 5, where an endless line would give 4.
    EXPECT_NEAR(Number("nMathUtil.DistanceToLine(-3, 4, 0, 0, 0, 0, 10, 0, 0)"), 5.0f, 1e-6f);
    EXPECT_NEAR(Number("nMathUtil.DistanceToLine(5, 2, 0, 0, 0, 0, 10, 0, 0)"), 2.0f, 1e-6f);
    // A point past the end is clamped to that end, so x = 13 gives 10.
    ASSERT_EQ(Eval("nMathUtil.ClosestPointOnLine(13, 4, 0, 0, 0, 0, 10, 0, 0)"), 3);
    EXPECT_EQ(lua_tonumber(L, 1), 10.0);
    EXPECT_EQ(lua_tonumber(L, 2), 0.0);
    // Looking along +y with z up is no turn.
    ASSERT_EQ(Eval("nMathUtil.GetQuaternionFromFacingAndPosition(0, 1, 0, 5, 5, 5)"), 4);
    // A quaternion and its negative describe the same rotation, so only the size of w is compared.
    EXPECT_NEAR(std::fabs(lua_tonumber(L, 4)), 1.0, 1e-6);
}

TEST_F(UtilityBindings, CircleAgainstArc)
{
    // An arc of radius 5 around the origin facing +x, 90 degrees wide.
    const struct
    {
        float mX, mY, mR;
        bool mExpected;
    } kCases[] = {
        {3, 0, 1, true},     // inside the wedge
        {0, 3, 1, false},    // beside it: 2.12 from the edge
        {0, 3, 2.5f, true},  // beside it and reaching the edge
        {10, 0, 4, false},   // too far: 4 + 5 <= 10
        {-3, 0, 1, false},   // behind
    };
    for (const auto& c : kCases)
    {
        // After the circle come the arc's centre, direction, radius and full angle. A width of pi
        // / 2 reaches 45 degrees to each side, so a circle at (0, 3) is 3 / 1.414 = 2.12 from the
        // nearer edge.
        const std::string call = "nMathUtil.CircleIntersectsArc(" + std::to_string(c.mX) + ", " + std::to_string(c.mY) +
                                 ", " + std::to_string(c.mR) + ", 0, 0, 1, 0, 5, math.pi / 2)";
        EXPECT_EQ(Text(call), c.mExpected ? "true" : "false") << call;
    }
}

TEST_F(UtilityBindings, ClockAndTuningOfTheCurrentSimulator)
{
    Tick(50);
    // Ticks are given in milliseconds, but scripts see the step in seconds.
    EXPECT_NEAR(Number("nTimeManager.GetSimTimeDt()"), 0.05f, 1e-6f);
    EXPECT_EQ(Text("nTimeManager.IsSimTimePaused()"), "false");
    // 0.5 x 2^11 at difficulty 1, 1; 3 x 1.5^11 = 259.49... rounds to 259.
    mMagic->mCriticalRatingDecreaseMultiplier = 0.5f;
    mMagic->mCriticalRatingDecreaseBase = 2.0f;
    mMagic->mDefenseRatingDecreaseMultiplier = 3.0f;
    mMagic->mDefenseRatingDecreaseBase = 1.5f;
    mSim->SetDifficultyLevel(cGameSimulator::JoinDifficultyLevel(1, 1));
    uint32_t major = 0, minor = 0;
    mSim->GetDifficulty(&major, &minor);
    // The exponent is major times ten plus minor, so level 1, 1 gives 11. If the level did not
    // split this way, the expected ratings below would mean nothing.
    ASSERT_EQ(major * 10 + minor, 11u);
    EXPECT_EQ(Number("nTuning.CriticalRatingPerCritPercent()"), 1024.0f);
    EXPECT_EQ(Number("nTuning.DefenseRatingPerPercent()"), 259.0f);
}

} // namespace
