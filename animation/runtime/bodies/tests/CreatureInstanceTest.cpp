/*
 * Checks a creature body's life and its frame-to-frame tracking. The first tests follow binding to
 * a rig, the references held on rigs, linked bodies, attachments and effects, and the joints and
 * driver entries that binding creates. The later ones move a bound body with SetTransform and then
 * run UpdateTracking or UpdateStep, which derive scale, ground, up direction, velocities and turn
 * rate from the change. The order matters there, because the velocities are measured against
 * positions remembered from earlier calls. Channels, reach, ray casts and resets come last.
 */
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/tests/support/BodyFixtures.h"
#include "animation/runtime/tests/support/FakeEffectInstance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using CreatureBodyTest = BodyTest;

// A ground callback that counts its calls and answers with a fixed height and normal. The query
// from Record holds a raw pointer to this object, so the object must live as long as the query can
// still be called.
struct GroundCounter
{
    int calls = 0;
    float height = 0;
    float normal[3] = {0, 0, 1};

    // Static because the query stores a plain function pointer; the object comes back through the
    // user pointer that Record filled in.
    static float Query(void* user, const cCreatureRig*, const float*, float outNormal[3], int32_t, int32_t)
    {
        GroundCounter& self = *static_cast<GroundCounter*>(user);
        ++self.calls;
        for (int k = 0; k < 3; ++k)
            outNormal[k] = self.normal[k];
        return self.height;
    }
    CreatureGroundQuery Record(bool spherical)
    {
        CreatureGroundQuery query;
        query.spherical = spherical ? 1 : 0;
        query.callback = &Query;
        query.userData = this;
        return query;
    }
};

// --- Lifecycle ---

TEST_F(CreatureBodyTest, BindingARigWithoutBlocksFailsAndLeavesTheBodyUnbound)
{
    RigPtr empty = MakeRig();
    cCreatureInstance& body = *NewBody();
    const float p[3] = {1, 2, 3};
    const float q[4] = {0, 0, 0, 1};
    EXPECT_FALSE(body.Bind(empty.get(), p, q, nullptr));
    EXPECT_FALSE(body.IsBound());
    EXPECT_EQ(body.GetRig(), nullptr);
    // The one reference left is the test's own, so the failed bind did not keep the rig.
    EXPECT_EQ(empty->refCount, 1);
    EXPECT_TRUE(body.joints.empty());
    EXPECT_FALSE(body.Bind(nullptr, p, q, nullptr));
}

TEST_F(CreatureBodyTest, AResetBodyKeepsNoRigAndNoLinkedBody)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    cCreatureInstance* linked = NewBody(rig);
    // One reference is the loader's and each of the two bodies adds one.
    EXPECT_EQ(rig->refCount, 3);
    EXPECT_EQ(rig->unused, 0);
    body.SetLinkedBody(linked);
    // AddRef returns the new count, so this reads it: the fixture's reference, the link's and the
    // one just taken, which is given back on the next line.
    EXPECT_EQ(linked->AddRef(), 3);
    linked->Release();
    ASSERT_NE(AcquireAttachment(body, 5, false, nullptr), nullptr);

    body.Reset();
    EXPECT_EQ(body.GetRig(), nullptr);
    EXPECT_EQ(body.GetLinkedBody(), nullptr);
    EXPECT_EQ(linked->AddRef(), 2) << "the link was released";
    linked->Release();
    // The reset body gave its rig reference back; the loader and the linked body still hold
    // theirs.
    EXPECT_EQ(rig->refCount, 2);
    EXPECT_FALSE(body.IsBound());
    EXPECT_TRUE(body.joints.empty());
    EXPECT_EQ(body.Attachments().Size(), 0u);
    EXPECT_FLOAT_EQ(body.lookPoint[1], -10.0f);
    EXPECT_FLOAT_EQ(body.lookPoint[2], 2.0f);
    EXPECT_EQ(body.mGaitEnabled, 1);
}

TEST_F(CreatureBodyTest, AnEntryHoldingItsOwnBodyDoesNotDestroyItTwice)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    // Made by hand and not through NewBody, so that the test itself decides when the last outside
    // reference goes.
    cCreatureInstance* body = new cCreatureInstance();
    body->AddRef();
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    ASSERT_TRUE(body->Bind(rig, origin, identity, nullptr));
    CreatureAttachment* entry = AcquireAttachment(*body, 1, false, nullptr);
    entry->SetTarget(0, body, 1); // a mouth entry targets its own body
    EXPECT_EQ(body->AddRef(), 3);
    body->Release();
    body->Release();
    // The last outside reference goes: only the entry's own one is left, so the owner detaches
    // everything, which ends the body once.
    ClearAttachments(*body);
    // The rig is back to the loader's single reference, so the body was destroyed and released it
    // once. The body pointer must not be used from here on.
    EXPECT_EQ(rig->refCount, 1);
}


