/*
 * Runs model bakes one at a time from a set of priority queues. Requests enter through QueueBake,
 * QueueJobEntry or EnqueueModelBake; Update moves the front entry of the lowest non-empty level
 * into mCurrent, loads its records, and then hands it to its job, the painter or the bake stages.
 * The end arrives either as a message through HandleMessage or by polling the job or paint request
 * in Update, and FinishCurrentBake then empties mCurrent. The edited model's request and the
 * bake's own paints bypass the levels and can push a prepared entry back. Initialize hooks up
 * messages, command, worlds and stores, and Shutdown undoes this in an order that matters.
 */
#include "bake/blockdata/BlockDataManager.h"

#include "graphics/world/models/ModelWorldManager.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IResourceManager.h"
#include "app/resources/IResourceFactory.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListLookup.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/resources/ResourceManager.h"
#include "bake/PartCapabilityTable.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakerCommand.h"
#include "bake/blockdata/ModelGeometryInfo.h"
#include "bake/blockdata/publish/PublishToData.h"
#include "app/resources/RecordBytes.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "skinner/SkinnerInterface.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IDatabase.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/PropertyListResource.h"
#include "app/script/console/CheatManager.h"
#include "bake/skin/SkinBuild.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/BakedTextureSet.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/mesh/build/ModelSave.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <algorithm>
#include <memory>

namespace BlockData {
namespace {

// The type of a model record's copy in the cache.
constexpr uint32_t kBakedModelType = 0x1A99B06Bu;
constexpr const char* kPublishFolder = "PreBaked";


using Bake::BakeParams;
using Bake::eBakeStatus;

// Packs both halves into one map key, instance high and group low: (1, 0x10) gives
// 0x0000000100000010. The widening must come before the shift, since shifting a 32-bit value by 32
// is undefined.
uint64_t CacheKey(uint32_t instance, uint32_t group)
{
    return uint64_t(instance) << 32 | group;
}

// The kinds QueueBake sends to the stages' creature path. They leave it before its check for
// finished bakes and before the geometry information is written.
bool IsCreatureType(uint32_t type)
{
    return type == Bake::kKindCreature || type == Bake::kKindFlora || type == Bake::kKindCell;
}

tGeometryModelSource gGeometrySource = nullptr;
// Called without a null check throughout, which holds because SetGraphicsCacheSave puts the
// default back when it is given null.
cBlockDataManager::tSaveToGraphicsCache gSaveToGraphicsCache = &SaveResourceToGraphicsCache;

bool SaveBakedModelToGraphicsCache(uint32_t instance, uint32_t group)
{
    IDatabase* cache = GetAppDatabase(kAppDatabaseGraphicsCache);
    return cache && SaveModelByKey(instance, group, cache, true);
}
cBlockDataManager::tSaveBakedModel gSaveBakedModel = &SaveBakedModelToGraphicsCache;

BakeQueueEntry EmptyEntry()
{
    return {};
}

} // namespace

cBlockDataManager::cBlockDataManager() = default;

cBlockDataManager::~cBlockDataManager()
{
    Shutdown();
}

int32_t cBlockDataManager::Release()
{
    // The count is kept in a local because the object, and mRefCount with it, is gone after the
    // delete.
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

namespace {

// The user-data folders of saved creations and part information, each registered as the App
// database of its group; a folder that cannot be opened is not registered. Answers the groups
// it registered (a group that had a database keeps it).
std::vector<uint32_t> RegisterCreationFolders()
{
    std::vector<uint32_t> registered;
    const struct
    {
        const char16_t* mpName;
        uint32_t mGroup;
    } folders[] = {{u"Creatures", kCreaturesGroup}, {u"RigblockInfo", kRigblockInfoGroup}};
    for (const auto& folder : folders)
    {
        IDatabase* database = nullptr;
        // The lookup comes first, so a group that already has a database never gets its folder
        // opened. Only groups that reach the end of the loop body are reported, and those are the
        // ones Shutdown takes out again.
        if (GetAppDatabase(folder.mGroup) || !OpenFolderDatabase(kAppDirUserData, folder.mpName, database, folder.mGroup))
            continue;
        RegisterAppDatabase(folder.mGroup, database, nullptr);
        database->Release();
        registered.push_back(folder.mGroup);
    }
    return registered;
}

} // namespace

// Each service is optional: one that is missing only skips its own step, and the answer is true in
// any case. The checks on mpCommand and mpPartWorld keep a second call from creating either again.
bool cBlockDataManager::Initialize()
{
    for (uint32_t group : RegisterCreationFolders())
        mCreationFolderGroups.push_back(group);
    PartCapabilities::Initialize();
    mStatus = BakeStatus{};
    mpServer = GetMessageManager();
    if (mpServer)
    {
        for (uint32_t id : kHandledMessages)
            mpServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(&mHandler), id);
        // This message is not in kHandledMessages, so it is added by itself and Shutdown has to
        // remove it by itself as well.
        mpServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(&mHandler), kMsgBakeRenderedNothing);
    }
    FinishCurrentBake(false);
    if (CheatManager* cheats = GetCheatManager(); cheats && !mpCommand)
    {
        // The manager holds its own reference through mpCommand, so the pointer stays valid for
        // the comparison and the Release in Shutdown.
        mpCommand = new cBakerCommand(*this);
        mpCommand->AddRef();
        cheats->RegisterCommand(kBakerCommandName, mpCommand, false);
    }
    if (auto* models = static_cast<cModelWorldManager*>(GetModelManager()); models && !mpPartWorld)
    {
        // Two worlds are created but only the second is wrapped in mpPartWorld. Shutdown destroys
        // both by their ids.
        models->CreateWorld(kGeometryWorldId, "BlockDataGeometry", false);
        mpPartWorld = std::make_unique<cModelWorldParts>(models->CreateWorld(kPartWorldId, "BlockDataParts", false));
    }
    if (ResourceManager* resources = GetResourceManager())
        mStore.LoadRecords(*resources);
    if (IPropertyManager* properties = GetPropertyManager())
    {
        mStore.LoadHullLists(*properties);
        mStore.LoadGeomInfo(*properties);
    }
    return true;
}

// Empties everything that is waiting or running. Waiting entries go without a finished message, so
// a requester that needs an answer must cancel through CancelBake or CancelBakesWithParams
// instead.
void cBlockDataManager::ClearQueue()
{
    // The bake's own paints are not the queue's: the one painted waits in its line again.
    if (IsOwnPaintCurrent())
        RequeueOwnPaint();
    // The painter has to be stopped while mCurrent still names the request; once the entry is
    // emptied there is nothing left to cancel by. After RequeueOwnPaint mbBaking is false, so an
    // own paint does not come through here.
    if (mbBaking && mCurrent.mpModel && mCurrent.mpModel->IsRunning())
        CancelPaintedEntry();
    mLoader.Reset();
    mPrefetch.Reset();
    mbPrefetchStarted = false;
    // Reads mCurrent.mpJob, so it must precede the line that empties mCurrent.
    CancelCurrentJob();
    mCurrent = EmptyEntry();
    for (auto& level : mLevels)
        level.clear();
    mbBaking = mbPreparing = false;
}

void cBlockDataManager::Shutdown()
{
    // A bake whose list is saved as published copies its records once the saves have ended;
    // that happens now, while the creation folders it reads from are still registered.
    if (const uint32_t left = Resource::FinishAfterSaves(Resource::kShutdownSaveRounds))
            AppLog("block data: %u callback(s) waiting for the saves did not run at shutdown", left);
    if (mpCommand)
    {
        CheatManager* cheats = GetCheatManager();
        // Unregisters only if the name still leads to this command, so that another command
        // registered under the same name is left in place.
        if (cheats && cheats->FindCommand(kBakerCommandName) == mpCommand)
            cheats->UnregisterCommand(kBakerCommandName);
        mpCommand->Release();
        mpCommand = nullptr;
    }
    if (mpServer)
    {
        for (uint32_t id : kHandledMessages)
            mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&mHandler), id, 0);
        mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&mHandler), kMsgBakeRenderedNothing, 0);
    }
    mpServer = nullptr;
    // The creation folders it registered go with it.
    for (uint32_t group : mCreationFolderGroups)
        RegisterAppDatabase(group, nullptr, nullptr);
    mCreationFolderGroups.clear();
    // If this request is also the current entry, mCurrent still holds a reference of its own from
    // HoldRequest, so ClearQueue below can cancel it without touching a dead object.
    if (mpHeldJob)
    {
        mpHeldJob->Release();
        mpHeldJob = nullptr;
    }
    // Must run before ClearQueue, which would otherwise put a running own paint back into the line
    // and leave it waiting after shutdown.
    CancelOwnPaints();
    ClearQueue();
    if (mpPartWorld)
    {
        // The wrapper was built on the part world, so it goes before that world is destroyed.
        mpPartWorld.reset();
        if (auto* models = static_cast<cModelWorldManager*>(GetModelManager()))
        {
            models->DestroyWorld(kPartWorldId);
            models->DestroyWorld(kGeometryWorldId);
        }
    }
    // Gives back the one reference per list that GetModelPropertyList left in the cache. Pointers
    // it handed out without a reference of their own end here.
    for (auto& [key, list] : mListCache)
        list->Release();
    mListCache.clear();
    mStore.Clear();
}

