#pragma once
// Every fake neighbour of the front end, sharing one call log, published in the neighbour
// table for the lifetime of the object (the table is restored afterwards). The game module,
// navigation and web services record their calls too; the content-sharing client is published
// in the App's UI service table.

#include "ai/INavigation.h"
#include "app/shell/patch/IPatchServices.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/CallLog.h"
#include "app/shell/states/tests/support/FakeFlashUI.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "app/shell/states/tests/support/FakeGraphics.h"
#include "app/shell/states/tests/support/FakeLevelClient.h"
#include "app/shell/states/tests/support/FakeMovieManager.h"
#include "app/shell/states/tests/support/FakeTransport.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "app/shell/states/tests/support/FakeReplay.h"
#include "app/shell/states/tests/support/FakeEditor.h"
#include "src/online/IGameModule.h"
#include "web/IWebServices.h"
#include "app/script/modes/IAppMode.h"
#include "app/script/modes/IModeCameras.h"
#include "graphics/core/IMaterialManager.h"
#include "bake/IBlockDataManager.h"
#include "app/kernel/assets/ICursorManager.h"
#include "graphics/core/IRenderFeatures.h"
#include "gameplay/ILootRules.h"

#include <cstdio>

#include <map>
#include <string>
#include <vector>

// Logs only that startup and teardown happened and when, relative to the other fakes on the same
// log.
class cFakeGameModule final : public IGameModule
{
public:
    explicit cFakeGameModule(cCallLog& log) : mLog(log) {}
    void Start() override { mLog.Add("module.start"); }
    void Teardown() override { mLog.Add("module.teardown"); }

private:
    cCallLog& mLog;
};

class cFakeNavigation final : public INavigation
{
public:
    explicit cFakeNavigation(cCallLog& log) : mLog(log) {}
    // The time is logged in whole milliseconds, cut off rather than rounded: 0.25 gives
    // "nav.update 250" and 0.0625 gives "nav.update 62".
    void UpdateNavigation(float seconds) override { mLog.Add("nav.update " + std::to_string(int(seconds * 1000.0f))); }

private:
    cCallLog& mLog;
};

// The content-sharing client as a recorder of the account it was given.
class cFakeSeedvaultClient final : public ISeedvaultClient
{
public:
    bool SetProductName(const char*) override { return true; }
    void SetMode(uint32_t) override {}
    // Reports each job as refused and keeps no pointer to it, so ownership stays with the caller.
    bool SubmitJob(ISeedvaultJob*) override { return false; }
    void SetPatching(bool) override {}
    void SetAccount(const std::string& name, const std::string& password) override
    {
        // Each call appends, so a repeated account shows up as a second entry and the last one is
        // at the back.
        mAccounts.push_back({name, password});
    }

    std::vector<std::pair<std::string, std::string>> mAccounts;
};

class cFakeMaterialManager final : public IMaterialManager
{
public:
    explicit cFakeMaterialManager(cCallLog& log) : mLog(log) {}
    bool SetMaterialParameter(uint32_t materialId, uint32_t parameterId, float value) override
    {
        char text[64];
        // Ids are padded to eight hex digits and the value uses the shortest %g form: ids 1 and 2
        // with value 0.5 give "material 00000001 00000002 0.5".
        std::snprintf(text, sizeof text, "material %08x %08x %g", materialId, parameterId, double(value));
        mLog.Add(text);
        return true;
    }

private:
    cCallLog& mLog;
};

// A mode with cameras, made current in a mode manager published for the lifetime of the
// object (the previous one is restored afterwards).
class cFakeCameraMode final : public IAppMode, public IModeCameras
{
public:
    explicit cFakeCameraMode(cCallLog& log);
    ~cFakeCameraMode() override;
    int32_t AddRef() override { return ++mRefCount; }
    // Counts but never deletes, so a mode manager that drops its reference can't destroy an object
    // whose lifetime belongs to the test.
    int32_t Release() override { return --mRefCount; }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    bool Enter() override { return true; }
    void Exit() override {}
    void TakeCameraName(uint32_t nameValue) override { mLog.Add("mode.cameraName " + cFakeGameClient::Hex(nameValue)); }
    void SetCameraManagerState(int32_t state) override { mLog.Add("mode.cameraState " + std::to_string(state)); }

private:
    cCallLog& mLog;
    int32_t mRefCount = 1;
    // Created by the constructor and released by the destructor through its own reference count,
    // not deleted directly.
    AppModeManager* mpManager;
    // The manager that was published before this one, held untyped and only handed back on
    // destruction.
    void* mpSavedManager;
};