TEST_F(CreatureBodyTest, ABodyThatGoesGivesBackItsRunningEffects)
{
    FakeEffectInstance effect;
    cCreatureInstance* body = new cCreatureInstance();
    body->AddRef();
    auto entry = std::make_unique<ProceduralAnim::RunningAnimEvent>();
    // The entry stores a plain pointer, so its reference is taken by hand here; the body gives it
    // back when it is destroyed.
    effect.AddRef();
    entry->effect = &effect;
    body->runningEvents.push_back(std::move(entry));
    body->Release();
    EXPECT_EQ(effect.mRefs, 0);
}

TEST_F(CreatureBodyTest, TwoBodiesMadeOneAfterAnotherCountFramesApart)
{
    cCreatureInstance* a = NewBody();
    cCreatureInstance* b = NewBody();
    EXPECT_NE(a->frameCounter, b->frameCounter);
    const int32_t before = a->frameCounter;
    // Each clear moves the counter on by one, so two bodies cleared equally often keep the
    // distance they started with.
    a->ClearFrame();
    EXPECT_EQ(a->frameCounter, before + 1);
}

TEST_F(CreatureBodyTest, BindingARigWithFeetMakesJointsFootAndContactEntries)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    ASSERT_GT(rig->footBlockCount, 0);
    const float p[3] = {4, 5, 6};
    cCreatureInstance& body = *NewBody(rig, p);
    ASSERT_EQ(body.joints.size(), rig->blocks.size());
    for (size_t i = 0; i < body.joints.size(); ++i)
    {
        const CreatureJoint& joint = body.joints[i];
        const RigBlock& block = rig->blocks[i];
        EXPECT_EQ(joint.block, &block);
        EXPECT_EQ(joint.instance, &body);
        // Parent and child links are pointers into the body's own joint array, not into the rig.
        // Anything that makes that array reallocate after binding would leave them dangling.
        if (i == 0)
            EXPECT_EQ(joint.parent, nullptr);
        else
            EXPECT_EQ(joint.parent, &body.joints[size_t(block.parentIndex)]) << i;
        if (block.childCount > 0)
            EXPECT_EQ(joint.firstChild, &body.joints[size_t(block.firstChildIndex)]) << i;
        else
            EXPECT_EQ(joint.firstChild, nullptr) << i;
        EXPECT_FLOAT_EQ(joint.position[2], block.position[2]);
        EXPECT_EQ(joint.valid, 1);
    }
    // Both remembered positions start at the bind position, so being placed in the world does not
    // count as a move in the first step.
    EXPECT_FLOAT_EQ(body.lastStepPosition[0], 4.0f);
    EXPECT_FLOAT_EQ(body.setPosition[1], 5.0f);
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    EXPECT_EQ(driver.mRig, rig);
    int32_t feet = 0;
    // Counts the feet independently of the driver: a block needs the foot flag and neither of the
    // bits in 0x300.
    for (const RigBlock& block : rig->blocks)
        if ((block.capabilities.flags & kCapFlagFoot) && !(block.capabilities.flags & 0x300))
            ++feet;
    EXPECT_EQ(driver.FootCount(), feet);
    EXPECT_EQ(body.footEntryCount, feet);
    for (const ProceduralAnim::DriverFootEntry& foot : driver.mFeet)
        EXPECT_TRUE(rig->blocks[size_t(foot.joint)].capabilities.flags & kCapFlagFoot);
    EXPECT_TRUE(driver.mLimbs.empty());
    EXPECT_TRUE(driver.mSettledWithFeet);
    EXPECT_FLOAT_EQ(driver.mSettled, 0.25f);
    EXPECT_EQ(driver.mSetupSteps, (std::vector<std::string>{"prepare", "link", "finish"}));
    EXPECT_EQ(body.pairRecords.size(), rig->chainRecords.size());
}