// One step of the whole machine, meant to be called again and again. It first advances what is
// already running, then picks a new entry if nothing is, then steps both loaders, and last starts
// the bake whose records are in.
void cBlockDataManager::Update()
{
    // Run at the start and again at the end, so the status matches the queue both during the steps
    // and after them. The running entry counts as pending: three waiting and one current give 4.
    // The key is stored as instance, type, group.
    auto refresh = [this] {
        int32_t queued = 0;
        for (const auto& level : mLevels)
            queued += int32_t(level.size());
        mStatus.mPending = queued + (IsIdle() ? 0 : 1);
        mStatus.mBusy = IsIdle() ? 0 : 1;
        mStatus.mKey[0] = mCurrent.mKey.mInstance;
        mStatus.mKey[1] = mCurrent.mKey.mType;
        mStatus.mKey[2] = mCurrent.mKey.mGroup;
    };
    refresh();
    // The order of these four calls sets who goes first: the edited model's request may take the
    // slot before the own paints, which start only when no request is held, and both come before
    // the ordinary queue is looked at.
    UpdateHeldRequest();
    UpdateOwnPaints();
    UpdateJobEntry();
    UpdatePaintedEntry();
    // Start one entry: the front of the lowest non-empty level. One found baked is dropped
    // without a message and the next one is looked at.
    while (IsIdle() && IsProcessing())
    {
        // Levels are scanned from index 0, so a lower level always goes ahead: with A waiting in
        // level 1 and B in level 4, A is taken first even if B was queued earlier.
        auto* level = std::find_if(std::begin(mLevels), std::end(mLevels), [](const auto& l) { return !l.empty(); });
        if (level == std::end(mLevels))
            break;
        BakeQueueEntry entry = std::move(level->front());
        // Taken out before the check for a finished bake, so a skipped entry is really gone and
        // the loop moves on to the next one.
        level->pop_front();
        // A painted entry is the second half of a bake already under way (its job handed it
        // over): dropped, its request would never be answered.
        if (!entry.mpModel && (entry.mParams.mFlags & Bake::kBakeForce) == 0 &&
            IsBaked(entry.mKey, (entry.mParams.mFlags & Bake::kBakeHighRes) != 0))
            continue;
        mCurrent = std::move(entry);
        mbPreparing = true;
        // An entry that holds a model brings its own parts' models: only the parts' textures load.
        mLoader.Start(mCurrent.mKey, mCurrent.mpModel != nullptr);
        // The painted entry a job handed its work to goes on timing that job's loading.
        if (mCurrent.mpModel && mCurrent.mKey == mNotedKey)
        {
            // The first watch runs on from where the job's loading stopped, so the bake's total
            // covers both halves.
            mTimerA.Start();
            mTimerB.Stop();
        }
        else
        {
            // The first watch times the loading and runs at once; the second times the baking and
            // stays still until the records are in.
            mTimerA = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
            mTimerB = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMicroseconds);
        }
        // The note serves a single start. Left set, it could make a later bake of the same key go
        // on with old times.
        mNotedKey = {};
        break;
    }
    // The next entry's records load while the current one bakes.
    const BakeQueueEntry* front = nullptr;
    for (const auto& level : mLevels)
        if (!level.empty())
        {
            front = &level.front();
            break;
        }
    // The front can change after the prefetch began, for example when an urgent entry is pushed
    // ahead of it. The records loading are then for the wrong key and are let go.
    if (mbPrefetchStarted && (!front || !(front->mKey == mPrefetch.GetKey())))
    {
        mPrefetch.Reset();
        mbPrefetchStarted = false;
    }
    // Waits until the current entry is through its own loading, and leaves the queue unchanged:
    // the entry is only looked at, not taken.
    if (!mbPrefetchStarted && !mbPreparing && front && IsProcessing())
    {
        mPrefetch.Start(front->mKey, front->mpModel != nullptr);
        mbPrefetchStarted = true;
    }
    mLoader.Step();
    mPrefetch.Step();
    // The entry's records are in: its bake starts (the stages take it from here).
    if (mbPreparing && !mLoader.IsActive())
    {
        mTimerA.Stop();
        mTimerB.Start();
        mbPreparing = false;
        mbBaking = true;
        // Three kinds of entry part ways here. A job is submitted and polled by UpdateJobEntry, a
        // paint request is started and polled by UpdatePaintedEntry, and an entry made by Enqueue
        // goes to the stages, whose end arrives as a message.
        if (mCurrent.mpJob)
            mCurrent.mpJob->Submit();
        else if (mCurrent.mpModel)
        {
            if (mpPaint && mpPaint->StartPaint(mCurrent.mpModel.get()))
            {
            }
            else if (mpPaint && mpPaint->IsPainterBusy())
            {
                // Another painting holds the painter: the entry waits for it, prepared.
                mbBaking = false;
                // With the flag set again and the loader still inactive, the next Update comes
                // back to this block and tries the painter once more.
                mbPreparing = true;
            }
            else
                FinishCurrentBake(false);
        }
        else if (mCurrent.mpInfo)
        {
            mCurrent.mpInfo->mStarted = 1;
            // A bake that no stage takes would get no completion message and block the queue, so
            // it ends at once without a result.
            if (!mpStages || !mpStages->StartModelBake(mCurrent.mKey, mCurrent.mParams))
                FinishCurrentBake(false);
        }
    }
    refresh();
}

float cBlockDataManager::Seconds(const Zo::StdC::Stopwatch& watch)
{
    // Holds only for watches made with microsecond units, as the ones in this class are: 2,500,000
    // becomes 2.5 s.
    return float(watch.GetElapsedTime()) * 1e-6f;
}

// Ends a bake that the stages rendered. NotifyBakeDone must come before FinishCurrentBake: it
// reads the parameters from mCurrent, and it sets the flag that keeps the finish from posting a
// second, negative result.
void cBlockDataManager::OnBakeComplete()
{
    if (!mbBaking)
        return;
    mTimerB.Stop();
    // The total is loading plus baking: 0.5 s on the first watch and 2 s on the second give 2.5 s.
    const float first = Seconds(mTimerA);
    const float total = first + Seconds(mTimerB);
    mStatus.mLastSeconds = total;
    mStatus.mTotalSeconds += total;
    ++mStatus.mSecondCompletions;
    if (mCurrent.mParams.mFlags & Bake::kBakePromote)
        PublishToData(mCurrent.mKey, (mCurrent.mParams.mFlags & Bake::kBakePromoteFlag) != 0, kPublishFolder);
    ++mStatus.mCompletions;
    // The completion comes from the texture stages, which let the bake targets go when the
    // maps were done (unless an export keeps them, and then no completion follows).
    NotifyBakeDone(mCurrent.mKey, total, Seconds(mTimerB));
    FinishCurrentBake(false);
}

