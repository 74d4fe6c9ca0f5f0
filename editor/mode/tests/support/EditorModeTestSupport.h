#pragma once
// The editor mode under test: a subclass of the common mode that records the set-up operations
// it runs, keeps model snapshots as the model's name (so an undo shows which step came back) and
// runs on its own clock; a message server that records the handler registrations of the mode; a
// cheat manager that records the removals; and the fixture that installs them with a property
// store and a real mode manager, where a stand-in game mode is registered too.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/NullTool.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "app/script/modes/ICameraManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "app/shell/TrundleMode.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <functional>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace editormodetest {

class cNameSnapshot final : public cEditorModelSnapshot
{
public:
    explicit cNameSnapshot(std::u16string name, uint32_t marker = 0) : mName(std::move(name)), mMarker(marker) {}
    std::u16string mName;
    // A value of the model that a redo brings back with the step (the name it keeps).
    uint32_t mMarker;
};

class cTestEditorMode : public cAppModeEditorBase
{
public:
    void ReadEditorConfig() override
    {
        mLog.push_back("ReadEditorConfig");
        cAppModeEditorBase::ReadEditorConfig();
    }
    void SetupSceneEffects() override { mLog.push_back("SetupSceneEffects"); }
    void InitializeUI() override
    {
        mLog.push_back("InitializeUI");
        if (mbRealUI)
            cAppModeEditorBase::InitializeUI();
    }
    // The base's screen set-up runs (else only logged).
    bool mbRealUI = false;
    void BuildPalettes() override
    {
        mLog.push_back("BuildPalettes");
        if (mbRealPalettes)
            cAppModeEditorBase::BuildPalettes();
    }
    IUIWindow* GetScreenElement(uint32_t elementId) const override
    {
        ++mScreenLookups;
        const auto found = mScreenWindows.find(elementId);
        return found == mScreenWindows.end() ? nullptr : found->second;
    }
    // The base's palettes are built (else only logged), on these windows of the screen.
    bool mbRealPalettes = false;
    std::map<uint32_t, IUIWindow*> mScreenWindows;
    // How many times the screen was searched for an element.
    mutable int mScreenLookups = 0;
    void SetupCameraControls() override
    {
        mLog.push_back("SetupCameraControls");
        cAppModeEditorBase::SetupCameraControls();
    }
    void CreateEditorHelpers() override
    {
        mLog.push_back("CreateEditorHelpers");
        cAppModeEditorBase::CreateEditorHelpers();
    }
    void CreateRollovers() override
    {
        mLog.push_back("CreateRollovers");
        cAppModeEditorBase::CreateRollovers();
    }
    void RegisterCheats() override
    {
        mLog.push_back("RegisterCheats");
        cAppModeEditorBase::RegisterCheats();
    }

    using cAppModeEditorBase::mbCopyPress;
    using cAppModeEditorBase::mSaveState;
    using cAppModeEditorBase::mbCursorStale;
    using cAppModeEditorBase::mIdleElapsed;
    using cAppModeEditorBase::mbPreviewInstanceOption;
    using cAppModeEditorBase::mbBuildModeInstances;
    using cAppModeEditorBase::MakePreviewWorldForEdit;
    using cAppModeEditorBase::mbPaintPaletteShown;
    using cAppModeEditorBase::mbStillClick;
    using cAppModeEditorBase::mpCurrentTool;
    using cAppModeEditorBase::mpSpinePhysics;
    using cAppModeEditorBase::mLastMouseEvent;
    using cAppModeEditorBase::mPressX;
    using cAppModeEditorBase::mPressY;
    using cAppModeEditorBase::mSettings;
    using cAppModeEditorBase::mSubMode;
    using cAppModeEditorBase::mbModified;
    using cAppModeEditorBase::mbLoadedShared;
    using cAppModeEditorBase::mbOrigin;
    using cAppModeEditorBase::PushUndo;

    std::vector<std::string> mLog;
    bool mbFailWrites = false;
    // The snapshots are the mode's own model data records.
    bool mbRealSnapshots = false;
    uint64_t mNow = 1000;

protected:
    cEditorModelSnapshot* WriteModelSnapshot(cEditorModel& model) override
    {
        if (mbRealSnapshots)
            return cAppModeEditorBase::WriteModelSnapshot(model);
        if (mbFailWrites)
            return nullptr;
        return new cNameSnapshot(model.GetName(), model.mZCorpScore);
    }
    cEditorModel* ReadModelSnapshot(const cEditorModelSnapshot& snapshot) override
    {
        if (mbRealSnapshots)
            return cAppModeEditorBase::ReadModelSnapshot(snapshot);
        auto* model = new cEditorModel;
        model->AddRef();
        model->SetName(static_cast<const cNameSnapshot&>(snapshot).mName.c_str());
        model->mZCorpScore = static_cast<const cNameSnapshot&>(snapshot).mMarker;
        return model;
    }
    uint64_t ReadClock() override { return mNow; }
    void GetModelMeasures(int32_t& m1, int32_t& m2, int32_t& m3, float& m4, int32_t& m5) override
    {
        m1 = mMeasures[0];
        m2 = mMeasures[1];
        m3 = mMeasures[2];
        m4 = mComplexity;
        m5 = mMeasures[3];
    }

