/*
 * Drives the editor host through its callbacks, which answer the editor's questions about prices,
 * palette entries, base ids and connections, and through the message about a saved creation, which
 * may become a creature update. The fixture fills the hooks of EditorHostGame with small lambdas
 * that read file-level variables, so a test steers the host by setting those. Later tests drop the
 * recorded update and look at the web request that the real one submits. Hooks and callback table
 * are process-wide, so the fixture saves both before a test and restores them after it.
 */
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/EditorHostUpload.h"
#include "editor/mode/game/LootCardItem.h"
#include "editor/mode/game/LootPaletteItem.h"

#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/IEditorServices.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "gameplay/rules/LootGeneration.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/WebApiRequest.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace loot_test;

namespace {

// What the hooks were told during one test. It is a member of the fixture, so each test starts
// with empty lists.
struct Recorded
{
    std::vector<int32_t> mPanels;
    struct Update
    {
        Zo::ResourceKey mLastSaved, mModel;
        const OV::cAsset* mpAsset;
        int32_t mSpent;
    };
    std::vector<Update> mUpdates;
    int32_t mInstalls = 0;
};
// The hooks are lambdas without captures and can reach the running test only through these
// variables. SetUp points them at the fixture's members.
Recorded* gRecorded = nullptr;
LootInventory* gInventory = nullptr;
const LootSlotPanel* gPanel = nullptr;
bool gHasAsset = false;
// Counts only while gHasAsset is true, because the hook writes the id in any case and reports
// through that flag whether there is one.
uint32_t gAssetId = 0;
uint64_t gStoredBaseId = 0;

// The game's record: the common record with the creature asset and the spent budget.
class GameRecord : public cEditorCreationRecord
{
public:
    const OV::cAsset* mpAsset = nullptr;
    int32_t mSpent = 0;
};

class EditorHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRecorded = &mRecorded;
        gInventory = &mInventory;
        gPanel = nullptr;
        gHasAsset = false;
        gStoredBaseId = 0;
        mSaved = EditorHostGame();
        sEditorHostGame& game = EditorHostGame();
        // Empties all hooks first, so that one set by earlier code cannot answer in place of those
        // below.
        game = {};
        game.mInventory = [] { return gInventory; };
        game.mEditedCreatureAssetId = [](uint32_t* id) {
            *id = gAssetId;
            return gHasAsset;
        };
        game.mStoredBaseId = [](const cEditorModel*) { return gStoredBaseId; };
        game.mConnectSlotPanel = [](bool) { return gPanel; };
        game.mShowPanel = [](int32_t panel) { gRecorded->mPanels.push_back(panel); };
        // Accepts only the game's own record type. For a plain cEditorCreationRecord the cast
        // gives null and the hook answers false, leaving the output untouched.
        game.mReadCreationUpload = [](const cEditorCreationRecord& record, sCreationUpload* out) {
            const auto* game = dynamic_cast<const GameRecord*>(&record);
            if (!game)
                return false;
            out->mpCreatureAsset = game->mpAsset;
            out->mSpentBudget = game->mSpent;
            return true;
        };
        game.mSendCreatureUpdate = [](const Zo::ResourceKey& saved, const Zo::ResourceKey& model,
                                      const OV::cAsset* asset, int32_t spent) {
            gRecorded->mUpdates.push_back({saved, model, asset, spent});
            return true;
        };
        game.mInstallGameCallbacks = [] { ++gRecorded->mInstalls; };
        // The added 5 keeps the price of a quality 0 item apart from the 0 that stands for no
        // cost. Quality 0 gives 5 and quality 2 would give 25.
        game.mBuildLootInfo = [](const cLootTemplate& record, Gameplay::cLootItemInfo& info) {
            info.mPrice = int32_t(record.mQuality) * 10 + 5;
            return true;
        };
        // A copy of the whole table, taken before any test installs callbacks, so TearDown can
        // undo whatever was written to it.
        mTable = *GetEditorCallbackTable();
        mInventory.RegisterMessages();
        // Item 1: a plain claw of quality 0; item 2: a flair horn; item 3 changed by a fit.
        SendUpdate(mMessages.mServer, 1, 0,
                   {Entry(1, 100, kClawAsset), Entry(2, 101, kHornAsset, 0, 1), Entry(3, 102, kHatAsset)});
        // The fit message names item 3 after the update has created it. The order matters, since
        // an item has to be in the inventory before a fit can change it.
        SendFit(mMessages.mServer, 9, {3});
    }
    void TearDown() override
    {
        EditorHostGame() = mSaved;
        *GetEditorCallbackTable() = mTable;
    }

    Recorded mRecorded;
    sEditorHostGame mSaved;
    cEditorCallbackTable mTable;
    Catalogue mCatalogue;
    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
};