// Makes a finished bake visible: marks the lists, posts the timings and then the finished message.
// The key may differ from the current entry's; then the level, the keep-lists flag and the
// parameter id of mCurrent are not applied to it.
void cBlockDataManager::NotifyBakeDone(const Zo::ResourceKey& key, float totalSeconds, float firstSeconds)
{
    uint32_t group = key.mGroup;
    if (mCurrent.mKey == key && mCurrent.mParams.mLevel != 0)
        group = Bake::WithLevel(group, mCurrent.mParams.mLevel);
    const bool save = !(mCurrent.mKey == key && (mCurrent.mParams.mFlags & Bake::kBakeKeepLists) != 0);
    // A list that carries the baked flag is marked and, unless the entry keeps its lists,
    // saved into the graphics cache, where the next start finds it baked.
    auto mark = [&](uint32_t listGroup) {
        cPropertyList* list = FindPropertyList(key.mInstance, listGroup);
        if (!list)
            return;
        // Only a list that already carries the flag is marked. One without it is neither changed
        // nor saved, and no change message is sent for it.
        if (list->HasProperty(kBaked))
        {
            list->SetProperty(kBaked, ZoVariant(true));
            SendModelPropertiesChanged(key.mInstance, listGroup);
            if (save)
            {
                auto* resource = new cPropertyListResource(list);
                if (!gSaveToGraphicsCache(resource, false))
                    AppLog("block data: the baked list 0x%08x!0x%08x could not be saved into the graphics cache",
                           listGroup, key.mInstance);
                resource->Release();
            }
        }
        list->Release();
    };
    mark(group);
    // With the application property on, a bake of kind 'b' covers level 1 too, so that list has to
    // be marked along with the main one.
    if (Bake::KindLetter(group) == 'b' && AppPropertyList().GetBool(Bake::kAppBakeLevelOne))
        mark(Bake::WithLevel(group, 1));
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
    {
        auto* timings = new OV::MessageBasicRC(kMsgBakeTimings, 5);
        timings->AddRef();
        timings->SetUInt32(0, key.mInstance);
        timings->SetUInt32(1, group);
        timings->SetUInt32(2, key.mType);
        timings->SetFloat(3, totalSeconds);
        timings->SetFloat(4, firstSeconds);
        server->Post(kMsgBakeTimings, timings, 0);
        timings->Release();
    }
    // The status goes out after the lists are marked, so a receiver that asks IsBaked in answer
    // finds the new flags.
    Post(key, mCurrent.mKey == key ? mCurrent.mParams.mId : Bake::kDefaultParamsId, eBakeStatus::kBaked, totalSeconds);
    // The entry's result is out: its finish posts nothing more.
    if (mCurrent.mKey == key)
        mbCancelling = true;
}

bool cBlockDataManager::IsBakedOrQueued(const Zo::ResourceKey& key)
{
    return IsBaked(key, false) || IsQueued(key);
}

// Reads the flags from the property lists, not from the records themselves. For kind 'b' the level
// 0 list must be marked, and the level 2 list as well when the application asks for it; the
// high-resolution argument plays no part there. For other kinds it asks for a second flag. Without
// a property manager nothing counts as baked.
bool cBlockDataManager::IsBaked(const Zo::ResourceKey& key, bool highRes)
{
    IPropertyManager* properties = GetPropertyManager();
    if (!properties)
        return false;
    auto flag = [&](uint32_t group, uint32_t id) {
        cPropertyList* list = nullptr;
        // A missing list counts as not baked. When one is found it comes with a reference, which
        // is released after the flag has been read.
        if (!properties->GetPropertyList(key.mInstance, group, list) || !list)
            return false;
        bool value = false;
        cPropertyList::GetBool(list, id, value);
        list->Release();
        return value;
    };
    if (Bake::KindLetter(key.mGroup) == 'b')
    {
        if (!flag(Bake::WithLevel(key.mGroup, 0), kBaked))
            return false;
        return !AppPropertyList().GetBool(kAppCheckLevelTwo) || flag(Bake::WithLevel(key.mGroup, 2), kBaked);
    }
    if (!flag(key.mGroup, kBaked))
        return false;
    return !highRes || flag(key.mGroup, kBakedHighRes);
}

// Pauses nest: after two calls with false the count is 2, and one with true leaves 1. Extra calls
// with true stop at 0, so they cannot make up for a later pause.
bool cBlockDataManager::SetQueueProcessing(bool enable)
{
    if (enable)
        mPauseCount = std::max(0, mPauseCount - 1);
    else
        ++mPauseCount;
    return IsProcessing();
}

// Counts waiting entries only; IsQueuedWithParams looks at the running one separately.
int32_t cBlockDataManager::CountQueuedWithParams(uint32_t paramsId) const
{
    int32_t count = 0;
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            count += entry.mParams.mId == paramsId ? 1 : 0;
    return count;
}

int32_t cBlockDataManager::GetQueueLength() const
{
    int32_t count = IsIdle() ? 0 : 1;
    for (const auto& level : mLevels)
        count += int32_t(level.size());
    return count;
}

bool cBlockDataManager::GetCurrentBake(Zo::ResourceKey& out) const
{
    if (IsIdle())
        return false;
    out = mCurrent.mKey;
    return true;
}

// Replaces the contents of the vector. The order is the one in which the entries would be taken:
// the current bake, then level by level from the front.
void cBlockDataManager::ListQueue(std::vector<sQueuedBake>& out) const
{
    out.clear();
    if (!IsIdle())
        out.push_back({mCurrent.mKey, mCurrent.mParams});
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            out.push_back({entry.mKey, entry.mParams});
}

bool cBlockDataManager::IsQueuedWithParams(uint32_t paramsId) const
{
    if (!IsIdle() && mCurrent.mParams.mId == paramsId)
        return true;
    return CountQueuedWithParams(paramsId) > 0;
}

bool cBlockDataManager::IsQueued(const Zo::ResourceKey& key, uint32_t paramsId) const
{
    if (!IsIdle() && mCurrent.mKey == key && mCurrent.mParams.mId == paramsId)
        return true;
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            if (entry.mKey == key && entry.mParams.mId == paramsId)
                return true;
    return false;
}

bool cBlockDataManager::IsQueued(const Zo::ResourceKey& key) const
{
    return FindEntry(key) != nullptr;
}

// Cancels at most one entry, matched by key and parameter id. What can be stopped depends on how
// far it is: loading and painting can, but a bake already with its job or the stages cannot. In
// that case the answer is false and the queue is not searched.
bool cBlockDataManager::CancelBake(const Zo::ResourceKey& key, uint32_t paramsId)
{
    if (!IsIdle() && mCurrent.mKey == key && mCurrent.mParams.mId == paramsId)
    {
        if (mbPreparing)
        {
            FinishCurrentBake(true);
            return true;
        }
        if (mCurrent.mpModel)
        {
            CancelPaintedEntry();
            FinishCurrentBake(true);
            return true;
        }
        // A bake through its own job runs to its end.
        return false;
    }
    for (auto& level : mLevels)
        for (auto it = level.begin(); it != level.end(); ++it)
            if (it->mKey == key && it->mParams.mId == paramsId)
            {
                // Posted before the erase, because the key is read through the iterator.
                Post(it->mKey, paramsId, eBakeStatus::kCancelled);
                level.erase(it);
                return true;
            }
    return false;
}

// Cancels each waiting entry with this id and posts a message for it. A current bake that cannot
// be stopped does not count towards the answer, so false can also mean that it is still running.
bool cBlockDataManager::CancelBakesWithParams(uint32_t paramsId)
{
    bool cancelled = false;
    if (!IsIdle() && mCurrent.mParams.mId == paramsId)
        cancelled = CancelBake(mCurrent.mKey, paramsId);
    for (auto& level : mLevels)
        for (auto it = level.begin(); it != level.end();)
        {
            if (it->mParams.mId != paramsId)
            {
                ++it;
                continue;
            }
            Post(it->mKey, paramsId, eBakeStatus::kCancelled);
            it = level.erase(it);
            cancelled = true;
        }
    return cancelled;
}

// Removes waiting entries of the key whatever their parameter id. These go without a finished
// message; only a current entry cancelled through CancelBake posts one.
bool cBlockDataManager::CancelBakesForKey(const Zo::ResourceKey& key)
{
    bool cancelled = false;
    if (!IsIdle() && mCurrent.mKey == key)
        cancelled = CancelBake(key, mCurrent.mParams.mId);
    for (auto& level : mLevels)
    {
        const size_t before = level.size();
        std::erase_if(level, [&](const BakeQueueEntry& entry) { return entry.mKey == key; });
        cancelled = cancelled || level.size() != before;
    }
    return cancelled;
}