    bool LoadModelFromKey(const Zo::ResourceKey& key, cEditorModel*& model, uint32_t validation[4]) override
    {
        mLoadedKeys.push_back(key);
        if (!mpLoadable)
            return cAppModeEditorBase::LoadModelFromKey(key, model, validation);
        mpLoadable->AddRef();
        model = mpLoadable;
        std::copy(std::begin(mLoadValidation), std::end(mLoadValidation), validation);
        return true;
    }

public:
    // The stored models the console can reach: key and model type; every question is kept.
    bool ReadModelResource(const Zo::ResourceKey& key, uint32_t& modelType, const uint32_t*,
                           uint32_t* validation) override
    {
        mResourceQueries.push_back(key);
        for (const auto& [stored, type] : mModelResources)
            if (stored == key)
            {
                modelType = type;
                if (validation)
                    std::copy(std::begin(mResourceValidation), std::end(mResourceValidation), validation);
                return true;
            }
        return false;
    }
    std::vector<std::pair<Zo::ResourceKey, uint32_t>> mModelResources;
    std::vector<Zo::ResourceKey> mResourceQueries;
    uint32_t mResourceValidation[4] = {};
    // The pointer ray every screen point gives: from mRayOrigin to mRayEnd.
    bool GetPickRay(float, float, float origin[3], float end[3]) override
    {
        if (!mbHasRay)
            return false;
        std::copy(std::begin(mRayOrigin), std::end(mRayOrigin), origin);
        std::copy(std::begin(mRayEnd), std::end(mRayEnd), end);
        return true;
    }
    // With mbRecordTools every request is kept and answered by a tool that swallows the gesture.
    cEditorTool* MakeTool(const cEditorToolRequest& request) override
    {
        if (mToolMaker)
            if (cEditorTool* made = mToolMaker(request))
                return made;
        if (!mbRecordTools)
            return cAppModeEditorBase::MakeTool(request);
        mToolRequests.push_back(request);
        auto* tool = new cNullTool;
        tool->AddRef();
        return tool;
    }
    void PlaySound(uint32_t soundId) override { mSounds.push_back(soundId); }
    bool IsButtonDown(int32_t) const override { return mbButtonDown; }
    // The mode's own answer, from the window layer's key state.
    bool WindowButtonDown(int32_t button) const { return cAppModeEditorBase::IsButtonDown(button); }
    // The pointer where mPointer says, when mbPointerKnown.
    bool GetPointerPosition(int32_t& x, int32_t& y) const override
    {
        if (!mbPointerKnown)
            return false;
        x = mPointer[0];
        y = mPointer[1];
        return true;
    }
    bool mbPointerKnown = false;
    // The common mode's own look-up of the pointer on the main window.
    bool GetMainWindowPointer(int32_t& x, int32_t& y) const { return cAppModeEditorBase::GetPointerPosition(x, y); }
    int32_t mPointer[2] = {0, 0};
    int32_t GetViewerPendingWork() const override { return mPendingWork; }
    bool ApplyPreviewHeading(float heading) override
    {
        if (mpPreviewWorldToMake)
            return cAppModeEditorBase::ApplyPreviewHeading(heading);
        if (!mbPreviewInstance)
            return false;
        mHeadings.push_back(heading);
        return true;
    }
    // Dropped files: each path asked for, answered with mDroppedBytes.
    bool ReadDroppedFile(const std::string& path, std::vector<uint8_t>& bytes) override
    {
        mDroppedPaths.push_back(path);
        bytes = mDroppedBytes;
        return mbDroppedReadable;
    }
    std::vector<std::string> mDroppedPaths;
    std::vector<uint8_t> mDroppedBytes;
    bool mbDroppedReadable = true;
    void LeaveSubMode(int32_t next) override
    {
        mSubModeLog.push_back("leave " + std::to_string(mSubMode) + " for " + std::to_string(next));
        cAppModeEditorBase::LeaveSubMode(next);
    }
    void EnterSubMode(int32_t previous) override
    {
        mSubModeLog.push_back("enter " + std::to_string(mSubMode) + " from " + std::to_string(previous));
        cAppModeEditorBase::EnterSubMode(previous);
    }
    std::vector<std::string> mSubModeLog;
    bool ApplyPaintTemplateColour(int32_t slot, const float* colour, bool fromPalette) override
    {
        if (mbRealTemplateColour)
            return cAppModeEditorBase::ApplyPaintTemplateColour(slot, colour, fromPalette);
        if (!mbHasPaintTemplate)
            return false;
        mTemplateSlots.push_back(slot);
        return true;
    }
    bool mbRealTemplateColour = false;
    const cPaletteItemRecord* GetPickedPaintItem() const override { return mpPickedPaintItem; }
    const cPaletteItemRecord* mpPickedPaintItem = nullptr;
    void PostSoundCommand(uint32_t eventId, float value) override { mSoundCommands.push_back({eventId, value}); }
    bool mbHasPaintTemplate = false;
    std::vector<int32_t> mTemplateSlots;
    std::vector<std::pair<uint32_t, float>> mSoundCommands;
    bool GetCurrentPaint(RigblockPaint& out) const override
    {
        if (!mbHasPaint)
            return false;
        out = mPaint;
        return true;
    }
    bool mbHasPaint = false;
    RigblockPaint mPaint;
    // The preview world Enter makes (null: none) and what the App tells of idling and pointer.
    IEditorPreviewWorld* MakePreviewWorld() override { return mpPreviewWorldToMake; }
    bool IsIdleFeatureOn() const override { return mbIdleFeature; }
    bool IsPointerInWindow() const override { return mbPointerInWindow; }
    IEditorPreviewWorld* mpPreviewWorldToMake = nullptr;
    // Counts the model pass's draws of the main viewer (the edited model's own parts).
    void DrawMainViewer(IViewer* viewer, IViewer* const* viewers) override
    {
        ++mMainDraws;
        cAppModeEditorBase::DrawMainViewer(viewer, viewers);
    }
    int32_t mMainDraws = 0;
    // Holds the model (one reference) as the save's copy.
    void SetSavedCopyForTest(cEditorModel* model)
    {
        if (model)
            model->AddRef();
        if (mpSavedCopy)
            mpSavedCopy->Release();
        mpSavedCopy = model;
    }
    bool mbIdleFeature = true;
    bool mbPointerInWindow = true;
    bool mbButtonDown = true;
    int32_t mPendingWork = 0;
    bool mbPreviewInstance = true;
    std::vector<float> mHeadings;
    bool mbRecordTools = false;
    // Makes the tool of a request first (null: the mode's own choice goes on), counted once.
    std::function<cEditorTool*(const cEditorToolRequest&)> mToolMaker;
    std::vector<cEditorToolRequest> mToolRequests;
    std::vector<uint32_t> mSounds;
    // The skins given here, else the mode's own (the save services' live set).
    IPartSkins* GetLiveSkins() const override { return mpSkins ? mpSkins : cAppModeEditorBase::GetLiveSkins(); }
    bool HasLiveMainSkin() const override { return mpSkins && mbMainSkin; }
    bool mbHasRay = true;
    float mRayOrigin[3] = {0, -10, 0};
    float mRayEnd[3] = {0, 90, 0};
    IPartSkins* mpSkins = nullptr;
    bool mbMainSkin = false;