TEST_F(CreatureBodyTest, BindingARigWithoutFeetMakesLimbEntriesFromTheSpine)
{
    cCreatureRig* rig = LoadRig("plant.blocks");
    ASSERT_EQ(rig->footBlockCount, 0);
    // With an empty spine list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(rig->spineList.empty());
    cCreatureInstance& body = *NewBody(rig);
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    EXPECT_TRUE(driver.mFeet.empty());
    ASSERT_EQ(driver.mLimbs.size(), rig->spineList.size());
    for (size_t i = 0; i < driver.mLimbs.size(); ++i)
    {
        const RigBlock& block = rig->blocks[size_t(rig->spineList[i].block)];
        EXPECT_EQ(driver.mLimbs[i].joint, rig->spineList[i].block);
        EXPECT_FLOAT_EQ(driver.mLimbs[i].restPosition[0], block.position[0]);
        // The rest height is the block's own z when the rig ignores gaits, and its half height
        // otherwise.
        const float z = rig->ignoreGait ? block.position[2] : block.halfExtents[2];
        EXPECT_FLOAT_EQ(driver.mLimbs[i].restPosition[2], z);
        EXPECT_FLOAT_EQ(driver.mLimbs[i].words[0], 1.0f);
        EXPECT_FLOAT_EQ(driver.mLimbs[i].words[3], 1.0f);
    }
    EXPECT_FALSE(driver.mSettledWithFeet);
    EXPECT_TRUE(body.IsBound());
}

// --- Tracking ---

TEST_F(CreatureBodyTest, AFrameOfNoTimeUpdatesScaleGroundAndUpButNotTheVelocities)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    GroundCounter ground;
    ground.height = 0.5f;
    CreatureGroundQuery query = ground.Record(false);
    cCreatureInstance& body = *NewBody(rig, nullptr, &query);
    // Values are put in by hand so that a step of no time that recomputed the velocities would
    // show up below.
    body.smoothedVelocity[0] = 2;
    body.rawVelocity[1] = 3;
    const float p[3] = {1, 1, 2};
    const float s = 2;
    body.SetTransform(p, nullptr, &s);
    body.animatedScale = 3;
    body.animatedScaleWeight = 2;
    body.UpdateTracking(0);
    EXPECT_FLOAT_EQ(body.scale, 3.0f); // 2 x 3 / 2
    EXPECT_EQ(ground.calls, 1);
    EXPECT_FLOAT_EQ(body.groundHeight, 0.5f);
    EXPECT_FLOAT_EQ(body.groundPoint[2], 0.5f);
    EXPECT_FLOAT_EQ(body.groundPoint[0], 1.0f);
    EXPECT_FLOAT_EQ(body.smoothedVelocity[0], 2.0f);
    EXPECT_FLOAT_EQ(body.rawVelocity[1], 3.0f);
    // The previous position stays where the move left it: the place before it.
    EXPECT_FLOAT_EQ(body.previousPosition[2], 0.0f);

    // No weight: the animated scale is 1; the scale never drops below 0.001.
    const float tiny = 1e-5f;
    body.SetTransform(nullptr, nullptr, &tiny);
    body.animatedScaleWeight = 0;
    body.UpdateTracking(0);
    EXPECT_FLOAT_EQ(body.animatedScale, 1.0f);
    EXPECT_FLOAT_EQ(body.scale, 0.001f);
}

TEST_F(CreatureBodyTest, TheVelocitySmoothsByTheFrameFactorAndSmallOnesBecomeZero)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    // Moving 0.1 a frame at 30 frames a second: raw velocity 3. With A = 0.1^(2.9073005 / 30)
    // = 0.8 the smoothed velocity after n frames is 3 (1 - 0.8^n) (numpy).
    const double expected[] = {0.6000000202, 1.0800000323, 1.4640000421, 1.7712000488, 2.0169600414};
    const float dt = 1.0f / 30.0f;
    // Each frame keeps 0.8 of the old value and takes 0.2 of the raw one: the second frame gives
    // 0.8 x 0.6 + 0.2 x 3 = 1.08. The body is not turned, so the local velocity is the same.
    for (int n = 0; n < 5; ++n)
    {
        const float p[3] = {0.1f * float(n + 1), 0, 0};
        body.SetTransform(p, nullptr, nullptr);
        body.UpdateTracking(dt);
        EXPECT_NEAR(body.rawVelocity[0], 3.0f, 1e-4f);
        EXPECT_NEAR(body.smoothedVelocity[0], expected[n], 1e-4) << n;
        EXPECT_NEAR(body.localVelocity[0], expected[n], 1e-4) << n;
    }
    // A stopped body: 0.0009 x 0.8 squared is below 1e-6, so the velocity is exactly zero.
    body.smoothedVelocity[0] = 0.0009f;
    body.UpdateTracking(dt);
    EXPECT_EQ(body.smoothedVelocity[0], 0.0f);
    EXPECT_EQ(body.smoothedVelocity[1], 0.0f);
    // Just above: 0.0013 x 0.8 = 0.00104 stays.
    body.smoothedVelocity[0] = 0.0013f;
    body.UpdateTracking(dt);
    // 0.00104 squared is about 1.08e-6, just over the limit of 1e-6.
    EXPECT_NEAR(body.smoothedVelocity[0], 0.00104f, 1e-7f);
}

