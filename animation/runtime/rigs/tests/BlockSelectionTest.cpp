#include "animation/runtime/rigs/BlockSelection.h"

#include "animation/runtime/tests/support/AnimFixtures.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> Select(const cCreatureRig& rig, uint32_t flags, uint32_t cap, bool mirrored = false,
                            uint32_t relationCap = 0, int32_t maxCount = kMaxSelectedBlocks)
{
    int32_t out[kMaxSelectedBlocks];
    const BlockSelector selector{flags, cap, relationCap, 0};
    const int32_t n = SelectBlocks(out, maxCount, rig, selector, mirrored, false);
    return std::vector<int32_t>(out, out + n);
}

using List = std::vector<int32_t>;

// A chain 0 <- 1 <- 2 <- 3 <- 4 (block 0 a spine block unless told otherwise), all limbs.
RigPtr ChainRig(bool spineRoot)
{
    RigPtr rig = MakeRig();
    for (int32_t i = 0; i < 5; ++i)
    {
        RigBlock& block = rig->blocks.emplace_back();
        block.index = i;
        block.parentIndex = i - 1;
        block.capabilities.Set(kCapabilityLimb, 1);
        if (i == 0 && spineRoot)
            block.capabilities.Set(kCapabilitySpin, 1);
        block.position[0] = float(i);
    }
    return rig;
}

class BlockSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFake.AddStandardCapabilityNames();
        ASSERT_TRUE(LoadRigFromFile(*mRig, RigFixturePath("quadruped.blocks").c_str()));
        // 0 body, 1 head, 2 legFL, 3 legFR, 4 legBL, 5 legBR, 6 footFL, 7 footFR, 8 footBL, 9 footBR.
        ASSERT_STREQ(mRig->blocks[6].name, "footFL");
        ASSERT_STREQ(mRig->blocks[9].name, "footBR");
    }
    FakeProceduralAnim mFake;
    RigPtr mRig = MakeRig();
};

TEST_F(BlockSelectionTest, Scopes)
{
    const cCreatureRig& rig = *mRig;
    EXPECT_EQ(Select(rig, 1 | 0x4 | 0x2000 | 0x1000, kCapabilityFoot), List{0});
    EXPECT_EQ(Select(rig, 0x100000, 0), List{0});
    EXPECT_EQ(Select(rig, 0x100001, 0), List{0});
    EXPECT_EQ(Select(rig, 2, kCapabilityFoot), List{});
    EXPECT_EQ(Select(rig, 0x100003, 3), List{});
    EXPECT_EQ(Select(rig, 0, kCapabilityFoot), (List{6, 7, 8, 9}));
    EXPECT_EQ(Select(rig, 0x100002, 0).size(), 10u);
    // Scope 3 adds the block named by index; an index outside the rig names none.
    EXPECT_EQ(Select(rig, 3, 2), List{2});
    EXPECT_EQ(Select(rig, 3, 300), List{});
    EXPECT_EQ(Select(rig, 3, kCapabilityFoot), (List{6, 7, 8, 9}));
}

TEST_F(BlockSelectionTest, SideTestsAndMirroring)
{
    const cCreatureRig& rig = *mRig;
    // w = 0.15 * (0.1 + 0.1 + 0.05) for the feet; the middle height is 0.05 + 1.35 / 2.
    EXPECT_EQ(Select(rig, 4, kCapabilityFoot), (List{6, 8}));
    EXPECT_EQ(Select(rig, 4, kCapabilityFoot, true), (List{7, 9}));
    EXPECT_EQ(Select(rig, 8, kCapabilityFoot), (List{7, 9}));
    EXPECT_EQ(Select(rig, 12, kCapabilityFoot), List{});
    EXPECT_EQ(Select(rig, 0x10, kCapabilityFoot), (List{6, 7}));
    EXPECT_EQ(Select(rig, 0x20, kCapabilityFoot), (List{8, 9}));
    EXPECT_EQ(Select(rig, 0x80, kCapabilitySpin), List{});
    EXPECT_EQ(Select(rig, 0x40, kCapabilitySpin), (List{0, 1}));
    // Parts of the y range -0.8 to 0.8: upper keeps 0.8, lower -0.8, middle neither.
    EXPECT_EQ(Select(rig, 0x40010, kCapabilityFoot), (List{8, 9}));
    EXPECT_EQ(Select(rig, 0x40000, kCapabilityFoot), (List{6, 7}));
    EXPECT_EQ(Select(rig, 0x40020, kCapabilityFoot), List{});
    EXPECT_EQ(Select(rig, 0x20000, kCapabilityFoot), (List{6, 8}));
    EXPECT_EQ(Select(rig, 0x20000, kCapabilityFoot, true), (List{7, 9}));
    // On equal coordinates (all feet at z 0.1) every part keeps every candidate.
    for (uint32_t part : {0x80000u, 0x80040u, 0x80080u})
        EXPECT_EQ(Select(rig, part, kCapabilityFoot), (List{6, 7, 8, 9})) << part;
    // Role bits: the feet carry 0x100.
    EXPECT_EQ(Select(rig, 0x100, kCapabilityFoot).size(), 4u);
    EXPECT_EQ(Select(rig, 0x200, kCapabilityFoot), List{});
}

