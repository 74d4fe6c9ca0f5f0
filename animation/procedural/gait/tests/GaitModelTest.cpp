// The gait records: blending, lock-aware copying, sorted inserts and evaluation at a speed.
#include "animation/procedural/gait/GaitSet.h"

#include "animation/procedural/gait/tests/support/GaitPaths.h"

#include <gtest/gtest.h>

namespace ProceduralAnim::Gait {

namespace {

// Builds a record that Blend treats as defined, which takes a taxon other than -1. The feet share
// one trigger and a duty factor of 0.5, and foot i uses path i.
GaitParams Defined(int32_t taxon, size_t feet, float trigger = 0.2f)
{
    GaitParams p;
    p.taxon = taxon;
    for (size_t i = 0; i < feet; ++i)
        p.feet.push_back(GaitFoot{trigger, 0.5f, int32_t(i)});
    return p;
}

} // namespace

// Pins the values of a freshly built record. Tests below compare against them, for example the
// step height of 1 and the foot tilt of 6 that must survive a masked copy.
TEST(GaitModel, DefaultsOfTheRecord)
{
    const GaitParams p;
    EXPECT_EQ(p.taxon, -1);
    EXPECT_EQ(p.stepheight, 1.0f);
    EXPECT_EQ(p.exact, 1);
    EXPECT_EQ(p.Tuning(kStepGallop), 1.0f);
    EXPECT_EQ(p.Tuning(kFootTilt), 6.0f);
    EXPECT_EQ(p.Tuning(kSwayPhase), 0.5f);
    EXPECT_EQ(p.Tuning(kMaxVerticalOffset), 0.075f);
    EXPECT_EQ(p.Tuning(kPitchPhaseOffset), 0.15f);
    EXPECT_EQ(p.Tuning(kMaxRollAngle), 10.0f);
    const PathRotKey rot = FreshRotKey();
    EXPECT_EQ(rot.value[0], 0.000001f);
    EXPECT_EQ(rot.value[3], 0.999999f);
    EXPECT_EQ(FreshBndKey().value[0], 0.5f);
    EXPECT_EQ(GaitPath().marker, 50);
}

// A default record has taxon -1 and counts as undefined. The defined side is then copied whole,
// paths and step height included, whatever the factor and on whichever side it stands.
TEST(GaitModel, BlendWithAnUndefinedRecordCopiesTheDefinedOne)
{
    GaitParams defined = Defined(4, 2);
    defined.paths.push_back(CompletePath(3.0f));
    defined.stepheight = 0.4f;
    const GaitParams undefined;
    GaitParams out;
    out.Blend(undefined, 0.3f, defined);
    EXPECT_EQ(out, defined);
    GaitParams other;
    other.Blend(defined, 0.7f, undefined);
    EXPECT_EQ(other, defined);

    // With both sides undefined the second one is taken, even at factor 0.5; its step height of 2
    // tells the two apart.
    GaitParams second;
    second.stepheight = 2.0f;
    GaitParams both;
    both.Blend(undefined, 0.5f, second);
    EXPECT_EQ(both, second);
}

// The result has the smaller foot count, min(4, 6) = 4, so the destination's six feet are cut
// down. Triggers meet at 0.2 + 0.5 * 0.2 = 0.3 and the taxon comes from the second record. The
// destination's path starts at 1 and the source's at 9, which shows whose path is kept.
TEST(GaitModel, FourAndSixFeetBlendIntoFourKeepingTheDestinationsPaths)
{
    GaitParams a = Defined(4, 4, 0.2f);
    GaitParams b = Defined(6, 6, 0.4f);
    b.paths.push_back(CompletePath(9.0f));
    GaitParams out = Defined(2, 6, 0.0f);
    out.paths.push_back(CompletePath(1.0f));
    out.stepheight = 0.3f;
    out.Blend(a, 0.5f, b);
    ASSERT_EQ(out.feet.size(), 4u);
    for (const GaitFoot& foot : out.feet)
        EXPECT_NEAR(foot.trigger, 0.3f, 1e-6f);
    EXPECT_EQ(out.taxon, 6);
    ASSERT_EQ(out.paths.size(), 1u);
    EXPECT_EQ(out.paths[0].posKeys[0].value[0], 1.0f);
    EXPECT_EQ(out.stepheight, 0.3f); // never blended
}

// From 0.9 to 0.1 the short way runs up through 1.0, a step of 0.2, so the midpoint is 1.0, the
// same phase as 0. A linear blend would give 0.5, which is what the sway phase must give.
TEST(GaitModel, PhasesBlendTheShortWayRoundAndSwayPhaseLinearly)
{
    GaitParams a = Defined(1, 1, 0.9f);
    GaitParams b = Defined(1, 1, 0.1f);
    a.Tuning(kYawPhaseOffset) = 0.9f;
    b.Tuning(kYawPhaseOffset) = 0.1f;
    a.Tuning(kSwayPhase) = 0.9f;
    b.Tuning(kSwayPhase) = 0.1f;
    a.Tuning(kFootTilt) = 2.0f;
    b.Tuning(kFootTilt) = 4.0f;
    GaitParams out;
    out.taxon = 1;
    out.Blend(a, 0.5f, b);
    const float yaw = out.Tuning(kYawPhaseOffset);
    // Accepts a result just above 0 as well as one just below 1, since both are the same phase.
    EXPECT_NEAR(std::min(yaw, 1.0f - yaw), 0.0f, 1e-6f);
    EXPECT_NEAR(out.feet[0].trigger < 0.5f ? out.feet[0].trigger : 1.0f - out.feet[0].trigger, 0.0f, 1e-6f);
    EXPECT_NEAR(out.Tuning(kSwayPhase), 0.5f, 1e-6f);
    EXPECT_NEAR(out.Tuning(kFootTilt), 3.0f, 1e-6f);
}

// The locks are read from the destination, not from the two sources. Without its lock the skew
// would become 2, halfway between 1 and 3.
TEST(GaitModel, LockBitsKeepTheDestinationsValues)
{
    GaitParams a = Defined(1, 2, 0.0f), b = Defined(1, 2, 0.5f);
    a.Tuning(kStepSkew) = 1.0f;
    b.Tuning(kStepSkew) = 3.0f;
    GaitParams out = Defined(1, 2, 0.75f);
    out.lockFlags = kGaitLockFeet | kGaitTuningInfo[kStepSkew].lockBit;
    out.Tuning(kStepSkew) = 7.0f;
    out.Blend(a, 0.5f, b);
    EXPECT_EQ(out.Tuning(kStepSkew), 7.0f);
    EXPECT_EQ(out.feet[0].trigger, 0.75f);
}

// Here the mask argument names what is locked, while the destination's lockFlags are overwritten
// with the source's 0x40. Locked feet and paths keep their existing entries, but the lists still
// grow to the source's length, so the missing entries come from the source.
TEST(GaitModel, CopyUnlockedNeverCopiesStepHeightAndFollowsTheMask)
{
    GaitParams src = Defined(3, 3, 0.4f);
    src.stepheight = 0.25f;
    src.lockFlags = 0x40;
    src.Tuning(kFootTilt) = 1.0f;
    src.Tuning(kTiltPoint) = 2.0f;
    src.paths = {CompletePath(5.0f), CompletePath(6.0f)};
    GaitParams dst = Defined(1, 1, 0.9f);
    dst.paths = {CompletePath(1.0f)};
    dst.CopyUnlocked(src, kGaitTuningInfo[kFootTilt].lockBit | kGaitLockFeet | kGaitLockPaths);
    // 1 is the destination's default; the source holds 0.25.
    EXPECT_EQ(dst.stepheight, 1.0f);
    EXPECT_EQ(dst.taxon, 3);
    EXPECT_EQ(dst.lockFlags, 0x40u);
    EXPECT_EQ(dst.Tuning(kFootTilt), 6.0f);
    EXPECT_EQ(dst.Tuning(kTiltPoint), 2.0f);
    ASSERT_EQ(dst.feet.size(), 3u);
    EXPECT_EQ(dst.feet[0].trigger, 0.9f); // locked: the existing foot stays
    EXPECT_EQ(dst.feet[1].trigger, 0.4f); // appended from the source
    ASSERT_EQ(dst.paths.size(), 2u);
    EXPECT_EQ(dst.paths[0].posKeys[0].value[0], 1.0f);
    EXPECT_EQ(dst.paths[1].posKeys[0].value[0], 6.0f);
}

// MakeDefault discards earlier tuning and feet, and reserves room for paths without adding any.
// CopyFeet replaces the list with at most the given number of feet, limited by what the source
// has: 2 of 4, then 1 although 9 are asked for.
TEST(GaitModel, MakeDefaultAndPartialCopies)
{
    GaitParams p = Defined(2, 5);
    p.Tuning(kStepSkew) = 4.0f;
    p.MakeDefault(6, 3);
    EXPECT_EQ(p.taxon, 6);
    EXPECT_EQ(p.Tuning(kStepSkew), 0.0f);
    ASSERT_EQ(p.feet.size(), 3u);
    EXPECT_EQ(p.feet[2], (GaitFoot{0.0f, 0.5f, 0}));
    EXPECT_GE(p.paths.capacity(), 3u);
    GaitParams q;
    q.CopyFeet(Defined(1, 4), 2);
    EXPECT_EQ(q.feet.size(), 2u);
    q.CopyFeet(Defined(1, 1), 9);
    EXPECT_EQ(q.feet.size(), 1u);
}

// Inserting speeds 2, 1 and 2 leaves two keys in ascending order, and the last record given for
// speed 2 is the one that stays.
TEST(GaitModel, InsertReplacesAKeyOfTheSameSpeed)
{
    std::vector<GaitGroupKey> keys;
    GaitGroupKeys::Insert(keys, {2.0f, Defined(1, 1)});
    GaitGroupKeys::Insert(keys, {1.0f, Defined(2, 1)});
    GaitGroupKeys::Insert(keys, {2.0f, Defined(3, 1)});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].speed, 1.0f);
    EXPECT_EQ(keys[1].params.taxon, 3);
}