// Checks a request and puts it in the queue. Each refusal made here also posts kNoResult, so a
// requester waiting for the message gets an answer. True means accepted, which includes the case
// where the model is already baked and nothing is queued.
bool cBlockDataManager::QueueBake(const Zo::ResourceKey& key, const BakeParams& params)
{
    if (mHasBakeDevice && !mHasBakeDevice())
    {
        AppLog("block data: no graphics device to bake on; the bake of 0x%08x!0x%08x is refused", key.mGroup,
               key.mInstance);
        Post(key, params.mId, eBakeStatus::kNoResult);
        return false;
    }
    if (!Bake::IsValidBakeKey(key))
    {
        Post(key, params.mId, eBakeStatus::kNoResult);
        return false;
    }
    const uint32_t type = Bake::ResolveModelType(key);
    if (!Bake::IsBakeableType(type))
    {
        Post(key, params.mId, eBakeStatus::kNoResult);
        return false;
    }
    Zo::ResourceKey baked = key;
    // Source and baked variants of a group share one entry: the request is moved to the baked
    // group, so both forms meet the same duplicate check in Enqueue.
    if (Bake::VariantLetter(baked.mGroup) == Bake::kVariantSource)
        baked.mGroup = Bake::WithVariant(baked.mGroup, Bake::kVariantBaked);
    BakeParams own = params;
    if (IsCreatureType(type))
    {
        // The creature request path of the bake stages takes these; until it is here the
        // request waits in the queue like every other kind.
        if (Bake::KindLetter(key.mGroup) == 'k')
            own.mFlags |= Bake::kBakeKindK;
        // The stages get the key as it was given, not the one moved to the baked variant; their
        // answer is passed back unchanged.
        if (mpStages)
            return mpStages->RequestCreatureBake(key, own);
        Enqueue(baked, own);
        return true;
    }
    // The shortcut needs all three: no force flag, the application property switched on, and a
    // finished bake at the resolution asked for. Update checks for a finished bake again when the
    // entry's turn comes, without asking the property.
    if ((own.mFlags & Bake::kBakeForce) == 0 && AppPropertyList().GetBool(kAppSkipBaked) &&
        IsBaked(baked, (own.mFlags & Bake::kBakeHighRes) != 0))
    {
        Post(baked, own.mId, eBakeStatus::kBaked);
        return true;
    }
    // Must precede Enqueue: it can create the baked list, which Enqueue then looks up and holds in
    // the entry.
    WriteGeometryInfo(baked);
    Enqueue(baked, own);
    return true;
}

// Returns the function in use before, so a caller can put it back later. Null stands for the
// default.
cBlockDataManager::tSaveToGraphicsCache cBlockDataManager::SetGraphicsCacheSave(tSaveToGraphicsCache save)
{
    const tSaveToGraphicsCache previous = gSaveToGraphicsCache;
    gSaveToGraphicsCache = save ? save : &SaveResourceToGraphicsCache;
    return previous;
}

cBlockDataManager::tSaveBakedModel cBlockDataManager::SetBakedModelSave(tSaveBakedModel save)
{
    const tSaveBakedModel previous = gSaveBakedModel;
    gSaveBakedModel = save ? save : &SaveBakedModelToGraphicsCache;
    return previous;
}

namespace {

// The keys of one model: its instance, and its group in the bits 0xC0FF0000.
class cModelKeys final : public IDatabaseKeyFilter
{
public:
    explicit cModelKeys(const Zo::ResourceKey& key) : mKey(key) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        // Masking drops the low 16 bits and bits 24 to 29: 0x40621234 and 0x40620000 both give
        // 0x40620000 and match, while 0x40630000 does not. The type is not compared, so records of
        // different types belong to the same model.
        return key.mInstance == mKey.mInstance && (key.mGroup & 0xC0FF0000u) == (mKey.mGroup & 0xC0FF0000u);
    }

private:
    Zo::ResourceKey mKey;
};

} // namespace

// Marking comes first so that the list copied later already carries the published flag. A kind
// without a publish folder stops at the marking.
void cBlockDataManager::PublishToData(const Zo::ResourceKey& key, bool useSourceControl, const char* subFolder)
{
    if (MarkPublished(key))
        PublishAfterSaves(key, useSourceControl, subFolder);
}

// True means only that the kind can be published. A list that does not exist is passed over and
// does not change the answer.
bool cBlockDataManager::MarkPublished(const Zo::ResourceKey& key)
{
    if (!Publish::KindFolderName(Bake::KindLetter(key.mGroup)))
        return false;
    auto publishList = [&](uint32_t group) {
        cPropertyList* list = FindPropertyList(key.mInstance, group);
        if (!list)
            return;
        list->SetProperty(Publish::kPublished, ZoVariant(true));
        // Saved at once: the package holds the list when the records are copied below.
        auto* resource = new cPropertyListResource(list);
        gSaveToGraphicsCache(resource, false);
        resource->Release();
        list->Release();
    };
    publishList(key.mGroup);
    // A level 0 model of kind 'b' has a second list at level 1, which is published with it. If the
    // key names another level, only that level's list is marked.
    if (Bake::KindLetter(key.mGroup) == 'b' && Bake::CreatureLevel(key.mGroup) == 0)
        publishList(Bake::WithLevel(key.mGroup, 1));
    return true;
}

void cBlockDataManager::PublishAfterSaves(const Zo::ResourceKey& key, bool useSourceControl, const char* subFolder)
{
    const char* kind = Publish::KindFolderName(Bake::KindLetter(key.mGroup));
    if (!kind)
        return;
    // The records are copied once the package saves started so far (the bake's maps among
    // them) have reached the disk; the main thread goes on meanwhile.
    zostl::intrusive_ptr<cBlockDataManager> held(this);
    // The callback can run long after this call returns. It therefore holds a reference that keeps
    // the manager alive, and its own copy of the folder name, since the caller's text may be gone
    // by then.
    Resource::AfterSaves([held, key, useSourceControl, folder = std::string(subFolder), kind] {
        held->PublishRecordsOf(key, useSourceControl, folder.c_str(), kind);
    });
}

// Copies the model's own record into the cache under kBakedModelType, then collects the model's
// records and writes them to the publish folder. It runs once the saves are through, so each
// database is fetched afresh, and a missing resource manager ends it.
void cBlockDataManager::PublishRecordsOf(const Zo::ResourceKey& key, bool useSourceControl, const char* subFolder,
                                         const char* kind)
{
    ResourceManager* resources = GetResourceManager();
    IDatabase* graphicsCache = GetAppDatabase(kAppDatabaseGraphicsCache);
    IDatabase* cache = GetAppDatabase(kAppDatabaseCache);
    if (!resources)
        return;
    // The model's own record, copied as its "bem" record under its canonical name.
    const Zo::ResourceKey baked{key.mInstance, kBakedModelType, key.mGroup};
    std::vector<uint8_t> bytes;
    // Starts as the requested key and is changed by FindRecordKey to the one the record really
    // lies under. That key is used both to read the bytes and, further down, to leave the original
    // out.
    Zo::ResourceKey stored = key; // the model's record may lie under one of its type's aliases
    if (IDatabase* holder = resources->FindRecordKey(key, &stored, nullptr);
        holder && cache && Resource::ReadRecordBytes(holder, stored, bytes))
    {
        std::u16string name;
        resources->GetKeyName(key, name);
        const char16_t* typeName = resources->GetTypeName(kBakedModelType);
        const std::u16string canonical =
            Publish::CanonicalRecordName(Publish::CutRecordName(name), baked, typeName ? typeName : u"");
        resources->SetKeyName(baked, canonical.c_str());
        if (!Resource::WriteRecordBytes(cache, baked, bytes.data(), uint32_t(bytes.size())))
            AppLog("block data: the model copy 0x%08x!0x%08x could not be saved into the cache", baked.mGroup,
                   baked.mInstance);
    }
    // Nothing is published without the model copy. The test looks in both caches instead of at the
    // write above, so a copy that is already there is enough even when the model's record could
    // not be read this time.
    if (!Publish::HoldsRecord(graphicsCache, baked) && !Publish::HoldsRecord(cache, baked))
    {
        AppLog("block data: 0x%08x!0x%08x.0x%08x is not published: %s", key.mGroup, key.mInstance, key.mType,
               !cache ? "there is no cache" : bytes.empty() ? "its model record cannot be read"
                                                            : "its model copy is in no cache");
        return;
    }
    std::vector<Zo::ResourceKey> keys;
    cModelKeys filter(key);
    resources->GetUniqueKeys(&keys, &filter, nullptr);
    // The model's own record stays behind under whichever type it is stored, unless it is
    // stored as the copy's type (the editor saves its models so): then it is the copy.
    if (stored.mType != kBakedModelType)
        std::erase(keys, stored);
    const int32_t published =
        Publish::PublishRecords(keys, {graphicsCache, cache}, ConvertToString8FromString16(GetAppDirectory()),
                                subFolder, kind, useSourceControl);
    AppLog("block data: 0x%08x!0x%08x published, %d records into %s/%s", key.mGroup, key.mInstance, published,
           subFolder, kind);
}

