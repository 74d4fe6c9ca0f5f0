/*
 * Checks the AnimTracks functions, which start, query and place animation tracks through the
 * creature that an animation record points to. The fixture ties a fake animation manager, a fake
 * creature and a record together. Tests start tracks through the record, move the fake's time with
 * Advance and read the resulting track or creature state from the fake. A track handle of 0 means
 * that nothing was started, and two tests without the fixture cover a record that has no creature
 * and the references a record holds.
 */
#include "client/animation/CreatureAnimState.h"
#include "client/tests/support/FakeCreatureRuntime.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kHold = 0x100;    // 1.0 s, holds its last pose
constexpr uint32_t kRepeat = 0x200;  // 0.5 s, repeats
constexpr uint32_t kUnknown = 0x999; // not in the manager

class CreatureAnimTracks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Added without a play flag, so as a main track it stops on its last pose; the other one
        // is flagged as repeating.
        mManager.Add(kHold, 1.0f);
        mManager.Add(kRepeat, 0.5f, cCreatureAnimation::kPlayRepeating);
        mRecord.creature = &mCreature;
    }

    // The order of these members matters: the creature is built on the manager and the record
    // points to the creature, so they are destroyed in the reverse order, the record first.
    cFakeAnimManager mManager;
    cFakeCreature mCreature{mManager};
    cCreatureAnimState mRecord;
};

TEST(CreatureAnimRecord, WithoutACreatureEveryOperationReportsNothing)
{
    cFakeAnimManager manager;
    manager.Add(kHold, 1.0f);
    cCreatureAnimState record;
    EXPECT_EQ(AnimTracks::StartMainTrack(record, kHold, 0.0f, 0.1f, 0.1f, true), 0u);
    EXPECT_EQ(AnimTracks::StartBaseTrack(record, kHold, 0.0f, 0.1f, 0.1f), 0u);
    EXPECT_EQ(AnimTracks::StartOverlayTrack(record, kHold, 1.0f), 0u);
    EXPECT_EQ(AnimTracks::GetAnimDuration(record, kHold), 0.0f);
    // Handle 0 counts as done even with no creature to ask, while any other handle, here 1, is
    // reported as not done. With a creature present, an unknown handle is done instead.
    EXPECT_TRUE(AnimTracks::IsTrackDone(record, 0));
    EXPECT_FALSE(AnimTracks::IsTrackDone(record, 1));
    float bone[16];
    EXPECT_FALSE(AnimTracks::GetBoneTransform(record, AnimTracks::kRootBone, bone, 0));
    const float point[3] = {1, 2, 3};
    // These calls return nothing to check. The test is that they come back at all when the record
    // has no creature.
    AnimTracks::SetModelPosition(record, point);
    AnimTracks::Park(record);
    AnimTracks::SetRates(record, 2.0f, 1.0f);
}

TEST(CreatureAnimRecord, StartsEmptyAndReleasesItsAttachments)
{
    cFakeAnimManager manager;
    cFakeCreature first(manager);
    // The inner scope destroys the record before the counts are read. The record gives back one
    // reference for each attachment, so each must be taken with AddRef before it is stored, and
    // both counts return to 1.
    cFakeCreature second(manager);
    {
        cCreatureAnimState record;
        EXPECT_EQ(record.mainPending, 0u);
        EXPECT_TRUE(record.characterOverlaysEnabled);
        EXPECT_FLOAT_EQ(record.speed, 1.0f);
        first.AddRef();
        second.AddRef();
        record.attachment = &first;
        record.secondAttachment = &second;
    }
    EXPECT_EQ(first.mRefCount, 1);
    EXPECT_EQ(second.mRefCount, 1);
}

// A negative blend leaves the runtime's own value in place, while 0 is a real value and is set.
// The two are judged separately: 0.25 with -0.5 changes the blend-in alone. The track's tag is the
// animation id.
TEST_F(CreatureAnimTracks, MainTrackGetsKindTagTimeAndOnlyTheBlendsAsked)
{
    struct Case
    {
        float blendIn;
        float blendOut;
        float expectIn;
        float expectOut;
    } cases[] = {
        {-1.0f, -1.0f, cFakeCreature::kRuntimeBlend, cFakeCreature::kRuntimeBlend},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.25f, -0.5f, 0.25f, cFakeCreature::kRuntimeBlend},
    };
    for (const Case& c : cases)
    {
        const uint32_t track = AnimTracks::StartMainTrack(mRecord, kHold, 0.4f, c.blendIn, c.blendOut, false);
        const cFakeCreature::Track* t = mCreature.Find(track);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, ICreatureAnimTracks::kTrackMain);
        EXPECT_TRUE(t->playing);
        EXPECT_EQ(t->tag, kHold);
        EXPECT_EQ(t->flags, 0u);
        EXPECT_FLOAT_EQ(t->time, 0.4f);
        EXPECT_FLOAT_EQ(t->blendIn, c.expectIn);
        EXPECT_FLOAT_EQ(t->blendOut, c.expectOut);
    }
    const uint32_t base = AnimTracks::StartBaseTrack(mRecord, kRepeat, 0.0f, -1.0f, 0.1f);
    ASSERT_NE(mCreature.Find(base), nullptr);
    EXPECT_EQ(mCreature.Find(base)->kind, ICreatureAnimTracks::kTrackBase);
    EXPECT_FLOAT_EQ(AnimTracks::GetAnimDuration(mRecord, kRepeat), 0.5f);
}

