// Locomotion set-up: feet, wheels and spine entries from the skeleton and the grouping of the
// feet by step length or by runs of the spine.
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace LocomotionTest;

// Feet of the given step lengths on a body of plain joints, grouped by step length.
std::vector<std::vector<float>> GroupLengths(const std::vector<float>& lengths)
{
    SkeletonBuilder b;
    for (size_t i = 0; i < lengths.size(); ++i)
        b.Joint(i == 0 ? -1 : 0, float(i), 0, 0, kCapFlagFoot);
    auto body = b.Finish();
    cLocomotionController c;
    c.body = body.get();
    for (size_t i = 0; i < lengths.size(); ++i)
    {
        const int32_t f = c.AddFoot(*body, b.skeleton.joints[i].restPosition, b.skeleton.joints[i].restOrientation);
        c.feet[size_t(f)].jointIndex = int32_t(i);
        c.feet[size_t(f)].stepLength = lengths[i];
    }
    c.GroupFeetByStepLength(2.0f);
    std::vector<std::vector<float>> out;
    for (size_t g = 0; g < c.legGroups.size(); ++g)
    {
        out.emplace_back();
        EXPECT_EQ(c.legGroups[g].index, int32_t(g));
        for (const int32_t f : c.legGroups[g].footIndices)
        {
            out.back().push_back(c.feet[size_t(f)].stepLength);
            EXPECT_EQ(c.feet[size_t(f)].groupIndex, int32_t(g));
        }
    }
    return out;
}

TEST(LocomotionSetup, FeetAreGroupedByStepLength)
{
    using Groups = std::vector<std::vector<float>>;
    EXPECT_EQ(GroupLengths({0.8f, 2.0f, 0.7f, 1.9f}), Groups({{2.0f, 1.9f}, {0.8f, 0.7f}}));
    EXPECT_EQ(GroupLengths({2.0f, 1.1f}), Groups({{2.0f, 1.1f}}));
    // Split at the largest drop: 4 to 1.5 (2.5) rather than 1.5 to 1 (0.5) or 1 to 0.9.
    EXPECT_EQ(GroupLengths({4.0f, 1.5f, 1.0f, 0.9f}), Groups({{4.0f}, {1.5f, 1.0f, 0.9f}}));
}

TEST(LocomotionSetup, EverShorterFeetMakeAtMostSixGroups)
{
    const auto groups = GroupLengths({1.0f, 0.45f, 0.2f, 0.09f, 0.04f, 0.018f, 0.008f, 0.0036f});
    EXPECT_EQ(groups.size(), 6u);
    size_t feet = 0;
    for (const auto& g : groups)
        feet += g.size();
    EXPECT_EQ(feet, 8u);
}

TEST(LocomotionSetup, HexapodHasTwoGroupsOfLegs)
{
    SkeletonBuilder b;
    Hexapod(b);
    auto body = b.Finish();
    cLocomotionController c;
    c.Initialise(*body);
    ASSERT_EQ(c.feet.size(), 6u);
    ASSERT_EQ(c.legGroups.size(), 2u);
    EXPECT_EQ(c.legGroups[0].FootCount(), 4);
    EXPECT_EQ(c.legGroups[1].FootCount(), 2);
    EXPECT_EQ(c.legGroups[0].footCountClass, 4);
    EXPECT_EQ(c.legGroups[1].footCountClass, 2);
    EXPECT_FLOAT_EQ(c.legGroups[0].stepRatio, 1.0f);
    EXPECT_FLOAT_EQ(c.legGroups[1].stepRatio, c.legGroups[0].MinStepLength() / c.legGroups[1].MinStepLength());
    EXPECT_GT(c.legGroups[1].stepRatio, 2.0f);
    for (size_t g = 0; g < c.legGroups.size(); ++g)
        for (const int32_t f : c.legGroups[g].footIndices)
            EXPECT_EQ(c.feet[size_t(f)].groupIndex, int32_t(g));
    // The rear legs hang from the low joint; each pair of legs is a sub-group of its own.
    EXPECT_EQ(c.legGroups[0].subGroups.size(), 2u);
    for (const FootState& foot : c.feet)
    {
        EXPECT_EQ(foot.restPosition[2], 0.0f);
        EXPECT_GT(foot.stepLength, 0.0f);
        EXPECT_GT(foot.lateralReach, 0.0f);
    }
}

TEST(LocomotionSetup, WheelsAndBodiesWithoutFeetMakeNoGroups)
{
    SkeletonBuilder wheeled;
    Wheeled(wheeled);
    auto body = wheeled.Finish();
    cLocomotionController c;
    c.Initialise(*body);
    EXPECT_TRUE(c.feet.empty());
    EXPECT_TRUE(c.legGroups.empty());
    EXPECT_EQ(c.wheels.size(), 3u);
    EXPECT_EQ(c.wheels[0].jointIndex, 1);
    c.Initialise(*body);
    EXPECT_EQ(c.wheels.size(), 3u);

    SkeletonBuilder legless;
    Snake(legless, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 0});
    auto snake = legless.Finish();
    c.Initialise(*snake);
    EXPECT_EQ(c.spineEntries.size(), 4u);
    EXPECT_TRUE(c.feet.empty());
    EXPECT_TRUE(c.legGroups.empty());
}

