// The client's track operations on a real animated creature of an animation world, as its
// state machine makes them on the test fake.
#define QM_ANIM_FIXTURES "" // the animation builder's file helpers are not used here
#include "client/animation/CreatureAnimState.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include <gtest/gtest.h>

namespace {

// Puts one real creature of the test world behind an animation state record. The lookup is shared
// by the whole process, so the fixture saves the current one, installs the world's manager and
// restores the old one afterwards.
class RealCreatureTracks : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        mPrevious = CurrentCreatureAnimLookup();
        InstallCreatureAnimLookup(mManager);
        mCreature = FromRig("plant");
        ASSERT_NE(mCreature, nullptr);
        mRecord.creature = mCreature;
    }
    void TearDown() override
    {
        // The record lets go of the creature and the lookup goes back to the old one before the
        // world that provides both is torn down.
        mRecord.creature = nullptr;
        InstallCreatureAnimLookup(mPrevious);
        WorldTest::TearDown();
    }
    void Run(float seconds)
    {
        // Advances in steps of 0.05 s. The small margin stops rounding in the repeated sum from
        // adding a step: 0.3 s gives six updates, not seven.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            mWorld->Update(0.05f, nullptr);
    }

    ICreatureAnimLookup* mPrevious = nullptr;
    cAnimatedCreature* mCreature = nullptr;
    cCreatureAnimState mRecord;
};

TEST_F(RealCreatureTracks, DurationsComeFromTheManagersLists)
{
    EXPECT_FLOAT_EQ(AnimTracks::GetAnimDuration(mRecord, 0x10), 1.0f);
    EXPECT_FLOAT_EQ(AnimTracks::GetAnimDuration(mRecord, 0x11), 1.5f);
    // An animation the lists do not hold has length 0, and starting it gives track 0, which means
    // no track.
    EXPECT_EQ(AnimTracks::GetAnimDuration(mRecord, 0x999), 0.0f);
    EXPECT_EQ(AnimTracks::StartMainTrack(mRecord, 0x999, 0, 0.1f, 0.1f, true), 0u);
}

TEST_F(RealCreatureTracks, AMainTrackThatPlaysOnceIsDoneAfterItsLength)
{
    const uint32_t track = AnimTracks::StartMainTrack(mRecord, 0x12, 0.0f, 0.1f, 0.1f, true);
    ASSERT_NE(track, 0u);
    // A track waiting to start must not count as done, or a state that waits for its end would
    // move on too early.
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, track)); // not started yet
    Run(0.3f);
    EXPECT_TRUE(mCreature->HasTrackStarted(track));
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, track));
    Run(1.5f);
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, track));
    // Track 0 counts as done, so waiting on a start that failed ends at once instead of lasting
    // forever.
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, 0));
}

TEST_F(RealCreatureTracks, AnOverlayTrackLayersWithItsWeight)
{
    const uint32_t track = AnimTracks::StartOverlayTrack(mRecord, 0x10, 0.5f);
    ASSERT_NE(track, 0u);
    // The handle is resolved to the player's slot to show that the weight arrives as the layer
    // parameter and that the slot is layered.
    const AnimSlot* slot = mCreature->mPlayer->ResolveHandle(track);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mPlayMode, kSlotLayered);
    EXPECT_FLOAT_EQ(slot->mLayerParam, 0.5f);
    EXPECT_EQ(slot->mRequestId, 0x10u);
    Run(0.3f);
    EXPECT_TRUE(mCreature->HasTrackStarted(track));
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, track)); // it repeats
}

TEST_F(RealCreatureTracks, PlacementBonesAndRatesReachTheCreature)
{
    const float point[3] = {3, 4, 0};
    AnimTracks::SetModelPosition(mRecord, point);
    EXPECT_EQ(mCreature->mPosition[0], 3.0f);
    EXPECT_EQ(mCreature->mInstance->position[1], 4.0f);
    float bone[16];
    // The matrix keeps its translation in elements 12 to 14, so the point (3, 4, 0) with the root
    // 1 higher reads 3, 4, 1.
    ASSERT_TRUE(AnimTracks::GetBoneTransform(mRecord, AnimTracks::kRootBone, bone, 0));
    // The root block of the plant sits 1 above its body.
    EXPECT_FLOAT_EQ(bone[12], 3.0f);
    EXPECT_FLOAT_EQ(bone[13], 4.0f);
    EXPECT_FLOAT_EQ(bone[14], 1.0f);
    EXPECT_FLOAT_EQ(bone[15], 1.0f);
    // The first rate goes to the animation speed and the second to the creature's scale.
    AnimTracks::SetRates(mRecord, 1.5f, 2.0f);
    EXPECT_EQ(mCreature->mSpeedFactor, 1.5f);
    EXPECT_EQ(mCreature->mScale, 2.0f);
    // Parking overrides the position set above, moving the creature to -10 on Y, and switches its
    // placement mode.
    AnimTracks::Park(mRecord);
    EXPECT_EQ(mCreature->mPosition[1], -10.0f);
    EXPECT_EQ(mCreature->mPlacementMode, 1);
}

} // namespace