TEST_F(BlockSelectionTest, MirroredSelectors)
{
    const BlockSelector centred{12 | 0x8000, kCapabilityFoot, 7, 9};
    const BlockSelector mirrored = MirrorSelector(centred);
    EXPECT_EQ(std::memcmp(&mirrored, &centred, sizeof centred), 0);
    struct Case
    {
        uint32_t in, out;
    };
    const Case cases[] = {{4, 8}, {8, 4}, {0x20000, 0x20004}, {0x20004, 0x20000}, {0x20008, 0x20008},
                          {0x2000, 0x4000}, {0x4000 | 4, 0x2000 | 8}, {0xA000 | 0x10, 0xA000 | 0x10}};
    for (const Case& c : cases)
        EXPECT_EQ(MirrorSelector({c.in, 1, 2, 3}).selectorFlags, c.out) << std::hex << c.in;
}

TEST_F(BlockSelectionTest, PicksAndCounts)
{
    // Three candidates at x = -1, 2, 2: the block at 2 found first.
    RigPtr rig = MakeRig();
    for (float x : {-1.0f, 2.0f, 2.0f})
    {
        RigBlock& block = rig->blocks.emplace_back();
        block.capabilities.Set(kCapabilityFoot, 1);
        block.position[0] = x;
    }
    EXPECT_EQ(Select(*rig, 0x2000, kCapabilityFoot), List{1});
    EXPECT_EQ(Select(*rig, 0x4000, kCapabilityFoot), List{0});
    EXPECT_EQ(Select(*rig, 0xE000, kCapabilityFoot), List{0});
    // maxCount 1 gives the first entry after the whole scan: the smallest x is the second
    // foot, not the first one found.
    EXPECT_EQ(Select(*mRig, 0x4000, kCapabilityFoot, false, 0, 1), List{7});
    EXPECT_EQ(Select(*mRig, 0, kCapabilityFoot, false, 0, 1), List{6});
    EXPECT_EQ(SelectBlocks(nullptr, 255, *mRig, {0, kCapabilityFoot, 0, 0}, false, false), 4);
    EXPECT_EQ(Select(*mRig, 0xA000, kCapabilitySpin), List{1}); // the head is higher
    EXPECT_EQ(Select(*mRig, 0x6000, kCapabilityFoot), List{6});
    EXPECT_EQ(Select(*mRig, 0x8000, kCapabilityFoot), List{8});
}

TEST_F(BlockSelectionTest, LimbRelations)
{
    RigPtr rig = ChainRig(true);
    // Select block 4 by index (scope 3 with a capability no block lists).
    auto relation = [&](uint32_t r) { return Select(*rig, 3 | r, 4); };
    EXPECT_EQ(relation(0x400), List{3});      // L = 4 blocks below the spine: (4 - 1) / 2 = 1 step up
    EXPECT_EQ(relation(0x800), List{2});      // passed 3, 2, 1: the second to last
    EXPECT_EQ(relation(0xC00), List{1});      // the block just below the spine
    EXPECT_EQ(relation(0x1000), List{0});     // the spine above
    EXPECT_EQ(relation(0x1400), (List{4, 3, 2, 1}));
    // Relations on the root: no parent leaves it for 0x800, 0xC00 and 0x1000; 0x400 takes the
    // block itself when it is a spine block.
    for (uint32_t r : {0x400u, 0x800u, 0xC00u, 0x1000u})
        EXPECT_EQ(Select(*rig, 3 | r, 0), List{0}) << std::hex << r;
    // 0x400 keeps the list only for an index outside the rig.
    int32_t list[kMaxSelectedBlocks] = {7};
    int32_t count = 1;
    ApplyRelation(list, count, *rig, -1, {0x400, 0, 0, 0});
    EXPECT_EQ(count, 1);
    ApplyRelation(list, count, *rig, 3, {0x400, 0, 0, 0});
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0], 2); // L = 3: one step up

    // Without a spine ancestor, 0x1000 removes the block and adds nothing.
    RigPtr spineless = ChainRig(false);
    EXPECT_EQ(Select(*spineless, 3 | 0x1000, 4), List{});
    EXPECT_EQ(Select(*spineless, 3 | 0xC00, 4), List{0});
}

