/*
 * Runs a part's Setup against a fake block and a fake world, then reads back the flags, limits,
 * lists and handles it leaves. A test fills the block before the call, since Setup reads it then
 * and uses a default where a property is absent. Where a test must tell a value that was cleared
 * from one that was never set, it gives the part the opposite value first. The app's property list
 * is shared beyond the fixture, so the test that changes it also restores it.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/DirectPropertyList.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBlock = 0x1234u;
constexpr uint32_t kGroup = 0x40626000u;

// The bits that the two lists of switches write, the three bits set "only" left out.
constexpr int kSwitchBits[] = {31, 32, 0, 22, 17, 18, 19, 4, 20, 21, 5, 38, 8, 24, 25, 56,
                               28, 29, 30, 33, 34, 40, 59, 35, 41, 45, 48, 52};

struct SetupFixture : ::testing::Test
{
    FakeBlockData blocks;
    // Stands before the tree, so it outlives the tree and the parts set up with it.
    FakeEditorModelWorld world;
    PartTestTree tree;

    // Setup finds the block by these ids, so a test has to create it in blocks first. Tests that
    // look at flags or limits alone can leave out the model instance.
    bool SetUpPart(cEditorRigblock* part, bool withInstance = true)
    {
        return part->Setup(kBlock, kGroup, &world, nullptr, 1.0f, true, withInstance, true);
    }
};

TEST_F(SetupFixture, ABlockWithoutPropertiesTakesTheDefaults)
{
    blocks.Block(kBlock, kGroup);
    // Bit 7 stands for a flag that Setup must leave alone. The switch bits start set and bit 60
    // starts clear, so a Setup that skipped absent properties instead of writing their defaults
    // would fail here.
    cEditorRigblock* part = tree.Make({7});
    for (int bit : kSwitchBits)
        part->SetFlag(bit, true);
    part->SetFlag(60, false);
    ASSERT_TRUE(SetUpPart(part));
    EXPECT_TRUE(part->HasFlag(7));
    EXPECT_FALSE(part->HasFlag(10));
    EXPECT_TRUE(part->HasFlag(60));
    for (int bit : kSwitchBits)
        EXPECT_FALSE(part->HasFlag(bit)) << bit;
    EXPECT_FLOAT_EQ(part->mMinScale, 0.2f);
    EXPECT_FLOAT_EQ(part->mMaxScale, 3.0f);
    EXPECT_FLOAT_EQ(part->mMinSize, 0.5f);
    EXPECT_FLOAT_EQ(part->mMaxSize, 2.0f);
    EXPECT_EQ(part->mSizeAnimName, "creature_size");
    EXPECT_EQ(part->mRotateAnimName, "creature_rotate");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(part->mOffsetAtZero[i], 0.0f);
        EXPECT_EQ(part->mOffsetAtOne[i], 0.0f);
    }
    EXPECT_EQ(part->mHandleOffset[0], 0.0f);
    EXPECT_EQ(part->mHandleOffset[1], -0.5f);
    EXPECT_EQ(part->mHandleOffset[2], 0.0f);
    EXPECT_FLOAT_EQ(part->mEdgeFactor, 0.9f);
}

TEST_F(SetupFixture, BothChainSwitchesMakeASegment)
{
    // All four combinations are tried: bit 11 needs both switches, while bits 31 and 32 each
    // follow their own.
    const bool cases[][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases)
    {
        cPropertyList& block = blocks.Block(kBlock, kGroup);
        // Both switches are written in each round, even when false, so no value of the round
        // before can remain.
        FakeBlockData::PutBool(block, 0x4ff31eecu, c[0]);
        FakeBlockData::PutBool(block, 0x6ff31f12u, c[1]);
        cEditorRigblock* part = tree.Make();
        ASSERT_TRUE(SetUpPart(part, false));
        EXPECT_EQ(part->HasFlag(11), c[0] && c[1]) << c[0] << c[1];
        EXPECT_EQ(part->HasFlag(31), c[0]);
        EXPECT_EQ(part->HasFlag(32), c[1]);
    }
}

TEST_F(SetupFixture, APartInsideTheDeadZoneIsOnThePlane)
{
    blocks.Block(kBlock, kGroup);
    cEditorRigblock* part = tree.Make();
    // This is slightly off the plane, yet near enough to count as on it. The side chosen before
    // Setup has to survive.
    part->mPosition[0] = 0.0005f;
    part->SetSide(1);
    ASSERT_TRUE(SetUpPart(part));
    EXPECT_TRUE(part->HasFlag(15));
    EXPECT_EQ(part->mSideSign, 1);
}

TEST_F(SetupFixture, PatternListsAreReplacedInOrder)
{
    cPropertyList& block = blocks.Block(kBlock, kGroup);
    FakeBlockData::PutKeys(block, 0x467ef4e0u, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    cEditorRigblock* part = tree.Make();
    // Old entries show that Setup replaces and does not append: list 3 must end with three
    // patterns and not four. List 1, for which the block has no property, must end empty.
    part->mRelationLists[3].push_back(BlockPattern{{9, 9, 9}});
    part->mRelationLists[1].push_back(BlockPattern{{9, 9, 9}});
    ASSERT_TRUE(SetUpPart(part));
    ASSERT_EQ(part->mRelationLists[3].size(), 3u);
    const uint32_t expected[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i)
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(part->mRelationLists[3][size_t(i)].mWords[w], expected[i][w]);
    EXPECT_TRUE(part->HasFlag(26));
    EXPECT_TRUE(part->mRelationLists[1].empty());
}

TEST_F(SetupFixture, CapabilitiesFollowTheTableAndTakeIntegersOnly)
{
    cPropertyList& block = blocks.Block(kBlock, kGroup);
    FakeBlockData::PutInt(block, 0xb00f0fe9u, 4);   // "eye", entry 11
    FakeBlockData::PutFloat(block, 0x0551bf16u, 2.5f); // "perch", entry 0, not an integer
    cEditorRigblock* part = tree.Make();
    ASSERT_TRUE(SetUpPart(part));
    // The block gets entry 11 before entry 0, but the result follows the table's order. The float
    // does not drop its capability or get rounded to 2; the entry stays with the value 0.
    ASSERT_EQ(part->mCapabilities.size(), 2u);
    EXPECT_EQ(part->mCapabilities[0], (std::pair<uint32_t, int32_t>{0x0551bf16u, 0}));
    EXPECT_EQ(part->mCapabilities[1], (std::pair<uint32_t, int32_t>{0xb00f0fe9u, 4}));
}

TEST_F(SetupFixture, AppSwitchesChooseTheLimitsAndGuardBitFive)
{
    cPropertyList& block = blocks.Block(kBlock, kGroup);
    FakeBlockData::PutFloat(block, 0xf023ed73u, 0.3f);  // smallest scale
    FakeBlockData::PutFloat(block, 0x0a7a6248u, 0.1f);  // its other value
    FakeBlockData::PutFloat(block, 0xf023ed79u, 2.0f);  // largest scale, no other value
    FakeBlockData::PutBool(block, 0x023fa66cu, false); // bit 5
    const struct
    {
        bool mOn;
        float mMin;
        bool mBit5;
    } cases[] = {{false, 0.3f, false}, {true, 0.1f, true}};
    // Runs when the test ends, even if ASSERT_TRUE leaves it in the middle of the loop. Switches
    // left behind would change the limits in later tests.
    const Zo::Test::tOnScopeEnd removeSwitches{[&] {
        AppPropertyList().RemoveProperty(0x0b3979bfu);
        AppPropertyList().RemoveProperty(0x08b50334u);
    }};
    for (const auto& c : cases)
    {
        AppPropertyList().SetProperty(0x0b3979bfu, ZoVariant(c.mOn));
        AppPropertyList().SetProperty(0x08b50334u, ZoVariant(c.mOn));
        cEditorRigblock* part = tree.Make({5});
        ASSERT_TRUE(SetUpPart(part, false));
        EXPECT_FLOAT_EQ(part->mMinScale, c.mMin) << c.mOn;
        EXPECT_FLOAT_EQ(part->mMaxScale, 2.0f) << c.mOn;
        EXPECT_EQ(part->HasFlag(5), c.mBit5) << c.mOn;
    }
}

TEST(RigblockTables, ValidationRuleIds)
{
    EXPECT_EQ(cEditorRigblock::GetValidationRuleId(26), 0xa42fc97du);
    EXPECT_EQ(cEditorRigblock::GetValidationRuleId(0), 0x3106fe9bu);
    EXPECT_EQ(cEditorRigblock::GetValidationRuleId(27), 0x9503176bu);
}

TEST_F(SetupFixture, NoPropertyListStopsAfterTheInstance)
{
    cEditorRigblock* part = tree.Make();
    // No block is created here, so Setup returns false, but only after it has stored the ids, the
    // world and the instance. A caller that gets false still has a part that holds these. The
    // animation name stays empty because the defaults come later.
    EXPECT_FALSE(SetUpPart(part));
    EXPECT_EQ(part->mBlockInstanceId, kBlock);
    EXPECT_EQ(part->mBlockGroupId, kGroup);
    EXPECT_EQ(part->mpModelWorld, &world);
    EXPECT_NE(part->mpModelInstance, nullptr);
    EXPECT_EQ(part->mpPropList, nullptr);
    EXPECT_TRUE(part->mSizeAnimName.empty());
}

TEST_F(SetupFixture, ASecondSetupReleasesWhatItReplaces)
{
    cPropertyList& block = blocks.Block(kBlock, kGroup);
    FakeBlockData::PutBool(block, 0x4ff31eecu, true);
    FakeBlockData::PutBool(block, 0x6ff31f12u, true); // an offset instance too
    // One channel gives the part one deform handle, so a handle kept from the first Setup would
    // make the size 2.
    world.SetDeformChannels({{0x9310d4c0u, {0, 0, 0}, {0, 1, 0}, 0.5f}});
    cEditorRigblock* part = tree.Make();
    ASSERT_TRUE(SetUpPart(part));
    // The counts after the first Setup are the measure for the second. If it replaced an instance
    // or the property list without releasing the old one, these numbers would grow.
    const int32_t first = world.LiveInstances();
    const int32_t listUses = block.GetRefCount();
    ASSERT_TRUE(SetUpPart(part));
    EXPECT_EQ(world.LiveInstances(), first);
    EXPECT_EQ(block.GetRefCount(), listUses);
    EXPECT_EQ(part->mDeformHandles.size(), 1u);
}

} // namespace