// The two arguments are the low and the high 32 bits of one item id. A cost of 0 covers several
// cases: a flair item, an item changed by a fit, an unknown id and no inventory at all.
TEST_F(EditorHostTest, PartCostIsTheLootValueOfAPlainUnchangedItem)
{
    using EditorHostCallbacks::GetPartCost;
    EXPECT_EQ(GetPartCost(1, 0), 5);  // quality 0: 0 * 10 + 5
    EXPECT_EQ(GetPartCost(2, 0), 0);  // flair
    EXPECT_EQ(GetPartCost(3, 0), 0);  // changed by a fit
    EXPECT_EQ(GetPartCost(1, 1), 0);  // 0x100000001: no such item
    gInventory = nullptr;
    EXPECT_EQ(GetPartCost(1, 0), 0);
}

// An entry is hidden only if the inventory knows it and its count is 0. An entry it never heard
// of, a null entry and a missing inventory all stay visible.
TEST_F(EditorHostTest, PaletteEntriesOwnedNoneOfAreHidden)
{
    using EditorHostCallbacks::IsPaletteEntryVisible;
    // The key is three words, of which the first is the low half of the id and the third the high
    // half. The middle word does not enter the id.
    const uint32_t owned[3] = {5, 0, 7};   // 0x0000000700000005
    const uint32_t foreign[3] = {6, 0, 7}; // never entered
    mInventory.AddUse(0x0000000700000005ull);
    EXPECT_TRUE(IsPaletteEntryVisible(owned));
    // Sets the count back to 0 but keeps the entry, which is what tells this key from the foreign
    // one.
    mInventory.ResetOwnership(); // entered, count 0
    EXPECT_FALSE(IsPaletteEntryVisible(owned));
    EXPECT_TRUE(IsPaletteEntryVisible(foreign));
    EXPECT_TRUE(IsPaletteEntryVisible(nullptr));
    gInventory = nullptr;
    EXPECT_TRUE(IsPaletteEntryVisible(owned));
}

// The stored id of the model wins unless it is 0 or all ones, which both mean none. Then the
// edited creature's asset id is used, and without one the answer is all ones.
TEST_F(EditorHostTest, CreationBaseIdFallsBackToTheEditedCreature)
{
    using EditorHostCallbacks::GetCreationBaseId;
    PartTestTree tree;
    const cEditorModel* model = tree.mModel;
    gStoredBaseId = 0x1234;
    EXPECT_EQ(GetCreationBaseId(model), 0x1234u);
    gAssetId = 0x80000001u;
    gHasAsset = true;
    // Tries both forms of an absent id. The asset id 0x80000001 has its top bit set, so widening
    // it as a signed number fills the upper half with ones.
    for (uint64_t none : {uint64_t(0), ~uint64_t(0)})
    {
        gStoredBaseId = none;
        EXPECT_EQ(GetCreationBaseId(model), 0xFFFFFFFF80000001ull); // sign-extended
    }
    gStoredBaseId = 0x1234;
    EXPECT_EQ(GetCreationBaseId(nullptr), 0xFFFFFFFF80000001ull);
    // The id variable still holds 0x80000001 here, so the all ones result shows that the flag
    // decides and not the number.
    gHasAsset = false;
    EXPECT_EQ(GetCreationBaseId(nullptr), ~uint64_t(0));
}

