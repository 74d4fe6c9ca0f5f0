#include "simulator/assets/AssetCatalog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordStorage.h"

#include <cstring>
#include <list>
#include <new>
#include <set>
#include <strings.h>
#include <unordered_map>

namespace OV::AssetCatalog {
namespace {

struct AssetGlobals
{
    std::list<cAsset*> mAssets;
    Options mOptions;
    std::unordered_map<uint32_t, cAsset*> mById;
    std::unordered_map<uint32_t, cAsset*> mBySlot; // arena offset to entry
    bool mNeedsSave = false;
    bool mScanned = false;
    std::set<uint32_t> mCollisions;
};

AssetGlobals* gCatalog = nullptr;

const cTypeRegistry& Types() { return gCatalog->mOptions.mTypes ? *gCatalog->mOptions.mTypes : GetTypeRegistry(); }

// The entry of the id when it carries this name (letter case aside); a collision with
// another name is logged once per id.
cAsset* Lookup(const char* name, uint32_t id, bool* collided)
{
    *collided = false;
    auto it = gCatalog->mById.find(id);
    if (it == gCatalog->mById.end())
        return nullptr;
    if (strcasecmp(it->second->mName.c_str(), name) == 0)
        return it->second;
    *collided = true;
    if (gCatalog->mCollisions.insert(id).second)
        ZO_TRACE("AssetCatalog", 100, "Asset \"%s\" has the id 0x%08x of \"%s\": it gets no entry\n", name,
                 unsigned(id), it->second->mName.c_str());
    return nullptr;
}

void BindReference(cAssetRef& reference) { reference.Resolve(BindAssetName(reference.Name())); }

uint32_t ResolveDefaultAsset(const char* name) { return SlotOf(BindAssetName(name)); }

} // namespace

void Init(const Options& options)
{
    if (gCatalog)
        Shutdown();
    gCatalog = new AssetGlobals;
    gCatalog->mOptions = options;
    CreateRecordBlockRegistry(&Types());
    SetAssetDefaultResolver(&ResolveDefaultAsset);
    // References made from now on bind at once; those made before wait on the list.
    SetAssetRefBinder(&BindReference);
    for (cAssetRef* reference : TakePendingAssetRefs())
        BindReference(*reference);
    if (options.mLoadAll)
        for (cAsset* asset : gCatalog->mAssets)
            if (!asset->mData)
                asset->LoadData(0);
}

void Shutdown()
{
    if (!gCatalog)
        return;
    SetAssetRefBinder(nullptr);
    SetAssetDefaultResolver(nullptr);
    for (cAsset* asset : gCatalog->mAssets)
        asset->FreeData();
    for (cAsset* asset : gCatalog->mAssets)
    {
        const uint32_t slot = SlotOf(asset);
        asset->~cAsset();
        cRecordArena::Global().Free(slot);
    }
    DestroyRecordBlockRegistry();
    delete gCatalog;
    gCatalog = nullptr;
}

bool IsRunning() { return gCatalog != nullptr; }

cAsset* FindAsset(uint32_t id)
{
    if (!gCatalog)
        return nullptr;
    auto it = gCatalog->mById.find(id);
    return it == gCatalog->mById.end() ? nullptr : it->second;
}

cAsset* FindAssetByName(const char* name)
{
    if (!gCatalog || !name)
        return nullptr;
    bool collided;
    return Lookup(name, Zo::StdC::FNV1HashString8NoCase(name), &collided);
}

cAsset* CreateAsset(const char* name)
{
    if (!gCatalog || !name)
        return nullptr;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return nullptr;
    const uint32_t type = Zo::StdC::FNV1HashString8NoCase(dot + 1);
    const TypeDescriptor* descriptor = Types().Find(type);
    if (!descriptor)
        return nullptr;
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    bool collided;
    if (cAsset* existing = Lookup(name, id, &collided))
        return existing;
    if (collided)
        return nullptr;
    const uint32_t slot = cRecordArena::Global().Allocate(sizeof(cAsset));
    void* memory = cRecordArena::Global().Resolve(slot);
    if (!memory)
        return nullptr;
    auto* asset = new (memory) cAsset(name, id, type, descriptor->mLayoutHash);
    gCatalog->mAssets.push_back(asset);
    gCatalog->mById.emplace(id, asset);
    gCatalog->mBySlot.emplace(slot, asset);
    return asset;
}

namespace {

// The entry of the name, or a new one made by creator; null on a collision or when none
// can be made.
cAsset* FindOrCreate(const char* name, int32_t creator)
{
    if (!gCatalog || !name)
        return nullptr;
    bool collided;
    cAsset* asset = Lookup(name, Zo::StdC::FNV1HashString8NoCase(name), &collided);
    if (asset || collided)
        return asset;
    asset = CreateAsset(name);
    if (asset)
        asset->mCreator = creator;
    return asset;
}

} // namespace

cAsset* FindOrCreateAsset(const char* name, int32_t creator, int32_t source, int32_t loadState)
{
    cAsset* asset = FindOrCreate(name, creator);
    if (!asset)
        return nullptr;
    if (asset->mSource <= kAssetSourceMissing)
        asset->mSource = source;
    if (asset->mLoadState <= kAssetLoadWanted)
        asset->mLoadState = loadState;
    else if (asset->mLoadState == kAssetLoadDefaulted && loadState == kAssetLoadRequested)
        asset->mLoadState = kAssetLoadRequested;
    return asset;
}

cAsset* BindAssetName(const char* name)
{
    cAsset* asset = FindOrCreate(name, kAssetCreatorReference);
    if (!asset)
        return nullptr;
    asset->MarkReferenced();
    asset->MarkWanted();
    return asset;
}

uint32_t SlotOf(const cAsset* asset) { return cRecordArena::Global().OffsetOf(asset); }

cAsset* AssetAt(uint32_t slot)
{
    if (!gCatalog || !slot)
        return nullptr;
    // Only an entry's own offset gives an entry, whatever a slot from outside data holds.
    auto it = gCatalog->mBySlot.find(slot);
    return it == gCatalog->mBySlot.end() ? nullptr : it->second;
}

cAsset* AssetOf(const cAssetRef& reference) { return static_cast<cAsset*>(reference.Entry()); }

void* LockForRead(const cAssetRef& reference, cAssetLock& lock)
{
    cAsset* asset = AssetOf(reference);
    return asset ? asset->LockForRead(lock) : nullptr;
}

uint32_t CollisionsLogged() { return gCatalog ? uint32_t(gCatalog->mCollisions.size()) : 0; }

const std::u16string& GetRoot()
{
    static const std::u16string kNone;
    return gCatalog ? gCatalog->mOptions.mRoot : kNone;
}

bool NeedsSave() { return gCatalog && gCatalog->mNeedsSave; }

} // namespace OV::AssetCatalog