// Saves the finished model and, for kind 'b', also the level 1 models its list refers to. A failed
// save is logged and the rest goes on.
void cBlockDataManager::SaveBakedModel(uint32_t instance, uint32_t group)
{
    if (!gSaveBakedModel(instance, group))
        AppLog("block data: the baked model 0x%08x!0x%08x could not be saved into the graphics cache", group,
               instance);
    if (Bake::KindLetter(group) != 'b')
        return;
    cPropertyList* level = FindPropertyList(instance, Bake::WithLevel(group, 1));
    if (!level)
        return;
    ResourceManager* resources = GetResourceManager();
    for (uint32_t id : kRenderModelKeys)
    {
        Zo::ResourceKey key;
        // The level 1 list can name models of other levels; only those whose group is really level
        // 1 are saved here.
        if (!resources || !cPropertyList::GetKey(level, id, key) || Bake::CreatureLevel(key.mGroup) != 1)
            continue;
        IResourceObject* model = nullptr;
        if (!resources->GetResource(key, &model) || !model)
            continue; // one that cannot be loaded is passed over
        if (!gSaveToGraphicsCache(model, true))
            AppLog("block data: the level-1 model 0x%08x!0x%08x could not be saved into the graphics cache",
                   key.mGroup, key.mInstance);
        model->Release();
    }
    level->Release();
}

void cBlockDataManager::SetGeometryModelSource(tGeometryModelSource source)
{
    gGeometrySource = source;
}

bool cBlockDataManager::ReadGeometryModel(const Zo::ResourceKey& key, sGeometryModel& out)
{
    return gGeometrySource && gGeometrySource(key, out);
}

// Brings the model's property list up to date with its geometry, creating the list if there is
// none. Without a property manager, a source or a readable model it does nothing, and the bake
// goes on with the list as it is.
void cBlockDataManager::WriteGeometryInfo(const Zo::ResourceKey& key)
{
    IPropertyManager* properties = GetPropertyManager();
    sGeometryModel model;
    if (!properties || !gGeometrySource || !gGeometrySource(key, model))
        return;
    cPropertyList* list = nullptr;
    if (!properties->GetPropertyList(key.mInstance, key.mGroup, list) || !list)
    {
        list = new cPropertyList;
        // A list that was found comes with a reference, so the new one takes one too; the single
        // Release at the end then fits both cases.
        list->AddRef();
    }
    cPropertyList* templateList = nullptr;
    properties->GetPropertyList(kTemplateInstance, key.mGroup, templateList);
    WriteModelGeometryInfo(model, *list, templateList, *this);
    properties->AddPropertyList(list, key.mInstance, key.mGroup);
    // The cache holds the list it had before, which is this one or is replaced now.
    if (const auto cached = mListCache.find(CacheKey(key.mInstance, key.mGroup)); cached != mListCache.end() &&
                                                                               cached->second != list)
    {
        // Drops the reference the cache held, so the next GetModelPropertyList looks up the new
        // list instead of answering with the old one.
        cached->second->Release();
        mListCache.erase(cached);
    }
    if (templateList)
        templateList->Release();
    list->Release();
}

// Adds an entry unless its level already has one for the key. Duplicates are looked for in that
// level only, so the same key with another priority gets an entry of its own.
void cBlockDataManager::Enqueue(const Zo::ResourceKey& key, const BakeParams& params)
{
    auto& level = mLevels[std::min<uint32_t>(params.mPriority, Bake::kLevelCount - 1)];
    const bool urgent = (params.mFlags & Bake::kBakeUrgent) != 0;
    const auto found =
        std::find_if(level.begin(), level.end(), [&](const BakeQueueEntry& entry) { return entry.mKey == key; });
    // The waiting entry keeps its own parameter id. From the new request it takes only the
    // high-resolution flag and, if urgent, the place at the front.
    if (found != level.end())
    {
        if (params.mFlags & Bake::kBakeHighRes)
            found->mParams.mFlags |= Bake::kBakeHighRes;
        if (urgent && found != level.begin())
        {
            // Moved into a local first, because erasing destroys the element and invalidates the
            // iterator that points to it.
            BakeQueueEntry moved = std::move(*found);
            level.erase(found);
            level.push_front(std::move(moved));
        }
        return;
    }
    BakeQueueEntry entry;
    entry.mKey = key;
    entry.mParams = params;
    entry.mpInfo = std::make_shared<sBakeItemInfo>();
    entry.mpInfo->mKey = key;
    // Both lists are looked up now and held until the entry goes. A list that does not exist yet
    // leaves an empty reference.
    entry.mBakedList = LookUpList(key.mInstance, Bake::WithVariant(key.mGroup, Bake::kVariantBaked));
    entry.mSourceList = LookUpList(key.mInstance, Bake::WithVariant(key.mGroup, Bake::kVariantSource));
    PushEntry(std::move(entry));
}

// A priority beyond the last level lands in the last one. Urgent entries go to the front of their
// level, not of the whole queue, and the latest comes first: A waiting, then urgent B, then urgent
// C gives C, B, A.
void cBlockDataManager::PushEntry(BakeQueueEntry entry)
{
    auto& level = mLevels[std::min<uint32_t>(entry.mParams.mPriority, Bake::kLevelCount - 1)];
    if (entry.mParams.mFlags & Bake::kBakeUrgent)
        level.push_front(std::move(entry));
    else
        level.push_back(std::move(entry));
}

// Needs a model in mCurrent, which it uses unchecked. With no painter there is nothing to stop, so
// only the request's flag is set.
void cBlockDataManager::CancelPaintedEntry()
{
    if (mpPaint)
        mpPaint->CancelPaint(mCurrent.mpModel.get());
    else
        mCurrent.mpModel->mbCancelled = true;
}

// The common end of a current entry, whatever its outcome. It posts a cancelled or no-result
// status unless mbCancelling says that the answer is already out or that the entry is coming back;
// callers set that flag just before. Afterwards mCurrent's references are gone, so a caller that
// still needs the request must hold its own.
void cBlockDataManager::FinishCurrentBake(bool cancelled)
{
    if (!IsIdle() && !mbCancelling && mCurrent.mKey.mInstance != 0 && mCurrent.mKey.mInstance != 0xFFFFFFFFu)
        Post(mCurrent.mKey, mCurrent.mParams.mId, cancelled ? eBakeStatus::kCancelled : eBakeStatus::kNoResult);
    mLoader.Reset();
    CancelCurrentJob();
    mCurrent = EmptyEntry();
    mbPreparing = mbBaking = mbCancelling = mbOwnPaintCurrent = false;
}

void cBlockDataManager::CancelCurrentJob()
{
    if (!mCurrent.mpJob)
        return;
    // A job that has already ended is left alone. UpdateJobEntry depends on this, as it finishes
    // the entry after its job is done.
    const int32_t state = mCurrent.mpJob->GetState();
    if (state != kJobDone && state != kJobCancelled)
        mCurrent.mpJob->Cancel(false);
}

tListRef cBlockDataManager::LookUpList(uint32_t instance, uint32_t group) const
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(instance, group, list) || !list)
        return {};
    // Takes over the reference GetPropertyList gave, without adding one; the deleter releases it
    // when the last copy of the pointer goes.
    return tListRef(list, sCountedRelease{});
}

void cBlockDataManager::Post(const Zo::ResourceKey& key, uint32_t paramsId, eBakeStatus status, float seconds)
{
    Bake::PostBakeFinished({key, paramsId, status}, seconds);
}

bool cBlockDataManager::GetBlockBounds(uint32_t instance, uint32_t group, const float* values, int32_t count,
                                       float* min, float* max) const
{
    return mStore.GetBlockBounds(instance, group, values, count, min, max);
}

