/*
 * Brings the creature animation runtime up and down and keeps its shared state: the rig cache, the
 * worlds, the tuning list and the default animation. Init installs the manager as the running one,
 * then loads the lists and the things that depend on them; Update does the work of each frame, and
 * HandleMessage reacts to reloaded resources and mode changes. Shutdown releases the loads, rigs
 * and globals, while worlds, properties and the console command stay until the destructor. Rigs
 * and worlds are reference counted, with one count held by the manager's own containers.
 */
#include "animation/runtime/manager/CreatureAnimManager.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/manager/BlocksModeCommand.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/script/console/CheatManager.h"
#include "graphics/core/materials/MaterialManager.h"

#include <algorithm>

namespace {

cCreatureAnimManager* gRunningManager = nullptr;

// The running manager, also as the lower layers' animation source.
void SetRunningManager(cCreatureAnimManager* manager)
{
    // Both are set together, so the animation source never names a manager other than the running
    // one.
    gRunningManager = manager;
    InstallAnimationSource(manager);
}

} // namespace

cCreatureAnimManager* CreateCreatureAnimManager()
{
    return new cCreatureAnimManager;
}

cCreatureAnimManager* GetRunningCreatureAnimManager()
{
    return gRunningManager;
}

cCreatureAnimManager::cCreatureAnimManager() = default;

cCreatureAnimManager::~cCreatureAnimManager()
{
    // Repeats the releases of Shutdown for a manager that was not shut down; after a Shutdown the
    // loads, rigs and default animation are already gone.
    if (gRunningManager == this)
        SetRunningManager(nullptr);
    mRegistration.Remove();
    if (mProperties)
        mProperties->Release();
    while (!mPendingLoads.empty())
    {
        auto entry = mPendingLoads.begin();
        if (entry->second.job && entry->second.job->GetState() < kJobDone)
            entry->second.job->Cancel(true);
        RemovePending(entry);
    }
    ReleaseRigs();
    if (mDefaultAnimation)
        mDefaultAnimation->Release();
    std::vector<cCreatureAnimWorld*> worlds;
    // The list is emptied first, so a RemoveWorld call made while a world is released finds
    // nothing and cannot release it twice.
    worlds.swap(mWorlds);
    for (cCreatureAnimWorld* world : worlds)
        world->Release();
    if (mBlocksModeCommand)
        mBlocksModeCommand->Release();
}

bool cCreatureAnimManager::Init(bool demo)
{
    SetRunningManager(this);
    if (!InitAnimGlobals())
    {
        // Undoes the installation above, so a failed start leaves no running manager behind.
        SetRunningManager(nullptr);
        return false;
    }
    LoadAnimLists(true);

    // The material the debugging views draw with.
    if (!mDebugMaterial)
        if (auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager()))
            mDebugMaterial = materials->GetMaterial(kDebugMaterialId);

    // On a second Init the old list's reference is given back before the pointer is filled again.
    if (mProperties)
    {
        mProperties->Release();
        mProperties = nullptr;
    }
    IPropertyManager* properties = GetPropertyManager();
    if (properties)
        properties->GetPropertyList(kCreatureAnimPropertyList, 0, mProperties);

    if (Zo::Messaging::MessageServer* server = GetMessageManager())
    {
        static const uint32_t kIds[] = {kMsgResourceReloaded, kMsgAppModeChanged};
        mRegistration.Register(server, this, kIds, 2);
    }

    if (demo)
        PreloadDemoAnimations();

    uint32_t defaultList = 0;
    if (mProperties)
        cPropertyList::GetUInt32(mProperties, kDefaultAnimationProperty, defaultList);
    // Needs both the lists and the properties loaded above. Its result is ignored: a missing
    // default animation does not fail the start.
    SetDefaultAnimation(defaultList);

    if (CheatManager* cheats = GetCheatManager())
    {
        // The command outlives Shutdown, so a later Init registers the same object again.
        if (!mBlocksModeCommand)
        {
            mBlocksModeCommand = new cBlocksModeCommand(this);
            mBlocksModeCommand->AddRef();
        }
        cheats->RegisterCommand(kBlocksModeCommandName, mBlocksModeCommand, false);
    }
    return true;
}