// Covers the different results for a speed on an inner key, between keys, on the last key and
// below the first. The three records differ in taxon, foot count and trigger, so each result shows
// which keys it came from.
TEST(GaitModel, EvaluationAtInnerLastAndBelowFirstKeys)
{
    std::vector<GaitGroupKey> keys;
    GaitParams k1 = Defined(2, 4, 0.2f), k2 = Defined(5, 2, 0.6f), k3 = Defined(3, 3, 0.1f);
    k1.Tuning(kStepSkew) = 1.0f;
    k2.Tuning(kStepSkew) = 2.0f;
    k3.paths.push_back(CompletePath(4.0f));
    GaitGroupKeys::Insert(keys, {1.0f, k1});
    GaitGroupKeys::Insert(keys, {2.0f, k2});
    GaitGroupKeys::Insert(keys, {3.0f, k3});

    GaitParams out;
    out.taxon = 1;
    out.paths.push_back(CompletePath(8.0f));
    out.exact = 0;
    // Speed 1 sits on an inner key, which is still blended with the next one at factor 0. The skew
    // and triggers are those of the first key, but the taxon 5 and the foot count min(4, 2) = 2
    // come from taking part in a blend, and the destination's path stays.
    GaitGroupKeys::Evaluate(keys, 1.0f, out);
    EXPECT_EQ(out.exact, 1);
    EXPECT_EQ(out.Tuning(kStepSkew), 1.0f);
    EXPECT_EQ(out.taxon, 5);
    ASSERT_EQ(out.feet.size(), 2u);
    EXPECT_NEAR(out.feet[0].trigger, 0.2f, 1e-6f);
    ASSERT_EQ(out.paths.size(), 1u);
    EXPECT_EQ(out.paths[0].posKeys[0].value[0], 8.0f);

    GaitGroupKeys::Evaluate(keys, 1.5f, out);
    EXPECT_EQ(out.exact, 0);
    EXPECT_NEAR(out.Tuning(kStepSkew), 1.5f, 1e-6f);

    // The last key has no successor to blend with, so it is copied whole and its paths replace the
    // destination's.
    GaitGroupKeys::Evaluate(keys, 3.0f, out);
    EXPECT_EQ(out, (GaitParams(k3)));
    GaitGroupKeys::Evaluate(keys, 0.5f, out);
    EXPECT_EQ(out.exact, 0);
    // The copy equals the first key except for the exact flag, which is cleared because the speed
    // 0.5 is not the key's own. Setting it lets the whole record be compared.
    out.exact = 1;
    EXPECT_EQ(out, k1);
}

