// Creature sounds and foot steps over recording audio and effects.
#include "animation/procedural/events/CreatureSounds.h"
#include "animation/procedural/locomotion/LocomotionController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ProceduralAnim;
using namespace ProceduralAnim::Events;

// Keeps the name of every sound started but the parameters of the last one only, so a test must
// look at the parameters before the next sound replaces them.
class RecordingAudio : public ICreatureAudio
{
public:
    // Tracked and untracked handles share one counter and are never 0, the value PlayCreatureSound
    // gives when nothing plays. A first untracked call gives 101, a tracked one after it 202.
    uint32_t VoiceHandle(bool tracked) override { return tracked ? 200 + ++mNext : 100 + ++mNext; }
    void StartSound(const char* name, uint32_t, const float*, std::span<const SoundParameter> p) override
    {
        names.push_back(name);
        // Copies the values, since a span does not own them and they may be gone once the call
        // returns.
        parameters.assign(p.begin(), p.end());
    }
    // Null when the last sound had no such parameter. The pointer goes into the vector, so the
    // next StartSound may leave it dangling.
    const SoundParameter* Find(uint32_t id) const
    {
        for (const SoundParameter& p : parameters)
            if (p.id == id)
                return &p;
        return nullptr;
    }
    std::vector<std::string> names;
    std::vector<SoundParameter> parameters;

private:
    uint32_t mNext = 0;
};

// Accepts every effect; ids and sizes grow together, so equal indexes belong to the same effect.
class RecordingEffects : public ICreatureEffects
{
public:
    bool CreateEffect(uint32_t id, const float*, const float*, float size) override
    {
        ids.push_back(id);
        sizes.push_back(size);
        return true;
    }
    std::vector<uint32_t> ids;
    std::vector<float> sizes;
};

// Sets up a moving creature with two feet that land in the same frame. Each test then changes just
// the values its case depends on.
class CreatureSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mJoints.resize(3);
        // Joint 1 lies on the negative x side and joint 2 exactly in the middle, which the tests
        // of the side parameter rely on. Joint 0 has no foot.
        mJoints[1].position[0] = -0.2f;
        mJoints[2].position[0] = 0;
        for (SoundJoint& j : mJoints)
        {
            j.plantWeight = 1;
            j.halfExtents[0] = 1;
            j.halfExtents[1] = j.halfExtents[2] = 2;
            j.footSoundId = 4;
            j.legReach = 0.5f;
        }
        for (const int32_t joint : {1, 2})
        {
            const float p[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1};
            FootState& foot = mLocomotion.feet.emplace_back(nullptr, p, q);
            foot.jointIndex = joint;
            // Both flags are needed for a landing; the tests clear segmentEnded to keep a foot
            // from stepping.
            foot.segmentEnded = foot.inStance = 1;
        }
        mLocomotion.speed = 1.5f;
        // The instance sees later edits of mJoints, as the tests that change a joint after this
        // rely on. Resizing the vector after this point could leave the instance with stale
        // joints.
        mInstance.joints = mJoints;
        mInstance.locomotion = &mLocomotion;
        // Motion and planar velocity are both above zero, so the creature counts as moving unless
        // a test says otherwise.
        mInstance.motionMeasure = 1;
        mInstance.planarVelocity[1] = 1;
        mInstance.creatureSize = 2;
        mInstance.referenceLegReach = 1;
    }
    std::vector<SoundJoint> mJoints;
    cLocomotionController mLocomotion;
    SoundInstance mInstance;
    RecordingAudio mAudio;
    RecordingEffects mEffects;
};

