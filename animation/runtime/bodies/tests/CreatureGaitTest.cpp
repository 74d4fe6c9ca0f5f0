/*
 * Checks how a creature body turns driver rows into gait names, loads and blends gait variants,
 * and splits joints between gait and keyframes. The tests call the body directly, then read its
 * own fields and what the fake gait mixer and locomotion driver recorded. A name is built from the
 * row index and suffix, looked up in the mixer and kept by the row. The last test follows a foot
 * target from the driver into the joint sums.
 */
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CreatureGaitTest : public BodyTest
{
protected:
    // Makes a quadruped body with one driver row for each gait index. The fake's rows are replaced
    // before the body is made, so a later call in the same test starts from its own list.
    cCreatureInstance& Walker(std::vector<int32_t> gaitIndexes)
    {
        mFake.mDriverRows.clear();
        for (int32_t index : gaitIndexes)
        {
            ProceduralAnim::DriverRow row;
            row.gaitIndex = index;
            mFake.mDriverRows.push_back(row);
        }
        return *NewBody(LoadRig("quadruped.blocks"));
    }
};

TEST_F(CreatureGaitTest, GaitNamesFollowTheFamilyRowAndSuffix)
{
    cCreatureInstance& body = *NewBody();
    const struct
    {
        bool robot, epic;
        const char* row;
        const char* suffix;
        const char* name;
    } cases[] = {
        {true, false, "3", "run", "gait_robot3_run"},
        {true, false, "3", "", "gait_robot3"},
        {true, true, "3", nullptr, "gait_robot3"},
        {false, true, "0", "walk", "gait_epic0_walk"},
        {false, false, "5", nullptr, "gait5"},
        {false, false, nullptr, "run", "default"},
    };
    // The robot flag wins when both flags are set, a null or empty suffix leaves out the
    // underscore, and a null row gives "default" even with a suffix.
    for (const auto& c : cases)
    {
        body.robotGaits = c.robot;
        body.epicGaits = c.epic;
        char name[256];
        ASSERT_TRUE(body.GetGaitName(name, sizeof(name), c.row, c.suffix));
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_FALSE(body.GetGaitName(nullptr, 256, "1", nullptr));
}

TEST_F(CreatureGaitTest, ANameThatDoesNotFitGivesNoGait)
{
    cCreatureInstance& body = Walker({1});
    char name[256];
    // "gait" + "1" + "_" + 250 characters is 256 characters: one too many for the buffer.
    const std::string suffix(250, 's');
    EXPECT_FALSE(body.GetGaitName(name, sizeof(name), "1", suffix.c_str()));
    EXPECT_STREQ(name, "");
    // One character less makes 4 + 1 + 1 + 249 = 255, which leaves the last byte for the
    // terminator.
    EXPECT_TRUE(body.GetGaitName(name, sizeof(name), "1", suffix.substr(1).c_str()));
    EXPECT_EQ(std::string(name).size(), 255u);

    // The plain gait exists, so a fallback could be found. The load must still fail, because the
    // copy would have to be registered under the suffixed name, which does not fit.
    mFake.mGaits["gait1"] = 0;
    EXPECT_FALSE(body.LoadGaitRow(0, suffix.c_str(), 0));
    EXPECT_EQ(mFake.mLastGaitMixer->mRegistered.size(), 0u) << "no copy under a cut name";
}

TEST_F(CreatureGaitTest, AMissingSuffixedGaitFallsBackToThePlainOneAndIsCached)
{
    mFake.mGaits["gait2"] = 0;
    cCreatureInstance& body = Walker({2});
    FakeGaitMixer& state = *mFake.mLastGaitMixer;
    state.mLookedUp.clear();
    ASSERT_TRUE(body.LoadGaitRow(0, "x", 0));
    EXPECT_EQ(state.mLookedUp, (std::vector<std::string>{"gait2_x", "gait2"}));
    ASSERT_EQ(state.mRegisteredHashes.size(), 1u);
    EXPECT_EQ(state.mRegisteredHashes[0], 0x33633E31u); // FNV-1 of "gait2_x" (a script)
    ASSERT_EQ(state.mRegistered.count("gait2_x"), 1u);
    EXPECT_EQ(state.Row(0)->variants[0], state.Registered("gait2_x"));
    EXPECT_EQ(state.mCopiedFrom["gait2_x"], state.Named("gait2")); // a copy of the plain gait
    EXPECT_EQ(state.UsedRows(), 1);
    EXPECT_EQ(body.rowLoaded[0], 1u);
    EXPECT_FLOAT_EQ(body.rowWeights[0][0], 1.0f);

    state.mLookedUp.clear();
    // The copy made by the first load is found at the first lookup, so the plain name is not asked
    // for and nothing more is registered.
    ASSERT_TRUE(body.LoadGaitRow(0, "x", 0));
    EXPECT_EQ(state.mLookedUp, std::vector<std::string>{"gait2_x"});
    EXPECT_EQ(state.mRegisteredHashes.size(), 1u);
    EXPECT_EQ(body.rowLoaded[0], 1u) << "the same variant again counts once";

    // A gait reload forgets the rows' gaits: nothing loaded, no weights, no row in use.
    body.ResetGaitTables();
    EXPECT_EQ(body.rowLoaded[0], 0u);
    EXPECT_FLOAT_EQ(body.rowWeights[0][0], 0.0f);
    EXPECT_EQ(state.UsedRows(), 0);

    // Neither the suffixed nor the plain gait: no gait.
    cCreatureInstance& other = Walker({4});
    EXPECT_FALSE(other.LoadGaitRow(0, "x", 0));
    // Row index 7 uses the default gait.
    mFake.mGaits["default"] = 0;
    cCreatureInstance& plain = Walker({7});
    EXPECT_TRUE(plain.LoadGaitRow(0, "x", 0));
    EXPECT_EQ(mFake.mLastGaitMixer->mLookedUp.back(), "default");
}

TEST_F(CreatureGaitTest, SettingAVariantWeightCopiesTheWeightsAndStartsTheBlend)
{
    mFake.mGaits["gait0"] = 0;
    mFake.mGaits["gait1"] = 0;
    cCreatureInstance& body = Walker({0, 1});
    ASSERT_TRUE(body.LoadAllGaitRows(nullptr, 0));
    FakeGaitMixer& state = *mFake.mLastGaitMixer;
    // Both rows start with variant 0 at weight 1. The call loads variant 1, keeps the old weights
    // {1, 0} in previousWeights and sets the new weight to 0.4. Variant 0 stays at 1, so the
    // weights need not add up to 1.
    body.SetGaitVariantWeight(nullptr, 1, 0.4f);
    for (int32_t row = 0; row < 2; ++row)
    {
        const ProceduralAnim::GaitRow& r = *state.Row(row);
        EXPECT_EQ(body.rowLoaded[row], 2u) << "the variant was loaded first";
        EXPECT_EQ(r.blendCounter, 5);
        EXPECT_FLOAT_EQ(r.previousWeights[0], 1.0f);
        EXPECT_FLOAT_EQ(r.previousWeights[1], 0.0f);
        EXPECT_FLOAT_EQ(r.weights[0], 1.0f);
        EXPECT_FLOAT_EQ(r.weights[1], 0.4f);
        EXPECT_NE(r.variants[1], nullptr);
    }
    // Now 0.4 is the weight being left, so it goes to previousWeights; the variant is already
    // loaded and is not counted again.
    body.SetGaitVariantWeight(nullptr, 1, 0.9f);
    EXPECT_FLOAT_EQ(state.Row(0)->previousWeights[1], 0.4f);
    EXPECT_EQ(body.rowLoaded[0], 2u);
}

TEST_F(CreatureGaitTest, GaitWeightGoesToWhatTheKeyframesLeave)
{
    cCreatureInstance& body = Walker({0});
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    ASSERT_GE(driver.FootCount(), 2);
    const int32_t covered = driver.mFeet[0].joint;
    const int32_t half = driver.mFeet[1].joint;
    body.joints[size_t(covered)].keyframeWeight = 1;
    body.joints[size_t(half)].keyframeWeight = 0.25f;

    body.DistributeGaitWeight(0);
    for (const CreatureJoint& joint : body.joints)
        EXPECT_EQ(joint.gaitWeight, 0.0f);

    body.DistributeGaitWeight(1);
    EXPECT_EQ(body.joints[size_t(covered)].gaitWeight, 0.0f);
    EXPECT_FLOAT_EQ(body.joints[size_t(half)].gaitWeight, 0.75f);
    EXPECT_FLOAT_EQ(body.joints[0].gaitWeight, 1.0f) << "the root of a rig without the body flag";

    // Disabled gaits give nothing.
    body.joints[size_t(half)].gaitWeight = 0;
    // The weight was zeroed by hand just before, so this shows that a disabled body hands out no
    // new weight, not that it clears an old one.
    body.SetGaitEnabled(false);
    body.DistributeGaitWeight(1);
    EXPECT_EQ(body.joints[size_t(half)].gaitWeight, 0.0f);
}

TEST_F(CreatureGaitTest, TheBodyFlagScalesTheRootByTheFeetGaitShare)
{
    cCreatureInstance& body = Walker({0});
    cCreatureRig& rig = *body.GetRig();
    rig.bodyFlag = 1;
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    const int32_t count = driver.FootCount();
    for (int32_t i = 0; i < count; ++i)
        body.joints[size_t(driver.mFeet[size_t(i)].joint)].keyframeWeight = i == 0 ? 0.0f : 1.0f;
    body.joints[0].keyframeWeight = 0.8f;
    // With four feet, for example, c is 0.25 and k is 0.875: the root's keyframe weight drops from
    // 0.8 to 0.7 and the gait takes 0.3. With all feet on the gait k would be 0.5.
    body.DistributeGaitWeight(1);
    // Only the first foot takes weight 1: c = 1 / count, k = 0.5 + 0.5 (1 - c).
    const float c = 1.0f / float(count);
    const float k = 0.5f + 0.5f * (1 - c);
    EXPECT_FLOAT_EQ(body.joints[0].keyframeWeight, 0.8f * k);
    EXPECT_FLOAT_EQ(body.joints[0].gaitWeight, 1 - 0.8f * k);
    rig.bodyFlag = 0;
}

TEST_F(CreatureGaitTest, TheLocomotionStepFeedsTheDriverAndTheTargetsTheJoints)
{
    cCreatureInstance& body = Walker({0});
    body.GetRig()->strideLength = 2;
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    mFake.mLastGaitMixer->mSpeed = 3;
    const float p[3] = {0, -1, 0};
    body.SetTransform(p, nullptr, nullptr);
    // Moving by -1 in 0.5 s gives a step velocity of -2, and the mixer's speed 3 over the stride
    // length 2 gives the ratio 1.5.
    body.UpdateLocomotion(0.5f);
    EXPECT_FLOAT_EQ(driver.mStepVelocity[1], -2.0f);
    EXPECT_FLOAT_EQ(driver.mSpeedRatio, 1.5f);
    EXPECT_FLOAT_EQ(driver.mAdvanced, 0.5f);
    EXPECT_EQ(driver.mRowUpdates, 1);

    ProceduralAnim::DriverFootEntry& foot = driver.mFeet[0];
    foot.target[0] = 0.5f;
    foot.contactId = 77;
    foot.contactAmount = 0.25f;
    foot.contactWeight = 1;
    CreatureJoint& joint = body.joints[size_t(foot.joint)];
    joint.gaitWeight = 0.5f;
    const float s = 2;
    body.SetTransform(nullptr, nullptr, &s);
    // A step of no time is enough to take the new scale into the body, which must happen before
    // the targets are scaled.
    body.UpdateTracking(0);
    body.ApplyGaitTargets();
    EXPECT_FLOAT_EQ(joint.sums.positionWeight, 0.5f);
    EXPECT_FLOAT_EQ(joint.sums.positionSum[0], 0.5f); // 0.5 x scale 2 x weight 0.5
    EXPECT_GE(joint.sums.contacts.Find(77), 0);
    EXPECT_EQ(body.joints[size_t(driver.mFeet[1].joint)].sums.positionWeight, 0.0f);
}

} // namespace
