#pragma once
// cResourceCache: the application's cache of loaded resource objects, keyed by resource key.
// Registered with the resource manager as one of its caches. Lookups run concurrently under
// the shared lock; changes take it exclusively; notifications, listener calls and releases
// always run after the lock is released.
//
// Retention policies (SetCachePolicy): 0 none (stays until a Flush takes it), 1 keep (only a
// Flush with a filter takes it), 2 release (leaves the cache as soon as nobody uses it), 3 to 13
// one of eleven retention lists that keep the most recently unused objects.

#include "app/kernel/CachedObject.h"

#include "app/resources/ResourceKeyOrder.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/ReadWriteMutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class IResourceManager;

using CacheListener = void (*)(bool added, IResourceObject* object);

// A retention list: slots of {object, count}; an empty slot holds no object and the count 1000.
class cRetentionList : public ICachePolicy
{
public:
    explicit cRetentionList(int32_t kind) : mKind(kind) {}
    void OnUnused(cCachedObject* object) override { Touch(object); }
    int32_t GetKind() const override { return mKind; }

    void Touch(cCachedObject* object);
    // Unregisters every slot's object nobody else uses and empties every slot.
    void FlushUnused();
    // Unregisters the unused ones and removes all slots.
    void Clear();
    void Resize(uint32_t slots);
    uint32_t GetSize();

private:
    struct Slot
    {
        cCachedObject* mObject = nullptr;
        uint32_t mCount = 1000;
    };
    void DropUnused(size_t from);

    int32_t mKind;
    Zo::Thread::Mutex mMutex;
    std::vector<Slot> mSlots;
};

class cResourceCache : public Zo::tCounted<IResourceCache>
{
public:
    cResourceCache();
    ~cResourceCache() override;

    int32_t GetRefCount() override { return RefCount(); }
    bool Init() override;
    bool Shutdown() override;
    uint32_t GetType() override { return 0x03329A6Au; }
    bool FindResource(const Zo::ResourceKey& key, IResourceObject** object) override;
    bool AddResource(IResourceObject* object, bool add) override;
    uint32_t ListResources(std::vector<IResourceObject*>* list, IResourceFilter* filter) override;
    void Flush(IResourceFilter* filter) override;

    bool Register(const Zo::ResourceKey& key, IResourceObject* object);
    // Removes the key's entry (only when it maps to object, when one is given).
    bool Unregister(const Zo::ResourceKey& key, IResourceObject* object);
    bool SetPolicy(int32_t kind, IResourceObject* object);
    int32_t GetPolicy(IResourceObject* object);
    cRetentionList* GetList(int32_t kind);
    void AddListener(uint32_t typeId, CacheListener listener);
    void RemoveListener(uint32_t typeId, CacheListener listener);

private:
    void Notify(bool added, IResourceObject* object);

    bool mInitialised = false;
    std::unordered_map<Zo::ResourceKey, IResourceObject*, ResourceKeyHash> mEntries;
    Zo::Thread::ReadWriteMutex mLock;
    Zo::Thread::Mutex mListenersLock;
    std::unordered_map<uint32_t, std::vector<CacheListener>> mListeners;
    std::unique_ptr<ICachePolicy> mKeep;
    std::unique_ptr<ICachePolicy> mRelease;
    std::unique_ptr<cRetentionList> mLists[11];
};

// The program's cache (null before CreateResourceCache and after ShutdownResourceCache).
cResourceCache* GetResourceCache();

// All do nothing and return false (or 0) while there is no cache.
bool RegisterWithKey(const Zo::ResourceKey& key, IResourceObject* object);
bool RegisterResource(IResourceObject* object);
bool UnregisterResource(IResourceObject* object);
bool UnregisterKey(const Zo::ResourceKey& key);
bool SetCachePolicy(int32_t kind, IResourceObject* object);
int32_t GetCachePolicy(IResourceObject* object);
bool FlushPolicy(int32_t kind);
bool FlushAll(int32_t passes);
bool SetRetentionCapacity(int32_t kind, uint32_t slots);
bool AddCacheListener(uint32_t typeId, CacheListener listener);
bool RemoveCacheListener(uint32_t typeId, CacheListener listener);

// Creates and publishes the cache, registers it with the manager (when given) and gives the
// first three retention lists 16, 64 and 32 slots.
cResourceCache* CreateResourceCache(IResourceManager* manager);
void ShutdownResourceCache(IResourceManager* manager);