TEST_F(EditorHostTest, PaletteItemsOnlyForTheLootTypesAndTheScreenShowsPanel15)
{
    // Static, because a lambda without captures may use a local variable only if it has static
    // storage. Just its address matters, as a marker for the hook's result.
    static int made = 0;
    EditorHostGame().mMakeLootPaletteItem = [](uint32_t) -> void* { return &made; };
    EXPECT_EQ(EditorHostCallbacks::CreatePaletteItem(0xA2E50993u), &made);
    EXPECT_EQ(EditorHostCallbacks::CreatePaletteItem(0xC9DB779Bu), &made);
    EXPECT_EQ(EditorHostCallbacks::CreatePaletteItem(0xA2E50994u), nullptr);
    // Without a maker of its own the host makes a loot part item and a loot card.
    EditorHostGame().mMakeLootPaletteItem = nullptr;
    for (uint32_t type : {0xA2E50993u, 0xC9DB779Bu})
    {
        // The callback returns a void pointer, so the cast goes to the common item base first. The
        // dynamic casts below then start from a real object type and can tell the two classes
        // apart.
        auto* item = static_cast<cPaletteSwatchItem*>(EditorHostCallbacks::CreatePaletteItem(type));
        ASSERT_NE(item, nullptr);
        item->AddRef();
        EXPECT_EQ(dynamic_cast<LootPaletteItem*>(item) != nullptr, type == 0xA2E50993u);
        EXPECT_EQ(dynamic_cast<LootCardItem*>(item) != nullptr, type == 0xC9DB779Bu);
        item->Release();
    }
    EXPECT_TRUE(EditorHostCallbacks::ShowEditorScreen());
    EXPECT_EQ(mRecorded.mPanels, (std::vector<int32_t>{15}));
}

// Two parts connect if the kind is 43, the first part's item leads to the slot panel and the
// second part's item sits in the highlighted slot. The test starts from a case that connects and
// then breaks one condition at a time.
TEST_F(EditorHostTest, PartsConnectOnlyByKind43ThroughTheHighlightedSlot)
{
    // The panel looks up its layout by key while it is created, so this manager must exist and
    // hold the slot list before that. It also has to outlive the panel.
    EditorUITest::ListingPropertyManager properties;
    cPropertyList* layout = properties.Make(0x5107, 0x40464100);
    static constexpr uint32_t kWindows[2] = {0xA1, 0xA2};
    ZoVariant array;
    // The last two arguments are the element size in bytes and the element count: two window ids
    // of 4 bytes each.
    array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, kWindows, 4, 2);
    layout->SetProperty(0x92133818, array); // the weapon slots
    game_test::TreeWindow window;
    // Stands in for reading the part data of an asset. Everything it accepts is a weapon, so every
    // synced item belongs in the weapon slots set up above.
    const auto weapons = [](OV::cAsset* asset, cLootPartData& out) {
        if (!asset)
            return false;
        out.mPartKey = {asset->mId, 0x77, 0x40};
        out.mCategoryName = "Weapon";
        return true;
    };
    LootSlotPanel* panel = LootSlotPanel::Create({0x5107, 0, 0x40464100}, &window, 0, weapons);
    ASSERT_NE(panel, nullptr);
    cLootPartRecord record;
    record.mLootId = 1;
    // Puts item 1 into the panel. Highlighting window 0xA1 afterwards makes its slot the one that
    // the second part is compared with.
    panel->Sync({record}, &mInventory);
    panel->HighlightSlot(0xA1);
    gPanel = panel;

    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    a->SetLootItemId(1); // item 1 finds the parts panel
    b->SetLootItemId(1); // in the highlighted slot
    using EditorHostCallbacks::CanPartsConnect;
    EXPECT_TRUE(CanPartsConnect(a, b, 43));
    // The neighbours 42 and 44 and both ends of the range show that the kind is compared for
    // equality and not as a range or a bit mask.
    for (uint32_t kind : {0u, 42u, 44u, 0xFFFFFFFFu})
        EXPECT_FALSE(CanPartsConnect(a, b, kind)) << kind;
    b->SetLootItemId(3); // not in the slot
    EXPECT_FALSE(CanPartsConnect(a, b, 43));
    // Puts the second part back to its matching item, so the next refusals come from the first
    // part alone.
    b->SetLootItemId(1);
    a->SetLootItemId(0); // no key
    EXPECT_FALSE(CanPartsConnect(a, b, 43));
    a->SetLootItemId(99); // no inventory item
    EXPECT_FALSE(CanPartsConnect(a, b, 43));
    a->SetLootItemId(1);
    gPanel = nullptr; // no active mode or the press is symmetric
    EXPECT_FALSE(CanPartsConnect(a, b, 43));
    EXPECT_FALSE(CanPartsConnect(nullptr, b, 43));
    // The panel was created on the window and the layout above, so it is destroyed while both
    // still exist.
    LootSlotPanel::Destroy(panel);
}

