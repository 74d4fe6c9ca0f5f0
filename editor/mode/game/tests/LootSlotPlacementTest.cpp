/*
 * Tests PlaceInHighlightedSlot, which puts an inventory item into the panel's highlighted slot and
 * brings the model in line with it. Each test syncs the panel, highlights a slot, describes the
 * model's parts and then places an item. The function is expected to switch off the parts that
 * carry the slot's old items, together with their children, before the new item goes in. The tests
 * compare its result, the slot's contents and the order in which Model saw parts switched off.
 */
#include "editor/mode/game/LootSlotPlacement.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "simulator/assets/Asset.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace loot_test;

namespace {

constexpr uint32_t kWeapon = 0xE810D505; // FNV-1 of "weapon"
constexpr uint32_t kFlair = 0x62CDECBD;  // FNV-1 of "flair"

// Claws are weapons, hats offense parts, horns flair.
bool PartData(OV::cAsset* asset, cLootPartData& out)
{
    if (!asset)
        return false;
    out.mPartKey = {asset->mId, 0x77, 0x40};
    out.mPictureKey = {asset->mId, 0x2F7D0004, 0x41};
    // Horns come out as offense too; the flair flag of their entries is what sends them to the
    // flair slot.
    out.mCategoryName = asset->mId == kClawAsset ? "Weapon" : "offense";
    return true;
}

// Parts by loot id, each with its children; records what was switched off.
class Model final : public ILootPlacementModel
{
public:
    struct Part
    {
        uint64_t mLootId;
        bool mEnabled;
        // Indices into mParts, not loot ids.
        std::vector<size_t> mChildren;
    };
    size_t GetPartCount() override { return mParts.size(); }
    uint64_t GetPartLootId(size_t part) override { return mParts[part].mLootId; }
    bool IsPartEnabled(size_t part) override { return mParts[part].mEnabled; }
    void GetChildParts(size_t part, std::vector<size_t>& children) override { children = mParts[part].mChildren; }
    void SwitchOffPart(size_t part) override
    {
        mParts[part].mEnabled = false;
        // Keeps the order of the calls, and a part switched off twice would appear twice, so the
        // tests can compare the exact sequence.
        mOff.push_back(part);
    }
    std::vector<Part> mParts;
    std::vector<size_t> mOff;
};

cLootPartRecord Record(uint64_t lootId)
{
    cLootPartRecord record;
    record.mLootId = lootId;
    return record;
}

// A panel with two weapon slots and one flair slot over an empty window tree, since placing needs
// no drawn windows. Slots start empty and nothing is highlighted.
class LootSlotPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cPropertyList* layout = mProperties.Make(0x5107, 0x40464100);
        SetWindows(layout, 0x92133818, {0xA1, 0xA2}); // weapon slots
        SetWindows(layout, 0xC4A8DC10, {0xF1});       // flair slots
        mPanel = LootSlotPanel::Create({0x5107, 0, 0x40464100}, &mWindow, 1, &PartData);
        ASSERT_NE(mPanel, nullptr);
        // Registering comes first, so that the inventory receives the part list sent next.
        mInventory.RegisterMessages();
        SendUpdate(mMessages.mServer, 1, 0,
                   {Entry(1, 100, kClawAsset), Entry(2, 101, kClawAsset), Entry(3, 102, kHornAsset, 0, 1),
                    Entry(4, 102, kHornAsset, 0, 1), Entry(5, 103, kHatAsset)});
    }
    void TearDown() override { LootSlotPanel::Destroy(mPanel); }
    static void SetWindows(cPropertyList* list, uint32_t id, std::vector<uint32_t> windows)
    {
        ZoVariant array;
        array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, windows.data(), 4,
                     uint32_t(windows.size()));
        list->SetProperty(id, array);
    }
    const cLootSlot& Slot(uint32_t category, size_t index) { return mPanel->GetSlots(category)[index]; }

    EditorUITest::ListingPropertyManager mProperties;
    game_test::TreeWindow mWindow;
    Catalogue mCatalogue;
    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    LootSlotPanel* mPanel = nullptr;
    Model mModel;
};

