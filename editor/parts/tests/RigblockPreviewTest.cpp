/*
 * Covers a part's preview animation on a channel of its model, and the slots that Setup derives
 * from a ring of rays. For the previews, a fake world offers one channel that runs from 0 to 1
 * second; PlayPreview starts it, Update advances it by milliseconds, and the world records the
 * blend weights it is given. The slot test answers the rays itself and reads the part's slots
 * after Setup. Time moves through the calls of Update alone, so no clock affects the results.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kBlock = 0x3333u;
constexpr uint32_t kGroup = 0x40626000u;
constexpr uint32_t kSlotCount = 0x04ece315u;
constexpr uint32_t kSlotAngles = 0x04f7dc1du;
constexpr uint32_t kPreviewChannel = 0x55u;

struct PreviewFixture : ::testing::Test
{
    FakeBlockData blocks;
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* mpPart = nullptr;

    void SetUp() override
    {
        world.mChannelIds = {kPreviewChannel};
        world.mChannelLow = 0;
        world.mChannelHigh = 1; // a preview of one second
        mpPart = tree.Make();
        world.Attach(*mpPart);
    }
    // Gives the weights in the order the world received them. The channel index is dropped, as the
    // fixture has a single channel.
    std::vector<float> Blends() const
    {
        std::vector<float> out;
        for (const auto& [index, weight] : world.mChannelBlends)
            out.push_back(weight);
        return out;
    }
};

TEST_F(PreviewFixture, ARepeatingPreviewIsNotRestarted)
{
    mpPart->PlayPreview(kPreviewChannel, 0, 1);
    mpPart->Update(300);
    EXPECT_FLOAT_EQ(mpPart->mPreviewAnim.mTime, 0.3f);
    // The same channel and mode while it still plays must leave the time at 0.3 s, so a caller
    // that repeats its request does not hold the animation at its first frame.
    mpPart->PlayPreview(kPreviewChannel, 0, 1);
    EXPECT_FLOAT_EQ(mpPart->mPreviewAnim.mTime, 0.3f);
    mpPart->Update(800); // past the end: it wraps
    // 0.3 s and 0.8 s make 1.1 s, and taking off the channel's length of 1 s leaves 0.1 s. The
    // tolerance covers the rounding of that subtraction.
    EXPECT_NEAR(mpPart->mPreviewAnim.mTime, 0.1f, 1e-5f);
    EXPECT_TRUE(mpPart->IsPreviewPlaying(1));
    mpPart->PlayPreview(kPreviewChannel, 0, 0); // another mode starts over
    EXPECT_EQ(mpPart->mPreviewAnim.mTime, 0.0f);
}

TEST_F(PreviewFixture, AOneShotPreviewFadesOutAndBringsTheHoverCopyBack)
{
    ASSERT_TRUE(mpPart->MakeHoverInstance(1, 1, 0));
    // Starting the preview takes the hover copy away, but the part has to remember its colour (1,
    // 1, 0) to bring it back after the fade.
    mpPart->PlayPreview(kPreviewChannel, 0, 0);
    EXPECT_EQ(mpPart->mpHoverInstance, nullptr);
    mpPart->Update(500);
    mpPart->Update(600); // the end of the channel: the fade-out begins
    // Stopped does not mean finished: mbStopped marks the fade, while mbActive stays set until the
    // fade is over.
    EXPECT_TRUE(mpPart->mPreviewAnim.mbActive);
    EXPECT_TRUE(mpPart->mPreviewAnim.mbStopped);
    // Half of the 0.1 s fade gives the weight 0.5, and the hover copy has to stay away until the
    // fade is complete.
    mpPart->Update(50);
    EXPECT_EQ(mpPart->mpHoverInstance, nullptr);
    mpPart->Update(60); // 0.11 s into the 0.1 s fade
    EXPECT_FALSE(mpPart->mPreviewAnim.mbActive);
    ASSERT_NE(mpPart->mpHoverInstance, nullptr);
    EXPECT_EQ(mpPart->mpHoverInstance->mColor[2], 0.0f);
    EXPECT_EQ(mpPart->mpHoverInstance->mColor[0], 1.0f);
    const std::vector<float> blends = Blends();
    // Full at the start, half way through the fade, empty at its end and once more at the stop.
    ASSERT_EQ(blends.size(), 4u);
    // The play and the two updates before the fade account for this one entry together; the other
    // three come from the fade and the stop.
    EXPECT_EQ(blends[0], 1.0f);
    EXPECT_NEAR(blends[1], 0.5f, 1e-5f);
    EXPECT_EQ(blends[2], 0.0f);
    EXPECT_EQ(blends[3], 0.0f);
}

TEST_F(PreviewFixture, AHoverCopyRemovedMeanwhileStaysGone)
{
    ASSERT_TRUE(mpPart->SetHovered(true, false));
    ASSERT_NE(mpPart->mpHoverInstance, nullptr);
    mpPart->PlayPreview(kPreviewChannel, 0, 0);
    // The copy is already away at this point, so ending the hover has to cancel its return as
    // well. Otherwise the end of the preview would bring back a copy that nobody hovers over.
    ASSERT_TRUE(mpPart->SetHovered(false, false));
    // The third step reaches 1.2 s, past the channel's end, and starts the fade; the fourth, 0.4 s
    // long, runs past its 0.1 s.
    for (int i = 0; i < 4; ++i)
        mpPart->Update(400);
    EXPECT_FALSE(mpPart->mPreviewAnim.mbActive);
    EXPECT_EQ(mpPart->mpHoverInstance, nullptr);
}

struct SlotCase
{
    int32_t mCount;
    std::vector<float> mAngles;
    int mMissAt; // the ray that misses, -1 for none
    std::vector<std::array<float, 2>> mDirections;
    std::vector<uint8_t> mAligned;
};

TEST(RigblockSlots, SlotsFromTheRingOfRays)
{
    // The cosine of 30 degrees, so the angles 30, 150 and 270 give the directions (h, 0.5), (-h,
    // 0.5) and (0, -1).
    const float h = std::sqrt(3.0f) / 2.0f;
    // Four slots without angles are spread evenly at 0, 90, 180 and 270 degrees. Given angles
    // replace that spread. In the last case a single missing ray leaves the part with no slots at
    // all, not with the other three.
    const SlotCase cases[] = {
        {4, {}, -1, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, {1, 1, 1, 1}},
        {0, {30, 150, 270}, -1, {{h, 0.5f}, {-h, 0.5f}, {0, -1}}, {0, 0, 1}},
        {4, {}, 2, {}, {}},
    };
    for (const SlotCase& c : cases)
    {
        FakeBlockData blocks;
        FakeEditorModelWorld world;
        PartTestTree tree;
        cPropertyList& block = blocks.Block(kBlock, kGroup);
        // The case with angles still writes a count of 1. That it yields three slots shows that
        // the angles take precedence over the count.
        FakeBlockData::PutInt(block, kSlotCount, c.mCount ? c.mCount : 1);
        if (!c.mAngles.empty())
        {
            const std::vector<float> angles = c.mAngles;
            cPropertyList::SetArrayFloat(&block, kSlotAngles, uint32_t(angles.size()), angles.data());
        }
        cEditorRigblock* part = tree.Make();
        // Every ray meets the part one unit from its centre, but the one that misses.
        int ray = 0;
        world.mRayAnswer = [&](const float* start, const float* end, const EditorRayQuery&, EditorRayHit& hit) {
            if (ray++ == c.mMissAt)
                return false;
            float d[3];
            // The rays are 1000 units long, so this gives the unit vector d from the ray's end
            // back to its start.
            for (int i = 0; i < 3; ++i)
                d[i] = (start[i] - end[i]) / 1000.0f;
            // A ray that starts 100 units out, at 100d, is hit at 100d - 99d = d, one unit from
            // the centre.
            for (int i = 0; i < 3; ++i)
                hit.mPoint[i] = start[i] - 99.0f * d[i];
            hit.mpOwnerObject = static_cast<ICastRefCount*>(part);
            hit.mSecondIndex = 0;
            return true;
        };
        // Setup succeeds even in the case where a ray misses; that shows in the empty slot list
        // and not in the result.
        ASSERT_TRUE(part->Setup(kBlock, kGroup, &world, nullptr, 1.0f, true, true, true));
        ASSERT_EQ(part->mSlots.size(), c.mDirections.size());
        for (size_t s = 0; s < c.mDirections.size(); ++s)
        {
            const RigblockSlot& slot = part->mSlots[s];
            EXPECT_NEAR(slot.mEdgeDirection[0], c.mDirections[s][0], 1e-5f) << s;
            EXPECT_NEAR(slot.mEdgeDirection[1], c.mDirections[s][1], 1e-5f) << s;
            EXPECT_EQ(slot.mbFlag, c.mAligned[s]) << s;
            EXPECT_EQ(slot.mPoint[2], 0.0f);
        }
    }
}

} // namespace
