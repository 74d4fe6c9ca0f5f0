/*
 * Ties the effects system together: it holds the loaded collections, the worlds that play effects,
 * and the maps, surfaces and options they share. An effect is asked for by name and group, found
 * through a name map per collection, and from then on known by one number with the collection's
 * slot in the top byte and the index below. Worlds and components come back with that number to
 * get descriptions. Init makes the default world under key 0, Update drives the worlds and then
 * adjusts particle density, and Shutdown undoes Init. Changes to collections rebuild the instances
 * in the worlds of the table, so slots must keep their numbers.
 */
#include "effects/world/EffectsManager.h"

#include "effects/resources/MapDescription.h"
#include "effects/resources/MapInfo.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/Surfaces.h"

#include "app/kernel/assets/AssetPreloadSet.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Plexa
{

namespace
{

// Group in the high half, name in the low: name 2 in group 1 gives 0x100000002. ResolveReference
// takes import ids apart the same way.
uint64_t PairKey(uint32_t nameId, uint32_t groupId)
{
    return uint64_t(groupId) << 32 | nameId;
}

} // namespace

cEffectsManager::cEffectsManager()
{
    // Lets map code turn a manager pointer into its map source through a shared slot; the lambda
    // captures nothing, so it converts to a plain function pointer.
    MapSourceSlot() = [](cEffectsManager* manager) -> IMapSource* { return manager; };
    mWorlds.max_load_factor(1.0f);
    mWorlds.rehash(1);
}

cEffectsManager::~cEffectsManager()
{
    // The worlds go first, while the collections their instances use are still held; the registry
    // goes last.
    Shutdown();
    for (size_t slot = 0; slot < mCollections.size(); ++slot)
        if (mCollections[slot])
            mCollections[slot]->Release();
    mCollections.clear();
    for (auto& entry : mMaps)
        entry.second->Release();
    mMaps.clear();
    if (mRegistry)
        mRegistry->Release();
}

// The handle is -1 unless the registry finds something, and GetImage and ReleaseImage both turn
// negative handles away, so the result of a failed search can be passed on to them.
bool cEffectsManager::FindImage(int32_t kind, uint64_t id, int32_t& handle)
{
    handle = -1;
    return mRegistry && mRegistry->FindMapImage(kind, id, handle);
}

bool cEffectsManager::GetImage(int32_t handle, MapImage& out)
{
    return mRegistry && handle >= 0 && mRegistry->GetMapImage(handle, out);
}

void cEffectsManager::ReleaseImage(int32_t handle)
{
    if (mRegistry && handle >= 0)
        mRegistry->ReleaseMapImage(handle);
}

size_t cEffectsManager::CountMapsWithImages() const
{
    size_t count = 0;
    // Maps of other kinds make the cast null and are not counted.
    for (const auto& entry : mMaps)
        if (const auto* image = dynamic_cast<const cImageMapInfo*>(entry.second))
            count += image->HasImage() ? 1 : 0;
    return count;
}

// Lends the table's pointer without adding a reference; a caller that keeps the map has to add its
// own.
IMapInfo* cEffectsManager::FindMap(uint64_t id)
{
    const auto it = mMaps.find(id);
    return it == mMaps.end() ? nullptr : it->second;
}

void cEffectsManager::RegisterMap(uint64_t id, IMapInfo* map)
{
    // Taken before the old reference is dropped, so registering the same map again cannot free it
    // in between. A null map just removes the entry.
    if (map)
        map->AddRef();
    const auto it = mMaps.find(id);
    if (it != mMaps.end()) {
        it->second->Release();
        mMaps.erase(it);
    }
    if (map)
        mMaps.emplace(id, map);
}

int32_t cEffectsManager::Release()
{
    if (--mRefs > 0)
        return mRefs;
    // The destructor runs code that may add and release references to this manager. From 1 such a
    // pair goes to 2 and back to 1; from 0 it would reach 0 again and delete a second time.
    mRefs = 1;
    delete this;
    return 0;
}

// Passes on the view provider and draw interface set so far. No reference is added here; the
// callers put the world into a counted reference at once.
cEffectsWorld* cEffectsManager::MakeWorld()
{
    auto* world = new cEffectsWorld(this, mSettings);
    world->Init();
    world->SetViewProvider(mViewProvider.Get());
    world->SetEffectsDraw(mDraw);
    return world;
}

// A second call does nothing and succeeds. Surfaces and types are set up before the first world is
// made.
bool cEffectsManager::Init()
{
    if (mInitialised)
        return true;
    mStats = {};
    const EffectsOptions defaults;
    // Replaces options set before Init, so an application's own options have to be given
    // afterwards.
    SetOptions(&defaults);
    mSettings.mQuality.mDistributionBudget = 1000;
    const struct
    {
        uint32_t id;
        ISurface* (*make)();
    } builtIn[] = {{kQuadSurfaceId, &MakeQuadSurface},
                   {kSphereSurfaceId, &MakeSphereSurface},
                   {kTwinSphereSurfaceId, &MakeTwinSphereSurface},
                   {kRandomLevelSurfaceId, &MakeRandomLevelSurface}};
    // RegisterSurface stores only when a registry is set, so SetResourceRegistry must come before
    // Init for these surfaces to be found.
    for (const auto& kind : builtIn) {
        ISurface* surface = kind.make();
        RegisterSurface(kind.id, 0, surface);
        surface->Release(); // the registry keeps it
    }
    // Resource types come before component types; Shutdown takes them in the opposite order.
    for (uint32_t type = 0; type < kResourceDescriptionTypeCount; ++type)
        if (ResourceDescriptionTypes()[type].initType)
            ResourceDescriptionTypes()[type].initType(true);
    for (uint32_t type = 0; type < kComponentTypeCount; ++type)
        if (ComponentTypes()[type].initType)
            ComponentTypes()[type].initType(true);
    cEffectsWorld* world = MakeWorld();
    // The same world is held twice, as the default and under key 0, and the default may later be
    // pointed elsewhere.
    mDefaultWorld.Reset(world);
    mWorlds[0].Reset(world);
    mInitialised = true;
    return true;
}

bool cEffectsManager::Shutdown()
{
    if (!mInitialised)
        return true;
    // Cleared at the start, so a call that comes back in during the teardown returns at once.
    mInitialised = false;
    for (uint32_t type = 0; type < kComponentTypeCount; ++type)
        if (ComponentTypes()[type].initType)
            ComponentTypes()[type].initType(false);
    for (uint32_t type = 0; type < kResourceDescriptionTypeCount; ++type)
        if (ResourceDescriptionTypes()[type].initType)
            ResourceDescriptionTypes()[type].initType(false);
    mDefaultWorld.Reset(nullptr);
    // The table is emptied before the worlds shut down, so a lookup made meanwhile finds none,
    // while the local copy keeps each world alive until its Shutdown has returned.
    auto worlds = std::move(mWorlds);
    mWorlds.clear();
    for (auto& entry : worlds)
        entry.second->Shutdown();
    worlds.clear();
    mDefaultDecals.Reset(nullptr);
    for (tCountedRef<IDecalManager>& decals : mDecals)
        decals.Reset(nullptr);
    return true;
}

// The query context always belongs to the present registry: it is fetched again on a change and
// dropped with a null registry.
void cEffectsManager::SetResourceRegistry(IGraphicsHost* registry)
{
    zostl::IntrusivePtrAssign(mRegistry, registry);
    mQuery.Reset(registry ? registry->GetEffectsContext() : nullptr);
}

// Of the worlds that exist, only the one under key 0 is told; worlds made later get the provider
// from MakeWorld.
void cEffectsManager::SetViewProvider(IEffectsViewProvider* provider)
{
    mViewProvider.Reset(provider);
    if (cEffectsWorld* world = GetWorld(0))
        world->SetViewProvider(provider);
}

// The context is handed back untouched on each call, so it must stay valid as long as the resolver
// is set.
void cEffectsManager::SetNameResolver(NameResolver resolver, void* context)
{
    mResolver = resolver;
    mResolverContext = context;
}

// A resolver's answer is final, even when it fails: the hash is used only when no resolver is set.
// The hash ignores case, so names that differ only in case get the same id. Null and empty names
// fail.
bool cEffectsManager::ResolveName(uint32_t kind, const char* name, uint64_t& id) const
{
    if (!name || !*name)
        return false;
    if (mResolver)
        return mResolver(mResolverContext, kind, name, id);
    id = Zo::StdC::FNV1HashString8NoCase(name);
    return true;
}

// Kept for worlds still to be made, and handed to those in the table.
void cEffectsManager::SetEffectsDraw(IEffectsDraw* draw)
{
    mDraw = draw;
    for (auto& entry : mWorlds)
        if (entry.second)
            entry.second->SetEffectsDraw(draw);
}

void cEffectsManager::SetDecalManager(IDecalManager* manager, int32_t index)
{
    // A negative index sets the fallback that GetDecalManager returns for slots that are empty or
    // out of range; an index past the table is ignored.
    if (index < 0)
        mDefaultDecals.Reset(manager);
    else if (index < kDecalManagerCount)
        mDecals[index].Reset(manager);
}

IDecalManager* cEffectsManager::GetDecalManager(int32_t index) const
{
    if (index >= 0 && index < kDecalManagerCount && mDecals[index])
        return mDecals[index].Get();
    return mDefaultDecals.Get();
}

bool cEffectsManager::HasEffect(uint32_t nameId, uint32_t groupId) const
{
    return FindCollectionIndex(nameId, groupId, nullptr) >= 0;
}

bool cEffectsManager::CreateEffect(uint32_t nameId, uint32_t groupId, cVisualEffect** out)
{
    return mDefaultWorld && mDefaultWorld->CreateEffect(nameId, groupId, out);
}

bool cEffectsManager::CreateEffect(uint32_t effectId, IEffectInstance*& out)
{
    // Cleared first, so the caller sees null when there is no default world.
    out = nullptr;
    return mDefaultWorld && mDefaultWorld->CreateEffect(effectId, out);
}

void cEffectsManager::SetState(WorldState state)
{
    if (mDefaultWorld)
        mDefaultWorld->SetState(state);
}

WorldState cEffectsManager::GetState() const
{
    return mDefaultWorld ? mDefaultWorld->GetState() : WorldState::kShutdown;
}

void cEffectsManager::SetTimeSource(int32_t source)
{
    if (mDefaultWorld)
        mDefaultWorld->SetTimeSource(source);
}

// One frame: decals, view settings, hooks of phase 0, the worlds, hooks of phase 1, then the
// density for the frames to come. The statistics are cleared at the start, so what GetStatsText
// shows belongs to the latest update.
void cEffectsManager::Update(float gameDt, float realDt)
{
    mStopwatch.Restart();
    mStats = {};
    mStats.mWords[14] = uint32_t(mDistributionBudget);
    if (mDefaultDecals)
        mDefaultDecals->UpdateFrame();
    for (tCountedRef<IDecalManager>& decals : mDecals)
        if (decals)
            decals->UpdateFrame();
    if (mViewProvider)
        mViewProvider->FillViewSettings(mSettings);
    // Caps long steps, for example after a stall: with a limit of 0.1, a step of 0.5 becomes 0.1.
    // A limit of 0 or less switches the cap off.
    if (mMaxTimeStep > 0.0f) {
        gameDt = std::min(gameDt, mMaxTimeStep);
        realDt = std::min(realDt, mMaxTimeStep);
    }
    RunFrameHooks(0, gameDt, realDt);
    mDensitySamples = 0;
    // A world may be made or dropped by an effect while the worlds update: walk a copy.
    std::vector<tCountedRef<cEffectsWorld>> worlds;
    worlds.reserve(mWorlds.size());
    for (auto& entry : mWorlds)
        worlds.push_back(entry.second);
    for (tCountedRef<cEffectsWorld>& world : worlds) {
        // A manual world is left out here and advances only when something else updates it.
        if (world->GetState() == WorldState::kManual)
            continue;
        // The words add up over the worlds, so one world's share is a difference: 300 before and
        // 450 after count as 150. Worlds that override the quality are left out, as the shared
        // density does not govern them.
        const uint32_t before = mStats.mWords[4] + mStats.mWords[6];
        world->Update(gameDt, realDt, &mStats);
        if (!(world->GetOverrideMask() & cEffectsWorld::kOverrideQuality))
            mDensitySamples += mStats.mWords[4] + mStats.mWords[6] - before;
    }
    RunFrameHooks(1, gameDt, realDt);
    ControlDensity();
    mStopwatch.Stop();
    const float elapsedMs = float(mStopwatch.GetElapsedTime()) * 0.001f;
    // A running mean that moves a tenth of the way each frame: from 2.0 ms, a frame of 4.0 ms
    // gives 2.2 ms.
    mSimulationMs += (elapsedMs - mSimulationMs) * 0.1f;
}

// Called with phase 0 before the worlds update and 1 after, resource types before component types.
// Types without a hook are passed over.
void cEffectsManager::RunFrameHooks(int32_t phase, float gameDt, float realDt)
{
    for (uint32_t type = 0; type < kResourceDescriptionTypeCount; ++type)
        if (ResourceDescriptionTypes()[type].frameHook)
            ResourceDescriptionTypes()[type].frameHook(phase, gameDt, realDt);
    for (uint32_t type = 0; type < kComponentTypeCount; ++type)
        if (ComponentTypes()[type].frameHook)
            ComponentTypes()[type].frameHook(phase, gameDt, realDt);
}

// Steers the density so that the sample count N approaches the budget B, with the gain g as the
// share of the present count that is kept. A g near 1 corrects slowly, and 0 goes straight for the
// budget.
void cEffectsManager::ControlDensity()
{
    const float B = float(mSettings.mQuality.mParticleBudget);
    const float N = float(mDensitySamples);
    const float g = mDensityGain;
    const float M = mMaxDensity;
    float& D = mSettings.mQuality.mDensity;
    if (mSettings.mQuality.mParticleBudget == 0) {
        D = M; // no budget: the density goes back to the maximum
        return;
    }
    if (N > B) {
        // Over budget: with B 1000, N 2000 and g 0.5, the density is multiplied by 0.5 + 0.5 * 0.5
        // = 0.75, aiming at 1500 samples.
        D = D * (g + (1.0f - g) * B / N);
    } else if (M > D) {
        // Under budget the same rule raises the density, up to M. With B 1000, N 500, g 0.5, D 0.5
        // and M 1, t is 375 and the density becomes 0.75.
        const float t = D * ((1.0f - g) * B + g * N);
        // Comparing N * M with t rather than dividing first covers N = 0: the test is then false
        // and the maximum is taken without a division by zero.
        D = N * M > t ? t / N : M;
    }
}

cEffectsWorld* cEffectsManager::CreateWorld(uint32_t key, const char* debugName)
{
    cEffectsWorld* world = MakeWorld();
    world->SetDebugName(debugName);
    // This reference keeps the old world alive past the Reset of its table entry, so it can still
    // be shut down below.
    tCountedRef<cEffectsWorld> replaced;
    if (const auto found = mWorlds.find(key); found != mWorlds.end())
        replaced.Reset(found->second.Get());
    mWorlds[key].Reset(world);
    if (replaced) {
        // The world it replaces is shut down, so no effect of it outlives the collections
        // (RemoveCollection reaches only the worlds of the table); the default follows.
        if (mDefaultWorld.Get() == replaced.Get())
            mDefaultWorld.Reset(world);
        replaced->Shutdown();
    }
    return world;
}

bool cEffectsManager::DestroyWorld(uint32_t key)
{
    const auto found = mWorlds.find(key);
    if (found == mWorlds.end())
        return false;
    // Moved out and erased before Shutdown, so the key no longer leads to a world being torn down,
    // while the local reference keeps it alive until then.
    tCountedRef<cEffectsWorld> world = std::move(found->second);
    mWorlds.erase(found);
    world->Shutdown();
    return true;
}

cEffectsWorld* cEffectsManager::GetWorld(uint32_t key) const
{
    const auto found = mWorlds.find(key);
    return found == mWorlds.end() ? nullptr : found->second.Get();
}

// Null means the world under key 0; if there is none, the default becomes empty and the calls that
// rely on it fail or do nothing.
void cEffectsManager::SetDefaultWorld(cEffectsWorld* world)
{
    if (!world)
        world = GetWorld(0);
    if (world != mDefaultWorld.Get())
        mDefaultWorld.Reset(world);
}

// Appends to out without clearing it.
void cEffectsManager::GetWorldKeys(std::vector<uint32_t>& out) const
{
    out.reserve(out.size() + mWorlds.size());
    for (const auto& entry : mWorlds)
        out.push_back(entry.first);
}

// Maps name and group to the effect's index in this collection. Listed names are added under group
// 0 by their hash. emplace keeps what is already there, so on a clash the collection's own ids
// win.
cEffectsManager::NameMap cEffectsManager::BuildNameMap(const cEffectCollection& collection)
{
    NameMap names;
    names.max_load_factor(1.0f);
    for (const auto& [index, id] : collection.EffectIds())
        names.emplace(id, index);
    std::vector<EffectNameEntry> listed;
    collection.ListEffectNames(listed, nullptr);
    for (const EffectNameEntry& entry : listed)
        names.emplace(PairKey(Zo::StdC::FNV1HashString8NoCase(entry.mName.c_str()), 0),
                      collection.FindEffectIndex(entry.mName.c_str()));
    return names;
}

bool cEffectsManager::AddCollection(cEffectCollection* collection)
{
    if (!collection)
        return false;
    // A collection already held counts as added, but gets no second reference and no rebuild.
    for (cEffectCollection* held : mCollections)
        if (held == collection)
            return true;
    // The lowest free slot is reused. Slots are never moved together, because their numbers are
    // part of the effect indices in use.
    size_t slot = 0;
    while (slot < mCollections.size() && mCollections[slot])
        ++slot;
    if (slot >= size_t(kMaxCollections))
        return false; // slot 0x7F would read as an external reference
    collection->AddRef();
    if (slot == mCollections.size()) {
        mCollections.push_back(collection);
        mNameMaps.emplace_back();
    } else {
        mCollections[slot] = collection;
    }
    // The names and resources must be in place before the rebuild, since restarting instances look
    // their effects up by name. mNameMaps runs parallel to mCollections.
    mNameMaps[slot] = BuildNameMap(*collection);
    collection->RegisterResourceDescriptions(this);
    // All instances are rebuilt, not just some: one whose name was not found before may be found
    // now.
    for (auto& entry : mWorlds)
        entry.second->RebuildCollection(-1);
    return true;
}

bool cEffectsManager::RemoveCollection(cEffectCollection* collection)
{
    if (!collection)
        return false;
    for (size_t slot = 0; slot < mCollections.size(); ++slot) {
        if (mCollections[slot] != collection)
            continue;
        collection->UnregisterResourceDescriptions(this);
        // The slot and its names are emptied before the rebuild, so the restarted instances either
        // find their effect in another collection or end up without one.
        mCollections[slot] = nullptr;
        mNameMaps[slot].clear();
        for (auto& entry : mWorlds)
            entry.second->RebuildCollection(int32_t(slot));
        collection->Release(); // held until the worlds no longer reach it
        return true;
    }
    return false;
}

cEffectCollection* cEffectsManager::GetCollection(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < mCollections.size() ? mCollections[size_t(slot)] : nullptr;
}

// Slots are searched from 0 up, so when several collections have the same effect, the lowest slot
// wins. slotOut is written only on success.
int32_t cEffectsManager::FindCollectionIndex(uint32_t nameId, uint32_t groupId, int32_t* slotOut) const
{
    const uint64_t key = PairKey(nameId, groupId);
    for (size_t slot = 0; slot < mCollections.size(); ++slot) {
        if (!mCollections[slot])
            continue;
        const auto found = mNameMaps[slot].find(key);
        if (found != mNameMaps[slot].end() && found->second >= 0) {
            if (slotOut)
                *slotOut = int32_t(slot);
            return found->second;
        }
    }
    return -1;
}

int32_t cEffectsManager::FindEffect(uint32_t nameId, uint32_t groupId) const
{
    int32_t slot = 0;
    const int32_t index = FindCollectionIndex(nameId, groupId, &slot);
    // The index has 24 bits to itself; a larger one would run into the slot bits. Slot 2 with
    // index 5 gives 0x02000005.
    if (index < 0 || index > 0xFFFFFF)
        return -1;
    return slot << 24 | index;
}

const EffectRecord* cEffectsManager::GetEffectDescription(int32_t effectIndex) const
{
    if (effectIndex < 0)
        return nullptr;
    const cEffectCollection* collection = GetCollection(effectIndex >> 24);
    const size_t index = size_t(effectIndex & 0xFFFFFF);
    // Covers both an emptied slot and an index past the end of the collection that now sits there.
    if (!collection || index >= collection->Effects().size())
        return nullptr;
    return &collection->Effects()[index];
}

// Turns a reference stored in a collection into an effect index. A top byte of 0x7F means an
// import: 0x7F000003 takes the fourth import id and looks it up by name and group across the
// collections. Otherwise the low 24 bits are an index in the referring collection, so 7 in
// collection 2 becomes 0x02000007.
int32_t cEffectsManager::ResolveReference(int32_t reference, int32_t collection) const
{
    if (reference < 0)
        return -1;
    if ((uint32_t(reference) >> 24) == 0x7F) {
        const cEffectCollection* referring = GetCollection(collection);
        const size_t entry = size_t(reference & 0xFFFFFF);
        if (!referring || entry >= referring->Imports().size())
            return -1;
        const uint64_t id = referring->Imports()[entry];
        return FindEffect(uint32_t(id), uint32_t(id >> 32));
    }
    if (collection < 0 || collection >= kMaxCollections)
        return -1;
    const int32_t index = (collection << 24) | (reference & 0xFFFFFF);
    // Checked at once, so a result that is not negative leads to a description.
    return GetEffectDescription(index) ? index : -1;
}

int32_t cEffectsManager::QueryEffectResources(uint32_t nameId, uint32_t groupId, ResourceListElement* out,
                                              int32_t capacity)
{
    int32_t slot = 0;
    const int32_t index = FindCollectionIndex(nameId, groupId, &slot);
    if (index < 0)
        return 0;
    // Without an output array the capacity passed on is 0, and a negative capacity counts as 0
    // too.
    return int32_t(mCollections[size_t(slot)]->GetEffectResources(index, out, out ? uint32_t(std::max(capacity, 0)) : 0));
}

// With null items this only asks for the count, so a caller can size its array and call again.
int32_t cEffectsManager::ListDependencies(uint32_t instance, uint32_t group, PreloadItem* items, int32_t capacity)
{
    if (!items)
        return QueryEffectResources(instance, group, nullptr, 0);
    std::vector<ResourceListElement> elements(size_t(std::max(capacity, 0)));
    const int32_t count = QueryEffectResources(instance, group, elements.data(), capacity);
    // The count may be larger than the capacity; only what fits is copied, while the full count is
    // returned.
    const int32_t written = std::min(count, capacity);
    for (int32_t i = 0; i < written; ++i) {
        items[i].mInstance = uint32_t(elements[size_t(i)].mId);
        items[i].mGroup = uint32_t(elements[size_t(i)].mId >> 32);
        items[i].mKind = int32_t(elements[size_t(i)].mKind);
        items[i].mUnused = 0;
    }
    return count;
}

cDescription* cEffectsManager::GetComponentDescription(int32_t type, int32_t index, int32_t collection) const
{
    const cEffectCollection* c = GetCollection(collection);
    // A negative type is refused before the cast, which would turn it into a huge unsigned number.
    return c && type >= 0 ? c->GetDescription(index, uint32_t(type)) : nullptr;
}

cDescription* cEffectsManager::GetSectionObject(int32_t sectionType, int32_t index, int32_t collection) const
{
    const cEffectCollection* c = GetCollection(collection);
    return c && sectionType >= 0 ? c->GetResourceDescription(index, uint32_t(sectionType)) : nullptr;
}

// Without a registry nothing is stored, and the surface stays with the caller alone.
void cEffectsManager::RegisterSurface(uint32_t id, uint32_t group, ISurface* surface)
{
    if (mRegistry)
        mRegistry->SetObject1(IGraphicsHost::MapKey(id, group), surface);
}

ISurface* cEffectsManager::FindSurface(uint32_t id, uint32_t group) const
{
    // The cast relies on this object table holding only surfaces under these keys; shared objects
    // use the registry's other one.
    return mRegistry ? static_cast<ISurface*>(mRegistry->GetObject1(IGraphicsHost::MapKey(id, group))) : nullptr;
}

void cEffectsManager::RegisterSharedObject(uint32_t id, uint32_t group, Zo::COM::IRefCount* object)
{
    if (mRegistry)
        mRegistry->SetObject2(IGraphicsHost::MapKey(id, group), object);
}

Zo::COM::IRefCount* cEffectsManager::FindSharedObject(uint32_t id, uint32_t group) const
{
    return mRegistry ? mRegistry->GetObject2(IGraphicsHost::MapKey(id, group)) : nullptr;
}

// Flags run from 0 to 31, and others are ignored, since a shift by 32 or more is undefined. Worlds
// read the flags when they activate a level.
void cEffectsManager::SetAppFlag(int32_t flag, bool on)
{
    if (flag < 0 || flag >= 32)
        return;
    if (on)
        mAppFlags |= 1u << flag;
    else
        mAppFlags &= ~(1u << flag);
}

bool cEffectsManager::GetAppFlag(int32_t flag) const
{
    return flag >= 0 && flag < 32 && (mAppFlags >> flag & 1u) != 0;
}

// Null leaves the options as they are.
void cEffectsManager::SetOptions(const EffectsOptions* options)
{
    if (!options)
        return;
    mMaxDensity = options->mMaxDensity;
    mDensityGain = options->mDensityGain;
    mLodScale = options->mLodScale;
    mSettings.mQuality.mTuningValue = options->mSecondValue;
    // Inverted: 0 soft starts makes hard stops the default, which ActivateLevel uses for effects
    // whose flags do not decide it.
    mDefaultHard = options->mSoftStarts == 0 ? 1 : 0;
    mMaxTimeStep = options->mMaxTimeStep;
    mDistributionBudget = options->mDistributionBudget;
}

// The returned text belongs to the manager and lasts until the next call.
const char* cEffectsManager::GetStatsText()
{
    const uint32_t* c = mStats.mWords;
    char text[2048];
    int n = std::snprintf(text, sizeof(text),
                          "sim %4.1f ms, live:%d, run:%d, cmpts:%d, p_quad:%d/%d p_model:%d/%d p_meta:%d, mdl:%d "
                          "dcl:%d rib:%d snd:%d",
                          double(mSimulationMs), int(c[0]), int(c[1]), int(c[2]), int(c[5]), int(c[4]), int(c[7]),
                          int(c[6]), int(c[9]), int(c[8]), int(c[10]), int(c[12]), int(c[11]));
    // snprintf returns the length it wanted, which may exceed the buffer, so the density is added
    // only when the first part fitted. It is shown only while it is below 1.
    if (n > 0 && size_t(n) < sizeof(text) && mSettings.mQuality.mDensity < 1.0f)
        std::snprintf(text + n, sizeof(text) - size_t(n), ", density: %f", double(mSettings.mQuality.mDensity));
    mStatsText = text;
    return mStatsText.c_str();
}

void cEffectsManager::ListEffects(std::vector<EffectListEntry>& out, const char* pattern, int32_t level)
{
    // Cleared once here and not per world, as the same list goes through each of them.
    out.clear();
    for (auto& entry : mWorlds)
        entry.second->ListEffects(out, pattern, level);
}

bool cEffectsManager::FindEffectSource(EffectListEntry* out, const char* name)
{
    (void)out, (void)name;
    return false;
}

// Walks the collections in slot order, so an effect name held by two of them appears twice.
void cEffectsManager::ListEffectNames(std::vector<EffectListEntry>& out, const char* pattern) const
{
    out.clear();
    for (const cEffectCollection* collection : mCollections) {
        if (!collection)
            continue;
        std::vector<EffectNameEntry> names;
        collection->ListEffectNames(names, pattern);
        for (EffectNameEntry& name : names)
            out.push_back({std::move(name.mName), std::move(name.mText), {}});
    }
}

bool cEffectsManager::OpenEffectSource(const EffectListEntry* entry) const
{
    (void)entry;
    return false;
}

bool cEffectsManager::GetExportName(uint32_t nameId, uint32_t groupId, std::string* out) const
{
    (void)nameId, (void)groupId, (void)out;
    return false;
}

// Null gives the default world, and text that does not start with a digit gives none. Base 0 lets
// the prefix choose: "12" is 12, "0x10" is 16 and "010" is 8.
cEffectsWorld* cEffectsManager::GetWorldByName(const char* text) const
{
    if (!text)
        return GetDefaultWorld();
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return nullptr;
    return GetWorld(uint32_t(std::strtoul(text, nullptr, 0)));
}

void cEffectsManager::StopOrphansInAllWorlds()
{
    for (auto& entry : mWorlds)
        entry.second->StopOrphans();
}

// A null callback empties the slot; slots out of range are ignored, and reading one gives null.
void cEffectsManager::SetParticleMotionCallback(int32_t slot, ParticleMotionCallback callback)
{
    if (slot >= 0 && slot < kMotionCallbackSlots)
        mMotionCallbacks[slot] = callback;
}

ParticleMotionCallback cEffectsManager::GetParticleMotionCallback(int32_t slot) const
{
    return slot >= 0 && slot < kMotionCallbackSlots ? mMotionCallbacks[slot] : nullptr;
}

} // namespace Plexa
