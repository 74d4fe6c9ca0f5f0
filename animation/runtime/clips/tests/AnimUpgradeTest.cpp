#include "animation/runtime/clips/AnimUpgrade.h"
#include "animation/runtime/tests/support/AnimFixtures.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include <gtest/gtest.h>

#include <cstring>

// Each old file has a version-27 twin written from the same description with the changes the
// upgrade steps make worked out by hand (event bits 1 and 17 cleared; header flag bit 2 set from
// the version 25 step); after loading, the two blocks agree byte for byte apart from the words
// that name the load (blockSize, useStamp, sourceVersion).

namespace {

void ExpectSameBlock(const cAnimation& upgraded, const cAnimation& twin)
{
    const uint32_t size = uint32_t(twin.Header().blockSize);
    ASSERT_GE(uint32_t(upgraded.Header().blockSize), size);
    for (uint32_t at = 0; at < size; at += 4)
    {
        if (at == 4 || at == 300 || at == 304)
            continue;
        uint32_t a, b;
        std::memcpy(&a, upgraded.Block() + at, 4);
        std::memcpy(&b, twin.Block() + at, 4);
        EXPECT_EQ(a, b) << "block offset " << at;
    }
    for (uint32_t at = size; at < uint32_t(upgraded.Header().blockSize); ++at)
        ASSERT_EQ(upgraded.Block()[at], 0) << "block offset " << at;
}

TEST(AnimUpgradeTest, VersionTwentySixChangesOnlyEventBitsOneAndSeventeen)
{
    AnimationPtr old = LoadFixture("events_v26.anim");
    AnimationPtr twin = LoadFixture("events_v26_as_v27.anim");
    ASSERT_TRUE(old && twin);
    EXPECT_EQ(old->Header().sourceVersion, 26u);
    EXPECT_EQ(old->Header().blockSize, twin->Header().blockSize);
    ExpectSameBlock(*old, *twin);
    EXPECT_EQ(old->Events()[0].flags, 0x41u); // 0x20043 without bits 1 and 17
}

TEST(AnimUpgradeTest, VersionThirteenGrowsTheHeaderAndKeepsEverythingReachable)
{
    AnimationPtr old = LoadFixture("events_v13.anim");
    AnimationPtr twin = LoadFixture("events_v13_as_v27.anim");
    ASSERT_TRUE(old && twin);
    const std::vector<uint8_t> bytes = AnimFixtureBytes("events_v13.anim");
    EXPECT_EQ(uint32_t(old->Header().blockSize), ((uint32_t(bytes.size()) + 3) & ~3u) + 512);
    for (uint32_t at = 340; at < 512; ++at)
        ASSERT_EQ(old->Block()[at], 0) << at;
    EXPECT_EQ(old->Header().rigConditionMask, 0u);
    EXPECT_EQ(old->Header().rigConditionValues, 0u);
    ExpectSameBlock(*old, *twin);
    EXPECT_STREQ(old->EventString(old->Events()[2]), "step");
    const AnimChannel& channel = old->Channel(0);
    EXPECT_EQ(ComponentValue<AnimPosValue>(old->Key(channel, 1), old->Components(channel)[1]).value[1], 5.0f);
}

TEST(AnimUpgradeTest, VersionNineEventsTakeTheNewLayout)
{
    AnimationPtr animation = LoadFixture("events_v9.anim");
    ASSERT_TRUE(animation);
    const AnimEvent* events = animation->Events();
    // First event: old flags 0x1 (bit 0, mode 0), words 0x11, 0x22, string 0, 0x33, 0x44. The
    // version 9 rule gives flags 0x21, word 4 = 9, word 28 = 0x11, word 36 = 0x22, word 44 =
    // 0x44; the version 11 rule then spreads word 4 over the triplets and moves words 20-39
    // to 44-63 and word 44 to 68.
    EXPECT_EQ(events[0].flags, 0x21u);
    const uint32_t triplets[9] = {9, 0, 0, 9, 0, 0, 9, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(events[0].triplets[i], triplets[i]) << i;
    EXPECT_EQ(events[0].flags2, 0u);
    const uint32_t arguments[5] = {0, 0, 0x11, 0, 0x22};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(events[0].arguments[i], arguments[i]) << i;
    EXPECT_EQ(events[0].argument68, 0x44u);
    // Second event: string kind 1 from old bit 5; its text is reached at the new place.
    EXPECT_EQ(events[1].flags, 0x60u);
    EXPECT_EQ(events[1].StringKind(), kEventStringInBlock);
    EXPECT_STREQ(animation->EventString(events[1]), "hop");
    // Old looping bits 0-1 were 0: the animation does not loop; channel flag 2 clear.
    EXPECT_FALSE(animation->IsLooping());
}

TEST(AnimUpgradeTest, VersionEighteenReplacesZeroQuaternions)
{
    AnimationPtr animation = LoadFixture("zero_quat_v18.anim");
    ASSERT_TRUE(animation);
    const AnimChannel& channel = animation->Channel(0);
    const AnimComponent& rot = animation->Components(channel)[1];
    const float* zero = ComponentValue<AnimRotValue>(animation->Key(channel, 0), rot).quat;
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[3], 1.0f);
    // (0.001, 0, 0, 0): squared length 1.0e-6 in float is not below the limit.
    const float* small = ComponentValue<AnimRotValue>(animation->Key(channel, 1), rot).quat;
    EXPECT_EQ(small[0], 0.001f);
    EXPECT_EQ(small[3], 0.0f);
}

TEST(AnimUpgradeTest, VersionSixRootParameters)
{
    AnimationPtr animation = LoadFixture("root_params_v6.anim");
    ASSERT_TRUE(animation);
    const AnimChannel& channel = animation->Channel(0);
    const AnimComponent* components = animation->Components(channel);
    EXPECT_EQ(components[1].flags & kComponentActive, 0u); // "scale"
    EXPECT_EQ(components[2].flags & kComponentActive, 0u); // past the one id
    // The version 14 step turned the "root" capability into scope 1.
    EXPECT_EQ(channel.primaryTarget.selectorFlags, 1u);
    EXPECT_EQ(channel.primaryTarget.capabilityId, 0u);
    // The version 23 step gave them the current root ids.
    EXPECT_EQ(components[1].id, 0x70E47545u);
    EXPECT_EQ(components[2].id, 0x98C942B6u);
}

TEST(AnimUpgradeTest, VersionTwentyThreeParameterIds)
{
    FakeProceduralAnim procedural;
    procedural.SetParameters(AnimFourCC("mvcl"),
                             {{0x6FB760FFu, 0}, {0xB37B55B2u, 0}, {0x15054351u, 0}, {0xC2299AA7u, 0}, {0x2F056C5Du, 0}});
    AnimationPtr animation = LoadFixture("mvcl_params_v23.anim");
    ASSERT_TRUE(animation);
    const AnimComponent* components = animation->Components(animation->Channel(0));
    const uint32_t ids[5] = {0x6FB760FFu, 0xB37B55B2u, 0x15054351u, 0xC2299AA7u, 0x2F056C5Du};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(components[1 + i].id, ids[i]) << i;
        EXPECT_NE(components[1 + i].flags & kComponentActive, 0u) << i;
        EXPECT_EQ(components[1 + i].slot, 3 + i) << i;
    }
    EXPECT_EQ(components[6].id, 0u);
    EXPECT_EQ(components[6].flags & kComponentActive, 0u);
}