TEST_F(CreatureSoundsTest, TwoFeetLandingMakeTwoEffectsAndOneSound)
{
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_EQ(mEffects.ids, std::vector<uint32_t>({kFootDustEffect, kFootDustEffect}));
    EXPECT_FLOAT_EQ(mEffects.sizes[0], 6.0f); // 2 |(1, 2, 2)|
    // Each foot gets its dust, but the two landings share a single sound.
    EXPECT_EQ(mAudio.names, std::vector<std::string>({"foot_step"}));
    // The gate is down after the sound; a test that wants another one from the same instance has
    // to raise it again.
    EXPECT_EQ(mInstance.footStepGate, 0);
    // The first foot's parameters: the smoothed speed for a value below 0, the reach ratio,
    // the creature size, two feet, the foot sound and the side (x -0.2: 1).
    EXPECT_FLOAT_EQ(mAudio.Find(0x039FA0CFu)->f, 1.5f);
    // Leg reach 0.5 over the reference reach 1.
    EXPECT_FLOAT_EQ(mAudio.Find(0x039FA0CAu)->f, 0.5f);
    EXPECT_FLOAT_EQ(mAudio.Find(0x039FA0BEu)->f, 2.0f);
    EXPECT_EQ(mAudio.Find(0x039FA0B8u)->i, 2);
    EXPECT_EQ(mAudio.Find(0x039FA0ABu)->i, 4);
    EXPECT_EQ(mAudio.Find(0x039FA0B1u)->i, 1);
    EXPECT_EQ(mAudio.Find(0x039FA376u)->i, 0);
    EXPECT_EQ(mAudio.parameters.size(), 12u);
}

TEST_F(CreatureSoundsTest, TheSideOfAFootAtTheMiddleIsZero)
{
    // With the foot of joint 1 out of play, the sound's parameters come from joint 2, whose x is
    // 0.
    mLocomotion.feet[0].segmentEnded = 0;
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    ASSERT_EQ(mAudio.names.size(), 1u);
    EXPECT_EQ(mAudio.Find(0x039FA0B1u)->i, 0);
}

// Runs through the conditions one at a time. The list of effects is cleared only after the one
// case that steps, since the others must leave it empty.
TEST_F(CreatureSoundsTest, WhoStepsAndWhoDoesNot)
{
    mJoints[1].pseudoFoot = mJoints[2].pseudoFoot = true;
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_TRUE(mEffects.ids.empty());
    mJoints[1].pseudoFoot = mJoints[2].pseudoFoot = false;
    // The planar velocity is still 1 here, so it is the tiny motion measure alone that holds the
    // step back.
    mInstance.motionMeasure = 0.0005f;
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_TRUE(mEffects.ids.empty());
    mInstance.motionMeasure = 1;
    mInstance.planarVelocity[1] = 0;
    // Standing still but turning: a rate of 0.3 is enough for steps, 0.1 further down is not.
    mInstance.turnRate = 0.3f;
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_EQ(mEffects.ids.size(), 2u);
    mEffects.ids.clear();
    mInstance.turnRate = 0.1f;
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_TRUE(mEffects.ids.empty());
}

TEST_F(CreatureSoundsTest, EpicStepsAndCallbacks)
{
    mInstance.epic = true;
    // Called directly with a value of 0.5, which is passed on as it is; only a negative value is
    // replaced by the smoothed speed.
    FootStep(&mAudio, &mEffects, mInstance, 1, 0.5f);
    EXPECT_EQ(mEffects.ids, std::vector<uint32_t>({kFootDustEffect, kEpicFootDustEffect}));
    EXPECT_FLOAT_EQ(mAudio.Find(0x039FA0CFu)->f, 0.5f);
    EXPECT_EQ(mAudio.Find(0x048DEF6Du)->i, 1);
    mEffects.ids.clear();
    mAudio.names.clear();
    // Raised again so that the silence checked below is due to the callback and not to the gate.
    mInstance.footStepGate = 1;
    // Taken over with nothing chosen: no effect, no sound.
    mInstance.callback = [](int32_t, float, int32_t, uint32_t& effect, int32_t& footValue) {
        effect = 0;
        footValue = -1;
        return true;
    };
    FootStep(&mAudio, &mEffects, mInstance, 1, 0.5f);
    EXPECT_TRUE(mEffects.ids.empty());
    EXPECT_TRUE(mAudio.names.empty());
    // Taken over with an effect and a foot value of its own.
    mInstance.callback = [](int32_t, float, int32_t crossing, uint32_t& effect, int32_t& footValue) {
        // Adding the crossing makes it visible in the id: 77 means that a direct foot step passes
        // 0.
        effect = 77 + uint32_t(crossing);
        footValue = 3;
        return true;
    };
    FootStep(&mAudio, &mEffects, mInstance, 1, 0.5f);
    EXPECT_EQ(mEffects.ids, std::vector<uint32_t>({77}));
    EXPECT_EQ(mAudio.Find(0x039FA376u)->i, 3);
}

