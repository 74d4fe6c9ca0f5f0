// A saved creature's reply, read by the web API's real reader from a reply document, reaches the
// loot inventory and the game's editor mode through the program's message server: the items the
// upload named are fitted to the creature, its other items freed, and its cost comes off the
// editor's budget limit.

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/AppServiceTables.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/tests/support/ReplyHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gameeditortest;
using loot_test::Entry;
using loot_test::kClawAsset;
using loot_test::kHornAsset;

constexpr uint64_t kCreature = 0x1234567890ull; // the creature's content id
constexpr uint64_t kOtherCreature = 88;

// The local catalog as the reader uses it: one asset-metadata record of the creature.
class cCreatureMetadata final : public ISeedvaultAssetMetadata
{
public:
    uint64_t GetAssetId() override { return kCreature; }
    uint32_t GetAssetValue() override { return uint32_t(mVersion); }
    void SetVersion(int32_t version) override { mVersion = version; }
    void Save() override {}
    void Release() override {}
    int32_t mVersion = 0;
};

class cOneCreatureCatalog final : public ISeedvaultCatalog, public ISeedvaultClient
{
public:
    bool IsPending(uint64_t) override { return false; }
    void SetPending(uint64_t, bool) override {}
    bool FindKey(uint64_t, cSeedvaultKey&) override { return false; }
    void RemoveKey(const cSeedvaultKey&) override {}
    void AddMapping(uint64_t, const cSeedvaultKey&) override {}
    bool GetStoredVersion(const cSeedvaultKey&, int32_t&) override { return false; }
    cSeedvaultKey NewCreatureKey() override { return {}; }
    bool StoreCreatureCard(const cSeedvaultKey&, uint64_t, int32_t, Zo::IO::IStream&) override { return false; }
    ISeedvaultAssetMetadata* OpenAssetMetadata(const cSeedvaultKey&) override { return &mMetadata; }

    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ISeedvaultCatalog* GetCatalog() override { return this; }

    cCreatureMetadata mMetadata;
};

struct CreatureSavedReply : GameEditorFixture
{
    void SetUp() override
    {
        GameEditorFixture::SetUp();
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mCatalog));
        // The program's inventory listens on the program's message server, as the editor does.
        mInventory = new LootInventory(&server, &loot_test::Catalogue::Find);
        mInventory->AddRef();
        mInventory->RegisterMessages();
        // Items 10 and 11 free, 12 on the creature, 13 on another creature.
        loot_test::SendUpdate(server, 1, 0,
                              {Entry(10, 100, kClawAsset), Entry(11, 101, kHornAsset), Entry(12, 100, kClawAsset, kCreature),
                               Entry(13, 100, kClawAsset, kOtherCreature)});
        auto* info = new cGameCreatureInfo;
        info->AddRef();
        info->mCreatureId = kCreature;
        info->SetInventoryOwner(mInventory);
        mode->SetCreatureInfo(info);
        info->Release();
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    }
    void TearDown() override
    {
        mInventory->UnregisterMessages();
        mInventory->Release();
        SetSeedvaultClient(nullptr);
        GameEditorFixture::TearDown();
    }
    void Save(int32_t cost, std::vector<uint64_t> parts, const std::string& reply)
    {
        cCreatureUpload upload;
        upload.mCreatureId = kCreature;
        upload.mNumber = 3;
        upload.mCost = cost;
        upload.mPartIds = std::move(parts);
        ReplyTo(new cApiUpdateCreatureRequest(upload, cSeedvaultKey{0x11u, 0x2B978C46u, 0x22u}), reply);
    }
    uint64_t CreatureOf(uint64_t item) { return mInventory->FindItem(item)->mCreatureId; }

    cOneCreatureCatalog mCatalog;
    LootInventory* mInventory = nullptr;
};

TEST_F(CreatureSavedReply, FitsTheNamedItemsAndTakesTheCostOffTheLimit)
{
    cPartBudget& budget = *mode->GetBudget();
    budget.SetCount(8, 5000);
    Save(1250, {11, 10}, "<response><stat>ok</stat><creature><version>7</version></creature></response>");

    EXPECT_EQ(mCatalog.mMetadata.mVersion, 7);
    EXPECT_EQ(CreatureOf(10), kCreature);
    EXPECT_EQ(CreatureOf(11), kCreature);
    EXPECT_EQ(mInventory->FindItem(10)->mChanged, 1u);
    EXPECT_EQ(CreatureOf(12), 0u);             // on the creature, not named: freed
    EXPECT_EQ(CreatureOf(13), kOtherCreature); // another creature's stays
    EXPECT_EQ(budget.GetCount(8), 5000 - 1250);

    // A failed save sends nothing: items and limit stay.
    Save(400, {12}, "<response><stat>fail</stat></response>");
    EXPECT_EQ(CreatureOf(12), 0u);
    EXPECT_EQ(budget.GetCount(8), 3750);
}

} // namespace