// Two of the callbacks start with foreign functions and the rest start empty. The install must
// replace the first kind as well as fill the second, and must leave entries outside its six alone.
TEST_F(EditorHostTest, InstallingAgainRestoresTheSixCallbacks)
{
    *GetEditorCallbackTable() = {};
    GetEditorCallbackTable()->mPartPrice = [](uint32_t, uint32_t) { return 7; };
    GetEditorCallbackTable()->mRelatesTo = [](const cEditorRigblock*, const cEditorRigblock*, uint32_t) {
        return true;
    };
    InstallEditorCostCallbacks();
    const cEditorCallbackTable& table = *GetEditorCallbackTable();
    EXPECT_EQ(table.mPartPrice, &EditorHostCallbacks::GetPartCost);
    EXPECT_EQ(table.mCreatePaletteItem, &EditorHostCallbacks::CreatePaletteItem);
    EXPECT_EQ(table.mIsPaletteEntryVisible, &EditorHostCallbacks::IsPaletteEntryVisible);
    EXPECT_EQ(table.mCreationBaseId, &EditorHostCallbacks::GetCreationBaseId);
    EXPECT_EQ(table.mShowEditorScreen, &EditorHostCallbacks::ShowEditorScreen);
    EXPECT_EQ(table.mRelatesTo, &EditorHostCallbacks::CanPartsConnect);
    EXPECT_EQ(table.mMapModelType, nullptr); // nothing else
    EXPECT_EQ(table.mItemWindowFactory, nullptr);
}

// Follows one host from Initialize to Shutdown. An update needs all of these: the upload flag, a
// record not made from creature information, a creature asset and a host that is listening.
TEST_F(EditorHostTest, SavedCreationsForPublicationSendOneUpdate)
{
    // A server of the test's own, so the host hears only the messages sent here and not those of
    // the fixture's inventory.
    Zo::Messaging::MessageServer server;
    auto* host = new cEditorHost({}, &server);
    host->AddRef();
    ASSERT_TRUE(host->Initialize());
    EXPECT_EQ(mRecorded.mInstalls, 1);
    EXPECT_EQ(GetEditorCallbackTable()->mPartPrice, &EditorHostCallbacks::GetPartCost);
    EXPECT_TRUE(host->IsListening());

    OV::cAsset creature("Veski.Creature", 0x55, 0x77, 0);
    // Sends one record with fixed keys and budget, so that the flags and the asset are the only
    // differences between calls. The server delivers during Send, which is why the recorded update
    // can be checked on the next line.
    auto send = [&](uint8_t upload, uint8_t fromInformation, const OV::cAsset* asset) {
        auto* record = new GameRecord;
        record->AddRef();
        record->mbUpload = upload;
        record->mbFromInformation = fromInformation;
        record->mpAsset = asset;
        record->mSpent = 321;
        record->mLastSavedKey = {1, 2, 3};
        record->mModelKey = {4, 5, 6};
        server.Send(kMsgEditorCreationSaved, record);
        record->Release();
    };
    send(1, 0, &creature);
    ASSERT_EQ(mRecorded.mUpdates.size(), 1u);
    EXPECT_EQ(mRecorded.mUpdates[0].mLastSaved, (Zo::ResourceKey{1, 2, 3}));
    EXPECT_EQ(mRecorded.mUpdates[0].mModel, (Zo::ResourceKey{4, 5, 6}));
    EXPECT_EQ(mRecorded.mUpdates[0].mpAsset, &creature);
    EXPECT_EQ(mRecorded.mUpdates[0].mSpent, 321);
    send(1, 1, &creature); // made from the creature information
    send(1, 0, nullptr);   // no creature asset
    send(0, 0, &creature); // not for publication
    // Still the single update of the first send: each of the three records above fails exactly one
    // condition.
    EXPECT_EQ(mRecorded.mUpdates.size(), 1u);
    // A message without a record is reported as not handled and is not dereferenced.
    EXPECT_FALSE(host->HandleMessage(kMsgEditorCreationSaved, nullptr));

    ASSERT_TRUE(host->Shutdown());
    EXPECT_FALSE(host->IsListening());
    // The same record that produced an update before Shutdown now reaches nobody.
    send(1, 0, &creature);
    EXPECT_EQ(mRecorded.mUpdates.size(), 1u);
    EXPECT_EQ(GetEditorCallbackTable()->mPartPrice, &EditorHostCallbacks::GetPartCost); // stays filled
    host->Release();
}

} // namespace