// The pointer returned is borrowed: the cache owns the reference, and the caller must not release
// it. It can end when WriteGeometryInfo replaces the list or at shutdown. A failed lookup is not
// remembered, so a list that appears later is found.
cPropertyList* cBlockDataManager::GetModelPropertyList(uint32_t instance, uint32_t group)
{
    const uint64_t key = CacheKey(instance, group);
    if (const auto found = mListCache.find(key); found != mListCache.end())
        return found->second;
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(instance, group, list) || !list)
        return nullptr;
    mListCache.emplace(key, list); // the cache keeps the reference it was given
    return list;
}

namespace {

// Adds one reference to the request, released when the last copy of the shared pointer goes.
// Separate calls on one request each hold their own.
tRequestRef HoldRequest(cPaintBakeJob* request)
{
    request->AddRef();
    return tRequestRef(request, [](cPaintBakeJob* held) { held->Release(); });
}

} // namespace

void cBlockDataManager::DropHeldRequest()
{
    if (!mpHeldJob)
        return;
    if (IsHeldCurrent())
    {
        // Set so that the finish posts nothing: this paint did not come from the queue.
        mbCancelling = true;
        FinishCurrentBake(false);
    }
    mpHeldJob->Release();
    mpHeldJob = nullptr;
}

// Gives up the current slot without losing the entry. It is copied first because the finish
// empties mCurrent, the flag keeps that finish from posting a result, and at the front of level 0
// the entry is the next to be taken.
void cBlockDataManager::RequeuePreparedEntry()
{
    BakeQueueEntry displaced = mCurrent;
    mbCancelling = true;
    FinishCurrentBake(false);
    mLevels[0].push_front(std::move(displaced));
}

// Drives the edited model's request: advances it while it is current, lets it go once it has
// ended, and otherwise tries to give it the slot. An entry still loading is pushed back for it,
// but a bake already running is waited for.
void cBlockDataManager::UpdateHeldRequest()
{
    if (!mpHeldJob)
        return;
    if (mpPaint && IsHeldCurrent())
        mpPaint->UpdatePaint(mpHeldJob);
    if (!mpHeldJob->IsRunning())
    {
        if (IsHeldCurrent())
            AppLog("block data: paint of the edited model 0x%08x!0x%08x %s, %.3f s", mCurrent.mKey.mGroup,
                   mCurrent.mKey.mInstance, mpHeldJob->mbFinished ? "done" : "cancelled",
                   double(Seconds(mTimerA)));
        DropHeldRequest();
        return;
    }
    // Covers two cases: another bake holds the slot, or this request is itself being painted and
    // was advanced above.
    if (mbBaking)
        return;
    if (mbPreparing)
        RequeuePreparedEntry();
    BakeQueueEntry entry;
    entry.mKey = {mpHeldJob->mTextureKey[0], mpHeldJob->mTextureKey[1], mpHeldJob->mTextureKey[2]};
    entry.mParams = BakeParams{Bake::kDefaultParamsId, 0, 0, 0};
    entry.mpModel = HoldRequest(mpHeldJob);
    // The slot is filled and the flags are set before StartPaint, so the request already counts as
    // current while the painter starts. If the painter is busy, this is undone by hand and the
    // next Update tries again.
    mCurrent = std::move(entry);
    mbBaking = true;
    mTimerA = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    mTimerB = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMicroseconds);
    if (mpPaint && mpPaint->StartPaint(mpHeldJob))
        return;
    if (mpPaint && mpPaint->IsPainterBusy())
    {
        // Another painting holds the painter: the request is held until it ends.
        mCurrent = BakeQueueEntry{};
        mbBaking = false;
        return;
    }
    // Nothing paints it: left running it would keep whoever waits for it (a save waits for
    // its bake) waiting for ever. It ends cancelled; the skin keeps its placeholder textures.
    if (!mbUnpaintedLogged)
        AppLog("block data: nothing paints the edited model's request now; it is cancelled and the skin keeps its "
               "placeholder textures");
    mbUnpaintedLogged = true;
    mpHeldJob->mbCancelled = true;
    DropHeldRequest();
}

// Advances painted entries that came through the queue; the edited model's request and the own
// paints have update functions of their own. After a finished paint, FinishBakeWithoutRender has
// already posted the result, so the finish after it only clears the slot.
void cBlockDataManager::UpdatePaintedEntry()
{
    if (!mbBaking || !mCurrent.mpModel || IsHeldCurrent() || IsOwnPaintCurrent())
        return;
    cPaintBakeJob* request = mCurrent.mpModel.get();
    if (mpPaint)
        mpPaint->UpdatePaint(request);
    if (request->mbFinished)
    {
        FinishBakeWithoutRender();
        FinishCurrentBake(false);
    }
    else if (request->mbCancelled)
        FinishCurrentBake(true);
}

void cBlockDataManager::UpdateJobEntry()
{
    if (!mbBaking || !mCurrent.mpJob)
        return;
    const int32_t state = mCurrent.mpJob->GetState();
    if (state != kJobDone && state != kJobCancelled)
        return;
    // Noted before the finish empties mCurrent. If the job queued a painted entry for the same
    // key, Update goes on with this job's timing when that entry starts.
    mNotedKey = mCurrent.mKey;
    FinishCurrentBake(false);
}

// Queues a bake that runs through a job and holds a reference to the job until the entry goes.
// Unlike Enqueue it does not look for an entry with the same key, so two calls make two entries.
bool cBlockDataManager::QueueJobEntry(const Zo::ResourceKey& key, const BakeParams& params, cJob* job)
{
    if (!job)
        return false;
    BakeQueueEntry entry;
    entry.mKey = key;
    entry.mParams = params;
    job->AddRef();
    entry.mpJob = tJobRef(job, [](cJob* held) { held->Release(); });
    const uint32_t baked = Bake::WithVariant(key.mGroup, Bake::kVariantBaked);
    entry.mBakedList = LookUpList(key.mInstance, Bake::BakedGroupAtLevel(key.mGroup, params.mLevel));
    entry.mSourceList = LookUpList(key.mInstance, Bake::WithVariant(key.mGroup, Bake::kVariantPartSet));
    if (Bake::KindLetter(baked) == 'b' && AppPropertyList().GetBool(Bake::kAppBakeLevelOne))
        entry.mLevelList = LookUpList(key.mInstance, Bake::WithLevel(baked, 1));
    PushEntry(std::move(entry));
    return true;
}

// Ends a painted bake, which gets no completion message from the stages. It writes the paint's
// results, starts sprites if the list asks for them, books the times, saves and publishes, and
// then announces the bake. The caller still has to clear the slot with FinishCurrentBake.
void cBlockDataManager::FinishBakeWithoutRender()
{
    const uint32_t type = Bake::ResolveModelType(mCurrent.mKey);
    if (mCurrent.mpModel)
        WritePaintResults(*mCurrent.mpModel, type);
    // A model with sprites gets its sprite bake; flora first gets its type's ordinal.
    const uint32_t group = mCurrent.mParams.mLevel != 0 ? Bake::WithLevel(mCurrent.mKey.mGroup, mCurrent.mParams.mLevel)
                                                        : mCurrent.mKey.mGroup;
    if (cPropertyList* list = mCurrent.mpModel ? FindPropertyList(mCurrent.mKey.mInstance, group) : nullptr)
    {
        bool sprites = false;
        if (cPropertyList::GetBool(list, kBakeSprites, sprites) && sprites)
        {
            // Set before BakeSprites is called, because that call is given this list.
            if (type == Bake::kKindFlora)
                list->SetProperty(kFloraOrdinal,
                                  ZoVariant(int32_t(GetModelTypeOrdinal(mCurrent.mpModel->mModelType))));
            const bool started = mpStages && mpStages->BakeSprites(list, 0);
            AppLog("block data: 0x%08x!0x%08x sprites %s", group, mCurrent.mKey.mInstance,
                   started ? "baking" : "not started");
        }
        list->Release();
    }
    mTimerA.Stop();
    const float first = Seconds(mTimerA);
    const float total = Seconds(mTimerB) + first;
    ++mStatus.mPaintCompletions;
    mStatus.mPaintLastSeconds = first;
    mStatus.mPaintTotalSeconds += first;
    ++mStatus.mCompletions;
    // The lists are marked published before the baked model's save takes them, and that save
    // joins the chain before the copying waits on it, so the copy finds the model saved.
    const bool published = (mCurrent.mParams.mFlags & Bake::kBakePromote) && MarkPublished(mCurrent.mKey);
    if ((mCurrent.mParams.mFlags & Bake::kBakeKeepLists) == 0)
        SaveBakedModel(mCurrent.mKey.mInstance, group);
    if (published)
        PublishAfterSaves(mCurrent.mKey, (mCurrent.mParams.mFlags & Bake::kBakePromoteFlag) != 0, kPublishFolder);
    // Let go before the announcement, so the targets are already released when the messages are
    // posted.
    if (cGraphicsSystem* graphics = GetGraphicsSystem())
        graphics->ReleaseBakeTargets();
    NotifyBakeDone(mCurrent.mKey, total, first);
}