TEST_F(CreatureSoundsTest, GroundCrossingsStepThroughTheCallbackOnly)
{
    // No foot lands, so whatever steps below must come from crossing the ground.
    mLocomotion.feet[0].segmentEnded = mLocomotion.feet[1].segmentEnded = 0;
    mInstance.groundCrossing = true;
    mInstance.ground = [](const float*) { return 0.5f; };
    // The foot of joint 1 goes from height 1 to 0 through the ground at 0.5. The other foot is not
    // moved and reports nothing.
    mLocomotion.feet[0].previousPosition[2] = 1;
    mLocomotion.feet[0].position[2] = 0;
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_TRUE(mEffects.ids.empty());
    std::vector<int32_t> crossings;
    mInstance.callback = [&](int32_t joint, float, int32_t crossing, uint32_t& effect, int32_t&) {
        // Packs both arguments into one number: 11 is joint 1 with crossing 1.
        crossings.push_back(joint * 10 + crossing);
        effect = 5;
        return true;
    };
    DetectFootSteps(&mAudio, &mEffects, mInstance);
    EXPECT_EQ(crossings, std::vector<int32_t>({11}));
    EXPECT_EQ(mEffects.ids, std::vector<uint32_t>({5}));
    // The callback chose an effect but left the foot value alone, and no sound follows.
    EXPECT_TRUE(mAudio.names.empty());
}

TEST_F(CreatureSoundsTest, VoicesNeedAMouth)
{
    const float at[3] = {0, 0, 0};
    // Joint 1 has no mouth sound yet, so the voice is refused with handle 0 and nothing is
    // started.
    EXPECT_EQ(PlayCreatureSound(&mAudio, &mInstance, "voice_roar", 1, at, false, false, 0, 0), 0u);
    EXPECT_TRUE(mAudio.names.empty());
    mJoints[1].mouthSoundId = 9;
    mJoints[1].voiceSize = 0.25f;
    EXPECT_NE(PlayCreatureSound(&mAudio, &mInstance, "voice_roar", 1, at, true, false, 0, 0), 0u);
    EXPECT_EQ(mAudio.Find(0x039F9E01u)->i, 9);
    EXPECT_FLOAT_EQ(mAudio.Find(0x039F9E0Fu)->f, 0.5f);
    // No override is set, so its parameter is left out altogether rather than sent as 0.
    EXPECT_EQ(mAudio.Find(0x039FB001u), nullptr);
    mInstance.voiceValue = 6; // a big voice needs a third sound or the second override
    EXPECT_EQ(PlayCreatureSound(&mAudio, &mInstance, "voice_roar", 1, at, false, false, 0, 0), 0u);
    mInstance.voiceOverrides[0] = 3;
    mInstance.voiceOverrides[1] = 4;
    EXPECT_NE(PlayCreatureSound(&mAudio, &mInstance, "voice_roar", 1, at, false, false, 0, 0), 0u);
    // The first override is sent as an integer, the second as a float.
    EXPECT_EQ(mAudio.Find(0x039FB001u)->i, 3);
    EXPECT_FLOAT_EQ(mAudio.Find(0x039FB000u)->f, 4.0f);
    // Plain sounds need no joint; without audio nothing plays.
    EXPECT_NE(PlayCreatureSound(&mAudio, nullptr, "splash", -1, at, false, false, 0, 0), 0u);
    // The sound replaced the voice's parameters with an empty list, so none of the creature's
    // values went along.
    EXPECT_TRUE(mAudio.parameters.empty());
    EXPECT_EQ(PlayCreatureSound(nullptr, &mInstance, "splash", -1, at, false, false, 0, 0), 0u);
}

} // namespace