TEST_F(BlockSelectionTest, DescendantNeighbourhoodAndChainEndRelations)
{
    const cCreatureRig& rig = *mRig;
    // Marked descendants from the front left leg: the leg and the body share no role, so the
    // leg's own descendants that list foot: its foot.
    EXPECT_EQ(Select(rig, 3 | 0x1800, 2, false, kCapabilityFoot), List{6});
    // From the root: every foot below it.
    EXPECT_EQ(Select(rig, 1, 0), List{0});
    EXPECT_EQ(Select(rig, 3 | 0x1800, 0, false, kCapabilityFoot), (List{6, 7, 8, 9}));
    // The neighbourhood of the front left foot: from the body (its grandparent), the body's
    // other children that list limb (not legFL, the foot's parent), and for 0x800400 their
    // descendants that list it too.
    EXPECT_EQ(Select(rig, 3 | 0x1C00, 6, false, kCapabilityLimb), (List{1, 3, 4, 5}));
    EXPECT_EQ(Select(rig, 3 | 0x1C00, 6, false, kCapabilityFoot), List{});
    EXPECT_EQ(Select(rig, 3 | 0x800400, 6, false, kCapabilityFoot), (List{7, 8, 9}));
    // A block without a grandparent: nothing.
    EXPECT_EQ(Select(rig, 3 | 0x1C00, 2, false, kCapabilityLimb), List{});
    // Chain ends from the body: the head and the legs are followed; the head has no children
    // and ends at itself; each leg's children (its foot) are neither limb nor spine, so the
    // leg picks its most downward-jointed child, the foot (joint straight below: -d.y = 0).
    EXPECT_EQ(Select(rig, 3 | 0x800000, 0), (List{1, 6, 7, 8, 9}));
}

TEST_F(BlockSelectionTest, RigConditionsRunOncePerRig)
{
    cCreatureRig& rig = *mRig;
    EXPECT_TRUE(EvaluateRigConditions(rig, kRigConditionFoot, kRigConditionFoot));
    EXPECT_TRUE(EvaluateRigConditions(rig, kRigConditionGrasp | kRigConditionFoot, kRigConditionFoot));
    EXPECT_FALSE(EvaluateRigConditions(rig, kRigConditionUpright, kRigConditionUpright));
    EXPECT_EQ(rig.evaluatedConditions, 7u);
    EXPECT_EQ(rig.conditionResults, kRigConditionFoot);
    // The answers are kept: taking the feet away and turning the root upright changes nothing.
    for (RigBlock& block : rig.blocks)
        block.capabilities.activeFlags = kCapFlagGrsp;
    const float upright[4] = {0.70710678f, 0, 0, -0.70710678f}; // -y turned to +z
    std::copy(upright, upright + 4, rig.blocks[0].orientation);
    EXPECT_TRUE(EvaluateRigConditions(rig, 7, kRigConditionFoot));
    EXPECT_TRUE(RigConditionUpright(rig));
    EXPECT_TRUE(RigConditionGrasp(rig));
    EXPECT_FALSE(RigConditionFoot(rig));
    RigPtr fresh = MakeRig();
    ASSERT_TRUE(LoadRigFromFile(*fresh, RigFixturePath("quadruped.blocks").c_str()));
    std::copy(upright, upright + 4, fresh->blocks[0].orientation);
    EXPECT_TRUE(EvaluateRigConditions(*fresh, 1, 1));
}

TEST_F(BlockSelectionTest, ChannelTargets)
{
    AnimationPtr animation = LoadFixture("two_channels_v27.anim");
    ASSERT_TRUE(animation);
    AnimChannel& channel = animation->Channel(0);
    ChannelTargets targets;
    targets.animation = animation.get();
    targets.rig = mRig.get();
    channel.secondaryMode = 0;
    channel.secondaryTarget = {0, kCapabilityFoot, 0, 0};
    ResolveChannelTargets(targets, 0, false);
    EXPECT_EQ(targets.count, 0); // follows nothing
    channel.secondaryMode = 1;
    channel.secondaryTarget = {4, kCapabilityFoot, 0, 0};
    channel.primaryTarget = {8, kCapabilityFoot, 0, 0};
    ResolveChannelTargets(targets, 0, false);
    ASSERT_EQ(targets.count, 2);
    EXPECT_EQ(targets.list[0], 6);
    EXPECT_TRUE(targets.mirrorPair);
    ResolveChannelTargets(targets, 0, true);
    EXPECT_EQ(targets.list[0], 7);
    EXPECT_EQ(targets.singleTarget, kNoTargetBlock);
    // A block by index: one of the rig's, or none.
    channel.secondaryTarget = {0x100003, 9, 0, 0};
    ResolveChannelTargets(targets, 0, false);
    EXPECT_EQ(targets.singleTarget, 9);
    EXPECT_FALSE(targets.mirrorPair);
    channel.secondaryTarget = {0x100003, 10, 0, 0};
    ResolveChannelTargets(targets, 0, false);
    EXPECT_EQ(targets.singleTarget, kNoTargetBlock);
    channel.secondaryTarget = {2, kCapabilityFoot, 0, 0};
    ResolveChannelTargets(targets, 0, false);
    EXPECT_EQ(targets.count, 0);
}

} // namespace
