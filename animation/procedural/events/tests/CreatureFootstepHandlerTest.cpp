// A foot planted by a creature of a real animation world: its foot step goes through the body
// to the creature's footstep handler, which then decides what the step makes.
#include "animation/procedural/events/PlayerEvents.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/events/tests/support/RecordingEffects.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include "audio/game/sound/tests/RecordingAudio.h"

#include <gtest/gtest.h>

namespace {

using namespace ProceduralAnim;
using AnimTesting::RecordingEffectsManager;
using CreatureFootstepHandlerTest = WorldTest;

struct cStepLog
{
    int32_t mCalls = 0;
    cCreatureFootstep mSeen;
    int32_t mSurface = -1;
    bool mAnswer = true;
};
bool LogStep(void* context, cCreatureFootstep& footstep)
{
    auto* log = static_cast<cStepLog*>(context);
    ++log->mCalls;
    log->mSeen = footstep;
    footstep.mSurfaceKind = log->mSurface;
    return log->mAnswer;
}

TEST_F(CreatureFootstepHandlerTest, APlantedFootReachesTheCreaturesHandlerWhichReplacesTheDust)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    RecordingEffectsManager effects;
    cAnimatedCreature* creature = FromRig("quadruped");
    ASSERT_TRUE(creature);
    cCreatureInstance& body = *creature->mInstance;
    // The front left foot (joint 4, its box 0.2 by 0.2 by 0.1) has just touched down while the
    // body moves.
    ASSERT_GT(body.joints.size(), 4u);
    CreatureJoint& foot = body.joints[4];
    foot.position[0] = 0.4f, foot.position[1] = -0.8f, foot.position[2] = 0.0f;
    foot.groundWeight = 1.0f;
    body.motionMeasure = 0.5f;
    body.planarVelocity[0] = 1.0f;
    cLocomotionController controller;
    controller.feet.resize(1);
    controller.feet[0].jointIndex = 4;
    controller.feet[0].inStance = 1;
    controller.feet[0].segmentEnded = 1;

    struct Case
    {
        bool handler;
        bool answer;
        int32_t surface;
        size_t dust;        // default dust effects made
        int32_t soundValue; // the sound's foot-step value
    };
    // No handler, or one that declines: the default dust and a sound of value 0. A handler that
    // takes the step: no dust, the surface kind it found as the sound's value.
    for (const Case& c : {Case{false, true, 3, 1, 0}, Case{true, false, 3, 1, 0}, Case{true, true, 3, 0, 3}})
    {
        cStepLog log;
        log.mAnswer = c.answer;
        log.mSurface = c.surface;
        creature->SetFootstepHandler(c.handler ? &LogStep : nullptr, &log);
        effects.mMade.clear();
        audio.mSent.clear();
        Events::DetectBodyFootSteps(nullptr, body, controller);
        EXPECT_EQ(log.mCalls, c.handler ? 1 : 0);
        ASSERT_EQ(effects.mMade.size(), c.dust);
        if (c.dust) {
            EXPECT_EQ(effects.mMade[0]->mId, 0x2D4ADB36u);
        }
        const auto steps = audio.Sent(0x3475365u);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].Int(0x039FA376u), c.soundValue);
        if (c.handler)
        {
            EXPECT_EQ(log.mSeen.mCreature, static_cast<ICreatureAnimTracks*>(creature));
            EXPECT_EQ(log.mSeen.mFootOffset[0], 0.4f);
            EXPECT_EQ(log.mSeen.mFootOffset[1], -0.8f);
            EXPECT_NEAR(log.mSeen.mFootWidth, 0.2f, 1e-6f);
            EXPECT_TRUE(log.mSeen.mPlanted);
        }
    }
}

} // namespace