TEST_F(LootSlotPlacementTest, AnOccupiedSlotSwitchesOffItsPartsAndTakesTheNewItem)
{
    mPanel->Sync({Record(2)}, &mInventory); // claw 2 in the first weapon slot
    mPanel->HighlightSlot(0xA1);
    // Part 0 carries another item and must stay on. Part 1 carries claw 2 and has part 2 as its
    // child; the child has loot id 0 but goes off with its parent, which gives {1, 2}.
    mModel.mParts = {{5, true, {}}, {2, true, {2}}, {0, true, {}}};
    EXPECT_TRUE(PlaceInHighlightedSlot(*mPanel, mInventory, 1, mModel, &PartData));
    EXPECT_EQ(mModel.mOff, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(Slot(kWeapon, 0).mItems, (std::vector<uint64_t>{1}));
    EXPECT_EQ(Slot(kWeapon, 0).mCount, 1);
    EXPECT_EQ(Slot(kWeapon, 0).mTemplateAssetId, kClawAsset);
    // Asset and icon are taken from the newly placed item, so the slot can be drawn without
    // another Sync.
    EXPECT_EQ(Slot(kWeapon, 0).mIconKey, (Zo::ResourceKey{kClawAsset, 0x2F7D0004, 0x41}));
}

TEST_F(LootSlotPlacementTest, NothingHappensWithoutAHighlightedSlotOfTheItemsCategory)
{
    // The model has an enabled part with item 2, so a wrongly accepted placement would show up in
    // mOff.
    mModel.mParts = {{2, true, {}}};
    EXPECT_FALSE(PlaceInHighlightedSlot(*mPanel, mInventory, 1, mModel, &PartData)); // none highlighted
    mPanel->Sync({Record(2)}, &mInventory);
    mPanel->HighlightSlot(0xA1);
    EXPECT_FALSE(PlaceInHighlightedSlot(*mPanel, mInventory, 5, mModel, &PartData)); // a hat is no weapon
    EXPECT_FALSE(PlaceInHighlightedSlot(*mPanel, mInventory, 99, mModel, &PartData)); // unknown item
    // All refusals come before any change: the slot still holds claw 2 and no part was switched
    // off.
    EXPECT_EQ(Slot(kWeapon, 0).mItems, (std::vector<uint64_t>{2}));
    EXPECT_TRUE(mModel.mOff.empty());
}

// Part 1 carries claw 1, the item being placed, and is a child of the part with claw 2. Switching
// off claw 2 takes the child along, so the item is not put into the slot. A false result therefore
// does not mean that nothing changed: the slot was emptied and both parts are off.
TEST_F(LootSlotPlacementTest, AChildPartCarryingTheItemLeavesTheSlotEmpty)
{
    mPanel->Sync({Record(2)}, &mInventory);
    mPanel->HighlightSlot(0xA1);
    mModel.mParts = {{2, true, {1}}, {1, true, {}}};
    EXPECT_FALSE(PlaceInHighlightedSlot(*mPanel, mInventory, 1, mModel, &PartData));
    EXPECT_TRUE(Slot(kWeapon, 0).mItems.empty());
    EXPECT_EQ(Slot(kWeapon, 0).mCount, 0);
    EXPECT_EQ(mModel.mOff, (std::vector<size_t>{0, 1}));
}

// Horns 3 and 4 share template 102 and the flair slot stacks, so item 4 is added behind item 3 and
// the count rises to 2. The old item stays, hence its part is not switched off.
TEST_F(LootSlotPlacementTest, AStackingSlotOfTheSameLookKeepsItsItems)
{
    mPanel->Sync({Record(3)}, &mInventory);
    mPanel->HighlightSlot(0xF1);
    mModel.mParts = {{3, true, {}}};
    EXPECT_TRUE(PlaceInHighlightedSlot(*mPanel, mInventory, 4, mModel, &PartData));
    EXPECT_EQ(Slot(kFlair, 0).mItems, (std::vector<uint64_t>{3, 4}));
    EXPECT_EQ(Slot(kFlair, 0).mCount, 2);
    EXPECT_TRUE(mModel.mOff.empty());
}

} // namespace