void cCreatureAnimManager::PreloadDemoAnimations()
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* demoList = nullptr;
    if (!properties || !properties->GetPropertyList(kDemoPropertyList, 0, demoList) || !demoList)
        return;
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
    if (cPropertyList::GetArrayUInt32(demoList, kDemoAnimListsProperty, count, ids))
        for (uint32_t i = 0; i < count; ++i)
            LoadListAnimations(ids[i]);
    // The ids are used up before the list they came from is released.
    demoList->Release();
}

cCreatureAnimWorld* cCreatureAnimManager::CreateWorld(const char16_t* name)
{
    auto* world = new cCreatureAnimWorld(this, name);
    // The first reference is for mWorlds and the second for the caller, so a new world returns
    // with a count of 2.
    world->AddRef();
    mWorlds.push_back(world);
    world->AddRef();
    return world;
}

void cCreatureAnimManager::RemoveWorld(cCreatureAnimWorld* world)
{
    for (auto it = mWorlds.begin(); it != mWorlds.end(); ++it)
        if (*it == world)
        {
            // Leaving the list before the release means mWorlds holds no pointer to a deleted
            // world. A world that is not in the list is ignored.
            mWorlds.erase(it);
            world->Release();
            return;
        }
}

cCreatureRig* cCreatureAnimManager::FindCachedRig(uint64_t key) const
{
    const auto found = mRigCache.find(key);
    return found == mRigCache.end() ? nullptr : found->second;
}

void cCreatureAnimManager::PutRigInCache(uint64_t key, cCreatureRig* rig)
{
    if (!rig)
        return;
    // The new reference comes before the old one is released: putting the same rig under its own
    // key takes its count from 1 to 2 and back, instead of to 0.
    rig->AddRef();
    cCreatureRig*& slot = mRigCache[key];
    if (slot)
        slot->Release();
    slot = rig;
}

void cCreatureAnimManager::ReleaseRigs()
{
    std::map<uint64_t, cCreatureRig*> rigs;
    // The cache is emptied before any rig is released, so look-ups made during the releases find
    // no rig that is going away.
    rigs.swap(mRigCache);
    for (auto& [key, rig] : rigs)
    {
        ReleaseBindingsOfRig(rig, -1);
        rig->Release();
    }
}

bool cCreatureAnimManager::Shutdown()
{
    if (CheatManager* cheats = GetCheatManager())
        if (mBlocksModeCommand && cheats->FindCommand(kBlocksModeCommandName) == mBlocksModeCommand)
            cheats->UnregisterCommand(kBlocksModeCommandName);
    mRegistration.Remove();
    mDebugMaterial = nullptr;
    while (!mPendingLoads.empty())
    {
        auto entry = mPendingLoads.begin();
        // Relies on the states before completion being numbered below kJobDone. As in
        // CancelAnimationRequest, the job stops before its record closes.
        if (entry->second.job && entry->second.job->GetState() < kJobDone)
            entry->second.job->Cancel(true);
        RemovePending(entry);
    }
    ReleaseRigs();
    mAnimLists.clear();
    if (mDefaultAnimation)
    {
        mDefaultAnimation->Release();
        mDefaultAnimation = nullptr;
    }
    // Comes after the rigs and the default animation are released, so the globals are still up
    // while those let go.
    ShutdownAnimGlobals();
    if (gRunningManager == this)
        SetRunningManager(nullptr);
    return true;
}

void cCreatureAnimManager::Update()
{
    // Finished loads go first, so their animations are resident within the same frame; baking then
    // gets at most the time budget passed to it.
    ProcessFinishedLoads();
    if (ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices())
        procedural->BakeSlice(mBlockTimeBudget);
    TrimRigCache();
}

