/*
 * Keeps a map from caller-chosen ids to reference-counted model worlds and forwards frame updates,
 * shutdown and debug picks to them in id order. The map holds one reference per world and the
 * active-world pointer holds another, so a world can leave the map and still exist as the active
 * one. Tag bits and listeners are separate tables that the worlds read through the manager. The
 * manager itself is reference counted from zero, and the creator at the end takes the first
 * reference before handing it out.
 */
#include "graphics/world/models/ModelWorldManager.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <new>

cModelWorldManager::~cModelWorldManager()
{
    mListeners.clear();
    if (mActiveWorld)
        mActiveWorld->Release();
    mActiveWorld = nullptr;
    for (auto& entry : mWorlds)
        entry.second->Release();
    mWorlds.clear();
}

int32_t cModelWorldManager::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cModelWorldManager::Initialize()
{
    if (!mTextures)
        if (cGraphicsSystem* system = GetGraphicsSystem())
            mTextures = system->GetTextureManager();
    return true;
}

bool cModelWorldManager::Shutdown()
{
    SetActiveWorld(nullptr);
    for (auto& entry : mWorlds)
        entry.second->Shutdown();
    std::map<uint32_t, cModelWorld*> worlds;
    // The map is emptied before the references are dropped, so code reached from a world's release
    // finds no worlds here.
    worlds.swap(mWorlds);
    for (auto& entry : worlds)
        entry.second->Release();
    return true;
}

void cModelWorldManager::Update(float gameSeconds, float realSeconds, uint32_t)
{
    UpdateWorlds(gameSeconds, realSeconds);
}

void cModelWorldManager::UpdateWorlds(float animationStep, float colourStep)
{
    // A world's update may call back into the manager; iterate over a snapshot.
    std::vector<cModelWorld*> worlds;
    worlds.reserve(mWorlds.size());
    for (auto& entry : mWorlds) {
        // The extra reference keeps a world allocated until its turn is over, even if an earlier
        // world's update destroys it.
        entry.second->AddRef();
        worlds.push_back(entry.second);
    }
    for (cModelWorld* world : worlds) {
        world->Update(animationStep, colourStep);
        world->Release();
    }
}

cModelWorld* cModelWorldManager::CreateWorld(uint32_t id, const char*, bool allowRawMeshes)
{
    cModelWorld* world = new (std::nothrow) cModelWorld(this, allowRawMeshes);
    if (!world)
        return nullptr;
    world->Initialize();
    // A missing id yields a null slot, so the same path stores a first world or replaces one. The
    // slot is switched before the old world is released.
    cModelWorld*& slot = mWorlds[id];
    if (slot != world) {
        world->AddRef();
        cModelWorld* old = slot;
        slot = world;
        if (old)
            old->Release();
    }
    return world;
}

void cModelWorldManager::DestroyWorld(uint32_t id)
{
    const auto found = mWorlds.find(id);
    if (found == mWorlds.end())
        return;
    cModelWorld* world = found->second;
    world->Shutdown();
    mWorlds.erase(found);
    world->Release();
}

cModelWorld* cModelWorldManager::GetWorld(uint32_t id) const
{
    const auto found = mWorlds.find(id);
    return found == mWorlds.end() ? nullptr : found->second;
}

// Only compares addresses and never dereferences the argument, so a stale or foreign pointer may
// be passed.
cModelWorld* cModelWorldManager::FindWorldAt(const void* address) const
{
    for (const auto& [id, world] : mWorlds)
        if (world == address)
            return world;
    return nullptr;
}

void cModelWorldManager::SetActiveWorld(cModelWorld* world)
{
    if (world == mActiveWorld)
        return;
    // The new world is referenced before the old one is released, and the slot already holds the
    // new one when that release runs.
    if (world)
        world->AddRef();
    cModelWorld* old = mActiveWorld;
    mActiveWorld = world;
    if (old)
        old->Release();
}

// Bits are numbered from 0 in order of first request: ids A, B, A give 0, 1, 0. Once 64 are given,
// known ids still get their bit and new ones get -1.
int32_t cModelWorldManager::GetTagBit(uint32_t tagId, const char*)
{
    const auto found = mTagBits.find(tagId);
    if (found != mTagBits.end())
        return found->second;
    if (mTagCount >= 64)
        return -1;
    mTagBits.emplace(tagId, mTagCount);
    return mTagCount++;
}

int32_t cModelWorldManager::FindTagBit(uint32_t tagId) const
{
    const auto found = mTagBits.find(tagId);
    return found == mTagBits.end() ? -1 : found->second;
}

bool cModelWorldManager::AddListener(IModelListener* listener)
{
    // Refusing duplicates means one RemoveListener call fully removes a listener.
    if (!listener || std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
        return false;
    mListeners.push_back(listener);
    return true;
}

bool cModelWorldManager::RemoveListener(IModelListener* listener)
{
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found == mListeners.end())
        return false;
    mListeners.erase(found);
    return true;
}

namespace {

bool AcceptUnlessPlacementOnly(ModelHandle handle)
{
    const ModelRecord* record = ModelRecords::FindModel(handle, nullptr);
    return record && (record->creationFlags & kCreatePlacementOnly) == 0;
}

} // namespace

bool cModelWorldManager::DebugPick(float x, float y, const cViewer& viewer)
{
    float start[3];
    float end[3];
    if (!viewer.ScreenPointToSegment(x, y, start, end))
        return false;
    return DebugPickSegment(start, end);
}

bool cModelWorldManager::DebugPickSegment(const float start[3], const float end[3])
{
    ModelFilter filter;
    filter.level = 4;
    filter.callback = &AcceptUnlessPlacementOnly;
    bool asked = false;
    ModelRecord* best = nullptr;
    float bestT = 0.0f;
    for (auto& entry : mWorlds) {
        cModelWorld* world = entry.second;
        if (!world->IsPickable())
            continue;
        asked = true;
        float t = 0.0f;
        const ModelHandle hit = world->PickRay(start, end, &t, filter);
        // The nearest hit over all worlds wins.
        if (hit != kNoModel && (!best || t < bestT)) {
            best = world->GetModel(hit);
            bestT = t;
        }
    }
    if (best)
        best->state ^= kModelDebugSelected;
    return asked;
}

namespace {

IGraphicsManager* CreateModelWorldManager()
{
    cModelWorldManager* manager = new (std::nothrow) cModelWorldManager;
    if (manager)
        manager->AddRef();
    return manager;
}

} // namespace

void RegisterModelWorldManager()
{
    RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, &CreateModelWorldManager);
    // The creature editor reaches its worlds through this maker.
    EditorModelWorldMakerSlot() = &MakeEditorModelWorld;
}
