#pragma once
// The game's editor mode under test: the listeners, the game client's idle and activity calls
// and the game menu are recorded; model snapshots keep the model's name (so an undo shows which
// step came back) while the game keeps the loot records beside them; made parts are plain parts
// added to the model. The fixture installs it with the common editor fixture's message server,
// cheat manager, property store and a real mode manager.

#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/support/RecordingLimbSteps.h"
#include "editor/ui/IEditorPreviewWorld.h"
#include "editor/mode/game/tests/TreeWindow.h"

#include "app/shell/GameAppMode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gameeditortest {

// A listener that records what it was offered and answers as told.
struct cRecordingListener final : IInputConsumer
{
    cRecordingListener(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    bool OnInput(const cInputEvent& event) override
    {
        mLog.push_back(mName + " " + std::to_string(int(event.mKind)));
        return mbConsumes;
    }
    std::vector<std::string>& mLog;
    std::string mName;
    bool mbConsumes = false;
};

class cTestGameEditorMode final : public cAppModeEditor
{
public:
    using cAppModeEditorBase::mbModified;
    using cAppModeEditorBase::mLastMouseEvent;
    using cAppModeEditorBase::mbCursorStale;
    using cAppModeEditorBase::PushUndo;
    using cAppModeEditorBase::mSettings;
    using cAppModeEditorBase::mpCurrentTool;
    using cAppModeEditor::RecordLootDrop;

    // The recorded steps, the mode's own steps over the model, or none.
    ILimbToolSteps* GetLimbToolSteps() override
    {
        if (mbModelLimbSteps)
            return cAppModeEditor::GetLimbToolSteps();
        return mbLimbSteps ? &mLimbSteps : nullptr;
    }
    uint32_t GetPartKind(const cEditorRigblock* part) const override
    {
        const auto found = mPartKinds.find(part);
        return found == mPartKinds.end() ? 0 : found->second;
    }
    // Drops are recorded; with mbPlaceInSlots they also go into the slot panels.
    void PlaceInHighlightedSlot(bool flair, const cLootItem& item) override
    {
        mSlotDrops.push_back({flair, item.mItemId});
        if (mbPlaceInSlots)
            cAppModeEditor::PlaceInHighlightedSlot(flair, item);
    }
    bool mbPlaceInSlots = false;
    ILootInventory* GetPlayerLootInventory() const override { return mpPlayerInventory; }
    ILootInventory* mpPlayerInventory = nullptr;
    // The messages that went on to the common mode's handler.
    bool HandleCommonMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override
    {
        mCommonMessages.push_back(messageId);
        return cAppModeEditor::HandleCommonMessage(messageId, message);
    }
    std::vector<uint32_t> mCommonMessages;
    void TakeOffLootPart(cEditorRigblock* part, uint32_t categoryId, const Zo::ResourceKey* limbRecord) override
    {
        mTakenOff.push_back(part);
        cAppModeEditor::TakeOffLootPart(part, categoryId, limbRecord);
    }
    bool ReadSlotContributions(uint32_t assetId, std::vector<std::pair<uint32_t, uint32_t>>& out) const override
    {
        const auto found = mContributions.find(assetId);
        if (found == mContributions.end())
            return false;
        out = found->second;
        return true;
    }
    std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> mContributions;
    // With the screen on, each element is a window of its own, made on first request; else
    // the mode's game screen answers.
    IUIWindow* GetScreenElement(uint32_t elementId) const override
    {
        if (!mbScreen)
            return cAppModeEditor::GetScreenElement(elementId);
        auto& window = mScreenElements[elementId];
        if (!window)
            window = std::make_unique<game_test::TreeWindow>();
        return window.get();
    }
    bool mbScreen = false;
    mutable std::map<uint32_t, std::unique_ptr<game_test::TreeWindow>> mScreenElements;
    bool SwitchBuildStage(bool on) override
    {
        mStages.push_back(on);
        return true;
    }
    std::vector<bool> mStages;
    bool mbLimbSteps = false;
    bool mbModelLimbSteps = false;
    cRecordingSteps mLimbSteps;
    std::map<const cEditorRigblock*, uint32_t> mPartKinds;
    std::vector<std::pair<bool, uint64_t>> mSlotDrops;
    std::vector<cEditorRigblock*> mTakenOff;

