/*
 * Checks the small containers a rig block and its joints rely on: the capability set with its
 * bits, levels and normalising, the list of eight deform channels, and the weighted position and
 * rotation sums with their touch bits. The tests share no state and build their own objects. Name
 * lookup and implied capabilities come from a FakeProceduralAnim, so a test that needs them makes
 * and fills one first.
 */
#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/rigs/JointAccumulators.h"

#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BlockCapabilitiesTest, IdsAreLittleEndianWordsWithTheirBits)
{
    // The first letter is the lowest byte: 'f' 0x66, 'o' 0x6F, 'o' 0x6F, 't' 0x74 read from the
    // right.
    EXPECT_EQ(kCapabilityFoot, 0x746F6F66u);
    struct Case
    {
        const char* code;
        uint32_t bit;
    };
    // The known codes take successive powers of two; a code outside the table gives 0, so it can
    // be or-ed in without effect.
    const Case cases[] = {{"root", 1},  {"limb", 2},   {"foot", 4},   {"spin", 8},   {"psft", 16}, {"mout", 32},
                          {"grsp", 64}, {"nstr", 128}, {"weel", 256}, {"rt00", 512}, {"rigd", 1024}, {"xyzw", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CapabilityBit(FakeProceduralAnim::AnimFourCC4(c.code)), c.bit) << c.code;
}

TEST(BlockCapabilitiesTest, SetKeepsFlagsAndLevels)
{
    BlockCapabilities caps;
    caps.Set(kCapabilityFoot, 1);
    // Level 0 still lists the capability: its bit goes into flags but not into activeFlags.
    caps.Set(kCapabilitySpin, 0);
    const uint32_t unknown = FakeProceduralAnim::AnimFourCC4("xyzw");
    caps.Set(unknown, 3);
    // An unknown code takes an entry but gives no bit.
    EXPECT_EQ(caps.Count(), 3);
    EXPECT_EQ(caps.flags, kCapFlagFoot | kCapFlagSpin);
    EXPECT_EQ(caps.activeFlags, kCapFlagFoot);
    EXPECT_EQ(caps.GetLevel(unknown, -1), 3);
    // The second argument is the answer for an id that is not listed.
    EXPECT_EQ(caps.GetLevel(kCapabilityLimb, 7), 7);
    // An id already present keeps its entry and only changes level, so the count stays at 3 while
    // the active bit appears.
    caps.Set(kCapabilitySpin, 2);
    EXPECT_EQ(caps.Count(), 3);
    EXPECT_EQ(caps.activeFlags, kCapFlagFoot | kCapFlagSpin);
    EXPECT_TRUE(caps.Has(kCapabilitySpin));
    EXPECT_FALSE(caps.Has(kCapabilityLimb));

    // A full set without the id stays as it is.
    BlockCapabilities full;
    // None of these ids has a bit, so flags staying 0 below also shows that the refused foot left
    // no bit behind.
    for (uint32_t i = 0; i < 32; ++i)
        full.Set(0x1000 + i, 1);
    full.Set(kCapabilityFoot, 1);
    EXPECT_EQ(full.Count(), 32);
    EXPECT_FALSE(full.Has(kCapabilityFoot));
    EXPECT_EQ(full.flags, 0u);
}

TEST(BlockCapabilitiesTest, SameAsComparesUpToTheFirstEmptySlot)
{
    BlockCapabilities a, b;
    a.Set(kCapabilityLimb, 1);
    b.Set(kCapabilityLimb, 0);
    b.Set(kCapabilityFoot, 1);
    // The walk ends at the left side's first empty slot, so a's single limb matches b's start, but
    // b's foot finds nothing in a. Levels 1 and 0 do not count as a difference.
    EXPECT_TRUE(a.SameAs(b));
    EXPECT_FALSE(b.SameAs(a));
}

TEST(BlockCapabilitiesTest, NormalizeExpandsMergesAndClosesUp)
{
    FakeProceduralAnim fake;
    fake.AddImplication(kCapabilityFoot, {kCapabilityLimb});
    BlockCapabilities caps;
    // The slots are written directly because Set would reuse the first limb entry instead of
    // making a duplicate.
    caps.ids[0] = kCapabilityLimb;
    caps.levels[0] = 0;
    caps.ids[1] = 0; // an unknown name's entry
    caps.levels[1] = 4;
    caps.ids[2] = kCapabilityFoot;
    caps.levels[2] = 2;
    caps.ids[3] = kCapabilityLimb;
    caps.levels[3] = 1;
    NormalizeCapabilities(caps);
    // The empty entry and the second limb are gone, and the remaining ids keep the order of their
    // first appearance.
    EXPECT_EQ(caps.Count(), 2);
    EXPECT_EQ(caps.ids[0], kCapabilityLimb);
    EXPECT_EQ(caps.levels[0], 2); // the implied level beats both listed ones
    EXPECT_EQ(caps.ids[1], kCapabilityFoot);
    // The direct writes set no bits, so both masks are worked out by NormalizeCapabilities from
    // the final entries.
    EXPECT_EQ(caps.flags, kCapFlagLimb | kCapFlagFoot);
    EXPECT_EQ(caps.activeFlags, kCapFlagLimb | kCapFlagFoot);
}

TEST(BlockCapabilitiesTest, NamesNeedTheTable)
{
    EXPECT_EQ(CapabilityIdOfName("foot"), 0u);
    FakeProceduralAnim fake;
    fake.AddStandardCapabilityNames();
    // Letter case is ignored; a name outside the table and a null name both give 0, the value for
    // no capability.
    EXPECT_EQ(CapabilityIdOfName("FOOT"), kCapabilityFoot);
    EXPECT_EQ(CapabilityIdOfName("toes"), 0u);
    EXPECT_EQ(CapabilityIdOfName(nullptr), 0u);
}

TEST(DeformChannelListTest, AddsMergeAndANinthFails)
{
    DeformChannelList list;
    for (uint32_t id = 1; id <= 8; ++id)
        EXPECT_TRUE(list.Add4(id, 0, 1.0f, 1.0f));
    const DeformChannelList before = list;
    EXPECT_FALSE(list.Add4(9, 0, 1.0f, 1.0f));
    EXPECT_FALSE(list.Add5(9, 0, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(list.count, 8);
    // A refused add must leave no partial write, so the whole object is compared.
    EXPECT_EQ(std::memcmp(&list, &before, sizeof list), 0);
    EXPECT_EQ(list.Find(9), -1);
    // An existing id always succeeds: kind replaced, amounts and weight added.
    list.entries[2].secondAmount = 0.5f;
    // Id 3 was added third and sits at index 2: amount 1 + 0.25, weight 1 + 2. Add4 leaves
    // secondAmount alone.
    EXPECT_TRUE(list.Add4(3, 7, 0.25f, 2.0f));
    EXPECT_EQ(list.entries[2].kind, 7);
    EXPECT_EQ(list.entries[2].amount, 1.25f);
    EXPECT_EQ(list.entries[2].weight, 3.0f);
    EXPECT_EQ(list.entries[2].secondAmount, 0.5f);
    // Add5 also adds to the second amount: 0.5 + 0.25 = 0.75, next to 1.25 + 0.25 = 1.5 for the
    // first.
    EXPECT_TRUE(list.Add5(3, 1, 0.25f, 0.25f, 1.0f));
    EXPECT_EQ(list.entries[2].secondAmount, 0.75f);
    EXPECT_EQ(list.entries[2].amount, 1.5f);
}

TEST(JointAccumulatorsTest, OppositeQuaternionsAddOnOneHemisphere)
{
    JointTouchBits touch;
    touch.Resize(4);
    JointAccumulators acc;
    const float p[3] = {1, 2, 3};
    const float q[4] = {0, 0, 0.6f, 0.8f};
    const float minusQ[4] = {0, 0, -0.6f, -0.8f};
    acc.Accumulate(touch, 2, 0.0f, p, q); // no weight: nothing
    EXPECT_FALSE(touch.Test(5));
    acc.Accumulate(touch, 2, 1.0f, p, q);
    // q and minusQ are the same rotation, but a plain sum would cancel to zero. The second is
    // flipped to the sum's side first, giving 2 * 0.6 and 2 * 0.8.
    acc.Accumulate(touch, 2, 1.0f, p, minusQ);
    EXPECT_FLOAT_EQ(acc.rotationSum[2], 1.2f);
    EXPECT_FLOAT_EQ(acc.rotationSum[3], 1.6f);
    EXPECT_FLOAT_EQ(acc.positionSum[1], 4.0f);
    EXPECT_EQ(acc.positionWeight, 2.0f);
    EXPECT_EQ(acc.rotationWeight, 2.0f);
    // Joint 2 marks bit 2 * 2 + 1 = 5; its even bit 4 stays clear.
    EXPECT_TRUE(touch.Test(5));
    EXPECT_FALSE(touch.Test(4));
}

TEST(JointAccumulatorsTest, OffsetsStartFromTheRestPoseOrTheMean)
{
    JointTouchBits touch;
    JointAccumulators acc;
    const float rest[3] = {1, 0, 0};
    const float o[3] = {0, 1, 0};
    acc.AddPositionOffset(touch, 0, o, 0.5f, rest, 2.0f);
    // (rest * 2 + o) * 0.5
    EXPECT_FLOAT_EQ(acc.positionSum[0], 1.0f);
    EXPECT_FLOAT_EQ(acc.positionSum[1], 0.5f);
    EXPECT_EQ(acc.positionWeight, 0.5f);
    // The mean is (2, 1, 0); plus o is (2, 2, 0), times 0.5 added.
    acc.AddPositionOffset(touch, 0, o, 0.5f, rest, 2.0f);
    // (1, 0.5, 0) + (2, 2, 0) * 0.5 = (2, 1.5, 0). Once a joint has weight, the rest position and
    // its scale no longer count.
    EXPECT_FLOAT_EQ(acc.positionSum[0], 2.0f);
    EXPECT_FLOAT_EQ(acc.positionSum[1], 1.5f);
    EXPECT_EQ(acc.positionWeight, 1.0f);
    EXPECT_TRUE(touch.Test(1));

    // A quarter turn about z on a rest rotation of a quarter turn about z: a half turn.
    const float s = 0.70710678f;
    const float quarter[4] = {0, 0, s, s};
    acc.AddRotationOffset(touch, 0, quarter, 2.0f, quarter);
    EXPECT_NEAR(acc.rotationSum[2], 2.0f, 1e-5f);
    EXPECT_NEAR(acc.rotationSum[3], 0.0f, 1e-5f);
    EXPECT_EQ(acc.rotationWeight, 2.0f);
    // Then the sum is normalised to a half turn and r on it, three quarters (0, 0, s, -s), is
    // added on the sum's side.
    acc.AddRotationOffset(touch, 0, quarter, 1.0f, quarter);
    // Normalising shortens the stored sum from length 2 to 1, hence 1 + s and not 2 + s, while the
    // weight still adds up to 2 + 1.
    EXPECT_NEAR(acc.rotationSum[2], 1.0f + s, 1e-5f);
    EXPECT_NEAR(acc.rotationSum[3], -s, 1e-5f);
    EXPECT_EQ(acc.rotationWeight, 3.0f);
}

} // namespace