namespace {

// Appends the render models the list names that the resource manager has loaded.
void HoldLoadedRenderModels(const cPropertyList* list, std::vector<tResourceRef>& out)
{
    IResourceManager* resources = list ? IResourceManager::Get() : nullptr;
    if (!resources)
        return;
    for (uint32_t id : kRenderModelKeys)
    {
        Zo::ResourceKey key;
        IResourceObject* model = nullptr;
        // Asks only for models already in memory and loads none. The reference that comes with a
        // found model passes to the vector.
        if (cPropertyList::GetKey(list, id, key) && resources->FindCachedResource(key, &model) && model)
            out.emplace_back(model, sCountedRelease{});
    }
}

} // namespace

// Queues the painting half of a bake at the front of level 0, whatever priority the parameters
// name, so it is the next entry taken. It holds the request, both lists and their loaded render
// models while it waits.
bool cBlockDataManager::EnqueueModelBake(const Zo::ResourceKey& key, const BakeParams& params,
                                         cPaintBakeJob* request)
{
    if (!request)
        return false;
    BakeQueueEntry entry;
    entry.mKey = key;
    entry.mParams = params;
    entry.mpModel = HoldRequest(request);
    const uint32_t model = Bake::BakedGroupAtLevel(key.mGroup, params.mLevel);
    entry.mBakedList = LookUpList(key.mInstance, model);
    entry.mLevelList = LookUpList(key.mInstance, Bake::WithLevel(model, 1));
    HoldLoadedRenderModels(entry.mBakedList.get(), entry.mRenderModels);
    HoldLoadedRenderModels(entry.mLevelList.get(), entry.mRenderModels);
    mLevels[0].push_front(std::move(entry));
    // The current entry is handing its work on to this one. Its finish must therefore post
    // nothing, or the requester would hear of a missing result before the paint has run.
    if (!IsIdle())
        mbCancelling = true;
    return true;
}

// The pointer leads into mCurrent or a queue and is good only until either changes.
const BakeQueueEntry* cBlockDataManager::FindEntry(const Zo::ResourceKey& key) const
{
    if (!IsIdle() && mCurrent.mKey == key)
        return &mCurrent;
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            if (entry.mKey == key)
                return &entry;
    return nullptr;
}

// Takes one request at a time and makes room for it. One that has ended is dropped first; a second
// while the first still runs is refused. The painting itself starts later, in UpdateHeldRequest.
bool cBlockDataManager::SetEditedModelRequest(cPaintBakeJob* request)
{
    if (mpHeldJob && !mpHeldJob->IsRunning())
        DropHeldRequest();
    if (!request)
    {
        AppLog("block data: an edited-model paint request without a request is refused");
        return false;
    }
    if (mpHeldJob)
    {
        AppLog("block data: the edited model's paint request for 0x%08x!0x%08x is refused: the one for "
               "0x%08x!0x%08x is still held",
               request->mTextureKey[2], request->mTextureKey[0], mpHeldJob->mTextureKey[2],
               mpHeldJob->mTextureKey[0]);
        return false;
    }
    request->AddRef();
    mpHeldJob = request;
    if (IsIdle())
        return true;
    // The bake's own paint makes way and is painted again in its turn.
    if (IsOwnPaintCurrent())
    {
        RequeueOwnPaint();
        return true;
    }
    // An entry still being prepared goes back to the front of level 0, not of its own level.
    if (mbPreparing)
    {
        RequeuePreparedEntry();
        return true;
    }
    // Copied out because CancelBake empties mCurrent, while the key and parameters are needed
    // again to queue the bake anew.
    const Zo::ResourceKey key = mCurrent.mKey;
    BakeParams params = mCurrent.mParams;
    // Keeps the cancel silent, as the bake is only postponed. A successful cancel clears the flag
    // in FinishCurrentBake. If the bake cannot be stopped, the flag is taken back below so that
    // its real result is still posted, and the held request waits until it ends.
    mbCancelling = true;
    if (CancelBake(key, params.mId))
    {
        params.mFlags |= Bake::kBakeUrgent;
        QueueBake(key, params);
    }
    else
        mbCancelling = false;
    return true;
}

bool cBlockDataManager::QueueOwnPaint(cPaintBakeJob* request)
{
    if (!request)
        return false;
    mOwnPaints.push_back(HoldRequest(request));
    return true;
}

// Removes waiting paints that have ended, advances the current one, and starts the next when the
// slot allows. An entry that is only loading does not hold it up, but a held request or a running
// bake does.
void cBlockDataManager::UpdateOwnPaints()
{
    // A paint cancelled while it waits leaves the line unpainted (let go once out of the line).
    std::vector<tRequestRef> ended;
    for (auto it = mOwnPaints.begin(); it != mOwnPaints.end();)
        if ((*it)->IsRunning())
            ++it;
        else
        {
            ended.push_back(std::move(*it));
            it = mOwnPaints.erase(it);
        }
    ended.clear();
    if (IsOwnPaintCurrent())
    {
        cPaintBakeJob* request = mCurrent.mpModel.get();
        if (mpPaint)
            mpPaint->UpdatePaint(request);
        if (request->IsRunning())
            return;
        AppLog("block data: the bake's own paint of 0x%08x!0x%08x %s, %.3f s, %zu more waiting", mCurrent.mKey.mGroup,
               mCurrent.mKey.mInstance, request->mbFinished ? "done" : "cancelled", double(Seconds(mTimerA)),
               mOwnPaints.size());
        // Own paints end without a finished message, as they were not requested through the queue.
        mbCancelling = true;
        FinishCurrentBake(false);
    }
    if (!mpHeldJob && !mbBaking && !mOwnPaints.empty())
        StartOwnPaint();
}

// Needs a non-empty line, which the caller has checked. The local reference keeps the request
// alive to the end, even after FinishCurrentBake has dropped the one in mCurrent.
void cBlockDataManager::StartOwnPaint()
{
    // A painter busy with another painting is waited for, without displacing anything.
    if (mpPaint && mpPaint->IsPainterBusy())
        return;
    if (mbPreparing)
        RequeuePreparedEntry();
    tRequestRef request = std::move(mOwnPaints.front());
    mOwnPaints.pop_front();
    BakeQueueEntry entry;
    entry.mKey = {request->mTextureKey[0], request->mTextureKey[1], request->mTextureKey[2]};
    entry.mParams = BakeParams{Bake::kDefaultParamsId, 0, 0, 0};
    entry.mpModel = request;
    mCurrent = std::move(entry);
    mbBaking = true;
    mbOwnPaintCurrent = true;
    mTimerA = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    mTimerB = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMicroseconds);
    if (mpPaint && mpPaint->StartPaint(request.get()))
        return;
    // Nothing paints it: it ends cancelled rather than keep the line waiting for ever.
    if (!mbOwnUnpaintedLogged)
        AppLog("block data: nothing paints 0x%08x!0x%08x now; it is cancelled and its skin keeps its placeholder "
               "textures",
               mCurrent.mKey.mGroup, mCurrent.mKey.mInstance);
    mbOwnUnpaintedLogged = true;
    request->mbCancelled = true;
    mbCancelling = true;
    FinishCurrentBake(false);
}

// Stops the current own paint and puts it back at the front of the line, so it is the first to be
// painted again. One that has already ended is cleared from the slot but not put back.
void cBlockDataManager::RequeueOwnPaint()
{
    tRequestRef request = mCurrent.mpModel;
    const bool running = request->IsRunning();
    if (running)
    {
        // Only its painting stops: the request itself stays wanted.
        if (mpPaint)
            mpPaint->CancelPaint(request.get());
        // Cancelling the painting may have marked the request as cancelled; left so,
        // UpdateOwnPaints would remove it from the line as ended.
        request->mbCancelled = false;
    }
    mbCancelling = true;
    FinishCurrentBake(false);
    if (running)
        mOwnPaints.push_front(std::move(request));
}

