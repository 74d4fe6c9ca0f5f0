/*
 * Keeps three maps under one 64-bit key: the registered assets, their flag bits and their use
 * counts. Registering an asset, directly or through a property list or catalog, leaves it locked
 * with no uses. AddUse unlocks it on demand and counts up, and RemoveUse counts down and locks it
 * again at zero. Many answers depend on whether a flags entry exists at all, so a method that
 * creates one also changes what IsUsable and IsShown say about that key.
 */
#include "app/kernel/assets/AssetUseRegistry.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetReferenceIndex.h"

#include "app/resources/IDatabase.h"
#include "app/kernel/IResourceManager.h"

#include <vector>

namespace {

// The nodes' first buckets: the next prime of the program-wide table above 256.
constexpr size_t kInitialBuckets = 257;

// Lets GetUniqueKeys collect the keys of a single resource type, whatever their instance and
// group.
class TypeFilter : public IDatabaseKeyFilter
{
public:
    explicit TypeFilter(uint32_t type) : mType(type) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override { return key.mType == mType; }

private:
    uint32_t mType;
};

} // namespace

// At a load factor of 2, 257 buckets take 514 entries before a map has to rehash.
cAssetUseRegistry::cAssetUseRegistry()
{
    mAssets.max_load_factor(2.0f);
    mFlags.max_load_factor(2.0f);
    mUseCounts.max_load_factor(2.0f);
    mAssets.rehash(kInitialBuckets);
    mFlags.rehash(kInitialBuckets);
    mUseCounts.rehash(kInitialBuckets);
}

int32_t cAssetUseRegistry::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The acquire-release order makes the writes of other holders visible before the delete. The count
// is kept in a local because the object may be gone by the return.
int32_t cAssetUseRegistry::Release()
{
    const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

// The leading :: picks the free function; without it the method would call itself without end.
void cAssetUseRegistry::BuildAssetReferenceIndex()
{
    ::BuildAssetReferenceIndex();
}

void cAssetUseRegistry::Clear()
{
    mAssets.clear();
    mFlags.clear();
}

// Entries are kept with their hidden bit, so a known asset becomes locked; erasing them would let
// an unregistered key fall back to the default availability.
void cAssetUseRegistry::ResetUse()
{
    for (auto& [key, flags] : mFlags)
        flags = uint8_t(flags & ~(kFlagUsable | kFlagMarked));
    mUseCounts.clear();
}

// Registering a key again overwrites the asset, clears its flags and sets its count back to 0. The
// kind is stored less one, so kind 0 becomes -1.
void cAssetUseRegistry::RegisterAsset(uint32_t instance, uint32_t group, int32_t kind, uint32_t value, uint32_t extra)
{
    const uint64_t key = Key(instance, group);
    mAssets[key] = Asset{kind - 1, value, extra};
    mFlags[key] = 0;
    mUseCounts[key] = 0;
}

// A flags entry decides first, then registration means not usable, and only a key unknown to both
// maps gets the default.
bool cAssetUseRegistry::IsUsable(uint32_t instance, uint32_t group) const
{
    const uint64_t key = Key(instance, group);
    const auto flags = mFlags.find(key);
    if (flags != mFlags.end())
        return flags->second & kFlagUsable;
    return mAssets.count(key) ? false : mDefaultUsable;
}

bool cAssetUseRegistry::IsMarked(uint32_t instance, uint32_t group) const
{
    const auto flags = mFlags.find(Key(instance, group));
    return flags != mFlags.end() && (flags->second & kFlagMarked);
}

// A key without a flags entry is not shown, even where IsUsable answers with the default.
bool cAssetUseRegistry::IsShown(uint32_t instance, uint32_t group) const
{
    const auto flags = mFlags.find(Key(instance, group));
    return flags != mFlags.end() && !(flags->second & kFlagHidden);
}

bool cAssetUseRegistry::IsRegistered(uint32_t instance, uint32_t group) const
{
    return mAssets.count(Key(instance, group)) != 0;
}

int32_t cAssetUseRegistry::GetUseCount(uint32_t instance, uint32_t group) const
{
    const auto count = mUseCounts.find(Key(instance, group));
    return count != mUseCounts.end() ? count->second : 0;
}

const cAssetUseRegistry::Asset* cAssetUseRegistry::GetAsset(uint32_t instance, uint32_t group) const
{
    const auto asset = mAssets.find(Key(instance, group));
    return asset != mAssets.end() ? &asset->second : nullptr;
}

// A key that is usable only by default returns false here and gets no flags entry.
bool cAssetUseRegistry::Unlock(uint32_t instance, uint32_t group)
{
    if (IsUsable(instance, group))
        return false;
    const uint64_t key = Key(instance, group);
    mFlags[key] |= kFlagUsable | kFlagMarked;
    mUseCounts[key] = 0;
    return true;
}

// Creates a missing entry, so a key that was usable by default is locked from then on. The hidden
// bit is kept.
void cAssetUseRegistry::Lock(uint32_t instance, uint32_t group)
{
    uint8_t& flags = mFlags[Key(instance, group)];
    flags = uint8_t(flags & ~(kFlagUsable | kFlagMarked));
}

// The result of Unlock is ignored because false only means already usable. Unlock zeroes the count
// of a locked asset, so its first use gives 1 and the next gives 2.
bool cAssetUseRegistry::AddUse(uint32_t instance, uint32_t group)
{
    Unlock(instance, group);
    if (!IsUsable(instance, group))
        return false;
    ++mUseCounts[Key(instance, group)];
    return true;
}

bool cAssetUseRegistry::RemoveUse(uint32_t instance, uint32_t group)
{
    const uint64_t key = Key(instance, group);
    const auto count = mUseCounts.find(key);
    if (count == mUseCounts.end())
        return false;
    // From 2 uses, the first call leaves 1 and the second reaches 0 and locks. The entry stays, so
    // a further call goes to -1, is set back to 0 and still returns true.
    if (--count->second <= 0) {
        count->second = 0;
        Lock(instance, group);
    }
    return true;
}

void cAssetUseRegistry::ClearMarks()
{
    for (auto& [key, flags] : mFlags)
        flags = uint8_t(flags & ~kFlagMarked);
}

void cAssetUseRegistry::SetHidden(uint32_t instance, uint32_t group, bool hidden)
{
    uint8_t& flags = mFlags[Key(instance, group)];
    flags = uint8_t(hidden ? flags | kFlagHidden : flags & ~kFlagHidden);
}

bool cAssetUseRegistry::RegisterAssetFromList(uint32_t instance, uint32_t group, uint32_t value)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (properties == nullptr || !properties->GetPropertyList(instance, group, list) || list == nullptr)
        return false;
    // A missing property counts as 0, so a list without a kind is still registered, with a stored
    // kind of -1.
    int32_t kind = 0;
    uint32_t extra = 0;
    if (!cPropertyList::GetInt32(list, kKindProperty, kind))
        kind = 0;
    if (!cPropertyList::GetUInt32(list, kExtraProperty, extra))
        extra = 0;
    list->Release();
    RegisterAsset(instance, group, kind, value, extra);
    return true;
}

