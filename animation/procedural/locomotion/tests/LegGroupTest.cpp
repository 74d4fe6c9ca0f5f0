// Leg groups: gait rows applied to a group and its feet, phase patterns, coherence and the
// reach queries.
#include "animation/procedural/gait/GaitMixer.h"
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace LocomotionTest;
using ProceduralAnim::Gait::GaitFoot;
using ProceduralAnim::Gait::GaitMixerSlot;
using ProceduralAnim::Gait::GaitParams;
using ProceduralAnim::Gait::GaitPath;

// Exercises the path from mixer rows to a leg group and its feet, then the group's answers about
// how far it can reach. Row packs a taxon, foot values and a step height into a slot; ApplyGait
// takes one or two such slots with target and start weights and a countdown that it changes
// through a reference. The tests build a body first, apply rows to the first group, and read the
// results from the group's fields and from the feet its first sub-group points to. Tests that are
// not about blending over time start with the countdown at 0, where the target weights hold in
// full.
GaitMixerSlot Row(int32_t taxon, std::vector<GaitFoot> feet, float stepHeight = 1.0f)
{
    GaitMixerSlot row;
    row.params.taxon = taxon;
    row.params.feet = std::move(feet);
    row.params.stepheight = stepHeight;
    return row;
}

class LegGroupTest : public LocomotionFixture
{
protected:
    // The reference points into the controller's vector, so it needs a body to have been set up
    // already and lasts only until legGroups is resized. The index is not checked.
    LegGroup& Group(size_t i = 0) { return mController.legGroups[i]; }

};

// Taxon -1 marks a row whose foot values are ignored, while its step height and tuning still reach
// the group.
TEST_F(LegGroupTest, UndefinedRowKeepsTheFeet)
{
    mBuilder.Leg(mBuilder.Body(-1, 0, 0, 1), 0.2f, 0);
    mBody = mBuilder.Finish();
    mController.Initialise(*mBody);
    ASSERT_EQ(mController.legGroups.size(), 1u);
    FootState& foot = mController.feet[0];
    // These differ from the row's 0.9 and 0.2, so a foot that was overwritten would show.
    foot.phaseOffset = 0.3f;
    foot.dutyFactor = 0.6f;
    GaitMixerSlot row = Row(-1, {{0.9f, 0.2f, 0}}, 0.7f);
    row.params.tuning[ProceduralAnim::Gait::kTrackWidthReduction] = 25;
    int32_t countdown = 0;
    // With a single row both weight arrays may be null.
    Group().ApplyGait(1, nullptr, nullptr, &row, countdown);
    EXPECT_FLOAT_EQ(foot.phaseOffset, 0.3f);
    EXPECT_FLOAT_EQ(foot.dutyFactor, 0.6f);
    EXPECT_EQ(foot.pathA, nullptr);
    EXPECT_EQ(foot.pathB, nullptr);
    EXPECT_FLOAT_EQ(Group().stepHeight, 0.7f);
    // A track width reduction of 25 leaves 1 - 25 / 100 = 0.75.
    EXPECT_FLOAT_EQ(Group().trackFactor, 0.75f);
}

// The step heights are 0 and 1, so the group's stepHeight reads directly as the weight of the
// second row.
TEST_F(LegGroupTest, SeveralRowsBlendOverSixApplications)
{
    Build(Biped);
    const GaitMixerSlot rows[2] = {Row(-1, {}, 0.0f), Row(-1, {}, 1.0f)};
    const float start[2] = {1, 0};
    const float target[2] = {0, 1};
    int32_t countdown = 5;
    // The target's share is (5 - countdown) / 5: the first call, at 5, still gives the pure start
    // weights, the sixth, at 0, the pure target, and further calls stay there.
    const float expected[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f};
    for (const float w : expected)
    {
        // The target weights come before the start weights; swapping them would run the expected
        // values backwards.
        Group().ApplyGait(2, target, start, rows, countdown);
        EXPECT_NEAR(Group().stepHeight, w, 1e-6f);
    }
    EXPECT_EQ(countdown, 0);
}

