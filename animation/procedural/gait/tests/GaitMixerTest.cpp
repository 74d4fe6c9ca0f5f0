// The gait mixer: rows and variants evaluated at a speed.
#include "animation/procedural/gait/GaitMixer.h"

#include "animation/procedural/gait/tests/support/GaitPaths.h"

#include <gtest/gtest.h>

namespace ProceduralAnim::Gait {

namespace {


// Keys at speeds 1 and 3 (skew 1 and 3, step lengths 1 and 2, root paths x = 1 and 3).
GaitSet TwoKeySet(bool completePaths)
{
    // A new set already holds a default key of each kind. The keys are sorted by speed and the
    // defaults come first, so erasing the front entries at the end leaves speed 1 at index 0 and
    // speed 3 at index 1, which the tests rely on.
    GaitSet set;
    for (float speed : {1.0f, 3.0f})
    {
        GaitGroupKey key;
        key.speed = speed;
        key.params.MakeDefault(4, 4);
        key.params.Tuning(kStepSkew) = speed;
        // Without this the key has four feet but no paths, the incomplete case that the mixer
        // treats differently.
        if (completePaths)
            key.params.paths.assign(4, CompletePath(speed));
        GaitGroupKeys::Insert(set.gaitGroupKeys, key);
        StepLengthKeys::Insert(set.stepLengthKeys, {speed, speed == 1.0f ? 1.0f : 2.0f, 0});
        RootMovementKey root;
        root.speed = speed;
        root.path.defined = 1;
        root.path.path = CompletePath(speed);
        RootMovementKeys::Insert(set.rootMovementKeys, root);
    }
    set.gaitGroupKeys.erase(set.gaitGroupKeys.begin());
    set.rootMovementKeys.erase(set.rootMovementKeys.begin());
    set.stepLengthKeys.erase(set.stepLengthKeys.begin());
    return set;
}

} // namespace

// Speed 2 lies halfway between the keys at 1 and 3, so the factor is (2 - 1) / (3 - 1) = 0.5, the
// skew 2 and the step length 1.5. Row 1 has no set, and its values of 9 show whether the mixer
// writes to it anyway.
TEST(GaitMixer, RowsWithASetAreFilledAndOthersKeepTheirSlots)
{
    const GaitSet set = TwoKeySet(true);
    GaitMixer mixer;
    mixer.Reset(6, 4);
    ASSERT_TRUE(mixer.SetGaitSet(0, 1, &set));
    ASSERT_TRUE(mixer.SetGaitSet(2, 1, &set));
    ASSERT_TRUE(mixer.SetRowCount(3));
    mixer.Slot(1, 1)->steplength = 9.0f;
    mixer.Slot(1, 1)->params.Tuning(kStepSkew) = 9.0f;
    mixer.Evaluate(2.0f, 1, false, 0, false);

    EXPECT_FLOAT_EQ(mixer.Slot(0, 1)->steplength, 1.5f);
    EXPECT_EQ(mixer.Slot(0, 1)->stepLengthExact, 0);
    EXPECT_EQ(mixer.Slot(2, 1)->steplength, 0.8f); // only row 0 gets the step length
    const GaitMixerSlot& slot = *mixer.Slot(2, 1);
    EXPECT_FLOAT_EQ(slot.params.Tuning(kStepSkew), 2.0f);
    EXPECT_FLOAT_EQ(slot.groupFactor, 0.5f);
    // The slot points into the set's own keys and holds no copies, so the set must outlive the
    // mixer's use of it and its key vectors must not change meanwhile.
    EXPECT_EQ(slot.groupLow, &set.gaitGroupKeys[0].params);
    EXPECT_EQ(slot.groupHigh, &set.gaitGroupKeys[1].params);
    EXPECT_EQ(slot.params.exact, 0);
    EXPECT_EQ(slot.rootLow, &set.rootMovementKeys[0].path);
    EXPECT_FLOAT_EQ(slot.rootFactor, 0.5f);
    EXPECT_EQ(mixer.Slot(1, 1)->steplength, 9.0f);
    EXPECT_EQ(mixer.Slot(1, 1)->params.Tuning(kStepSkew), 9.0f);
}

TEST(GaitMixer, PathLockKeepsFactorAndBrackets)
{
    const GaitSet set = TwoKeySet(true);
    GaitMixer mixer;
    mixer.Reset(6, 4);
    mixer.SetGaitSet(0, 0, &set);
    mixer.SetRowCount(1);
    // The first evaluation still finds its brackets although the lock is passed in: (1.5 - 1) / 2
    // = 0.25.
    mixer.Evaluate(1.5f, 0, true, kGaitLockPaths, false);
    const GaitMixerSlot& slot = *mixer.Slot(0, 0);
    EXPECT_FLOAT_EQ(slot.groupFactor, 0.25f);
    EXPECT_EQ(slot.params.lockFlags, kGaitLockPaths);
    // A fresh search at 2.5 would give 0.75. The kept factor gives a skew of 1 + 0.25 * 2 = 1.5.
    mixer.Evaluate(2.5f, 0, true, kGaitLockPaths, false);
    EXPECT_FLOAT_EQ(slot.groupFactor, 0.25f);
    EXPECT_FLOAT_EQ(slot.params.Tuning(kStepSkew), 1.5f); // blended from the kept brackets
    EXPECT_EQ(slot.steplength, 0.8f);                       // keepStepLength
}

// Without complete paths the slot's parameters come from evaluating the keys at the speed. Speed 3
// is exactly the last key, hence skew 3 and the exact flag. The mixer is used without a Reset, so
// a new one has to be ready as constructed.
TEST(GaitMixer, IncompletePathsEvaluateTheKeys)
{
    const GaitSet set = TwoKeySet(false);
    GaitMixer mixer;
    mixer.SetGaitSet(0, 0, &set);
    mixer.SetRowCount(1);
    mixer.Evaluate(3.0f, 0, false, 0, false);
    EXPECT_EQ(mixer.Slot(0, 0)->params.Tuning(kStepSkew), 3.0f);
    EXPECT_EQ(mixer.Slot(0, 0)->params.exact, 1);
}

TEST(GaitMixer, RootPathsBetweenKeysOnlyUpdateExactAndHoldKeepsTracks)
{
    // Root keys without rotation keys are copied from the keys outside their range.
    GaitSet partial = TwoKeySet(true);
    for (RootMovementKey& key : partial.rootMovementKeys)
        key.path.path.rotKeys.clear();
    GaitMixer mixer;
    mixer.SetGaitSet(0, 0, &partial);
    mixer.SetRowCount(1);
    mixer.Evaluate(3.0f, 0, false, 0, false);
    // The reference is used again after the set is exchanged and after further evaluations, so
    // slots must stay at their address.
    GaitMixerSlot& slot = *mixer.Slot(0, 0);
    ASSERT_EQ(slot.rootPath.path.posKeys.size(), 1u);
    EXPECT_EQ(slot.rootPath.path.posKeys[0].value[0], 3.0f);
    EXPECT_EQ(slot.rootPath.exact, 1);

    // Complete root keys: the scratch result stays as it was and only its exact flag moves;
    // the brackets carry the trajectories.
    const GaitSet set = TwoKeySet(true);
    mixer.SetGaitSet(0, 0, &set);
    mixer.Evaluate(2.0f, 0, false, 0, false);
    EXPECT_EQ(slot.rootPath.path.posKeys[0].value[0], 3.0f);
    EXPECT_EQ(slot.rootPath.exact, 0);
    EXPECT_EQ(slot.rootPath.hold, 0);
    EXPECT_EQ(slot.rootLow, &set.rootMovementKeys[0].path);
    EXPECT_EQ(slot.rootHigh, &set.rootMovementKeys[1].path);

    // A value found in neither key, so any write to the held track would show.
    slot.rootPath.path.posKeys[0].value[0] = 7.0f;
    mixer.Evaluate(1.0f, 0, false, 0, true);
    EXPECT_EQ(slot.rootPath.path.posKeys[0].value[0], 7.0f); // held
    EXPECT_EQ(slot.rootPath.hold, 1);
    // Once held, the next evaluation keeps the brackets found at speed 1.
    mixer.Evaluate(2.0f, 0, false, 0, true);
    EXPECT_EQ(slot.rootLow, &set.rootMovementKeys[0].path);
    EXPECT_EQ(slot.rootHigh, &set.rootMovementKeys[1].path);
    // A new search at speed 2 would give the factor 0.5 and clear the exact flag; 0 and 1 are the
    // results for speed 1.
    EXPECT_EQ(slot.rootFactor, 0.0f);
    EXPECT_EQ(slot.rootPath.exact, 1);
}

// The velocity (300, 400) has length 500. Limited to 100 it meets the first key exactly and gives
// 4; without the limit it would lie beyond the last key and give 8.
TEST(GaitMixer, VelocityIsClampedTo100)
{
    GaitSet set;
    StepLengthKeys::Insert(set.stepLengthKeys, {100.0f, 4.0f, 0});
    StepLengthKeys::Insert(set.stepLengthKeys, {200.0f, 8.0f, 0});
    GaitMixer mixer;
    mixer.SetGaitSet(0, 0, &set);
    mixer.SetRowCount(1);
    const float velocity[2] = {300.0f, 400.0f};
    mixer.EvaluateForVelocity(velocity, 0);
    EXPECT_EQ(mixer.Slot(0, 0)->steplength, 4.0f);
    EXPECT_EQ(mixer.Slot(0, 0)->stepLengthExact, 1);
    EXPECT_EQ(velocity[0], 300.0f);
}

// Rows run from 0 to 5 and variants from 0 to 3. A row count of 6 is accepted because it is a
// count and not an index, while 7 is refused. Out-of-range reads give null or 0.
TEST(GaitMixer, RowsOfSixOrMoreAreRefused)
{
    GaitSet set;
    GaitMixer mixer;
    EXPECT_FALSE(mixer.SetGaitSet(6, 0, &set));
    EXPECT_FALSE(mixer.SetGaitSet(-1, 0, &set));
    EXPECT_FALSE(mixer.SetGaitSet(0, 4, &set));
    EXPECT_FALSE(mixer.SetRowCount(7));
    EXPECT_FALSE(mixer.SetVariantCount(6, 1));
    EXPECT_EQ(mixer.Slot(6, 0), nullptr);
    EXPECT_EQ(mixer.Weight(6, 0), nullptr);
    EXPECT_EQ(mixer.GetGaitSet(6, 0), nullptr);
    EXPECT_EQ(mixer.VariantCount(6), 0);
    mixer.Reset(99, 99); // clamped to the table
    // Variant 9 is outside the table; the call has no result to check and just has to return.
    mixer.Evaluate(1.0f, 9, false, 0, false);
    EXPECT_TRUE(mixer.SetRowCount(6));
}

// Dirties a slot and the tables around it, then resets. The set, weight, variant count, change
// counter and step length return to their initial values, while the defined flag of the root path
// survives.
TEST(GaitMixer, ResetClearsSlotsButNotRootPaths)
{
    const GaitSet set = TwoKeySet(true);
    GaitMixer mixer;
    mixer.SetGaitSet(1, 2, &set);
    *mixer.Weight(1, 2) = 1.0f;
    mixer.SetVariantCount(1, 3);
    mixer.WeightChangeCounter() = 5;
    mixer.Slot(1, 2)->rootPath.defined = 1;
    mixer.Slot(1, 2)->steplength = 3.0f;
    mixer.Reset(6, 4);
    EXPECT_EQ(mixer.GetGaitSet(1, 2), nullptr);
    EXPECT_EQ(*mixer.Weight(1, 2), 0.0f);
    EXPECT_EQ(mixer.VariantCount(1), 0);
    EXPECT_EQ(mixer.WeightChangeCounter(), 0);
    EXPECT_EQ(mixer.Slot(1, 2)->steplength, 0.8f);
    EXPECT_EQ(mixer.Slot(1, 2)->rootPath.defined, 1);
}

} // namespace ProceduralAnim::Gait
