/*
 * Collects component registrations as they are constructed and runs their hooks for a simulator. A
 * constructor enters its registration in the maps, by type id and alias hash, and in a linked
 * list. The maps serve single lookups; the list drives the walkers, which filter by the storage's
 * mode and skip null hooks. List and maps belong to the whole program and take no lock, so
 * registering must not overlap with walking or lookup.
 */
#include "simulator/core/ComponentRegistration.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "simulator/core/ComponentDataStorage.h"

#include <unordered_map>

namespace {

// Constant-initialised, so it is null before the first registration's constructor runs, whichever
// source file that is in.
cComponentRegistration* gHead = nullptr;

// Made on first use, because registrations are built during static initialisation.
std::unordered_map<uint32_t, cComponentRegistration*>& TypeIdMap()
{
    // Never deleted, so the map is still there for code that runs during static destruction.
    static auto* map = new std::unordered_map<uint32_t, cComponentRegistration*>();
    return *map;
}

std::unordered_map<uint32_t, cComponentRegistration*>& AliasMap()
{
    static auto* map = new std::unordered_map<uint32_t, cComponentRegistration*>();
    return *map;
}

} // namespace

cComponentRegistration::cComponentRegistration(const char* name, uint32_t typeId, uint32_t modes, const char* alias,
                                               uint32_t objectMember, ComponentPoolFn createPool,
                                               ComponentPoolFn destroyPool, ComponentObjectCreatedFn objectCreated,
                                               ComponentObjectDestroyedFn objectDestroyed)
    : mName(name), mTypeId(typeId), mModes(modes), mAlias(alias), mAliasHash(ComponentRegistry::AliasHash(alias)),
      mObjectMember(objectMember), mCreatePool(createPool), mDestroyPool(destroyPool), mObjectCreated(objectCreated),
      mObjectDestroyed(objectDestroyed), mNext(gHead)
{
    // A later registration with the same id replaces the earlier one here, though both stay in the
    // list and are walked. Types with id 0 share one entry, which FindByTypeId refuses to return.
    TypeIdMap()[typeId] = this;
    if (mAliasHash != 0)
        AliasMap()[mAliasHash] = this;
    gHead = this;
}

namespace ComponentRegistry {

cComponentRegistration* Head()
{
    return gHead;
}

uint32_t AliasHash(const char* alias)
{
    return alias ? Zo::StdC::FNV1HashString8NoCase(alias) : 0;
}

cComponentRegistration* FindByTypeId(uint32_t typeId)
{
    if (typeId == 0)
        return nullptr;
    auto it = TypeIdMap().find(typeId);
    return it == TypeIdMap().end() ? nullptr : it->second;
}

cComponentRegistration* FindByAliasHash(uint32_t aliasHash)
{
    auto it = AliasMap().find(aliasHash);
    return it == AliasMap().end() ? nullptr : it->second;
}

void CreateAll(cComponentDataStorage& storage)
{
    // With A, B and C constructed in that order, C's pool is made first. DestroyAll uses this same
    // order, not its reverse.
    for (cComponentRegistration* r = gHead; r; r = r->mNext)
        if (r->ExistsIn(storage.IsServerMode()) && r->mCreatePool)
            r->mCreatePool(storage);
}

void DestroyAll(cComponentDataStorage& storage)
{
    for (cComponentRegistration* r = gHead; r; r = r->mNext)
        if (r->ExistsIn(storage.IsServerMode()) && r->mDestroyPool)
            r->mDestroyPool(storage);
}

void OnObjectCreated(cComponentDataStorage& storage, cGameObject& object, const void* createData)
{
    for (cComponentRegistration* r = gHead; r; r = r->mNext)
        if (r->ExistsIn(storage.IsServerMode()) && r->mObjectCreated)
            r->mObjectCreated(object, createData);
}

void OnObjectDestroyed(cComponentDataStorage& storage, cGameObject& object)
{
    for (cComponentRegistration* r = gHead; r; r = r->mNext)
        if (r->ExistsIn(storage.IsServerMode()) && r->mObjectDestroyed)
            r->mObjectDestroyed(object);
}

} // namespace ComponentRegistry