TEST_F(CreatureBodyTest, AMoveWithAZeroStepKeepsItsMotionForTheNextStep)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    // Each frame the creature is moved 0.1 along x (a move refreshes the body with a step of
    // no time), then the frame's step of 1/30 s: the raw velocity is 0.1 x 30 = 3.
    const float dt = 1.0f / 30.0f;
    for (int n = 0; n < 3; ++n)
    {
        const float p[3] = {0.1f * float(n + 1), 0, 0};
        body.SetTransform(p, nullptr, nullptr);
        // If this step took the new position as the previous one, the timed step after it would
        // see no movement and the raw velocity would be 0 instead of 3.
        body.UpdateTracking(0);
        EXPECT_FLOAT_EQ(body.previousPosition[0], 0.1f * float(n)) << n;
        body.UpdateTracking(dt);
        EXPECT_NEAR(body.rawVelocity[0], 3.0f, 1e-4f) << n;
    }
    // Two steps of no time in a row change nothing either.
    const float velocity = body.smoothedVelocity[0];
    body.UpdateTracking(0);
    body.UpdateTracking(0);
    EXPECT_FLOAT_EQ(body.smoothedVelocity[0], velocity);
    // The last timed step moved the previous position up to 0.3, and the two steps of no time left
    // it there.
    EXPECT_FLOAT_EQ(body.previousPosition[0], 0.3f);
}

TEST_F(CreatureBodyTest, AnExplicitDisplacementDoesNotShowInTheStepVelocity)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    const float p[3] = {2, 0.5f, 0};
    body.SetTransform(p, nullptr, nullptr);
    body.displacementLength = 2;
    body.displacementDirection[0] = 1;
    // The displacement of 2 along x is taken off the move before dividing: (2 - 2) / 0.5 = 0 along
    // x, while y keeps 0.5 / 0.5 = 1.
    body.UpdateStep(0.5f);
    EXPECT_NEAR(body.stepLocalVelocity[0], 0.0f, 1e-6f);
    EXPECT_NEAR(body.stepLocalVelocity[1], 1.0f, 1e-6f);
    body.displacementLength = 0;
    // The same move is measured again, now with nothing taken off: 2 / 0.5 = 4. This works because
    // UpdateStep leaves the position it measures from where it was.
    body.UpdateStep(0.5f);
    EXPECT_NEAR(body.stepLocalVelocity[0], 4.0f, 1e-6f);
}

TEST_F(CreatureBodyTest, TheStepTurnRateIsTheRotationVectorAlongUpOverTheStep)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    // Rotation vectors and their quaternions from scipy.spatial.transform.Rotation.
    const struct
    {
        float q[4];
        float rotvecZ;
    } cases[] = {
        {{0, 0, 0.14943813f, 0.98877108f}, 0.3f},
        {{0.04970884f, 0.09941769f, 0.14912653f, 0.98255098f}, 0.3f},
    };
    // The second quaternion is the rotation vector (0.1, 0.2, 0.3), whose axis is tilted. Only the
    // part along up counts, so both cases give 0.3 / 0.1 = 3 radians a second.
    for (const auto& c : cases)
    {
        cCreatureInstance& body = *NewBody(rig);
        body.SetTransform(nullptr, c.q, nullptr);
        body.UpdateStep(0.1f);
        EXPECT_NEAR(body.stepTurnRate, c.rotvecZ / 0.1f, 1e-4f);
    }
    // A full turn a tenth of a second is clamped to 2 pi.
    cCreatureInstance& body = *NewBody(rig);
    body.velocityGiven = 1;
    body.turnRate = 100;
    // This body was not turned at all, so with velocityGiven set the rate can come only from
    // turnRate, and 100 is then cut to the limit.
    body.UpdateStep(0.1f);
    EXPECT_FLOAT_EQ(body.stepTurnRate, 6.28318530718f);
}