TEST(LocomotionSetup, EightSpineRunsGiveSixGroupsAndTheRestStandAside)
{
    std::vector<float> heights;
    std::vector<uint8_t> flags;
    for (int i = 0; i < 8; ++i)
    {
        heights.insert(heights.end(), {0.4f, 0.8f});
        flags.insert(flags.end(), {1, 0});
    }
    SkeletonBuilder b;
    Snake(b, heights, flags, flags);
    auto body = b.Finish();
    cLocomotionController c;
    c.Initialise(*body);
    ASSERT_EQ(c.feet.size(), 8u);
    ASSERT_EQ(c.legGroups.size(), 6u);
    EXPECT_EQ(c.state, 0);
    for (size_t g = 0; g < 6; ++g)
    {
        EXPECT_EQ(c.legGroups[g].footCountClass, 0);
        EXPECT_EQ(c.feet[g].groupIndex, int32_t(g));
    }
    EXPECT_EQ(c.feet[6].groupIndex, -1);
    EXPECT_EQ(c.feet[7].groupIndex, -1);
    // A frame passes over the feet that belong to no group.
    const float before = c.feet[7].position[1];
    const float v[3] = {0, 1, 0};
    const float zero[3] = {0, 0, 0};
    c.Frame(*body, 0.1f, v, 0, true, 1, zero, 0);
    EXPECT_EQ(c.state, 3);
    EXPECT_EQ(c.feet[7].position[1], before);
    EXPECT_EQ(c.feet[7].footPhase, 0.0f);
}

TEST(LocomotionSetup, ShortOrSteepRunsStandOnTheirLowestEntry)
{
    {
        // Three flagged entries; the middle one is the lowest and the pseudo-foot.
        SkeletonBuilder b;
        Snake(b, {0.5f, 0.5f, 0.6f, 0.3f, 0.6f, 0.5f}, {0, 0, 1, 1, 1, 0}, {0, 0, 0, 1, 0, 0});
        auto body = b.Finish();
        cLocomotionController c;
        c.Initialise(*body);
        ASSERT_EQ(c.legGroups.size(), 1u);
        const LegGroup& g = c.legGroups[0];
        EXPECT_EQ(g.FootCount(), 1);
        EXPECT_EQ(g.firstSpineEntry, 3);
        EXPECT_EQ(g.lastSpineEntry, 3);
        EXPECT_EQ(g.rootSpineEntry, 0);
        // Both neighbours are flagged: half their height (raw heights) is the clearance.
        EXPECT_FLOAT_EQ(c.feet[0].stepLength, 0.3f);
        EXPECT_FLOAT_EQ(c.feet[0].lateralReach, 0.3f);
    }
    {
        // Five flagged entries rising 0.8 over 2: steeper than the body (0.5 over 2.5).
        SkeletonBuilder b;
        Snake(b, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0});
        auto body = b.Finish();
        cLocomotionController c;
        c.Initialise(*body);
        ASSERT_EQ(c.legGroups.size(), 1u);
        EXPECT_EQ(c.legGroups[0].FootCount(), 1);
        EXPECT_EQ(c.legGroups[0].firstSpineEntry, 0);
        EXPECT_EQ(c.legGroups[0].lastSpineEntry, 0);
    }
    {
        // The same run lying flat keeps both ends; its inner entries are weighted between them.
        SkeletonBuilder b;
        Snake(b, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 1});
        auto body = b.Finish();
        cLocomotionController c;
        c.Initialise(*body);
        ASSERT_EQ(c.legGroups.size(), 1u);
        EXPECT_EQ(c.legGroups[0].FootCount(), 2);
        EXPECT_EQ(c.legGroups[0].lastSpineEntry, 4);
        // Path 2 and chord 2: L = 2, step length 0.8 and reach across 0.5.
        EXPECT_FLOAT_EQ(c.feet[0].stepLength, 0.8f);
        EXPECT_FLOAT_EQ(c.feet[1].lateralReach, 0.5f);
        EXPECT_FLOAT_EQ(c.spineEntries[1].blend, 0.25f);
        EXPECT_FLOAT_EQ(c.spineEntries[2].blend, 0.5f);
        EXPECT_FLOAT_EQ(c.spineEntries[4].cosine, -1.0f);
    }
}

TEST(LocomotionSetup, SpineGroupsAreEqualisedAndKeepTheirOrder)
{
    struct Case
    {
        std::vector<float> heights;
        std::vector<float> lengths; // per group, in creation order, after equalising
    };
    // Single-entry runs (height 3) between lower entries: each clearance is half the lower of
    // its two neighbours. Minimum lengths 1.0, 0.8, 0.3: 1 / 0.3 > 2 at the third group, so
    // the first is scaled by 0.8 and the others stay.
    const Case cases[] = {
        {{2.0f, 3, 2.0f, 3, 1.6f, 3, 0.6f}, {0.8f, 0.8f, 0.3f}},
        // Created as 0.3, 1.0, 0.8: sorted, equalised and back in creation order.
        {{0.6f, 3, 2.0f, 3, 2.0f, 3, 1.6f}, {0.3f, 0.8f, 0.8f}},
    };
    for (const Case& k : cases)
    {
        SkeletonBuilder b;
        Snake(b, k.heights, {0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0});
        auto body = b.Finish();
        cLocomotionController c;
        c.Initialise(*body);
        ASSERT_EQ(c.legGroups.size(), 3u);
        for (size_t g = 0; g < 3; ++g)
        {
            EXPECT_EQ(c.legGroups[g].index, int32_t(g));
            EXPECT_EQ(c.legGroups[g].firstSpineEntry, int32_t(2 * g + 1));
            ASSERT_EQ(c.legGroups[g].FootCount(), 1);
            const FootState& foot = c.feet[size_t(c.legGroups[g].footIndices[0])];
            EXPECT_NEAR(foot.stepLength, k.lengths[g], 1e-6f) << g;
            EXPECT_NEAR(foot.lateralReach, k.lengths[g], 1e-6f) << g;
            EXPECT_EQ(foot.groupIndex, int32_t(g));
        }
    }
}

} // namespace