// A failed start returns 0, and 0 counts as done, so a caller that waits for the end of the track
// it asked for is not left waiting.
TEST_F(CreatureAnimTracks, UnknownAnimationStartsNothingAndItsZeroTrackIsDone)
{
    EXPECT_EQ(AnimTracks::StartMainTrack(mRecord, kUnknown, 0.0f, -1.0f, -1.0f, true), 0u);
    EXPECT_EQ(AnimTracks::StartOverlayTrack(mRecord, kUnknown, 1.0f), 0u);
    EXPECT_TRUE(mCreature.mTracks.empty());
    EXPECT_EQ(AnimTracks::GetAnimDuration(mRecord, kUnknown), 0.0f);
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, 0));
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, 77)); // a handle the runtime does not know
}

TEST_F(CreatureAnimTracks, CancellingStopsTheOtherTracksButTheCurrentOne)
{
    // Started without cancelling, then run for its full 1.0 s so that it becomes the current main
    // track before the other two start.
    const uint32_t held = AnimTracks::StartMainTrack(mRecord, kHold, 0.0f, -1.0f, -1.0f, false);
    mCreature.Advance(1.0f); // reaches its end and holds: the current main track
    const uint32_t base = AnimTracks::StartBaseTrack(mRecord, kRepeat, 0.0f, -1.0f, -1.0f);
    // The last argument asks for the other tracks to be stopped. The base track ends, but the held
    // one, being the current main track, goes on beside the new one.
    const uint32_t next = AnimTracks::StartMainTrack(mRecord, kRepeat, 0.0f, -1.0f, -1.0f, true);
    EXPECT_FALSE(mCreature.Find(held)->ended);
    EXPECT_TRUE(mCreature.Find(base)->ended);
    EXPECT_FALSE(mCreature.Find(next)->ended);
}

// The overlay gets its weight and is registered with the creature, but the fake's gait overlay
// does not start with it. The function takes no blend, so the runtime's own stays.
TEST_F(CreatureAnimTracks, OverlayTrackIsWeightedAndRegisteredWithoutBlendOrTime)
{
    const uint32_t track = AnimTracks::StartOverlayTrack(mRecord, kRepeat, 0.5f);
    const cFakeCreature::Track* t = mCreature.Find(track);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, ICreatureAnimTracks::kTrackOverlay);
    EXPECT_TRUE(t->playing);
    EXPECT_FLOAT_EQ(t->weight, 0.5f);
    EXPECT_TRUE(t->registered);
    EXPECT_FALSE(mCreature.mGaitOverlayPlaying);
    EXPECT_FLOAT_EQ(t->blendIn, cFakeCreature::kRuntimeBlend);
    EXPECT_EQ(t->flags, 0u);
}

// Three ways to be done: a base track ends, a main track reaches its end and holds there, and a
// repeating track completes one pass although it goes on playing. None of the starts cancels the
// others, so all three run side by side.
TEST_F(CreatureAnimTracks, TrackIsDoneWhenEndedHeldOrOnePassRepeated)
{
    const uint32_t held = AnimTracks::StartMainTrack(mRecord, kHold, 0.0f, -1.0f, -1.0f, false);
    const uint32_t base = AnimTracks::StartBaseTrack(mRecord, kHold, 0.0f, -1.0f, -1.0f);
    const uint32_t looping = AnimTracks::StartMainTrack(mRecord, kRepeat, 0.0f, -1.0f, -1.0f, false);
    // Not started yet.
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, held));
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, looping));
    // After 0.4 s the repeating track of 0.5 s is at 0.4 / 0.5 = 0.8 of a pass and the 1.0 s
    // tracks are not yet half way.
    mCreature.Advance(0.4f);
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, held));
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, base));
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, looping)); // 0.8 of a pass
    mCreature.Advance(0.2f);
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, looping)); // 1.2 passes
    EXPECT_FALSE(AnimTracks::IsTrackDone(mRecord, held));
    // This brings the total to 1.1 s, past the 1.0 s of the other two tracks.
    mCreature.Advance(0.5f);
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, held)); // holding: the current main track
    EXPECT_TRUE(AnimTracks::IsTrackDone(mRecord, base)); // ended
}

TEST_F(CreatureAnimTracks, PlacementAttachmentRatesAndParking)
{
    const float point[3] = {1.0f, 2.0f, 3.0f};
    AnimTracks::SetModelPosition(mRecord, point);
    EXPECT_EQ(mCreature.mPlacementMode, 2);
    EXPECT_FLOAT_EQ(mCreature.mPosition[2], 3.0f);

    cFakeCreature child(mManager);
    // A negative slot reaches the creature as -1, whatever its size; a slot such as 3 is passed on
    // unchanged.
    AnimTracks::AttachModel(mRecord, &child, -5);
    EXPECT_EQ(mCreature.mAttachSlot, -1);
    AnimTracks::AttachModel(mRecord, &child, 3);
    EXPECT_EQ(mCreature.mAttachSlot, 3);

    AnimTracks::SetRates(mRecord, 1.5f, 1.0f);
    EXPECT_FLOAT_EQ(mCreature.mRate, 1.5f);
    AnimTracks::SetInstanceFlag(mRecord, true);
    EXPECT_TRUE(mCreature.mInstanceFlag);
    float bone[16];
    EXPECT_TRUE(AnimTracks::GetBoneTransform(mRecord, 0x746F6F72u, bone, 0));

    // Parking uses placement mode 1 where SetModelPosition uses 2, puts the creature at -10 on the
    // second axis and drops the attached child. The child is a local of this test, so the
    // fixture's creature no longer points to it when it goes out of scope.
    AnimTracks::Park(mRecord);
    EXPECT_EQ(mCreature.mPlacementMode, 1);
    EXPECT_FLOAT_EQ(mCreature.mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(mCreature.mPosition[1], -10.0f);
    EXPECT_FLOAT_EQ(mCreature.mPosition[2], 0.0f);
    EXPECT_EQ(mCreature.mpChild, nullptr);
}

} // namespace