namespace {

// A local catalog that holds the sharing metadata of one model and records what it is told.
class MetadataCatalog final : public ISeedvaultCatalog, public ISeedvaultAssetMetadata
{
public:
    // ---- the metadata record
    uint64_t GetAssetId() override { return mAssetId; }
    uint32_t GetAssetValue() override { return 0; }
    void SetVersion(int32_t) override {}
    void Save() override {}
    // Only counts. The object is a member of the client and must not delete itself when the code
    // under test lets the metadata go.
    void Release() override { ++mReleases; }

    // ---- the catalog
    bool IsPending(uint64_t id) override { return mPending.count(id) != 0; }
    // Keeps the id even when the flag is false, so the map shows every id it was told about as
    // well as the last flag for it.
    void SetPending(uint64_t id, bool pending) override { mPending[id] = pending; }
    bool FindKey(uint64_t, cSeedvaultKey&) override { return false; }
    void RemoveKey(const cSeedvaultKey&) override {}
    void AddMapping(uint64_t id, const cSeedvaultKey& key) override { mMappings.push_back({id, key}); }
    bool GetStoredVersion(const cSeedvaultKey& key, int32_t& version) override
    {
        version = 1;
        return key.mInstance == mModel.mInstance && key.mType == mModel.mType && key.mGroup == mModel.mGroup;
    }
    cSeedvaultKey NewCreatureKey() override { return {}; }
    bool StoreCreatureCard(const cSeedvaultKey&, uint64_t, int32_t, Zo::IO::IStream&) override { return false; }
    ISeedvaultAssetMetadata* OpenAssetMetadata(const cSeedvaultKey& key) override
    {
        // Notes the key before deciding, so failed lookups can be seen too.
        mOpened.push_back(key);
        // The metadata sits under the model's instance and group but under its own type. With the
        // model {4, 5, 6} a lookup with type 5 finds nothing.
        const bool held = key.mInstance == mModel.mInstance && key.mType == kSeedvaultAssetMetadataType &&
                          key.mGroup == mModel.mGroup;
        // Catalog and metadata record are one object here, so a hit returns the catalog itself.
        return held ? this : nullptr;
    }

