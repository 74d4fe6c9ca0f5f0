/*
 * Checks how a part finds its deform handles, writes weights to the model's channels, limits its
 * scale and wobbles. A test lists the channels it wants, and MakePart puts the list in the fake
 * world and runs Setup, after which a handle's index is the index of its channel. Results are read
 * from the part's fields or from the world's log of channel writes, which all parts share. The
 * list has to be in the world before Setup runs.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kBlock = 0x2222u;
constexpr uint32_t kGroup = 0x40626000u;
// Lower-case FNV-1 ids of "DeformBoneEndJoint", "DeformBoneBaseJoint" and "DeformBoneMiddle"
// (worked out with a short script).
constexpr uint32_t kEndJoint = 0x1b486c71u;
constexpr uint32_t kBaseJoint = 0x884317a9u;
constexpr uint32_t kMiddle = 0x1f59da43u;

// Only the y component of the second triple differs from zero, so `length` is the whole length of
// that vector. The wobble tests vary it.
EditorDeformChannel Channel(uint32_t id, float defaultWeight = 0, float length = 1)
{
    return EditorDeformChannel{id, {0, 0, 0}, {0, length, 0}, defaultWeight};
}

struct DeformFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the tree and its parts go while the world and the
    // blocks still exist.
    FakeBlockData blocks;
    FakeEditorModelWorld world;
    PartTestTree tree;

    cEditorRigblock* MakePart(const std::vector<EditorDeformChannel>& channels)
    {
        // A test may have filled this block already, as the pairing test does, and its keys have
        // to survive this second call.
        blocks.Block(kBlock, kGroup);
        world.SetDeformChannels(channels);
        cEditorRigblock* part = tree.Make();
        // EXPECT and not ASSERT, because ASSERT_TRUE returns without a value and so does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(part->Setup(kBlock, kGroup, &world, nullptr, 1.0f, false, true, true));
        return part;
    }
    // The values written to a channel of the part's instance, in order.
    std::vector<float> Writes(const cEditorRigblock* part, int32_t index) const
    {
        std::vector<float> out;
        for (const auto& write : world.mChannelWrites)
            if (write.mpInstance == part->mpModelInstance && write.mIndex == index)
                out.push_back(write.mValue);
        return out;
    }
};

TEST_F(DeformFixture, JointHandlesAreFoundByTheirNamesAndReserved)
{
    // The ids stand in another order than the fields checked below, so the indices 3, 2 and 1 can
    // only come from matching ids. 0x77 matches none of the three and stays unreserved.
    cEditorRigblock* part = MakePart({Channel(0x77u), Channel(kMiddle), Channel(kBaseJoint), Channel(kEndJoint)});
    EXPECT_EQ(part->mSizeHandleIndex, 0); // no size channel: the first handle
    EXPECT_EQ(part->mEndJointHandle, 3);
    EXPECT_EQ(part->mBaseJointHandle, 2);
    EXPECT_EQ(part->mMiddleHandle, 1);
    EXPECT_FALSE(part->GetDeformHandle(0)->mbReserved);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(part->GetDeformHandle(i)->mbReserved) << i;
}

TEST_F(DeformFixture, APairedHandleFollowsOnceWithoutBouncingBack)
{
    cPropertyList& block = blocks.Block(kBlock, kGroup);
    FakeBlockData::PutKeys(block, 0x87fe8a14u, {{0x11u, 0, 0x22u}});
    cEditorRigblock* part = MakePart({Channel(0x11u), Channel(0x22u)});
    // Drops what was written while the part was made, so the log below holds the writes of
    // SetDeformWeight alone.
    world.mChannelWrites.clear();
    world.mChannelLow = 2;
    world.mChannelHigh = 4;
    // With the channel range 2 to 4, a weight of 0.25 becomes 2 + 0.25 * (4 - 2) = 2.5.
    ASSERT_TRUE(part->SetDeformWeight(0, 0.25f, nullptr, false, true));
    EXPECT_EQ(part->GetDeformHandle(1)->mWeight, 0.25f);
    // Comparing whole lists also checks the number of writes: if handle 1 passed the weight back,
    // channel 0 would show 2.5 twice.
    EXPECT_EQ(Writes(part, 0), std::vector<float>{2.5f});
    EXPECT_EQ(Writes(part, 1), std::vector<float>{2.5f});
    // There are two handles, so index 2 is one past the end and is refused.
    EXPECT_FALSE(part->SetDeformWeight(2, 0.5f, nullptr, false, true));
}

TEST_F(DeformFixture, RequestedScaleStaysWithinTheLimits)
{
    cEditorRigblock* part = MakePart({});
    part->SetRequestedScale(5.0f, false);
    EXPECT_EQ(part->mRequestedScale, 3.0f);
    part->SetRequestedScale(0.01f, false);
    EXPECT_EQ(part->mRequestedScale, 0.2f);
}

TEST_F(DeformFixture, ScaleOfTheCurrentValueChangesNothingUnlessForced)
{
    cEditorRigblock* part = MakePart({});
    part->SetScale(1.5f, false, false);
    ASSERT_EQ(part->mpModelInstance->mTransform.mScale, 1.5f);
    // The 9 shows whether SetScale writes at all. It also shows that the new scale is compared
    // with the value the part keeps, not with the instance, since 1.5 differs from 9.
    part->mpModelInstance->mTransform.mScale = 9.0f; // somebody else's change
    part->mbRefreshPending = 0;
    part->SetScale(1.5f, false, false);
    EXPECT_EQ(part->mpModelInstance->mTransform.mScale, 9.0f);
    EXPECT_EQ(part->mbRefreshPending, 0);
    part->SetScale(1.5f, false, true);
    EXPECT_EQ(part->mpModelInstance->mTransform.mScale, 1.5f);
    EXPECT_EQ(part->mbRefreshPending, 1);
}

TEST_F(DeformFixture, EqualSizeLimitsLeaveTheJointsAlone)
{
    cEditorRigblock* part = MakePart({Channel(kBaseJoint), Channel(kEndJoint)});
    cEditorRigblock* child = tree.Make();
    part->AddChild(child);
    child->mBaseMuscleScale = 1.5f;
    // Equal limits leave no span to place a size in, so both calls answer false although the joint
    // channels exist and the child has a muscle scale.
    part->mMinSize = part->mMaxSize = 1.0f;
    EXPECT_FALSE(part->SyncBaseJointToMuscle());
    EXPECT_FALSE(part->SyncEndJointToChildren());
}

TEST_F(DeformFixture, AWobbleFromZeroStartsAtZeroAndStaysInRange)
{
    cEditorRigblock* part = MakePart({Channel(0x11u, 0.0f, 0.5f)});
    tree.mModel->SetBoundsWidth(2.0f);
    part->StartWobble(0);
    ASSERT_EQ(part->mWobbleBase, 0.0f);
    // A step of no time shows the starting point of the swing, which has to be the base itself.
    part->Wobble(0.0f, 0);
    EXPECT_NEAR(part->GetDeformHandle(0)->mWeight, 0.0f, 1e-6f);
    // Forty steps of 0.05 cover 2 units of time. With a base of 0, a plain swing around it would
    // go below zero, so the lower bound is the one at risk.
    for (int step = 0; step < 40; ++step)
    {
        part->Wobble(0.05f, 0);
        const float w = part->GetDeformHandle(0)->mWeight;
        EXPECT_GE(w, 0.0f);
        EXPECT_LE(w, 1.0f);
    }
}

TEST_F(DeformFixture, AWobbleWithoutWidthOrLengthKeepsItsBase)
{
    cEditorRigblock* part = MakePart({Channel(0x11u, 0.3f, 0.0f)});
    tree.mModel->SetBoundsWidth(0.0f);
    part->StartWobble(0);
    part->Wobble(0.25f, 0);
    // Compared exactly: with neither width nor length the weight has to come back untouched, and a
    // NaN from a division by zero would fail here too.
    EXPECT_EQ(part->GetDeformHandle(0)->mWeight, 0.3f);
}

TEST_F(DeformFixture, TheHandleMaskCoversEveryHandleUpToTheWholeWord)
{
    // (2 << n) - 1 worked out by hand; from 31 handles on the word is full.
    const std::pair<int, uint32_t> cases[] = {{1, 0x3u}, {3, 0xFu}, {30, 0x7FFFFFFFu}, {31, 0xFFFFFFFFu},
                                              {32, 0xFFFFFFFFu}};
    // For n = 3, 2 << 3 is 16 and the mask 0xF, one bit more than there are handles. For n = 31
    // the shift leaves a 32-bit word empty and subtracting 1 fills it; for n = 32 the shift itself
    // would be undefined, so that count needs its own path.
    for (const auto& [n, mask] : cases)
    {
        std::vector<EditorDeformChannel> channels;
        for (int i = 0; i < n; ++i)
            channels.push_back(Channel(0x100u + uint32_t(i)));
        cEditorRigblock* part = MakePart(channels);
        EXPECT_EQ(part->mHandleMask, mask) << n;
        EXPECT_FLOAT_EQ(part->mHandleParamA, 0.4f);
        EXPECT_FLOAT_EQ(part->mHandleParamB, -0.35f);
    }
}

} // namespace