// Returns true on every path, so the result does not tell whether anything was registered.
bool cAssetUseRegistry::RegisterAssetsOfCatalog(uint32_t instance, uint32_t group)
{
    if (instance == 0 || group == 0)
        return true;
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* catalog = nullptr;
    if (properties == nullptr || !properties->GetPropertyList(instance, group, catalog) || catalog == nullptr)
        return true;
    const ZoVariant* byte = nullptr;
    const bool hasByte = catalog->GetProperty(kCatalogByteProperty, byte) && byte != nullptr &&
                         byte->GetType() == kVariantTypeUInt8 && byte->GetDataPtr() != nullptr;
    // The byte is copied before the catalog is released, as the pointer belongs to its property.
    const uint8_t b = hasByte ? *static_cast<const uint8_t*>(byte->GetDataPtr()) : 0;
    catalog->Release();
    IResourceManager* resources = IResourceManager::Get();
    if (!hasByte || resources == nullptr)
        return true;
    std::vector<Zo::ResourceKey> keys;
    // The catalog's byte selects the resource type: byte 5 gives 0x406B7005.
    TypeFilter filter(kCatalogTypeBase + b);
    resources->GetUniqueKeys(&keys, &filter, nullptr);
    for (const Zo::ResourceKey& key : keys) {
        cPropertyList* list = nullptr;
        if (!properties->GetPropertyList(key.mInstance, key.mGroup, list) || list == nullptr)
            continue;
        uint32_t count = 0;
        const Zo::ResourceKey* named = nullptr;
        if (cPropertyList::GetArrayKey(list, kCatalogKeysProperty, count, named) && named != nullptr)
            for (uint32_t i = 0; i < count; ++i)
                RegisterAssetFromList(named[i].mInstance, named[i].mGroup, 0);
        // Released only after the loop, because named points to keys held by the list.
        list->Release();
    }
    return true;
}