    cSeedvaultKey mModel{4, 5, 6};
    uint64_t mAssetId = 0x1234567890ull;
    int32_t mReleases = 0;
    std::map<uint64_t, bool> mPending;
    std::vector<std::pair<uint64_t, cSeedvaultKey>> mMappings;
    std::vector<cSeedvaultKey> mOpened;
};

// Keeps the web requests it is given.
class KeepingClient final : public ISeedvaultClient
{
public:
    ~KeepingClient() override
    {
        // Gives back the one reference that SubmitJob took for each job.
        for (ISeedvaultJob* job : mJobs)
            job->Release();
    }
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    bool SubmitJob(ISeedvaultJob* job) override
    {
        // The submitting code may release its job as soon as this returns, so the client needs a
        // reference to read the parameters later.
        job->AddRef();
        mJobs.push_back(job);
        return true;
    }
    void SetPatching(bool) override {}
    void SetAccount(const std::string&, const std::string&) override {}
    ISeedvaultCatalog* GetCatalog() override { return &mCatalog; }

    // Returns different marker texts for a job that is no web request and for a missing parameter.
    // A parameter that was sent empty therefore stays distinguishable, which the statistics test
    // relies on. A job index out of range throws.
    std::string Parameter(size_t job, const std::string& name) const
    {
        const auto* request = dynamic_cast<const cWebApiRequest*>(mJobs.at(job));
        if (!request)
            return "<no request>";
        for (const auto& [key, value] : request->Parameters())
            if (key == name)
                return value;
        return "<absent>";
    }