TEST(AnimUpgradeTest, VersionTwelveGroups)
{
    AnimationPtr animation = LoadFixture("groups_v12.anim");
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->Channel(0).group, 0u);
    EXPECT_EQ(animation->Channel(1).group, 0u);
    EXPECT_EQ(animation->Channel(2).group, 1u);
    // Channel flag 3 is recomputed by the version 14 step: no key has events.
    EXPECT_EQ(animation->Channel(0).flags & kChannelHasEvents, 0u);
}

TEST(AnimUpgradeTest, CapabilityTablesAndBitScatter)
{
    const BlockSelector grasp{0, AnimFourCC("grsp"), 0, 0};
    EXPECT_EQ(GetLegacyCapabilityParams(grasp).size(), 2u);
    const BlockSelector eye{0, AnimFourCC("eye\0"), 0, 0};
    ASSERT_EQ(GetCapabilityParams(eye).size(), 3u);
    EXPECT_EQ(GetCapabilityParams(eye)[2], 0x30EE8F49u);
    // Relation 0x1800 looks up the relation capability.
    const BlockSelector related{0x1800, AnimFourCC("grsp"), AnimFourCC("wing"), 0};
    ASSERT_EQ(GetCapabilityParams(related).size(), 2u);
    EXPECT_EQ(GetCapabilityParams(related)[0], 0xAC04E296u);
    const BlockSelector scope2{2, AnimFourCC("grsp"), 0, 0};
    EXPECT_TRUE(GetCapabilityParams(scope2).empty());
    EXPECT_TRUE(GetLegacyCapabilityParams(related).empty());
    EXPECT_EQ(PdepBits(0xF0u, 0x5u), 0x50u);
    EXPECT_EQ(PdepBits(0x20007u, 0xFu), 0x20007u);
}

} // namespace
