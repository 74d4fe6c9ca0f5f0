/*
 * Implements the recording side of the UI, Lua and mode fakes, and swaps the whole set of fakes
 * into the global service slots. Calls from the code under test are logged or stored, while
 * answers come from queues and maps that a test fills beforehand. Flash callbacks live in one map
 * keyed by full name, which registration, movie loading and test-driven calls share. The
 * constructors save what was published before they publish their own objects, and the destructors
 * put it back, so nested instances must be destroyed in reverse order of construction.
 */
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/states/tests/support/FakeLua.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"

#include "app/kernel/AppServiceTables.h"

std::string DescribeInput(const char* who, const cInputEvent& event)
{
    // The names are indexed directly by the event kind, so their order must match the kind values
    // and a kind must lie in 0 to 6. With who "flash", kind 1 and code 13, the text is
    // "flash.keydown 13".
    static const char* const kKinds[] = {"notify", "keydown", "keyup", "mousedown", "mouseup", "mousemove", "wheel"};
    return std::string(who) + "." + kKinds[event.mKind] + " " + std::to_string(event.mCode);
}

bool cFakeFlashUI::OnInput(const cInputEvent& event)
{
    mLog.Add(DescribeInput("flash", event));
    return mHandles;
}

bool cFakeFlashUI::RegisterCallback(void* target, const char* fullName, FlashCallback fn)
{
    // emplace never overwrites: registering a name twice returns false and keeps the first target
    // and function.
    return mCallbacks.emplace(fullName, std::make_pair(target, fn)).second;
}

bool cFakeFlashUI::UnregisterCallback(const char* fullName)
{
    return mCallbacks.erase(fullName) == 1;
}

bool cFakeFlashUI::Invoke(const char* movie, const char* method, const std::vector<std::u16string>& arguments)
{
    // Kept twice: the argument lists go to mInvokes, where InvokesOf finds them by "movie.method",
    // while the shared log gets the name only, to show the order among other calls.
    mInvokes.push_back({std::string(movie) + "." + method, arguments});
    mLog.Add("flash.invoke " + std::string(movie) + "." + method);
    return true;
}

bool cFakeFlashUI::CallCallback(const std::string& fullName, const std::vector<std::u16string>& arguments)
{
    auto found = mCallbacks.find(fullName);
    if (found == mCallbacks.end())
        return false;
    // The target given at registration is handed back as the first argument. The entry stays in
    // the map, so the same callback can be called again.
    found->second.second(found->second.first, arguments);
    return true;
}

int32_t cFakeLuaThread::Resume()
{
    mLog.Add("lua.resume " + std::to_string(mHandle));
    // With no scripted result left the thread yields, so an unscripted thread never finishes by
    // itself. Scripted results are consumed one per resume, in order.
    if (mResults.empty())
        return kYielded;
    const int32_t result = mResults.front();
    mResults.pop_front();
    return result;
}

void cFakeLuaThread::Release()
{
    // Only marks the thread. The object stays in the system's map, so a test can still inspect it
    // through Thread().
    mReleased = true;
    mLog.Add("lua.release " + std::to_string(mHandle));
}

ILuaThread* cFakeLuaSystem::CreateThread(int32_t kind)
{
    mLastKind = kind;
    const uint32_t handle = mNextHandle++;
    // Each thread is held by a unique_ptr, so the raw pointer returned stays valid while further
    // threads are added.
    mThreads[handle] = std::make_unique<cFakeLuaThread>(mLog, handle);
    return mThreads[handle].get();
}

ILuaThread* cFakeLuaSystem::FindThread(uint32_t handle)
{
    cFakeLuaThread* thread = Thread(handle);
    // A released thread looks gone to the code under test, although Thread() still returns it.
    return thread && !thread->mReleased ? thread : nullptr;
}

cFakeLuaThread* cFakeLuaSystem::Thread(uint32_t handle)
{
    auto found = mThreads.find(handle);
    return found == mThreads.end() ? nullptr : found->second.get();
}