TEST_F(CreatureBodyTest, FinishingTheChannelsNormalisesTheirWeights)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    // Channel 1: a quarter turn about z with weight 0.5 becomes an eighth turn.
    CreatureChannel& c1 = body.channels[0];
    // The missing half of the weight goes to the identity, which turns 90 degrees into 45. The
    // translation of 3 is not divided by its weight of 0.5, since it stays at 3.
    c1.rotation[2] = std::sqrt(0.5f);
    c1.rotation[3] = std::sqrt(0.5f);
    c1.rotationWeight = 0.5f;
    c1.translation[0] = 3;
    c1.translationWeight = 0.5f;
    // Channel 2: translation weight 3 divides; rotation weight 0 is the identity.
    CreatureChannel& c2 = body.channels[1];
    c2.translation[1] = 6;
    c2.translationWeight = 3;
    // This value is there to be thrown away: without rotation weight the stored quaternion must
    // not leak into the result.
    c2.rotation[0] = 1;
    c2.rotationWeight = 0;
    // Channel 3: no translation weight stays at 0.
    CreatureChannel& c3 = body.channels[2];
    c3.rotation[3] = 2;
    c3.rotationWeight = 2;
    // Channel 4: divided first, then the game's move since the set transform is added.
    CreatureChannel& c4 = body.channels[3];
    c4.translation[0] = 4;
    c4.translationWeight = 2;
    c4.rotation[3] = 1;
    c4.rotationWeight = 1;
    // The body is now 1 away from its set position, so channel 4 ends at 4 / 2 + 1 = 3. Adding the
    // move before the division would give 2.5.
    body.position[0] += 1; // moved after the game set it

    body.FinishChannels();
    EXPECT_NEAR(c1.rotation[2], std::sin(3.14159265f / 8), 1e-6f);
    EXPECT_NEAR(c1.rotation[3], std::cos(3.14159265f / 8), 1e-6f);
    EXPECT_FLOAT_EQ(c1.translation[0], 3.0f);
    EXPECT_FLOAT_EQ(c2.translation[1], 2.0f);
    EXPECT_FLOAT_EQ(c2.rotation[0], 0.0f);
    EXPECT_FLOAT_EQ(c2.rotation[3], 1.0f);
    EXPECT_FLOAT_EQ(c3.rotation[3], 1.0f);
    EXPECT_FLOAT_EQ(c4.translation[0], 3.0f);
    // Rotation weights all end at 1, even the one that was 0, because the identity is a usable
    // rotation. A translation weight of 0 stays 0, so a reader can still tell that nothing was
    // written.
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(body.channels[c].rotationWeight, 1.0f) << c;
    EXPECT_FLOAT_EQ(c1.translationWeight, 1.0f);
    EXPECT_FLOAT_EQ(c2.translationWeight, 1.0f);
    EXPECT_FLOAT_EQ(c3.translationWeight, 0.0f);
    EXPECT_FLOAT_EQ(c4.translationWeight, 1.0f);
    c3.translationWeight = 0.5f;
    body.FinishChannels();
    EXPECT_FLOAT_EQ(c3.translationWeight, 1.0f);
}

TEST_F(CreatureBodyTest, ABodyAtTheOriginOfASphericalWorldHasUpZAndNoGroundQuery)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    GroundCounter ground;
    CreatureGroundQuery query = ground.Record(true);
    cCreatureInstance& body = *NewBody(rig, nullptr, &query);
    // The position is the zero vector here and has no direction to normalise, so up falls back to
    // z and the ground callback is left alone.
    body.UpdateTracking(0.1f);
    EXPECT_EQ(ground.calls, 0);
    EXPECT_FLOAT_EQ(body.up[2], 1.0f);
    EXPECT_FLOAT_EQ(body.groundNormal[2], 1.0f);
    // Away from the centre the up direction is the position's.
    const float p[3] = {0, 3, 4};
    body.SetTransform(p, nullptr, nullptr);
    body.UpdateTracking(0.1f);
    EXPECT_EQ(ground.calls, 1);
    // The position (0, 3, 4) has length 5, so up is (0, 0.6, 0.8).
    EXPECT_FLOAT_EQ(body.up[1], 0.6f);
    EXPECT_FLOAT_EQ(body.up[2], 0.8f);
}