// Triggers lie on a circle. A plain mean of 0.9 and 0.1 would put the first foot at 0.5, half a
// cycle out; across the wrap the midpoint is 0. The second foot's 0.4 and 0.6 do not wrap and meet
// at 0.5.
TEST_F(LegGroupTest, TriggersBlendTheShorterWayRound)
{
    Build(Biped);
    const GaitMixerSlot rows[2] = {Row(2, {{0.9f, 0.4f, 0}, {0.4f, 0.4f, 0}}),
                                   Row(2, {{0.1f, 0.8f, 0}, {0.6f, 0.8f, 0}})};
    const float weights[2] = {0.5f, 0.5f};
    int32_t countdown = 0;
    Group().ApplyGait(2, weights, weights, rows, countdown);
    const std::vector<FootState*>& feet = Group().subGroups[0].feet;
    // Shifting by half a cycle before the fmod lets a result just below 1 pass as well as one just
    // above 0: 0.99999 becomes -0.00001.
    EXPECT_NEAR(std::fmod(feet[0]->phaseOffset + 0.5f, 1.0f) - 0.5f, 0.0f, 1e-5f);
    EXPECT_NEAR(feet[1]->phaseOffset, 0.5f, 1e-5f);
    EXPECT_NEAR(feet[0]->dutyFactor, 0.6f, 1e-6f);
    EXPECT_NEAR(Group().dutyFactor, 0.6f, 1e-6f);
}

TEST_F(LegGroupTest, DutyFactorsAreKeptInsideTheCycle)
{
    Build(Biped);
    int32_t countdown = 0;
    GaitMixerSlot row = Row(2, {{0, 0, 0}, {0.5f, 1.5f, 0}});
    Group().ApplyGait(1, nullptr, nullptr, &row, countdown);
    const std::vector<FootState*>& feet = Group().subGroups[0].feet;
    EXPECT_FLOAT_EQ(feet[0]->dutyFactor, 0.01f);
    EXPECT_FLOAT_EQ(feet[1]->dutyFactor, 0.99f);
    // The mean is taken over the clamped values, (0.01 + 0.99) / 2; the raw 0 and 1.5 would give
    // 0.75.
    EXPECT_FLOAT_EQ(Group().dutyFactor, 0.5f);
    // The even mix of 2 and 1 is 1.5, still past a full cycle, so the blended result has to end at
    // the upper limit too.
    const GaitMixerSlot rows[2] = {Row(2, {{0, 2, 0}, {0, 2, 0}}), Row(2, {{0, 1, 0}, {0, 1, 0}})};
    const float weights[2] = {0.5f, 0.5f};
    Group().ApplyGait(2, weights, weights, rows, countdown);
    EXPECT_FLOAT_EQ(feet[0]->dutyFactor, 0.99f);
    EXPECT_FLOAT_EQ(Group().dutyFactor, 0.99f);
}

TEST_F(LegGroupTest, FootPathsComeFromBothSetsAndOnlyWhenTheyExist)
{
    Build(Biped);
    GaitParams low, high;
    // One path in each set makes index 0 valid. The feet keep addresses inside these vectors, so
    // they must not be resized between ApplyGait and the checks.
    low.paths.resize(1);
    high.paths.resize(1);
    // The second foot names path 3, which neither set has.
    GaitMixerSlot row = Row(2, {{0, 0.5f, 0}, {0.5f, 0.5f, 3}});
    row.groupLow = &low;
    row.groupHigh = &high;
    row.groupFactor = 0.25f;
    int32_t countdown = 0;
    Group().ApplyGait(1, nullptr, nullptr, &row, countdown);
    const std::vector<FootState*>& feet = Group().subGroups[0].feet;
    EXPECT_EQ(feet[0]->pathA, &low.paths[0]);
    EXPECT_EQ(feet[0]->pathB, &high.paths[0]);
    EXPECT_FLOAT_EQ(feet[0]->pathBlend, 0.25f);
    // A path index beyond the sets leaves the foot without a path instead of pointing past the
    // end.
    EXPECT_FALSE(feet[1]->PathDriven());
    EXPECT_EQ(feet[1]->pathA, nullptr);
}

