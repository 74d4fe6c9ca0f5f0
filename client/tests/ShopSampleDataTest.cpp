// The shop over the sample tuning compiled at build time: "UnlocksTuning.UnlocksTuning",
// "WeaponTuning.WeaponTuning" and their part and suffix assets.

#include "client/account/UpgradeShop.h"

#include "client/tests/support/AccountDoubles.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"

#include "client/tests/support/SampleAssetData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Runs the shop's list builders over the sample assets. Each test gets a new fixture object, so
// account values set in one do not carry over to the next.
class ShopSampleDataTest : public SampleAssetDataTest
{
protected:
    cTarnAccountCatalogs mCatalogs;
};

TEST_F(ShopSampleDataTest, UpgradesOfTheSampleTuning)
{
    mCatalogs.mAccount.mLevel = 8;
    mCatalogs.mAccount.mDna = 150;
    // Ownership is worked out from the account's unlock counters: upgrade 1 has the value 2, and a
    // counter of 2 marks it as owned.
    mCatalogs.mAccount.mUnlockPveDecks = 2;   // upgrade 1 owned
    mCatalogs.mAccount.mUnlockInventory = 1;  // upgrade 9 owned, but listed after upgrade 10
    ASSERT_TRUE(RebuildUpgradeList(mCatalogs));
    ASSERT_EQ(mCatalogs.mUnlocks.size(), 10u);
    // By level: 1 and 5 (level 1), 7 and 9 (2), 2 (3), 6 (4), 4 (5), 8 (7), 10 (8), 11 (10).
    std::vector<int32_t> ids, statuses;
    for (const UpgradeEntry& entry : mCatalogs.mUnlocks)
    {
        ids.push_back(entry.mId);
        statuses.push_back(entry.mStatus);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 5, 7, 9, 2, 6, 4, 8, 10, 11}));
    // Statuses match the ids by position. The two zeros belong to the owned upgrades 1 and 9.
    // Level alone does not decide the rest: upgrade 6 needs level 4, below the account's 8, yet
    // has the same status as upgrade 11, which needs level 10.
    EXPECT_EQ(statuses, (std::vector<int32_t>{0, 1, 1, 0, 2, 3, 2, 2, 3, 3}));
    const UpgradeEntry& first = mCatalogs.mUnlocks[0];
    EXPECT_EQ(first.mType, kUnlockPveDecks);
    EXPECT_EQ(first.mValue, 2u);
    EXPECT_EQ(first.mCost, 100);
    EXPECT_EQ(first.mTitle.mGroup, 0x3AE82677u);
    EXPECT_EQ(first.mTitle.mInstance, 0x0B1C0001u);
    EXPECT_EQ(first.mImage.mGroup, 0x011C0C59u);
    EXPECT_EQ(first.mImage.mInstance, 0x0B1D0001u);
}

TEST_F(ShopSampleDataTest, WeaponsOfTheSampleTuning)
{
    mCatalogs.mAccount.mLevel = 5;
    cScriptedGameplayData gameplay;
    cAccountServices services;
    // The services hold plain pointers, so the gameplay double has to outlive the calls that use
    // them. The weapon list is built with only this service assigned.
    services.mGameplay = &gameplay;
    ASSERT_TRUE(RebuildWeaponList(mCatalogs, services));
    // Item levels 5 (qualified), 12, 16 and 3: 16 is left out; 5, then 3 and 12.
    std::vector<int32_t> levels;
    for (const WeaponEntry& entry : mCatalogs.mWeapons)
        levels.push_back(entry.mItemLevel);
    ASSERT_EQ(levels, (std::vector<int32_t>{5, 3, 12}));
    const WeaponEntry& five = mCatalogs.mWeapons[0];
    OV::cAsset* part = OV::AssetCatalog::FindAssetByName("Blade5.LootRigblock");
    OV::cAsset* suffix = OV::AssetCatalog::FindAssetByName("Keen.LootSuffix");
    ASSERT_NE(part, nullptr);
    ASSERT_NE(suffix, nullptr);
    EXPECT_EQ(five.mRefId, 900000000001u);
    // Part and suffix keys are compared with the ids of assets looked up by name, so the test does
    // not depend on how those ids are formed.
    EXPECT_EQ(five.mRigblockKey, part->mId);
    EXPECT_EQ(five.mSuffixKey, suffix->mId);
    EXPECT_EQ(five.mIcon.mGroup, 0x011C0C59u);
    EXPECT_EQ(five.mIcon.mInstance, 0x0B200005u);
    EXPECT_EQ(five.mCost, 150);
    EXPECT_EQ(mCatalogs.mWeapons[1].mSuffixKey, 0u); // the level-3 weapon has no suffix
    // The argument is a position in the sorted list, not an item level: 0 is the level-5 weapon
    // that qualifies and 1 is the level-3 one. With no DNA to pay the cost of 150, even the first
    // is not shown as affordable.
    EXPECT_EQ(GetWeaponColour(mCatalogs, 0), 0xFF7F00u); // no DNA yet
    EXPECT_EQ(GetWeaponColour(mCatalogs, 1), 0xFF0000u);
}

TEST_F(ShopSampleDataTest, DescribingALootRecord)
{
    OV::cAsset* part = OV::AssetCatalog::FindAssetByName("Blade12.LootRigblock");
    ASSERT_NE(part, nullptr);
    cScriptedGameplayData gameplay;
    cScriptedNaming naming;
    cAccountServices services;
    services.mGameplay = &gameplay;
    services.mNaming = &naming;
    cLootDescription loot;
    cLootItemInfo info;
    // The record id needs more than 32 bits, so cutting it short anywhere on the way would show in
    // both the stored id and the name, where 0x123456789 appears in decimal as 4886718345.
    EXPECT_TRUE(DescribeLootRecord(0x123456789ull, part->mId, 0x77, 12, services, loot, info));
    EXPECT_EQ(loot.mId, 0x123456789ull);
    EXPECT_EQ(loot.mPart, part);
    EXPECT_EQ(loot.mSuffixKey, 0x77u);
    EXPECT_EQ(loot.mItemLevel, 12);
    EXPECT_EQ(loot.mKind, 1);
    EXPECT_EQ(info.mPartText, "part 12");
    EXPECT_EQ(info.mName, u"Weapon 4886718345 level 12");
    // Without an item description, or without the naming, the record is not described.
    gameplay.mFailingLevels = {12};
    // The result is emptied first, since the successful call above filled in a name; an empty name
    // afterwards shows that the failed call wrote none.
    info = {};
    EXPECT_FALSE(DescribeLootRecord(1, part->mId, 0, 12, services, loot, info));
    EXPECT_TRUE(info.mName.empty());
    // Level 12 is made to work again, so that the missing naming service is the only cause of the
    // second failure.
    gameplay.mFailingLevels.clear();
    services.mNaming = nullptr;
    EXPECT_FALSE(DescribeLootRecord(1, part->mId, 0, 12, services, loot, info));
}

} // namespace
