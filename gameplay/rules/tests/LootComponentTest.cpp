// The loot component of crystal and loot objects, made and freed by the object manager.

#include "gameplay/rules/LootComponent.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LootComponent.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/tests/RulesFixture.h"

#include <string>

namespace {

using LootComponentTest = RulesFixture;

TEST_F(LootComponentTest, CrystalsAndLootGetARecord)
{
    struct Case
    {
        int32_t nounType;
        bool record;
    } cases[] = {{OV::kNounType_Crystal, true}, {OV::kNounType_Loot, true}, {OV::kNounType_Projectile, false}};
    for (const Case& c : cases) {
        OV::Noun* noun = nullptr;
        // The type number goes into the name so that each case makes an asset of its own.
        OV::cAsset* asset = MakeNoun(("Thing" + std::to_string(c.nounType) + ".Noun").c_str(), &noun);
        noun->mNounType = c.nounType;
        cGameObject* object = Spawn(asset);
        ASSERT_EQ(object->mLootData != nullptr, c.record) << c.nounType;
        // A projectile has no loot record, so its case ends before the pointer is used.
        if (!c.record)
            continue;
        auto& loot = *static_cast<OV::cLootData*>(object->mLootData);
        EXPECT_EQ(loot.mCrystalLevel, 10);
        EXPECT_EQ(Gameplay::ReadLootItem(loot).itemLevel, 0);
        // The manager has already attached a record while making the object, so a second attach is
        // refused.
        EXPECT_FALSE(Gameplay::AttachLootData(*object)) << "one record per object";
        // The handle is copied out first, so the call does not depend on the object while it is
        // being destroyed.
        const uint32_t handle = object->mHandle;
        mManager->DestroyObject(handle);
        EXPECT_EQ(object->mLootData, nullptr);
    }
}

// LootItem and the component's loot fields describe the same bytes under different names:
// reserved[1] of the item turns up as mReserved48[4] of the component. Changing the layout of one
// means changing the other.
TEST(LootItem, ViewsTheComponentsReplicatedBytes)
{
    OV::cLootData loot{};
    Gameplay::LootItem item{};
    item.id = 0x1122334455667788ull;
    item.itemLevel = 12;
    item.rarity = 5;
    item.reserved[1] = 9;
    Gameplay::WriteLootItem(loot, item);
    EXPECT_EQ(loot.mLootItem_id, 0x1122334455667788ull);
    EXPECT_EQ(loot.mLootItem_itemLevel, 12);
    EXPECT_EQ(loot.mLootItem_rarity, 5);
    EXPECT_EQ(loot.mReserved48[4], 9);
    EXPECT_EQ(Gameplay::ReadLootItem(loot).rarity, 5);
}

} // namespace