// Loot counts as a recorder: the count is the level index times 10 plus the chain position.
class cFakeLootRules final : public ILootRules
{
public:
    int32_t GetLootCount(int32_t levelIndex, int32_t tier, bool bonus, int32_t chainPosition) override
    {
        // All four arguments are recorded, including the tier and bonus that don't affect the
        // result. Level 3, tier 1, no bonus, position 2 is kept as "3 1 0 2".
        mCalls.push_back(std::to_string(levelIndex) + " " + std::to_string(tier) + " " + std::to_string(bonus) + " " +
                         std::to_string(chainPosition));
        // Level 3 at position 2 gives 32, so a test can tell which arguments were used. This is
        // unique only for positions 0 to 9: level 1 at position 10 and level 2 at position 0 both
        // give 20.
        return levelIndex * 10 + chainPosition;
    }
    std::vector<std::string> mCalls;
};

// Owns all the fakes by value. The service slots hold plain pointers to these members, so the
// object must outlive any code that still uses the services.
class cFakeNeighbours
{
public:
    cFakeNeighbours();
    ~cFakeNeighbours();
    // Copying is disabled because the slots point at the members of one particular object, and a
    // second destructor would restore the saved services again.
    cFakeNeighbours(const cFakeNeighbours&) = delete;
    cFakeNeighbours& operator=(const cFakeNeighbours&) = delete;

    // Declared first on purpose: the fakes below keep a reference or pointer to it, and members
    // are destroyed in reverse order, so the log outlives them.
    cCallLog mLog;
    cFakeGameClient mClient{mLog};
    cFakeCameraController mCamera{mLog};
    cFakeTransport mTransport{mLog};
    cFakeOnlinePlatform mPlatform{mLog};
    cFakeGameUI mUI{mLog};
    cFakeScriptUIInput mScriptUI{mLog};
    cFakeGameGraphics mGraphics{mLog};
    cFakeMovieManager mMovies{mLog};
    cFakeGameModule mModule{mLog};
    cFakeNavigation mNavigation{mLog};
    cFakeWebServices mWeb;
    cFakeClientSimulator mSimulator{mLog};
    cFakeMaterialManager mMaterials{mLog};
    cFakeLootRules mLoot;
    cFakeLevelClient mLevel{mLog};
    cFakeLevelUI mLevelUI{mLog};
    cFakeCursors mCursors{&mLog};


    // The block data manager with scripted queued work, and the render feature flags.
    class cFakeBlockData final : public IBlockDataManager
    {
    public:
        explicit cFakeBlockData(cCallLog& log) : mLog(log) {}
        bool HasQueuedWork() override { return mQueuedWork; }
        void CancelRequestGroup(uint32_t group) override { mLog.Add("blocks.cancel " + cFakeGameClient::Hex(group)); }
        uint32_t GetLastBakeId() override { return 0; }
        // Set by the test. CancelRequestGroup doesn't clear it, so code that waits for the queue
        // to drain goes on waiting until the test changes it.
        bool mQueuedWork = false;

    private:
        cCallLog& mLog;
    };
    class cFakeRenderFeatures final : public IRenderFeatures
    {
    public:
        explicit cFakeRenderFeatures(cCallLog& log) : mLog(log) {}
        void SetFeatureFlags(int32_t feature, uint32_t bits) override
        {
            // Both numbers are decimal, so feature 2 with bits 0x10 is logged as "render.set 2
            // 16". No flag state is kept; a test checks the set and clear lines.
            mLog.Add("render.set " + std::to_string(feature) + " " + std::to_string(bits));
        }
        void ClearFeatureFlags(int32_t feature, uint32_t bits) override
        {
            mLog.Add("render.clear " + std::to_string(feature) + " " + std::to_string(bits));
        }

    private:
        cCallLog& mLog;
    };
    cFakeBlockData mBlockData{mLog};
    cFakeRenderFeatures mRenderFeatures{mLog};

private:
    // A full copy of the table as it was before this object published itself, so entries it never
    // touches are restored as well.
    cNeighbourServices mSaved;
    // Cursors and content sharing have their own slots outside the neighbour table, so each needs
    // its own saved pointer.
    void* mSavedCursors = nullptr;

public:
    cFakeSeedvaultClient mSharing;

private:
    void* mSavedSharing = nullptr;

public:
    // Replays and the editor.
    cFakeReplayClient mReplay{mLog};
    cFakeDebugText mDebugText;
    cFakeUILayouts mLayouts{mLog};
    cFakeSoundSystem mSound{mLog};
    cFakeEditor mEditor{mLog};
};