    IInputConsumer* GetWebInput() override { return mbListeners ? &mWeb : nullptr; }
    IInputConsumer* GetFlashInput() override { return mbListeners ? &mFlash : nullptr; }
    IInputConsumer* GetTriggerInput() override { return mbListeners ? &mTriggers : nullptr; }
    bool ToggleGameMenu() override
    {
        mLog.push_back("menu");
        return true;
    }
    void RestartIdleStopwatch() override { ++mIdleRestarts; }
    int32_t CheckIdleTimeout() override
    {
        ++mIdleChecks;
        return mIdleTimeoutAnswer;
    }
    // The mode's own idle check, which asks the game client.
    int32_t ClientIdleCheck() { return cAppModeEditor::CheckIdleTimeout(); }
    void EndAwayPeriod() override { ++mAwayEnds; }
    int32_t GetActivityCode() override { return mActivityCode; }
    void SetActivityCode(int32_t code) override
    {
        mActivityCode = code;
        mReportedCodes.push_back(code);
    }
    int32_t GetClientPartBudget() override { return mClientBudget; }
    bool EnterCommon() override { return mbFailEnter ? false : cAppModeEditor::EnterCommon(); }
    // With mbRealSnapshots the common snapshots are the mode's own model data records, and
    // models load from the resource manager.
    bool mbRealSnapshots = false;
    cEditorModelSnapshot* WriteCommonSnapshot(cEditorModel& model) override
    {
        if (mbRealSnapshots)
            return cAppModeEditor::WriteCommonSnapshot(model);
        return new editormodetest::cNameSnapshot(model.GetName());
    }
    cEditorModel* ReadCommonSnapshot(const cEditorModelSnapshot& snapshot) override
    {
        if (mbRealSnapshots)
            return cAppModeEditor::ReadCommonSnapshot(snapshot);
        auto* model = new cEditorModel;
        model->AddRef();
        model->SetName(static_cast<const editormodetest::cNameSnapshot&>(snapshot).mName.c_str());
        return model;
    }
    bool CreateCommonPart(cEditorRigblock*& out, const Zo::ResourceKey&, float, float, bool) override
    {
        out = nullptr;
        if (!mpModel)
            return false;
        auto* part = new cEditorRigblock;
        part->AddRef();
        mpModel->AddRigblock(part);
        out = part;
        return true;
    }
    int32_t GetItemCost(uint64_t itemId) override
    {
        const auto found = mCosts.find(itemId);
        return found == mCosts.end() ? 0 : found->second;
    }

    bool ReadCreatureData(cEditorCreatureData& out) const override
    {
        if (!mbHasCreatureData)
            return false;
        out = mCreatureData;
        return true;
    }
    // The mode's own reading of the edited creature's data, past the canned answer above.
    bool ReadModesCreatureData(cEditorCreatureData& out) const { return cAppModeEditor::ReadCreatureData(out); }
    bool ReadCreatureDataOf(OV::cAsset* asset, cEditorCreatureData& out) const override
    {
        const auto found = mCreatureDataOf.find(asset);
        if (found == mCreatureDataOf.end())
            return false;
        out = found->second;
        return true;
    }
    // The preview world the mode shows its creature in (null: none), and the instance of the
    // edited model.
    void UsePreviewWorld(IEditorPreviewWorld* world, uint32_t instance)
    {
        if (world)
            world->AddRef();
        if (mpPreviewWorld)
            mpPreviewWorld->Release();
        mpPreviewWorld = world;
        mPreviewInstance = instance;
    }
    void SetCreatureAsset(OV::cAsset* asset) { mpCreatureAsset = asset; }
    bool ReadItemAssetData(const cLootItem& item, cLootItemAssetData& out) const override
    {
        const auto found = mItemAssets.find(item.mpAsset ? item.mpAsset->mId : 0);
        if (found == mItemAssets.end())
            return false;
        out = found->second;
        return true;
    }
    uint64_t GetPersonaId() const override { return mPersona; }
    LootPartReader GetLootPartReader() const override { return mPartReader; }
    bool SendNewItemsSeen(const std::vector<std::pair<uint64_t, uint64_t>>& items) override
    {
        mReports.push_back(items);
        return true;
    }
    LootInfoBuilder GetLootInfoBuilder() const override { return mInfoBuilder; }
    LootMultiplierRule GetLootMultiplierRule() const override { return mMultiplierRule; }
    LootMultiplierRule mMultiplierRule = nullptr;
    // The class record the statistics start from: the mode's own look-up unless one is given.
    OV::cAsset* FindCreatureClassRecord() const override
    {
        return mpClassRecord ? mpClassRecord : cAppModeEditor::FindCreatureClassRecord();
    }
    OV::cAsset* mpClassRecord = nullptr;
    // The shared model key the content-sharing cache answers (none: unknown) and the models
    // loaded by key: the given model, or none.
    bool FindSharedModelKey(Zo::ResourceKey& key) const override
    {
        if (!mbHasSharedKey)
            return false;
        key = mSharedKey;
        return true;
    }
    bool LoadModelFromKey(const Zo::ResourceKey& key, cEditorModel*& model, uint32_t validation[4]) override
    {
        mLoadedKeys.push_back(key);
        if (mbRealSnapshots)
            return cAppModeEditor::LoadModelFromKey(key, model, validation);
        if (!mpLoadable)
            return false;
        mpLoadable->AddRef();
        model = mpLoadable;
        std::fill(validation, validation + 4, 0u);
        return true;
    }
    bool mbHasSharedKey = false;
    Zo::ResourceKey mSharedKey;
    cEditorModel* mpLoadable = nullptr; // not counted
    std::vector<Zo::ResourceKey> mLoadedKeys;
    void GetHighlightedItems(bool flair, std::vector<uint64_t>& out) const override
    {
        out = flair ? mHighlightedFlair : mHighlightedParts;
    }
    LootInfoBuilder mInfoBuilder = nullptr;
    std::vector<uint64_t> mHighlightedParts;
    std::vector<uint64_t> mHighlightedFlair;
    bool mbHasCreatureData = false;
    cEditorCreatureData mCreatureData;
    std::map<const OV::cAsset*, cEditorCreatureData> mCreatureDataOf; // ReadCreatureDataOf's answers
    std::map<uint32_t, cLootItemAssetData> mItemAssets; // by asset id
    uint64_t mPersona = 1;
    LootPartReader mPartReader = nullptr;
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> mReports;