    MetadataCatalog mCatalog;
    std::vector<ISeedvaultJob*> mJobs; // counted
};

TEST_F(EditorHostTest, APublishedCreationGoesToTheWebServiceAsOneCreatureUpdate)
{
    KeepingClient client;
    void* savedClient = GetSeedvaultClient();
    SetSeedvaultClient(&client);
    // Declared after the client, so it runs before the client is destroyed and the global never
    // points to a dead object, even if an ASSERT leaves early.
    const Zo::Test::tOnScopeEnd restoreClient{[&] { SetSeedvaultClient(savedClient); }};
    EditorHostGame().mSendCreatureUpdate = nullptr; // the real update
    // Three parts: none of them an owned loot item, so each of the six gear places adds 50.
    EditorHostGame().mPartLootKeys = [] { return std::vector<uint64_t>{77, 0, 5, 77}; };

    Zo::Messaging::MessageServer server;
    auto* host = new cEditorHost({}, &server);
    host->AddRef();
    ASSERT_TRUE(host->Initialize());
    OV::cAsset creature("Veski.Creature", 0x55, 0x77, 0);
    auto send = [&](uint8_t upload, uint8_t fromInformation, const OV::cAsset* asset, Zo::ResourceKey model) {
        auto* record = new GameRecord;
        record->AddRef();
        record->mbUpload = upload;
        record->mbFromInformation = fromInformation;
        record->mpAsset = asset;
        record->mSpent = 321;
        record->mLastSavedKey = {1, 2, 3};
        record->mModelKey = model;
        server.Send(kMsgEditorCreationSaved, record);
        record->Release();
    };
    send(1, 0, &creature, {4, 5, 6});
    // One save gives one request. The ASSERT also guards the parameter reads below, which would
    // throw without a job.
    ASSERT_EQ(client.mJobs.size(), 1u);
    EXPECT_EQ(client.Parameter(0, "id"), "78187493520"); // 0x1234567890
    EXPECT_EQ(client.Parameter(0, "cost"), "321");
    // Six gear places at 50 each make 300, written with three decimals.
    EXPECT_EQ(client.Parameter(0, "gear"), "300.000");
    // The hook gave 77, 0, 5 and 77. The zero is dropped, the repeated 77 counts once and the rest
    // is in ascending order.
    EXPECT_EQ(client.Parameter(0, "parts"), "5,77");
    // The metadata was read under the model's instance and group, then let go.
    ASSERT_FALSE(client.mCatalog.mOpened.empty());
    EXPECT_EQ(client.mCatalog.mOpened[0].mType, kSeedvaultAssetMetadataType);
    EXPECT_EQ(client.mCatalog.mReleases, 1);
    // The id is tied to the key of the model, so a later lookup by that id can find the creation.
    ASSERT_EQ(client.mCatalog.mMappings.size(), 1u);
    EXPECT_EQ(client.mCatalog.mMappings[0].first, 0x1234567890ull);
    EXPECT_EQ(client.mCatalog.mMappings[0].second.mInstance, 4u);
    // IsPending is true for any id the map holds, so the stored flag is read as well. It comes
    // second because indexing the map would add a missing id.
    EXPECT_TRUE(client.mCatalog.IsPending(0x1234567890ull) && client.mCatalog.mPending[0x1234567890ull]);

    send(1, 1, &creature, {4, 5, 6}); // made from the creature information
    send(1, 0, nullptr, {4, 5, 6});   // without a creature asset
    send(1, 0, &creature, {9, 5, 6}); // no sharing metadata for this model
    EXPECT_EQ(client.mJobs.size(), 1u);
    // Called directly, the update reports the missing metadata as false, a result that the message
    // path does not show.
    EXPECT_FALSE(SendCreatureUpdate({1, 2, 3}, {9, 5, 6}, &creature, 0));

    ASSERT_TRUE(host->Shutdown());
    host->Release();
}

// Builds a small game world of one creature, its class and one ability, and checks that the
// numbers arrive in the request. The first call has a model, the second has none.
TEST_F(EditorHostTest, TheCreatureUpdateCarriesTheCreaturesStatisticsAndAbilityValues)
{
    // The ability texts of the game data: the bite reaches 12 m.
    cTableManager tables;
    SetResourceManager(&tables);
    // The guards in this test run in reverse order of declaration. Each one resets its global
    // before the local object behind it is destroyed.
    const Zo::Test::tOnScopeEnd restoreResources{[&] { SetResourceManager(nullptr); }};
    cStringDetokenizer detokenizer;
    cStringDetokenizer* previousDetokenizer = cLocalizedAssetString::GetDetokenizer();
    cLocalizedAssetString::SetDetokenizer(&detokenizer);
    const Zo::Test::tOnScopeEnd restoreDetokenizer{[&] { cLocalizedAssetString::SetDetokenizer(previousDetokenizer); }};
    cFakeTextsWorld world;
    SetUITextsWorld(&world);
    const Zo::Test::tOnScopeEnd restoreTexts{[&] { SetUITextsWorld(nullptr); }};
    OV::ability& bite = *OV::TarnGlobalData::GetOrCreateAbility(0x0B170001u);
    const Zo::Test::tOnScopeEnd clearGlobalData{[&] { OV::TarnGlobalData::Clear(); }};
    std::strncpy(bite.mNamespace, "bite", sizeof bite.mNamespace - 1);
    // Group and description number together lead to the text added below, whose line starts with
    // the same 0x10.
    bite.mLocalizedGroup = 0x46A91A19u;
    bite.mLocalizedDescription[0] = 0x10;
    tables.Add(0x46A91A19u, "0x10 Bites all within ~radius~ m\n");
    // The description contains the token ~radius~, and the script answers 12 for it. That pair
    // becomes the key and value in the request.
    world.mScript.mAnswers["radius"] = 12.0;
    // The creature's class: strength 10, the bite as its basic ability.
    OV::testing::ScratchRoot root;
    // The files form a chain: the noun names the class, and the class names its attributes and the
    // basic ability by id. They are written before the catalog starts on this folder.
    root.WriteXml("Hero.Noun.xml", "<Noun><playerClassData>Hero.PlayerClass</playerClassData></Noun>");
    root.WriteXml("Hero.PlayerClass.xml", "<PlayerClass><mpClassAttributes>Hero.ClassAttributes</mpClassAttributes>"
                                          "<basicAbility>0x00000000!0x0B170001</basicAbility></PlayerClass>");
    root.WriteXml("Hero.ClassAttributes.xml", "<ClassAttributes><baseStrength>10</baseStrength></ClassAttributes>");
    OV::testing::StartCatalog(root, true, true);
    const Zo::Test::tOnScopeEnd endCatalog{[&] { OV::AssetCatalog::Shutdown(); }};

    KeepingClient client;
    void* savedClient = GetSeedvaultClient();
    SetSeedvaultClient(&client);
    const Zo::Test::tOnScopeEnd restoreClient{[&] { SetSeedvaultClient(savedClient); }};
    // Two parts without loot items are enough to count as a model. An unset hook, as in the second
    // call, means there is none.
    EditorHostGame().mPartLootKeys = [] { return std::vector<uint64_t>{0, 0}; };
    ASSERT_TRUE(SendCreatureUpdate({1, 2, 3}, {4, 5, 6}, OV::AssetCatalog::FindAssetByName("Hero.Noun"), 7));
    ASSERT_EQ(client.mJobs.size(), 1u);
    const std::string stats = client.Parameter(0, "stats");
    EXPECT_NE(stats.find("Strength,10,0"), std::string::npos) << stats;
    // The number is the ability id 0x0B170001 in decimal, followed by the token's name and value.
    EXPECT_EQ(client.Parameter(0, "stats_ability_keyvalues"), "186056705!radius,12");

    // Without a model both stay empty.
    EditorHostGame().mPartLootKeys = nullptr;
    ASSERT_TRUE(SendCreatureUpdate({1, 2, 3}, {4, 5, 6}, OV::AssetCatalog::FindAssetByName("Hero.Noun"), 7));
    ASSERT_EQ(client.mJobs.size(), 2u);
    // The parameter is sent but empty. If it had been left out, the helper would return its marker
    // for an absent one.
    EXPECT_EQ(client.Parameter(1, "stats"), "");
    EXPECT_EQ(client.Parameter(1, "stats_ability_keyvalues"), "");
}

// PreShutdown has to end a running edit while the effect player still exists, because leaving the
// editor mode may use it. If some other mode is current, nothing is exited.
TEST_F(EditorHostTest, AnEditRunningAtQuitEndsBeforeTheEditorsServicesStop)
{
    // A mode that is current at quit, and the exits expected of the editor. Each exit is recorded
    // as true if the effect player was still there, so {true} means one exit in time and an empty
    // list means none.
    struct Case
    {
        uint32_t mCurrent;
        std::vector<bool> mExitsAtPreShutdown;
    };
    for (const Case& c : {Case{kEditorAppModeId, {true}}, Case{0x00001234u, {}}})
    {
        auto* modes = new AppModeManager; // one reference
        modes->Init();
        // The editor's exits, each with whether the editor's effect player was still there.
        editormodetest::cStandInMode editor, other;
        std::vector<bool> exits;
        editor.mOnExit = [&exits] { exits.push_back(GetEditorEffectPlayer() != nullptr); };
        modes->AddMode(&editor, kEditorAppModeId, "Editors");
        modes->AddMode(&other, 0x00001234u, "Other");
        ASSERT_TRUE(modes->SetModeById(c.mCurrent));
        // The mode manager is global, so the former one is kept and put back before this one is
        // shut down.
        void* previousModes = GetModeManager();
        SetModeManager(modes);
        auto* player = new cEditorEffectPlayer;
        player->AddRef();
        SetEditorEffectPlayer(player);

        Zo::Messaging::MessageServer server;
        auto* host = new cEditorHost({}, &server);
        host->AddRef();
        EXPECT_TRUE(host->PreShutdown());
        // The editor's end saw the effect player; another mode stays as it was.
        EXPECT_EQ(exits, c.mExitsAtPreShutdown) << std::hex << c.mCurrent;
        // Ending the edit leaves no current mode, which reads as id 0. The other mode keeps its
        // id.
        EXPECT_EQ(modes->GetCurrentModeId(), c.mCurrent == kEditorAppModeId ? 0u : c.mCurrent);
        host->Release();

        // The global is cleared before the player loses the test's reference, so nothing can reach
        // it through the global afterwards.
        SetEditorEffectPlayer(nullptr);
        player->Release();
        SetModeManager(previousModes);
        // The modes are stack objects of this pass, so the manager shuts down while they and the
        // exit list still exist.
        modes->Shutdown();
        modes->Release();
    }
}

} // namespace
