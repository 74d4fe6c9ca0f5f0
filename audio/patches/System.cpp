/*
 * Owns the patch engine as a single System object and drives it. CreateSingleton builds it in
 * memory from the caller's allocator and runs Initialise, which sets up symbols, pools, assets and
 * instances before the classes that depend on them; DestroySingleton runs Shutdown and then the
 * destructor. Between the two, each update sets the logical time, runs the tasks, then the pending
 * callbacks, then the clocks. The remaining methods form the outer interface: they turn hashes and
 * ids into symbols and instances and hand the work to the managers.
 */
#include "audio/patches/System.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/ControlObjects.h"
#include "audio/patches/GameEventObjects.h"
#include "audio/patches/Instance.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/VoiceHost.h"
#include "audio/patches/VoicePlayer.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include <algorithm>
#include <new>

namespace ZoPd {

namespace {

// Set before Initialise runs and cleared only after the destructor, so GetSingleton and
// GetVoiceHost also answer during set-up and shutdown.
System* gSystem = nullptr;

} // namespace

// ---- allocator adapter -----------------------------------------------------------------------

void* AllocatorAdapter::Alloc(size_t size, const char* name, int, size_t alignment, size_t alignmentOffset)
{
    // Without a parent every request fails with null, which Initialise uses to switch overflow
    // off. A null name falls back to the adapter's own tag, and the caller's third argument is not
    // passed on.
    return mpParent ? mpParent->Alloc(size, name ? name : mpTag, 1, alignment, alignmentOffset) : nullptr;
}

void* AllocatorAdapter::Alloc(size_t size, const char* name, int)
{
    return mpParent ? mpParent->Alloc(size, name ? name : mpTag, 1) : nullptr;
}

void AllocatorAdapter::Free(void* block, size_t)
{
    if (mpParent && block)
        mpParent->Free(block, 0);
}

SystemConfiguration GameConfiguration(Zo::ICoreAllocator* allocator, VoiceHost* host, SymbolHashFunction hashFunction)
{
    SystemConfiguration c;
    c.allocator = allocator;
    c.instanceCapacity = 128;
    c.callbackCapacity = 1024;
    c.eventCapacity = 128;
    c.bindingCapacity = 256;
    c.symbolCapacity = 256;
    c.symbolBufferBytes = 8192;
    // No overflow allocator is set here, so with this flag CreateSingleton lets the main allocator
    // serve as overflow too.
    c.useOverflow = 1;
    c.replaceBundles = 1;
    c.voiceParameters = 32;
    c.host = host;
    c.hashFunction = hashFunction;
    return c;
}

// ---- the singleton ---------------------------------------------------------------------------

System::System(Zo::ICoreAllocator* allocator, VoiceHost* host)
    : mSystemAllocator(allocator, "ZoPd/System"),
      mOverflowAllocator(nullptr, "ZoPd/SystemOverflow"),
      mpPreviousPdAllocator(SetPdAllocator(&mSystemAllocator)),
      mpHost(host),
      mTasks(tPdStlAllocator<ISystemTask*>("ZoPd/TaskList"))
{
    // The callback pool and the instance manager are reached through globals. They are installed
    // here but stay unusable until Initialise has given them memory.
    SetCallbackPool(&mCallbacks);
    InstanceManager::Install(&mInstances);
}

System::~System()
{
    // Everything that holds memory is emptied while the allocator adapters still exist and the
    // engine's allocator is still installed.
    mTasks.clear();
    mInstances.Release();
    mEvents.Release();
    mCallbacks.Release();
    mSymbols.Release();
    InstanceManager::Install(nullptr);
    // The global is cleared only if it still points to this object's pool, so a pool installed by
    // someone else in the meantime stays in place. The symbol table below is treated the same way.
    if (GetCallbackPool() == &mCallbacks)
        SetCallbackPool(nullptr);
    if (GetSymbolTable() == &mSymbols)
        SetSymbolTable(nullptr);
    // Comes last in the body, so that the releases above still go to the allocator their blocks
    // came from.
    SetPdAllocator(mpPreviousPdAllocator);
}

bool System::Initialise(const SystemConfiguration& c)
{
    if (c.printFunction)
        SetPrintFunction(c.printFunction);
    mOverflowAllocator.SetParent(c.overflowAllocator);
    // Without an overflow allocator the adapter has no parent and every overflow request fails
    // (to the pools a null overflow would mean the main allocator).
    Zo::ICoreAllocator* poolOverflow = &mOverflowAllocator;
    // Symbols come first because the class set-ups below intern names through the table in force.
    // In this group each call stands before "&& ok" and runs even after a failure, while the class
    // set-ups that follow run only if the whole group succeeded.
    bool ok = SetupSymbols(mSymbols, c.bindingCapacity, c.symbolCapacity, c.symbolBufferBytes, &mSystemAllocator,
                           poolOverflow, c.hashFunction);
    ok = mCallbacks.Init(c.callbackCapacity, &mSystemAllocator, poolOverflow) && ok;
    ok = mEvents.Init(c.eventCapacity, &mSystemAllocator, poolOverflow) && ok;
    ok = mAssets.InitAssetManager(c.replaceBundles != 0) && ok;
    ok = mInstances.InitInstanceManager(c.instanceCapacity, &mSystemAllocator, poolOverflow, &mAssets) && ok;
    // The canvases and built-in objects are made by the kernel's set-up list.
    ok = ok && AddPatchObjectSetups() && AddObjectLibrarySetups() && SetupKernel() && SetupGameEventObjects() &&
         SetupVoicePlayer() && SetupControlObjects();
    // What was made so far is left in place; CreateSingleton cleans up with Shutdown and the
    // destructor.
    if (!ok)
        return false;
    mVoiceParameters = c.voiceParameters;
    if (c.bundleRecordCallback)
        mAssets.SetBundleRecordCallback(c.bundleRecordCallback);
    if (c.registerListener)
        mEvents.SetRegisterListener(c.registerListener);
    if (c.eventListener)
        mEvents.SetEventListener(c.eventListener);
    return true;
}

// Tears down users before what they use: instances, then bundles, canvases, scheduler and
// callbacks, then the classes. A failing step does not stop the rest and only shows in the result.
// The pools keep their memory until the destructor runs.
bool System::Shutdown()
{
    bool ok = mInstances.DestroyAllInstances();
    ok = mAssets.UnloadAllBundles() && ok;
    // Canvases no instance owns (made by messages at run time) go too, before their classes.
    ResetCanvases();
    ResetScheduler();
    ok = mCallbacks.DiscardPending() && ok;
    ShutdownMakers();
    FreeAllClasses();
    // Last, because classes and canvases refer to names whose text lives in the table.
    mSymbols.Clear();
    return ok;
}

bool CreateSingleton(const SystemConfiguration& configuration)
{
    if (gSystem || !configuration.allocator)
        return false;
    // Works on a copy, so that filling in the overflow allocator does not alter the caller's
    // configuration.
    SystemConfiguration c = configuration;
    if (c.useOverflow && !c.overflowAllocator)
        c.overflowAllocator = c.allocator;
    AllocatorAdapter creator(c.allocator, "ZoPd/CreateSingleton");
    if (!c.host)
        return false;
    void* memory = creator.Alloc(sizeof(System), "ZoPd/System", 0, alignof(System));
    if (!memory)
        return false;
    gSystem = new (memory) System(c.allocator, c.host);
    const bool ok = gSystem->Initialise(c);
    // On failure the half-built system goes through the same Shutdown and destructor as a complete
    // one, so both have to cope with parts that were never set up.
    if (!ok)
    {
        gSystem->Shutdown();
        gSystem->~System();
        creator.Free(memory);
        gSystem = nullptr;
    }
    return ok;
}

bool DestroySingleton()
{
    if (!gSystem)
        return false;
    const bool ok = gSystem->Shutdown();
    // The parent allocator is fetched before the destructor runs, since the adapter holding it is
    // a member of the object being destroyed. The local adapter outlives the object and can free
    // its memory.
    AllocatorAdapter creator(gSystem->mSystemAllocator.GetParent(), "ZoPd/CreateSingleton");
    gSystem->~System();
    creator.Free(gSystem);
    gSystem = nullptr;
    return ok;
}

System* GetSingleton() { return gSystem; }

VoiceHost* GetVoiceHost() { return gSystem ? gSystem->GetHost() : nullptr; }

// ---- updates ---------------------------------------------------------------------------------

void System::Tick(double time)
{
    // Tasks may add or remove tasks while they run: removed ones are only marked until the walk
    // has ended, added ones run from the next update on.
    mUpdatingTasks = true;
    // The count taken before the walk keeps new tasks out of it: if the second of 3 tasks adds a
    // fourth, i reaches 3 and the loop ends before it. Entries set to null by RemoveTask are
    // skipped, but still count as steps.
    const size_t count = mTasks.size();
    size_t i = 0;
    for (auto it = mTasks.begin(); it != mTasks.end() && i < count; ++it, ++i)
        if (*it)
            (*it)->Update(time);
    mUpdatingTasks = false;
    mTasks.remove(nullptr);
    // Callbacks run after all tasks, so those the tasks have queued can go out in the same update.
    // The clocks then advance by the fixed mSchedulerStep, whatever time was passed in.
    RunCallbacks();
    AdvanceClocks(mSchedulerStep);
}

// Takes the host's clock as logical time and leaves the sync pair of UpdateAt as it is.
void System::Update()
{
    const double now = mpHost->CurrentTime();
    SetLogicalTime(now);
    Tick(now);
}

void System::UpdateAt(double t)
{
    SetLogicalTime(t);
    const double host = mpHost->CurrentTime();
    // Drift between the caller's clock and the host's since the last sync. With sync points 9.0
    // and 51.0, t = 10.5 and host = 52.0 give 1.5 - 1.0 = 0.5, and the pair is renewed if 0.25
    // exceeds mToleranceSquared. Squaring covers drift in both directions, and smaller jitter
    // leaves the mapping steady.
    const double d = (t - mSyncLogical) - (host - mSyncHost);
    if (d * d > mToleranceSquared)
    {
        mSyncLogical = t;
        mSyncHost = host;
    }
    Tick(t);
}

void System::AddTask(ISystemTask* task)
{
    try
    {
        // If the list cannot grow, it stays as it was and the exception ends here.
        mTasks.push_back(task);
    }
    catch (const std::bad_alloc&)
    {
    }
}

void System::RemoveTask(ISystemTask* task)
{
    if (!task)
        return;
    // Overwriting the entries keeps the iterator in Tick valid, while erasing them could remove
    // the very node it stands on. Both branches affect every entry equal to task.
    if (mUpdatingTasks)
        std::replace(mTasks.begin(), mTasks.end(), task, static_cast<ISystemTask*>(nullptr));
    else
        mTasks.remove(task);
}

// Converts a delay from the current logical time into host time, using the pair kept by UpdateAt.
// With logical time 10.0, a delay of 250 ms, sync points 9.0 and 51.0 and a latency of 0.05, the
// result is 10.25 - 9.0 + 0.05 + 51.0 = 52.3 seconds. Negative results become 0.
double System::HostTimeOf(double delayMs) const
{
    const double t = (LogicalTime() + delayMs * 0.001) - mSyncLogical + mLatency + mSyncHost;
    return t < 0.0 ? 0.0 : t;
}

// ---- the interface ---------------------------------------------------------------------------

uint32_t System::HashName(const char* text) { return mSymbols.Hash(text); }

bool System::CreateInstance(uint32_t patchNameHash, int32_t* id)
{
    *id = -1;
    t_symbol name;
    // The lookup does not intern, so a hash whose name is not in the table fails here and the id
    // stays -1.
    return mSymbols.FindByHash(patchNameHash, &name) && mInstances.CreateInstance(name, id);
}

bool System::DestroyInstance(int32_t id) { return mInstances.DestroyInstance(id); }

bool System::IsInstanceBusy(int32_t id)
{
    Instance* instance = mInstances.FindInstance(id);
    // The qualifier is needed because the member function of the same name hides the free one. An
    // unknown id gives false, just as an idle instance does.
    return instance && ZoPd::IsInstanceBusy(instance);
}

bool System::PauseInstance(int32_t id, int32_t paused)
{
    Instance* instance = mInstances.FindInstance(id);
    return instance && ZoPd::PauseInstance(instance, paused);
}

// Posts to the event list of one instance, whereas PostSymbol and its siblings below post to the
// list of the whole system. An unknown id gives false.
bool System::PostInstanceSymbol(int32_t id, uint32_t eventId, const char* text)
{
    Instance* instance = mInstances.FindInstance(id);
    return instance && instance->events.PostSymbol(eventId, text);
}

bool System::PostInstanceFloat(int32_t id, uint32_t eventId, float value)
{
    Instance* instance = mInstances.FindInstance(id);
    return instance && instance->events.PostFloat(eventId, value);
}

bool System::PostInstanceBang(int32_t id, uint32_t eventId)
{
    Instance* instance = mInstances.FindInstance(id);
    return instance && instance->events.PostBang(eventId);
}

bool System::PostSymbol(uint32_t eventId, const char* text) { return mEvents.PostSymbol(eventId, text); }
bool System::PostFloat(uint32_t eventId, float value) { return mEvents.PostFloat(eventId, value); }
bool System::PostBang(uint32_t eventId) { return mEvents.PostBang(eventId); }

bool System::LoadBundle(const void* buffer, size_t size, uint32_t* nameHash)
{
    t_symbol name{};
    if (!mAssets.LoadBundle(buffer, size, &name))
        return false;
    // Instances already running this patch are reloaded from the new bundle. The hash is written
    // only on success, so the caller's variable keeps its value after a failure.
    mInstances.ReloadInstancesOfPatch(name);
    *nameHash = name.hash;
    return true;
}

bool System::UnloadBundle(const void* buffer)
{
    t_symbol name{};
    if (!mAssets.UnloadBundle(buffer, &name))
        return false;
    // UnloadBundle fills in the name of the patch, which picks the instances to destroy. If it
    // fails, no instance is touched.
    mInstances.DestroyInstancesOfPatch(name);
    return true;
}

bool System::IsBufferReleased(const void* buffer) { return mAssets.IsBufferReleased(buffer); }

bool System::IsBundleLoaded(uint32_t nameHash)
{
    t_symbol name;
    return mSymbols.FindByHash(nameHash, &name) && mAssets.IsBundleLoaded(name);
}

void System::SetRandomSeed(uint32_t seed) { ZoPd::SetRandomSeed(seed); }

void System::GetStatistics(SystemStatistics* s)
{
    *s = {mInstances.GetInstanceCount(), mCallbacks.GetCount(), mEvents.GetListCount(),
          mSymbols.GetBindingCount(), mSymbols.GetSymbolCount(), mSymbols.GetTextBytes()};
}

// The text bytes are the same figure as in GetStatistics: the total only grows until the table is
// released, so it is its own peak.
void System::GetPeakStatistics(SystemStatistics* s)
{
    *s = {mInstances.GetInstancePeak(), mCallbacks.GetPeak(), mEvents.GetListPeak(),
          mSymbols.GetBindingPeak(), mSymbols.GetSymbolPeak(), mSymbols.GetTextBytes()};
}

} // namespace ZoPd