    std::vector<std::string> mLog;
    cRecordingListener mWeb{mLog, "web"};
    cRecordingListener mFlash{mLog, "flash"};
    cRecordingListener mTriggers{mLog, "triggers"};
    bool mbListeners = true;
    int32_t mIdleRestarts = 0;
    int32_t mIdleChecks = 0;
    int32_t mIdleTimeoutAnswer = 0;
    int32_t mAwayEnds = 0;
    int32_t mActivityCode = 0;
    std::vector<int32_t> mReportedCodes;
    int32_t mClientBudget = 0;
    bool mbFailEnter = false;
    std::map<uint64_t, int32_t> mCosts;
};

inline constexpr uint32_t kConfigGroup = 0x40600100u;

struct GameEditorFixture : ::testing::Test
{
    void SetUp() override
    {
        server.Init();
        mpPreviousServer = Zo::Messaging::SetMessageServer(&server);
        SetMessageManager(&server);
        cheats = new editormodetest::cRecordingCheats;
        cheats->Init();
        cheats->AddListener(&listener);
        SetCheatManager(cheats);
        SetPropertyManager(&properties);
        // The configuration of the game's creature type exists.
        Config();
        manager = new AppModeManager;
        manager->Init();
        mode = new cTestGameEditorMode;
        mode->AddRef();
        server.mpWatched = static_cast<Zo::Messaging::IHandler*>(static_cast<cAppModeEditorBase*>(mode));
        manager->AddMode(&game, kTrundleModeId, "Trundle");
        manager->AddMode(mode, kGameEditorModeId, kGameEditorModeName);
        manager->PostInitializeModes();
        inventory = new LootInventory(&messages.mServer, &loot_test::Catalogue::Find);
        inventory->AddRef();
        inventory->RegisterMessages();
    }
    void TearDown() override
    {
        manager->Shutdown();
        manager->Release();
        mode->Release();
        inventory->Release();
        SetPropertyManager(nullptr);
        SetCheatManager(nullptr);
        cheats->Release();
        SetMessageManager(nullptr);
        Zo::Messaging::SetMessageServer(mpPreviousServer);
        server.Shutdown();
    }

    cPropertyList& Config() { return properties.List(kGameCreatureModelType, kConfigGroup); }
    // Starts an edit of creature 77 of the player, whose items are in the inventory.
    void EnterWithInventory(uint64_t creatureId = 77)
    {
        auto* info = new cGameCreatureInfo;
        info->AddRef();
        info->mCreatureId = creatureId;
        info->SetInventoryOwner(inventory);
        mode->SetCreatureInfo(info);
        info->Release();
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    }
    std::string Run(const char* line)
    {
        listener.mText.clear();
        cheats->ExecuteLine(line);
        return listener.mText;
    }

    editormodetest::cRecordingServer server;
    Zo::Messaging::MessageServer* mpPreviousServer = nullptr;
    testsupport::RecordingListener listener;
    editormodetest::cRecordingCheats* cheats = nullptr;
    UIWindowsTesting::cPropertyListStore properties;
    AppModeManager* manager = nullptr;
    cTestGameEditorMode* mode = nullptr;
    editormodetest::cStandInMode game;
    loot_test::Catalogue catalogue;
    loot_test::Messages messages;
    LootInventory* inventory = nullptr;
};

} // namespace gameeditortest