// The initialiser copies the entire table before the body changes any entry, so the destructor can
// restore it with one assignment.
cFakeNeighbours::cFakeNeighbours() : mSaved(gNeighbourServices)
{
    mClient.mpCamera = &mCamera;
    gNeighbourServices.mGameClient = &mClient;
    gNeighbourServices.mGameModule = &mModule;
    gNeighbourServices.mOnline = &mTransport;
    gNeighbourServices.mOnlinePlatform = &mPlatform;
    gNeighbourServices.mGameUI = &mUI;
    gNeighbourServices.mGameGraphics = &mGraphics;
    gNeighbourServices.mScriptUIInput = &mScriptUI;
    gNeighbourServices.mNavigation = &mNavigation;
    gNeighbourServices.mMovieManager = &mMovies;
    gNeighbourServices.mWebServices = &mWeb;
    mSavedSharing = GetSeedvaultClient();
    // The previous client is kept as an untyped pointer, so the cast to the interface matters: it
    // fixes which base address is stored in the slot.
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mSharing));
    mClient.mpSimulator = &mSimulator;
    gNeighbourServices.mMaterials = &mMaterials;
    gNeighbourServices.mBlockData = &mBlockData;
    gNeighbourServices.mRenderFeatures = &mRenderFeatures;
    mSavedCursors = GetCursorManager();
    SetCursorManager(static_cast<ICursorManager*>(&mCursors));
    gNeighbourServices.mLootRules = &mLoot;
    gNeighbourServices.mLevelClient = &mLevel;
    gNeighbourServices.mLevelUI = &mLevelUI;
    gNeighbourServices.mReplayClient = &mReplay;
    gNeighbourServices.mDebugText = &mDebugText;
    gNeighbourServices.mUILayouts = &mLayouts;
    gNeighbourServices.mSoundSystem = &mSound;
    gNeighbourServices.mEditor = &mEditor;
}

cFakeNeighbours::~cFakeNeighbours()
{
    // The body runs before the members are destroyed, so the slots stop pointing at the fakes
    // while these still exist.
    SetCursorManager(mSavedCursors);
    gNeighbourServices = mSaved;
    SetSeedvaultClient(mSavedSharing);
}

bool cFakeFlashUI::LoadMovie(const char* file, const char* instance, int32_t depth, FlashCallback onLoaded,
                             void* target)
{
    mLog.Add("flash.load " + std::string(file) + " " + instance + " " + std::to_string(depth));
    // Assignment replaces an earlier entry, unlike RegisterCallback, so loading an instance again
    // installs the new completion callback. Nothing is called until the test runs CompleteLoad.
    mCallbacks[std::string(instance) + ".OnLoadComplete"] = {target, onLoaded};
    return true;
}

void cFakeFlashUI::UnloadMovie(const char* instance)
{
    mLog.Add("flash.unload " + std::string(instance));
    mCallbacks.erase(std::string(instance) + ".OnLoadComplete");
}

bool cFakeFlashUI::InvokeForNumbers(const char* movie, const char* method, const std::vector<const char*>& members,
                                    std::vector<double>& values)
{
    Invoke(movie, method, {});
    // Old contents are dropped, then one value is added per requested member in the same order. A
    // member missing from mNumbers gives 0.0, so the result is always as long as the request.
    values.clear();
    for (const char* member : members)
    {
        auto found = mNumbers.find(member);
        values.push_back(found == mNumbers.end() ? 0.0 : found->second);
    }
    return true;
}

bool cFakeFlashUI::CompleteLoad(const std::string& instance, const std::vector<std::u16string>& values)
{
    // Returns false if the instance was never loaded or has been unloaded, since UnloadMovie
    // erases this entry.
    return CallCallback(instance + ".OnLoadComplete", values);
}

std::vector<std::vector<std::u16string>> cFakeFlashUI::InvokesOf(const std::string& name) const
{
    std::vector<std::vector<std::u16string>> found;
    for (const auto& invoke : mInvokes)
        if (invoke.first == name)
            found.push_back(invoke.second);
    return found;
}


namespace {
constexpr uint32_t kFakeCameraModeId = 0xCA3E0000;
}

cFakeCameraMode::cFakeCameraMode(cCallLog& log)
    : mLog(log), mpManager(new AppModeManager()), mpSavedManager(GetModeManager())
{
    // The mode must be added before it can be selected by the same id, and the manager is
    // published only once the mode is current.
    mpManager->AddMode(this, kFakeCameraModeId, "cameras");
    mpManager->SetModeById(kFakeCameraModeId);
    SetModeManager(mpManager);
}

cFakeCameraMode::~cFakeCameraMode()
{
    // The old manager is published again before this one is released, so the global slot never
    // refers to a released manager.
    SetModeManager(mpSavedManager);
    mpManager->Release();
}
