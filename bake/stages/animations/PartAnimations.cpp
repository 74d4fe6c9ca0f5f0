#include "bake/stages/animations/PartAnimations.h"

#include "bake/stages/animations/PartAnimationsFactory.h"
#include "bake/stages/animations/PartAnimationsResource.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceManager.h"

#include <algorithm>
#include <vector>

namespace BakeStagesPath {

namespace {

constexpr uint32_t kPartKindLetter = 0x60u; // '`', the kind letter of part groups
constexpr uint32_t kLevelBits = 0x1F000000u;

bool IsAnimationUsage(int32_t usage)
{
    return std::ranges::find(kPartAnimationUsages, uint32_t(usage)) != std::end(kPartAnimationUsages);
}

// Drops a part animations resource cached under the key. Any other object there stays: the
// type id also names the object arenas, so it is the part model's own.
void DropCachedAnimations(const Zo::ResourceKey& key)
{
    cResourceCache* cache = GetResourceCache();
    IResourceObject* cached = nullptr;
    if (!cache || !cache->FindResource(key, &cached) || !cached)
        return;
    if (dynamic_cast<cPartAnimationsResource*>(cached))
        cache->Unregister(key, cached);
    cached->Release();
}

} // namespace

bool IsPartGroup(uint32_t group)
{
    return (group >> 16 & 0xFFu) == kPartKindLetter && group >= 0x40000000u && (group & kLevelBits) == 0;
}

uint32_t PartAnimationsLookupGroup(uint32_t group) { return (group & ~kLevelBits) | 0x01000000u; }

bool BuildPartAnimations(cMeshData* mesh, cPartAnimationsResource*& out, const Zo::ResourceKey& key, bool publish)
{
    out = nullptr;
    if (!mesh)
        return false;
    std::vector<size_t> kept;
    for (size_t i = 0; i < mesh->mStreams.size(); ++i)
        if (IsAnimationUsage(mesh->mStreams[i].mUsage))
            kept.push_back(i);
    auto* resource = new cPartAnimationsResource;
    resource->AddRef();
    // A held-back stream goes in without its data; the mesh keeps its own.
    for (size_t i : kept)
    {
        RefSlot32 stream = mesh->mStreams[i];
        if (uint32_t(stream.mUsage) == kPartAnimationHeldBackUsage)
            stream.mData.Release();
        resource->AddStream(stream);
    }
    resource->SetResourceKey({key.mInstance, kPartAnimationsType, key.mGroup});
    const Zo::ResourceKey& saved = resource->GetResourceKey();
    // Unpublished, the resource stays out of the cache and the part information folder: under
    // the mesh's own key it would stand in for the part model's arena in both.
    if (publish)
    {
        RegisterWithKey(saved, resource);
        IDatabase* database = GetAppDatabase(kPartInfoDatabaseGroup);
        if (!database)
            AppLog("part animations: no part information database, 0x%08x!0x%08x is not saved", key.mGroup,
                   key.mInstance);
        else if (!Resource::AsyncSave(resource, database, GetPartAnimationsFactory(), &saved))
            AppLog("part animations: 0x%08x!0x%08x cannot be saved", key.mGroup, key.mInstance);
    }
    out = resource;
    return true;
}

PartAnimationsSource GetPartAnimations(cMeshData* mesh, const Zo::ResourceKey& meshKey, cPartAnimationsResource*& out)
{
    out = nullptr;
    Zo::ResourceKey key{meshKey.mInstance, kPartAnimationsType, meshKey.mGroup};
    const bool partGroup = IsPartGroup(key.mGroup);
    if (partGroup)
    {
        key.mGroup = PartAnimationsLookupGroup(key.mGroup);
        ResourceManager* manager = ResourceManager::Get();
        IResourceObject* object = nullptr;
        if (manager && manager->GetResource(key, &object, nullptr, GetAppDatabase(kPartInfoDatabaseGroup),
                                            GetPartAnimationsFactory()) &&
            object)
        {
            if (auto* found = dynamic_cast<cPartAnimationsResource*>(object))
            {
                found->SetMemoryCategory(kPartAnimationsMemoryCategory);
                out = found;
                return PartAnimationsSource::kFound;
            }
            object->Release();
        }
    }
    else
        DropCachedAnimations(key);
    if (!BuildPartAnimations(mesh, out, key, partGroup))
        return PartAnimationsSource::kNone;
    out->SetMemoryCategory(kPartAnimationsMemoryCategory);
    return PartAnimationsSource::kBuilt;
}

} // namespace BakeStagesPath
