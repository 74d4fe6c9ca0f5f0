// The inventory screen over the player's loot inventory: the items' templates give the levels
// and rarities it pages and sorts, and an item's new flag reaches the web service as the
// screen's new mark.

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryEntries.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/tests/support/InventoryFakes.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

constexpr const char* kGrid = "HarloInventory/inventoryContent/inventoryMC";

// The screen's loot data with the loot inventory's entries as its inventory; masks and names
// come from the scripted data.
class cLootInventoryData final : public IInventoryLootData
{
public:
    cLootInventoryData(cTestInventory& data, const IInventoryManager& inventory) : mData(data), mInventory(inventory) {}
    const IInventoryManager* GetInventory() override { return &mInventory; }
    bool GetPartMasks(uint32_t asset, uint32_t& slots, uint32_t& sciences) override
    {
        return mData.GetPartMasks(asset, slots, sciences);
    }
    bool GetLootName(const cLootRecord& loot, bool brief, bool plain, std::u16string& name) override
    {
        return mData.GetLootName(loot, brief, plain, name);
    }
    bool GetPartValue(const cLootRecord& loot, bool brief, bool flair, uint64_t& lootId, int32_t& value) override
    {
        return mData.GetPartValue(loot, brief, flair, lootId, value);
    }
    uint32_t GetRarityColour(int32_t rarity, bool flair) override { return mData.GetRarityColour(rarity, flair); }
    bool BuildLootTooltip(int32_t index, const FlashValue& tooltip, int32_t list) override
    {
        return mData.BuildLootTooltip(index, tooltip, list);
    }
    bool GetLootImage(int32_t index, int32_t list, FlashValue& out) override
    {
        return mData.GetLootImage(index, list, out);
    }

private:
    cTestInventory& mData;
    const IInventoryManager& mInventory;
};

class LootInventoryScreenTest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        mKit.RegisterMovie(InventoryMovie());
        mSavedServer = Zo::Messaging::SetMessageServer(&mServer);
        gFlashScreenServices.mInventoryData = &mData;
        mScreen = cInventoryUI::Create();
        ASSERT_NE(mScreen, nullptr);
        mManager.mpInventory = mScreen;
    }
    void TearDown() override
    {
        cInventoryUI::Destroy(mScreen);
        Zo::Messaging::SetMessageServer(mSavedServer);
        cScreenFixture::TearDown();
    }
    // An item of a part whose template gives the level and quality.
    void Add(uint64_t item, uint32_t level, uint32_t quality, uint32_t flags = 0)
    {
        cLootTemplate record;
        record.mTemplateId = 1000 + item;
        record.mpAsset = &mPart;
        record.mWord4 = level;
        record.mQuality = quality;
        mInventory.AddItem(item, 0, 1, record, 0, flags, 0, 0, 0, 0, 0);
    }
    void Redraw()
    {
        mKit.ClearLog();
        mNeighbours.mWeb.mRequests.clear();
        mScreen->HandleMessage(cInventoryUI::kMsgPartListRebuilt, nullptr);
        mScreen->Update();
    }
    std::vector<int32_t> GridIndices() const
    {
        std::vector<int32_t> indices;
        for (int32_t s = 0; s < 24; ++s)
        {
            const std::string prefix = std::string(kGrid) + "/slot" + std::to_string(s) + ".updateSlot(";
            std::string last;
            for (const std::string& line : mKit.LogTextsOf("updateSlot"))
                if (line.rfind(prefix, 0) == 0)
                    last = line.substr(prefix.size());
            indices.push_back(last.empty() ? -2 : std::stoi(last));
        }
        return indices;
    }
    std::string PageText() const
    {
        return mKit.ReadMember(std::string(kGrid) + "/textPaginateMC/pageNumbers", "text").Text();
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mSavedServer = nullptr;
    OV::cAsset mPart{"Claw.Part", kOffenseCyber, 0, 0};
    LootInventory mInventory{&mServer};
    cLootInventoryEntries mEntries{&mInventory};
    cTestInventory mScripted;
    cLootInventoryData mData{mScripted, mEntries};
    cInventoryUI* mScreen = nullptr;
};

TEST_F(LootInventoryScreenTest, TheTemplatesLevelsAndRaritiesOrderThePages)
{
    // Index: level, quality.
    Add(1, 3, 1);
    Add(2, 7, 2);
    Add(3, 7, 4);
    Add(4, 1, 6);
    mScreen->SetVisible(true);
    ASSERT_TRUE(mScreen->IsLoaded());
    mKit.CallFromMovie("OnSortSelected", {FlashKit::cLoggedValue::Number(2)});
    Redraw();
    // Level, then rarity, highest first.
    std::vector<int32_t> expected = {2, 1, 0, 3};
    expected.resize(24, -1);
    EXPECT_EQ(GridIndices(), expected);
    EXPECT_EQ(PageText(), "\"1 / 1\"");

    for (uint64_t item = 5; item <= 25; ++item)
        Add(item, 1, 0);
    Redraw();
    EXPECT_EQ(PageText(), "\"1 / 2\"");
}

TEST_F(LootInventoryScreenTest, ANewItemIsMarkedOnceOnTheWebService)
{
    Add(0x1234, 2, 1, kLootItemNew);
    Add(0x99, 2, 1);
    mScreen->SetVisible(true);
    Redraw();
    // The new item's bit is cleared on the web service in the same redraw; the other is left.
    // 0x1234 is 4660; its new bit (2) cleared leaves 0.
    EXPECT_EQ(mNeighbours.mWeb.mRequests,
              (std::vector<std::string>{"api.inventory.updatePartStatus part_id=4660 status=0"}));
}

} // namespace
