// Attribute snapshots on a server-mode simulator: credit, player index, delegated values, and
// values that stay as they were taken.

#include "gameplay/rules/AttributeSnapshot.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"

using namespace Gameplay;

namespace {

using AttributeSnapshotTest = ServerAttributeFixture;
using ClientAttributeSnapshotTest = AttributeFixture;

} // namespace

// The pet has no player index of its own, so the 2 can only come by way of mOwnerID and the hero.
// Player and object credit are separate: mCredited stays the pet, because no aggro delegate is set
// here.
TEST_F(AttributeSnapshotTest, APetIsCreditedToItsMastersPlayerAndKeepsItsValues)
{
    // Written before the spawn, since a computed attribute is cached and a later write to the
    // class data would not show by itself.
    mStats->mBaseStrength = 7.0f;
    mSim->AddPlayer(2, 0);
    cGameObject* hero = SpawnHero();
    hero->mPlayerIdx = 2;
    cGameObject* pet = SpawnGrunt();
    pet->mOwnerID = hero->mHandle;
    cAttributeSnapshot* snapshot = TakeAttributeSnapshot(*pet, 0x1234);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->mPlayerIndex, 2);
    EXPECT_EQ(snapshot->mSource, pet->mHandle);
    EXPECT_EQ(snapshot->mCredited, pet->mHandle);
    EXPECT_EQ(snapshot->mAbilityId, 0x1234u);
    EXPECT_EQ(snapshot->mValues[kAttribute_Strength], 7.0f);

    // The live value goes from 7 to 12 first, which proves that the 7 still in the snapshot is a
    // copy and not a late read.
    AddAttributeModifier(*pet->mAttributeData, kAttribute_Strength, kModifierAdd, 5.0f);
    ASSERT_EQ(GetAttributeValue(*pet->mAttributeData, kAttribute_Strength), 12.0f);
    EXPECT_EQ(snapshot->mValues[kAttribute_Strength], 7.0f) << "taken values stay";

    cGameObject* stray = SpawnGrunt();
    EXPECT_EQ(TakeAttributeSnapshot(*stray, 0)->mPlayerIndex, kSnapshotNoPlayer);
    EXPECT_EQ(TakeAttributeSnapshot(*hero, 0)->mPlayerIndex, 2) << "a player's own index";
}

// Three objects keep the roles apart: the values come from the master (3 + 40 = 43), the source
// stays the pet, and the credit goes to the taunter.
TEST_F(AttributeSnapshotTest, ADelegateGivesItsValuesOnlyAndTheAggroDelegateTakesTheCredit)
{
    mStats->mBaseStrength = 3.0f;
    cGameObject* pet = SpawnGrunt();
    cGameObject* master = SpawnGrunt();
    cGameObject* taunter = SpawnGrunt();
    AddAttributeModifier(*master->mAttributeData, kAttribute_Strength, kModifierAdd, 40.0f);
    SetAttributeDelegate(*pet->mAttributeData, master->mHandle);
    ASSERT_NE(pet->mAgentBlackboard, nullptr);
    pet->mAgentBlackboard->mAggroDelegate = taunter->mHandle;
    cAttributeSnapshot* snapshot = TakeAttributeSnapshot(*pet, 0);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->mValues[kAttribute_Strength], 43.0f);
    EXPECT_EQ(snapshot->mSource, pet->mHandle);
    EXPECT_EQ(snapshot->mCredited, taunter->mHandle);
}

TEST_F(AttributeSnapshotTest, CopiesRemovalAndTheScalingAttribute)
{
    mHero->mPrimaryAttribute = 2;
    mSim->AddPlayer(0, 0);
    cGameObject* hero = SpawnHero();
    // Starts from an empty ability table, so that 0x77 is created new with a scaling attribute of
    // -1. The table outlives the test, hence the second Clear at the end.
    OV::TarnGlobalData::Clear();
    OV::ability* ability = OV::TarnGlobalData::GetOrCreateAbility(0x77);
    cAttributeSnapshot* snapshot = TakeAttributeSnapshot(*hero, 0x77);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(GetSnapshotScalingAttribute(*snapshot), 2) << "scalingAttribute -1: the primary attribute";
    // The ability is looked up again at each query: the same snapshot answers 2 before this write
    // and 1 after it.
    ability->mScalingAttribute = 1;
    EXPECT_EQ(GetSnapshotScalingAttribute(*snapshot), 1);

    cAttributeSnapshot* copy = CopyAttributeSnapshot(*snapshot);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mHandle, snapshot->mHandle);
    EXPECT_EQ(copy->mSourceAsset, 0u);
    EXPECT_EQ(copy->mPrimaryAttribute, 2);
    EXPECT_EQ(std::memcmp(copy->mValues, snapshot->mValues, sizeof(copy->mValues)), 0);
    // Kept in a local because the record behind the pointer is gone after the removal.
    const uint32_t handle = snapshot->mHandle;
    RemoveAttributeSnapshot(handle);
    EXPECT_EQ(FindAttributeSnapshot(handle), nullptr);
    RemoveAttributeSnapshot(handle); // no longer live: nothing
    // The copy has a handle of its own, so removing the first snapshot leaves it live.
    EXPECT_EQ(FindAttributeSnapshot(copy->mHandle), copy);
    OV::TarnGlobalData::Clear();
}

// The attribute record does exist on the client, so the null result comes from the simulator's
// mode and not from missing attributes.
TEST_F(ClientAttributeSnapshotTest, AClientTakesNoSnapshot)
{
    cGameObject* grunt = SpawnGrunt();
    ASSERT_NE(grunt->mAttributeData, nullptr);
    EXPECT_EQ(TakeAttributeSnapshot(*grunt, 0), nullptr);
}