// Spends at most a set number of releases to shrink the cache, walking it from the lowest key.
// Released bindings, skeletons and dropped rigs count towards the same total. With a limit of 5, a
// rig giving up 3 bindings leaves room for 2 skeleton uses. A limit of 0, or no such property,
// trims nothing.
void cCreatureAnimManager::TrimRigCache()
{
    uint32_t limit = 0;
    if (!mProperties || !cPropertyList::GetUInt32(mProperties, kRigTrimCountProperty, limit))
        return;
    ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
    uint32_t total = 0;
    for (auto it = mRigCache.begin(); it != mRigCache.end() && total < limit;)
    {
        cCreatureRig* rig = it->second;
        // A rig that only caches still use gives up their uses first.
        if (rig->releasable)
        {
            // Clamped to the largest int32_t, because a limit of 0xFFFFFFFF would otherwise turn
            // into -1, the value passed elsewhere in place of a count.
            const int32_t room = int32_t(std::min<uint32_t>(limit - total, 0x7FFFFFFFu));
            total += uint32_t(ReleaseBindingsOfRig(rig, room));
            if (procedural && total < limit)
                total += uint32_t(procedural->RemoveSkeleton(rig, int32_t(limit - total)));
        }
        // Only the cache holds it: no creature uses the rig any more.
        if (rig->refCount == 1)
        {
            // The erase gives the next position, so the walk goes on after the rig is gone. The
            // cache's reference is still held here and ends with the Release below.
            it = mRigCache.erase(it);
            ReleaseBindingsOfRig(rig, -1);
            rig->Release();
            ++total;
        }
        else
            ++it;
    }
}

bool cCreatureAnimManager::AddRigToCache(uint64_t key, cCreatureRig* rig)
{
    if (!rig)
        return false;
    // emplace leaves a taken key as it is, so the reference is added only when the rig really went
    // in.
    const bool inserted = mRigCache.emplace(key, rig).second;
    if (inserted)
        rig->AddRef();
    return inserted;
}

void cCreatureAnimManager::ClearGaitCaches()
{
    if (CreatureAnimGlobals* globals = GetAnimGlobals())
        globals->gaitCache.clear();
    // Procedural animation reads the gait resources again, and every body picks its gaits anew.
    if (ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices())
        procedural->ReloadGaits();
    for (cCreatureAnimWorld* world : mWorlds)
        if (world)
            for (cAnimatedCreature* creature : *world->GetCreatureList())
                if (creature && creature->mInstance)
                    creature->mInstance->ResetGaitTables();
}

bool cCreatureAnimManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // A message of another class gives null here and is then ignored.
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    if (messageId == kMsgAppModeChanged)
    {
        if (basic)
            mCurrentMode = basic->GetUInt32(0);
        return false;
    }
    if (messageId != kMsgResourceReloaded || !basic)
        return false;
    // Parameter 0 holds the type of the reloaded resource and parameter 2 its instance id.
    switch (basic->GetUInt32(0))
    {
    case kGaitResourceType: ClearGaitCaches(); return false;
    case kAnimListResourceType: LoadAnimLists(true); return false;
    case kAnimationResourceType:
        if (cAnimation* animation = FindCachedAnimation(basic->GetUInt32(2)))
        {
            // The extra reference keeps the animation alive until ReleaseAnimation has finished
            // with it, even when the cache held the last one.
            animation->AddRef();
            ReleaseAnimation(animation, -1); // the procedural uses go first
            
            animation->Release();
        }
        return true;
    default: return false;
    }
}

const AnimListEntry* cCreatureAnimManager::FindAnimList(uint32_t listId) const
{
    const auto found = mAnimLists.find(listId);
    return found == mAnimLists.end() ? nullptr : &found->second;
}

const cCreatureAnimation* cCreatureAnimManager::FindAnimation(uint32_t animId)
{
    const AnimListEntry* entry = FindAnimList(animId);
    if (!entry)
        return nullptr;
    // The answer is built in one shared member, so the returned pointer's contents last only until
    // the next call.
    mLookup = cCreatureAnimation();
    mLookup.mId = animId;
    mLookup.mPlayMode = entry->endMode == 1 ? cCreatureAnimation::kPlayRepeating
                        : entry->endMode == 2 ? cCreatureAnimation::kPlayHolding
                                              : 0;
    mLookup.mDuration = 0.0f;
    if (!entry->mChoices.empty() && !entry->mChoices.front().animations.empty())
    {
        const AnimListAnimation& first = entry->mChoices.front().animations.front();
        // A listed duration of -1 means none was given. The length then comes from the resident
        // animation: 11 frames of 0.1 s span 10 steps, so 1.0 s. Nothing is loaded for this, and
        // an animation that is not resident gives 0.
        if (first.duration != -1.0f)
            mLookup.mDuration = first.duration;
        else if (const cAnimation* animation = FindCachedAnimation(first.id))
            mLookup.mDuration =
                float((double(animation->Header().frameCount) - 1.0) * double(animation->Header().frameDuration));
    }
    return &mLookup;
}