void cBlockDataManager::CancelOwnPaints()
{
    if (IsOwnPaintCurrent())
    {
        CancelPaintedEntry();
        mbCancelling = true;
        FinishCurrentBake(false);
    }
    std::deque<tRequestRef> waiting;
    // The line is emptied before the requests are marked and released, so the member is already
    // clean while that happens.
    waiting.swap(mOwnPaints);
    for (const tRequestRef& request : waiting)
        request->mbCancelled = true;
}

// Finds the key of the finished model through the model's list and answers it only if such a
// record exists. On false the output is left untouched, which ResolveKey relies on only as far as
// it then fills it in itself.
bool cBlockDataManager::GetBakedKey(uint32_t instance, uint32_t group, Zo::ResourceKey& out)
{
    const cPropertyList* list = GetModelPropertyList(instance, group);
    Zo::ResourceKey key;
    if (!list || !cPropertyList::GetKey(list, 0x00F9EFBBu, key))
        return false;
    // The low byte of the group is cleared after the variant is set, so a group ending in 0x34
    // ends in 0x00 for the lookup.
    key.mGroup = Bake::WithVariant(key.mGroup, 'a') & ~0xFFu;
    ResourceManager* resources = GetResourceManager();
    if (!resources || !resources->FindRecordKey(key, nullptr, nullptr))
        return false;
    out = key;
    return true;
}

bool cBlockDataManager::HasKey(const Zo::ResourceKey& key, int32_t mode)
{
    Zo::ResourceKey baked;
    return mode == 1 && GetBakedKey(key.mInstance, key.mGroup, baked);
}

// Answers true in both cases. If a baked record exists its key is given; otherwise the key comes
// back as it was and a bake is queued for later. Repeated calls while it waits meet the duplicate
// check in Enqueue.
bool cBlockDataManager::ResolveKey(const Zo::ResourceKey& key, uint32_t requestType, uint32_t flagsA,
                                   uint32_t flagsB, Zo::ResourceKey& out)
{
    if (GetBakedKey(key.mInstance, key.mGroup, out))
        return true;
    out = key;
    const bool hasList = GetModelPropertyList(key.mInstance, key.mGroup) != nullptr;
    if (hasList && Bake::IsValidBakeKey(key) && Bake::IsBakeableType(Bake::ResolveModelType(key)))
    {
        BakeParams params;
        params.mId = requestType;
        // Only the low 16 bits are kept here and in the next line: 0x00010002 becomes 2. The
        // second argument serves as the priority, so it chooses the queue level.
        params.mFlags = static_cast<uint16_t>(flagsA);
        params.mPriority = static_cast<uint16_t>(flagsB);
        QueueBake(key, params);
    }
    return true;
}

// Gives another model of the same type and group a copy of a baked model's list. An existing list
// is never overwritten, and a source whose flag is not set is not copied; both give false.
bool cBlockDataManager::CopyBakeState(const Zo::ResourceKey& from, const Zo::ResourceKey& to)
{
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || !IsBaked(from, false) || from.mType != to.mType || from.mGroup != to.mGroup)
        return false;
    auto copyList = [properties](uint32_t fromInstance, uint32_t toInstance, uint32_t group) {
        cPropertyList* existing = nullptr;
        if (properties->GetPropertyList(toInstance, group, existing) && existing)
        {
            existing->Release();
            return false;
        }
        cPropertyList* source = nullptr;
        if (!properties->GetPropertyList(fromInstance, group, source) || !source)
            return false;
        bool published = false;
        bool copied = false;
        if (cPropertyList::GetBool(source, 0x066FADBDu, published) && published)
        {
            auto* copy = new cPropertyList;
            copy->AddRef();
            copy->SetParent(source->GetParent());
            copy->CopyFrom(*source);
            // The copy must carry the target's key, since it is about to be registered and saved
            // under the new instance.
            copy->SetResourceKey({toInstance, kPropertyListTypeId, group});
            copied = properties->AddPropertyList(copy, toInstance, group);
            if (copied)
            {
                auto* resource = new cPropertyListResource(copy);
                SaveResourceToGraphicsCache(resource, false);
                resource->Release();
            }
            copy->Release();
        }
        source->Release();
        return copied;
    };
    bool copied = copyList(from.mInstance, to.mInstance, from.mGroup);
    // For a level 0 model of kind 'b' the level 1 list has to follow, and its result replaces the
    // first: true then means that both were copied.
    if (copied && Bake::KindLetter(from.mGroup) == 'b' && Bake::CreatureLevel(from.mGroup) == 0)
        copied = copyList(from.mInstance, to.mInstance, Bake::WithLevel(from.mGroup, 1));
    return copied;
}

bool cBlockDataManager::GetGeomValue(const Zo::ResourceKey& key, float& out) const
{
    return mStore.GetGeomValue(Bake::KindLetter(key.mGroup), key.mInstance, out);
}

bool cBlockDataManager::GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights,
                                      int32_t weightCount, float box[6])
{
    // The box is laid out with the minimum in elements 0 to 2 and the maximum in 3 to 5, hence the
    // offset.
    return GetBlockBounds(instanceId, groupId, weights, weightCount, box, box + 3);
}

// Unlike GetModelPropertyList it adds a reference, so the caller owns the result and has to
// release it.
cPropertyList* cBlockDataManager::FindPartList(uint32_t instanceId, uint32_t groupId)
{
    cPropertyList* list = GetModelPropertyList(instanceId, groupId);
    if (list)
        list->AddRef();
    return list;
}

// Builds the mesh with a builder that is made on first use and kept for later calls. Success needs
// at least one triangle: a build that runs through but yields an empty mesh is logged as built and
// still answers false.
bool cBlockDataManager::BuildSkinPart(cOVEditorSkinPart* skin, float cellSize)
{
    if (!skin)
        return false;
    if (!mpSkinBuilder)
        mpSkinBuilder = std::make_unique<Skinner::cSkinBuilder>(1.0f);
    Skinner::cCreatureSkin& creature = skin->CreatureSkin();
    const bool built = Skinner::BuildSkinMesh(*mpSkinBuilder, creature, cellSize);
    const Skinner::cSkinMesh* mesh = creature.mSkinMesh;
    if (built && mesh)
        AppLog("editor: skin built, %zu vertices, %d triangles", mesh->mPositions.size(), mesh->TriangleCount());
    else
        AppLog("editor: no skin built at cell size %g", double(cellSize));
    return built && mesh && mesh->TriangleCount() > 0;
}

bool cBlockDataManager::QueueBake(uint32_t instanceId, uint32_t groupId)
{
    // The type is left open, so ResolveModelType has to find it; the parameters are the defaults.
    return QueueBake(Zo::ResourceKey{instanceId, Zo::kKeyPartNone, groupId}, BakeParams{});
}

bool cBlockDataManager::cHandler::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    return mOwner.HandleMessage(messageId, message);
}

// True means the message was used here or by the stages. A completion that arrives while nothing
// is baking, for example after a cancel, is turned away and changes no counters.
bool cBlockDataManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgBakeComplete)
    {
        if (!mbBaking)
            return false;
        OnBakeComplete();
        return true;
    }
    // A rendered bake whose mode draws nothing has no stage left to complete it.
    if (messageId == kMsgBakeRenderedNothing)
    {
        // Only entries made by Enqueue carry this information block. A job or paint entry has its
        // own way to end and must not be finished by this message.
        if (!mbBaking || !mCurrent.mpInfo)
            return false;
        AppLog("block data: the bake of 0x%08x!0x%08x renders nothing in its bake mode; it ends without a result",
               mCurrent.mKey.mGroup, mCurrent.mKey.mInstance);
        FinishCurrentBake(false);
        return true;
    }
    // Registered, not routed.
    if (messageId == 0x3F32D78u)
        return false;
    // The other stage messages belong to the bake stages.
    return mpStages && std::find(std::begin(kHandledMessages), std::end(kHandledMessages), messageId) !=
                           std::end(kHandledMessages) && mpStages->HandleStageMessage(messageId, message);
}

} // namespace BlockData