TEST_F(LegGroupTest, PhasePatternTwoAlternatesABiped)
{
    Build(Biped);
    ASSERT_EQ(Group().subGroups.size(), 1u);
    mController.phasePattern = 2;
    // Taxon 7 does not match the two feet, so the triggers follow the controller's phasePattern.
    // Both feet carry the same 0.3, which means any difference between them comes from the
    // pattern.
    GaitMixerSlot row = Row(7, {{0.3f, 0.5f, 0}, {0.3f, 0.5f, 0}});
    int32_t countdown = 0;
    Group().ApplyGait(1, nullptr, nullptr, &row, countdown);
    const std::vector<FootState*>& feet = Group().subGroups[0].feet;
    EXPECT_FLOAT_EQ(feet[0]->phaseOffset, 0.0f);
    EXPECT_FLOAT_EQ(feet[1]->phaseOffset, 0.5f);
    // The default pattern: the existing trigger, 0.5 later on the right (x > centre).
    mController.phasePattern = 0;
    // The pattern starts from the row's 0.3, giving 0.3 + 0.5 = 0.8 and 0.3. Had it started from
    // the 0 and 0.5 left by the previous call, both feet would end at 0.5.
    Group().ApplyGait(1, nullptr, nullptr, &row, countdown);
    EXPECT_FLOAT_EQ(feet[0]->phaseOffset, 0.8f);
    EXPECT_FLOAT_EQ(feet[1]->phaseOffset, 0.3f);
}

// Coherence is a stored value, so it must be updated after the triggers are changed by hand.
// Triggers half a cycle apart give 0, equal ones give 1.
TEST_F(LegGroupTest, CoherenceOfTheTriggers)
{
    Build(Biped);
    const std::vector<FootState*>& feet = Group().subGroups[0].feet;
    feet[0]->phaseOffset = 0.1f;
    feet[1]->phaseOffset = 0.6f;
    Group().UpdateCoherence();
    EXPECT_NEAR(Group().subGroups[0].coherence, 0.0f, 1e-6f);
    feet[1]->phaseOffset = 0.1f;
    Group().UpdateCoherence();
    EXPECT_NEAR(Group().subGroups[0].coherence, 1.0f, 1e-6f);
}

TEST_F(LegGroupTest, StraightReachIsTheEllipseRadius)
{
    mBuilder.Leg(mBuilder.Body(-1, 0, 0, 1), 0.2f, 0);
    mBody = mBuilder.Finish();
    mController.Initialise(*mBody);
    FootState& foot = mController.feet[0];
    foot.lateralReach = 1;
    foot.stepLength = 2;
    const float ahead[2] = {0, 1};
    EXPECT_FLOAT_EQ(Group().StraightReach(ahead), 2.0f);
    const float diagonal[2] = {3, 3};
    // Only the direction counts, not its length: (3, 3) has components 1 / sqrt 2, and 1 /
    // sqrt(0.5 / 1 + 0.5 / 4) is the same 1.265.
    EXPECT_NEAR(Group().StraightReach(diagonal), 2 / std::sqrt(2.5f), 1e-6f);
    const float none[2] = {0, 0};
    // A zero direction has no radius to compute; the result is a tiny positive reach instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(Group().StraightReach(none), 1e-6f);
    LegGroup empty;
    // A group without feet reports a huge reach, not zero.
    EXPECT_FLOAT_EQ(empty.StraightReach(ahead), 1e6f);
}

TEST_F(LegGroupTest, TurnReachIsCapped)
{
    Build(Biped);
    for (FootState& foot : mController.feet)
    {
        foot.restPosition[0] *= 0.001f; // feet almost under the centre reach far per turn
        foot.lateralReach = foot.stepLength = 5;
    }
    // The cap holds without any turn, for either sign and for very fast turns.
    for (const float turn : {0.0f, 0.5f, -3.0f, 40.0f})
        EXPECT_FLOAT_EQ(Group().TurnReach(turn), 1.309f) << turn;
    mController.feet[0].restPosition[0] = 10;
    mController.feet[0].lateralReach = mController.feet[0].stepLength = 1;
    mController.feet[0].trackDamping = 0;
    // x' = 1.5 |10 - centre| (1 - 1) + 10, radius 1 across: 1.75 / 10.
    Group().lateralCentre[0] = 0;
    // The other foot still sits at the cap of 1.309, so the group's answer is the smallest of its
    // feet.
    EXPECT_NEAR(Group().TurnReach(0), 0.175f, 1e-6f);
}

TEST_F(LegGroupTest, TurnReachOfManyFeetIsCappedLower)
{
    Build(Octopod);
    ASSERT_EQ(mController.legGroups.size(), 1u);
    // The lower cap is tied to the number of feet, so the count is settled before the reach is
    // checked.
    ASSERT_EQ(Group().FootCount(), 8);
    // A reach this long makes sure that the cap, not the legs, decides the result.
    for (FootState& foot : mController.feet)
        foot.lateralReach = foot.stepLength = 100;
    EXPECT_FLOAT_EQ(Group().TurnReach(1), 0.5236f);
}

} // namespace