    // The model a load gives (null: the load fails) and its validation words.
    cEditorModel* mpLoadable = nullptr;
    uint32_t mLoadValidation[4] = {};
    std::vector<Zo::ResourceKey> mLoadedKeys;
    int32_t mMeasures[4] = {}; // M1, M2, M3, M5
    float mComplexity = 0.0f;  // M4

    // The editor screen's drag state (absent: no screen) and the window manager's capture.
    bool GetScreenDragState(bool& dragging) const override
    {
        dragging = mbScreenDragging;
        return mbScreenPresent;
    }
    bool HasMouseCapture() const override { return mbMouseCaptured; }
    bool mbScreenPresent = false;
    bool mbScreenDragging = false;
    bool mbMouseCaptured = false;
    void SetCursorFlags(uint32_t flags) { mCursorFlags = flags; }
    void SetSubModeValue(int32_t subMode) { mSubMode = subMode; }
    bool IsHighlightFlagA() const { return mbHighlightFlagA != 0; }
    bool IsCursorStale() const { return mbCursorStale != 0; }
    void SetCursorStale() { mbCursorStale = 1; }
};

// Records which ids the mode registered and removed, in order.
class cRecordingServer final : public Zo::Messaging::MessageServer
{
public:
    using Zo::Messaging::MessageServer::AddHandler;
    using Zo::Messaging::MessageServer::RemoveHandler;
    bool AddHandler(Zo::Messaging::IHandler* handler, uint32_t messageId) override
    {
        if (handler == mpWatched)
            mAdded.push_back(messageId);
        return Zo::Messaging::MessageServer::AddHandler(handler, messageId);
    }
    bool RemoveHandler(Zo::Messaging::IHandler* handler, uint32_t messageId, int32_t priority) override
    {
        if (handler == mpWatched)
        {
            mRemoved.push_back(messageId);
            if (mpLog)
                mpLog->push_back("registration");
        }
        return Zo::Messaging::MessageServer::RemoveHandler(handler, messageId, priority);
    }
    Zo::Messaging::IHandler* mpWatched = nullptr;
    // With a log, each removal of the watched handler is written into it too.
    std::vector<std::string>* mpLog = nullptr;
    std::vector<uint32_t> mAdded;
    std::vector<uint32_t> mRemoved;
};

