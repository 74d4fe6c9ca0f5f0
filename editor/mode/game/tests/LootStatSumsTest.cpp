#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootStatSums.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "gameplay/rules/LootGeneration.h"

#include <gtest/gtest.h>

using namespace loot_test;

namespace {

// A description whose attribute 4 is the template's level and attribute 22 (a percentage) 10.
bool TestInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    if (record.mWord4 == 99)
        return false;
    info.mStats[4] = float(record.mWord4);
    info.mStats[22] = 10.0f;
    return true;
}

TEST(LootStatSumsTest, EachLootKeyCountsOnceAndFlairPartsAddNothing)
{
    Catalogue catalogue;
    Messages messages;
    LootInventory inventory(&messages.mServer, &Catalogue::Find);
    inventory.RegisterMessages();
    std::vector<cWebPartRecord> entries = {Entry(1, 100, kClawAsset), Entry(2, 101, kHornAsset),
                                             Entry(3, 102, kHatAsset, 0, 1), Entry(4, 103, kHatAsset)};
    const uint32_t levels[] = {3, 5, 7, 99};
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].mLevel = levels[i];
    SendUpdate(messages.mServer, 1, 0, entries);

    float sums[Gameplay::kLootInfoAttributeCount];
    std::fill(std::begin(sums), std::end(sums), 8.0f);
    // A part and its twin with key 1, no loot part, the flair part 3, part 2, part 4 whose
    // description cannot be built and an unknown key.
    SumLootAttributes(&inventory, {1, 1, 0, 3, 2, 4, 77}, sums, &TestInfo);
    EXPECT_FLOAT_EQ(sums[4], 3.0f + 5.0f);
    EXPECT_FLOAT_EQ(sums[22], 2 * 10.0f * 0.01f);
    EXPECT_FLOAT_EQ(sums[0], 0.0f);

    SumLootAttributes(nullptr, {1}, sums, &TestInfo);
    EXPECT_FLOAT_EQ(sums[4], 0.0f);
}

// Weapon damage bonuses by the level: 104 the level, 105 twice the level, 106 and 107 (both
// percentages) 50 and 10.
bool WeaponInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    info.mStats[104] = float(record.mWord4);
    info.mStats[105] = 2.0f * float(record.mWord4);
    info.mStats[106] = 50.0f;
    info.mStats[107] = 10.0f;
    return true;
}
// Only the level-3 template is a weapon; it sets the multiplier to 2.5.
bool LevelThreeWeapon(const cLootTemplate& record, float& multiplier)
{
    if (record.mWord4 != 3)
        return false;
    multiplier = 2.5f;
    return true;
}

TEST(LootStatSumsTest, AWeaponPartScalesTheClassesWeaponDamageIntoTheSnapshot)
{
    Catalogue catalogue;
    Messages messages;
    LootInventory inventory(&messages.mServer, &Catalogue::Find);
    inventory.RegisterMessages();
    std::vector<cWebPartRecord> entries = {Entry(1, 100, kClawAsset), Entry(2, 101, kHornAsset)};
    entries[0].mLevel = 3;
    entries[1].mLevel = 5;
    SendUpdate(messages.mServer, 1, 0, entries);

    float sums[Gameplay::kLootInfoAttributeCount];
    float multiplier = 0.0f;
    SumLootAttributes(&inventory, {2, 1, 1}, sums, &WeaponInfo, &multiplier, &LevelThreeWeapon);
    EXPECT_FLOAT_EQ(multiplier, 2.5f);
    // Without a weapon part the multiplier stays 1.
    SumLootAttributes(&inventory, {2}, sums, &WeaponInfo, &multiplier, &LevelThreeWeapon);
    EXPECT_FLOAT_EQ(multiplier, 1.0f);

    OV::PlayerClass creatureClass{};
    creatureClass.mWeaponMinDamage = 4.0f;
    creatureClass.mWeaponMaxDamage = 6.0f;
    cAttributeData snapshot{};
    std::fill(std::begin(snapshot.mBonusValues), std::end(snapshot.mBonusValues), 9.0f);
    SumLootAttributes(&inventory, {1, 2}, snapshot, &creatureClass, &WeaponInfo, &LevelThreeWeapon);
    // Sums: 104 = 3 + 5, 105 = 6 + 10, 106 = 0.5 + 0.5, 107 = 0.1 + 0.1; multiplier 2.5.
    EXPECT_FLOAT_EQ(snapshot.mBonusValues[104], 8.0f);
    EXPECT_FLOAT_EQ(snapshot.mBonusValues[107], 0.2f);
    EXPECT_FLOAT_EQ(snapshot.mBonusValues[0], 0.0f);
    // (8 + 4 x 2.5) x (1 + 1) = 36; (16 + 6 x 2.5) x (1 + 0.2) = 37.2.
    EXPECT_FLOAT_EQ(snapshot.mCachedWeaponMinDamage, 36.0f);
    EXPECT_FLOAT_EQ(snapshot.mCachedWeaponMaxDamage, 37.2f);

    // Without the class record the weapon damage is left alone.
    snapshot.mCachedWeaponMinDamage = -1.0f;
    snapshot.mCachedWeaponMaxDamage = -2.0f;
    SumLootAttributes(&inventory, {1}, snapshot, nullptr, &WeaponInfo, &LevelThreeWeapon);
    EXPECT_FLOAT_EQ(snapshot.mBonusValues[104], 3.0f);
    EXPECT_EQ(snapshot.mCachedWeaponMinDamage, -1.0f);
    EXPECT_EQ(snapshot.mCachedWeaponMaxDamage, -2.0f);
}

TEST(LootStatSumsTest, TheHighWeaponDamageIsRaisedToTheLowOne)
{
    float sums[Gameplay::kLootInfoAttributeCount] = {};
    float low = 0.0f;
    float high = 0.0f;
    // A class whose low damage is above its high one: (0 + 10 x 1) x 1 against (0 + 4 x 1) x 1.
    ComputeLootWeaponDamage(sums, 1.0f, 10.0f, 4.0f, low, high);
    EXPECT_EQ(low, 10.0f);
    EXPECT_EQ(high, 10.0f);
    sums[104] = 1.0f;
    sums[105] = 2.0f;
    sums[106] = 0.25f;
    ComputeLootWeaponDamage(sums, 3.0f, 2.0f, 5.0f, low, high);
    EXPECT_EQ(low, 8.75f);  // (1 + 6) x 1.25
    EXPECT_EQ(high, 17.0f); // (2 + 15) x 1
}

} // namespace