TEST_F(CreatureBodyTest, TheGroundContactFadesOverTheRigHeight)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    ASSERT_GT(rig->boundsExtent[2], 0.0f);
    cCreatureInstance& body = *NewBody(rig);
    float h = -1, k = -1;
    body.groundHeight = 1;
    // The body is at z 0, below the ground at 1: the contact is held at its full value of 1.
    // Starting both results at -1 shows that they are written.
    body.GetGroundContact(h, k);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(k, 1.0f);
    body.groundHeight = 0;
    // Half the rig height above the ground leaves a contact of 1 - 0.5.
    body.position[2] = rig->boundsExtent[2] / 2;
    body.GetGroundContact(h, k);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_NEAR(k, 0.5f, 1e-6f);
}

TEST_F(CreatureBodyTest, ClearingAFrameZeroesTheSumsAndClampingKeepsPointsInReach)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    body.joints[1].sums.positionWeight = 2;
    body.channels[1].translationWeight = 2;
    body.channels[0].translationWeight = 2;
    body.slopeFactor = 0.5f;
    body.touchBits.Set(3);
    body.ClearFrame();
    EXPECT_EQ(body.joints[1].sums.positionWeight, 0.0f);
    EXPECT_EQ(body.channels[1].translationWeight, 0.0f);
    EXPECT_EQ(body.channels[0].translationWeight, 2.0f) << "channel 1 is cleared on its own";
    EXPECT_FALSE(body.touchBits.Test(3));
    EXPECT_FLOAT_EQ(body.slopeFactor, 1.0f);
    body.ClearChannel1();
    EXPECT_EQ(body.channels[0].translationWeight, 0.0f);

    const float reach = rig->blocks[2].reach;
    ASSERT_GT(reach, 0.0f);
    // The point lies at twice the reach along x from joint 0, which is where the reach is measured
    // from, so the clamp brings it back to exactly one reach.
    float far[3] = {body.joints[0].position[0] + reach * 2, body.joints[0].position[1], body.joints[0].position[2]};
    float out[3];
    bool clamped = false;
    body.ClampToReach(2, far, out, clamped);
    EXPECT_TRUE(clamped);
    EXPECT_NEAR(out[0] - body.joints[0].position[0], reach, 1e-5f);
    // Joint 0 has no limit and gets the point back unchanged. The flag was true from the call
    // before, so each call has to write it.
    body.ClampToReach(0, far, out, clamped);
    EXPECT_FALSE(clamped);
    EXPECT_FLOAT_EQ(out[0], far[0]);
}

TEST_F(CreatureBodyTest, ARayHitsTheNearestJointBox)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    const float p[3] = {10, 0, 0};
    cCreatureInstance& body = *NewBody(rig, p);
    // Straight down onto the body block from above.
    const float origin[3] = {10 + body.joints[0].position[0], body.joints[0].position[1], 50};
    const float down[3] = {0, 0, -1};
    int32_t joint = -1;
    float distance = 0, point[3], normal[3];
    ASSERT_TRUE(body.RayCastJoints(origin, down, joint, distance, point, normal, false, nullptr));
    EXPECT_EQ(joint, 0);
    // The box ends two half extents above the joint's position, not one. The direction has length
    // 1, so the distance is simply 50 less that height.
    const float top = body.joints[0].position[2] + rig->blocks[0].halfExtents[2] * 2;
    EXPECT_NEAR(distance, 50 - top, 1e-4f);
    EXPECT_NEAR(point[2], top, 1e-4f);
    EXPECT_NEAR(normal[2], 1.0f, 1e-6f);
    const float away[3] = {0, 0, 1};
    EXPECT_FALSE(body.RayCastJoints(origin, away, joint, distance, point, normal, false, nullptr));
}

TEST_F(CreatureBodyTest, ResettingTheMotionPutsTheJointsBackToTheRigPose)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    const float p[3] = {3, 3, 3};
    cCreatureInstance& body = *NewBody(rig, p);
    body.smoothedVelocity[0] = 5;
    body.joints[2].position[0] = 99;
    const float s = 2;
    body.SetTransform(nullptr, nullptr, &s);
    // The position goes back to the origin but the scale of 2 is kept, so the joint that was put
    // at 99 returns to its rig position times 2. No tracking step is needed for the new scale to
    // count.
    body.ResetMotion();
    EXPECT_FLOAT_EQ(body.position[0], 0.0f);
    EXPECT_FLOAT_EQ(body.setPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(body.smoothedVelocity[0], 0.0f);
    EXPECT_FLOAT_EQ(body.scale, 2.0f);
    EXPECT_FLOAT_EQ(body.joints[2].position[0], rig->blocks[2].position[0] * 2);
}

} // namespace