class cRecordingCheats final : public CheatManager
{
public:
    void UnregisterCommand(const char* name) override
    {
        mRemoved.push_back(name);
        CheatManager::UnregisterCommand(name);
    }
    std::vector<std::string> mRemoved;
};

// Cameras that take the mode manager's life-cycle calls and select any camera; the tests'
// cameras derive from it and record what they look at.
class cStubCameras : public ICameraManager
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool Initialize(const char*) override { return true; }
    bool Shutdown() override { return true; }
    void SetViewer(IViewer*) override {}
    bool SelectCameraByHash(uint32_t) override { return true; }
    int32_t mRefCount = 0;
};

// A mode that counts how often it is entered and runs the exit step it is given, if any.
class cStandInMode final : public IAppMode
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    bool Enter() override
    {
        ++mEnters;
        return true;
    }
    void Exit() override
    {
        if (mOnExit)
            mOnExit();
    }
    int32_t mRefCount = 0;
    int32_t mEnters = 0;
    std::function<void()> mOnExit;
};

inline constexpr uint32_t kEditorsModeId = 0x00DBDBA1u;
inline constexpr uint32_t kConfigGroup = 0x40600100u;

struct EditorModeFixture : ::testing::Test
{
    void SetUp() override
    {
        server.Init();
        mpPreviousServer = Zo::Messaging::SetMessageServer(&server);
        SetMessageManager(&server);
        cheats = new cRecordingCheats;
        cheats->Init();
        cheats->AddListener(&listener);
        SetCheatManager(cheats);
        SetPropertyManager(&properties);
        manager = new AppModeManager;
        manager->Init();
        mode = new cTestEditorMode;
        mode->AddRef();
        server.mpWatched = static_cast<Zo::Messaging::IHandler*>(mode);
        manager->AddMode(&game, kTrundleModeId, "Trundle");
        manager->AddMode(mode, kEditorsModeId, "Editors");
        manager->PostInitializeModes();
        server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgEditorCreationSaved);
        server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), cAppModeEditorBase::kMsgSetAppMode);
    }
    void TearDown() override
    {
        manager->Shutdown();
        manager->Release();
        mode->Release();
        server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgEditorCreationSaved,
                             Zo::Messaging::kPriorityAny);
        server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), cAppModeEditorBase::kMsgSetAppMode,
                             Zo::Messaging::kPriorityAny);
        SetPropertyManager(nullptr);
        SetCheatManager(nullptr);
        cheats->Release();
        SetMessageManager(nullptr);
        Zo::Messaging::SetMessageServer(mpPreviousServer);
        server.Shutdown();
    }

    // The configuration list of the base mode's model type.
    cPropertyList& Config() { return properties.List(cAppModeEditorBase::kBaseModelTypeId, kConfigGroup); }
    static void SetFloat(cPropertyList& list, uint32_t id, float value) { list.SetProperty(id, ZoVariant(value)); }
    static void SetKey(cPropertyList& list, uint32_t id, uint32_t instance, uint32_t type, uint32_t group)
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{instance, type, group}});
        list.SetProperty(id, key);
    }
    // Runs a console line and answers what the console printed.
    std::string Run(const char* line)
    {
        listener.mText.clear();
        cheats->ExecuteLine(line);
        return listener.mText;
    }

    cRecordingServer server;
    Zo::Messaging::MessageServer* mpPreviousServer = nullptr;
    testsupport::RecordingListener listener;
    testsupport::MessageRecorder recorder;
    cRecordingCheats* cheats = nullptr;
    UIWindowsTesting::cPropertyListStore properties;
    AppModeManager* manager = nullptr;
    cTestEditorMode* mode = nullptr;
    cStandInMode game;
};

} // namespace editormodetest