// Between two keys the destination's track stays at 7 and only the exact flag changes. At the last
// key the path is copied. The keys are inserted in descending order, so the sorting is needed for
// either result.
TEST(GaitModel, RootEvaluationCopiesOnlyOutsideTheKeys)
{
    std::vector<RootMovementKey> keys;
    RootMovementKey a, b;
    a.speed = 1.0f;
    a.path.defined = 1;
    a.path.path = CompletePath(1.0f);
    b.speed = 2.0f;
    b.path.defined = 1;
    b.path.path = CompletePath(2.0f);
    RootMovementKeys::Insert(keys, b);
    RootMovementKeys::Insert(keys, a);
    RootPath out;
    out.path = CompletePath(7.0f);
    RootMovementKeys::Evaluate(keys, 1.5f, out);
    EXPECT_EQ(out.path.posKeys[0].value[0], 7.0f);
    EXPECT_EQ(out.exact, 0);
    RootMovementKeys::Evaluate(keys, 2.0f, out);
    EXPECT_EQ(out.path.posKeys[0].value[0], 2.0f);
    EXPECT_EQ(out.exact, 1);
    EXPECT_EQ(out.defined, 1);
}

TEST(GaitModel, StepLengthAndBrackets)
{
    std::vector<StepLengthKey> keys;
    StepLengthKeys::Insert(keys, {2.0f, 1.0f, 0});
    StepLengthKeys::Insert(keys, {4.0f, 2.0f, 0});
    float length = 0;
    bool exact = false;
    // Halfway between speeds 2 and 4, hence 1 + 0.5 * (2 - 1) = 1.5.
    StepLengthKeys::Evaluate(keys, 3.0f, length, exact);
    EXPECT_FLOAT_EQ(length, 1.5f);
    EXPECT_FALSE(exact);
    // Beyond the last key its length is used unchanged, but the result is not exact because the
    // speed differs.
    StepLengthKeys::Evaluate(keys, 9.0f, length, exact);
    EXPECT_EQ(length, 2.0f);
    EXPECT_FALSE(exact);
    StepLengthKeys::Evaluate(keys, 2.0f, length, exact);
    EXPECT_TRUE(exact);

    // Filled directly and not through Insert, so the entries must be written in ascending speed.
    std::vector<GaitGroupKey> groups = {{0.0f, Defined(1, 1)}, {4.0f, Defined(2, 1)}};
    // The factor is (1 - 0) / (4 - 0) = 0.25. The bracket points into the vector, so it is valid
    // only while the keys stay where they are.
    KeyBracket<GaitParams> bracket = GaitGroupKeys::FindBracket(groups, 1.0f);
    EXPECT_EQ(bracket.low, &groups[0].params);
    EXPECT_EQ(bracket.high, &groups[1].params);
    EXPECT_FLOAT_EQ(bracket.factor, 0.25f);
    // Past the end both sides are the last key, so blending them at factor 0 gives that key.
    bracket = GaitGroupKeys::FindBracket(groups, 5.0f);
    EXPECT_EQ(bracket.low, &groups[1].params);
    EXPECT_EQ(bracket.high, &groups[1].params);
    EXPECT_EQ(bracket.factor, 0.0f);
}

// The default group and root keys are present but undefined, with taxon -1 and defined 0. Changing
// the source after the copy shows that nested paths are not shared between the sets.
TEST(GaitModel, NewSetHoldsOneDefaultKeyOfEachKindAndCopiesInDepth)
{
    GaitSet set;
    ASSERT_EQ(set.StepLengthKeyCount(), 1u);
    ASSERT_EQ(set.GaitGroupKeyCount(), 1u);
    ASSERT_EQ(set.RootMovementKeyCount(), 1u);
    EXPECT_EQ(set.stepLengthKeys[0].steplength, 0.8f);
    EXPECT_EQ(set.gaitGroupKeys[0].params.taxon, -1);
    EXPECT_EQ(set.rootMovementKeys[0].path.defined, 0);
    set.gaitGroupKeys[0].params.paths.push_back(CompletePath(2.0f));
    GaitSet copy;
    copy.CopyFrom(set);
    set.gaitGroupKeys[0].params.paths[0].posKeys[0].value[0] = 5.0f;
    EXPECT_EQ(copy.gaitGroupKeys[0].params.paths[0].posKeys[0].value[0], 2.0f);
}

} // namespace ProceduralAnim::Gait
