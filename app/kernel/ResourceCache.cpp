/*
 * Keeps resource objects by key, holding one reference on each, and decides when unused ones are
 * let go. Entries change under the write lock of mLock; listeners are told, and the cache's
 * reference is dropped, after the lock is released. An object may carry one policy: keep, release,
 * or one of eleven retention lists, which remember idle objects in a limited number of slots and
 * unregister those they push out. The lists and the release policy reach the cache through the
 * global pointer, so they work only while it is set. The free functions wrap that global cache and
 * fail when there is none.
 */
#include "app/kernel/ResourceCache.h"

#include "app/kernel/IResourceManager.h"

#include <algorithm>

using Zo::ResourceKey;
using Zo::Thread::AutoMutex;
using Zo::Thread::AutoReadWriteMutex;
using Zo::Thread::ReadWriteMutex;

namespace {

// Null before CreateResourceCache and after ShutdownResourceCache; the wrappers at the end of the
// file test for that.
std::atomic<cResourceCache*> gResourceCache{nullptr};

constexpr int32_t kPolicyNone = 0;
constexpr int32_t kPolicyKeep = 1;
constexpr int32_t kPolicyRelease = 2;
// Kinds 3 to 13 are the retention lists; subtracting 3 gives the index into mLists.
constexpr int32_t kFirstList = 3;
constexpr int32_t kLastList = 13;

cCachedObject* AsCached(IResourceObject* object)
{
    return dynamic_cast<cCachedObject*>(object);
}

// References held on the object (its cache's included).
int32_t ReferencesOf(IResourceObject* object)
{
    if (cCachedObject* cached = AsCached(object))
        return cached->GetRefCount();
    // Objects of other classes have no count to ask for, so it is taken from what AddRef returns,
    // less the reference just added.
    const int32_t count = object->AddRef() - 1;
    object->Release();
    return count;
}

class KeepPolicy : public ICachePolicy
{
public:
    // Doing nothing leaves the object registered. Flush takes such an object only when it is given
    // a filter.
    void OnUnused(cCachedObject*) override {}
    int32_t GetKind() const override { return kPolicyKeep; }
};

class ReleasePolicy : public ICachePolicy
{
public:
    void OnUnused(cCachedObject* object) override
    {
        // The object is passed along with its key, so an entry that meanwhile belongs to another
        // object stays.
        if (cResourceCache* cache = GetResourceCache())
            cache->Unregister(object->GetResourceKey(), object);
    }
    int32_t GetKind() const override { return kPolicyRelease; }
};

} // namespace

// ---- retention lists ----

void cRetentionList::Touch(cCachedObject* object)
{
    // Enters an idle object into the list. Slots hold bare pointers without a reference of their
    // own; a count of 1 means that only the cache still holds the object. Victims are collected
    // under the lock and unregistered after it, because Unregister calls listeners and may destroy
    // the object.
    std::vector<cCachedObject*> evicted;
    {
        AutoMutex lock(mMutex);
        // A list without slots can remember nothing, so the object is evicted at once.
        if (mSlots.empty())
            evicted.push_back(object);
        else
        {
            Slot* own = nullptr;
            for (Slot& slot : mSlots)
                if (slot.mObject == object)
                {
                    own = &slot;
                    ++slot.mCount;
                }
            Slot* freed = nullptr;
            Slot* oldest = nullptr;
            for (Slot& slot : mSlots)
            {
                // The object is in use again: its slot is given up without unregistering it, and
                // can take the new object.
                if (slot.mObject && slot.mObject->GetRefCount() > 1)
                {
                    slot.mObject = nullptr;
                    slot.mCount = 1000;
                    freed = &slot;
                }
                else if (slot.mObject)
                    ++slot.mCount;
                // The strict comparison lets the earlier slot win a tie.
                if (!oldest || slot.mCount > oldest->mCount)
                    oldest = &slot;
            }
            if (!own)
            {
                // A slot freed in this pass goes first, otherwise the highest count loses its
                // place. Example: idle objects with counts 4, 9, 2 age to 5, 10, 3; the second is
                // evicted and the new object starts there with 0.
                Slot* target = freed ? freed : oldest;
                if (target->mObject)
                    evicted.push_back(target->mObject);
                target->mObject = object;
                target->mCount = 0;
            }
        }
    }
    if (cResourceCache* cache = GetResourceCache())
        for (cCachedObject* victim : evicted)
            cache->Unregister(victim->GetResourceKey(), victim);
}

void cRetentionList::DropUnused(size_t from)
{
    // Empties the slots from the given index on. Idle objects are unregistered after the lock is
    // released; those with other references are just forgotten and stay in the cache.
    std::vector<cCachedObject*> evicted;
    {
        AutoMutex lock(mMutex);
        for (size_t i = from; i < mSlots.size(); ++i)
        {
            if (mSlots[i].mObject && mSlots[i].mObject->GetRefCount() <= 1)
                evicted.push_back(mSlots[i].mObject);
            mSlots[i] = Slot();
        }
    }
    if (cResourceCache* cache = GetResourceCache())
        for (cCachedObject* victim : evicted)
            cache->Unregister(victim->GetResourceKey(), victim);
}

void cRetentionList::FlushUnused()
{
    DropUnused(0);
}

void cRetentionList::Clear()
{
    // Afterwards the list has no slots, so a later Touch evicts its object at once until Resize
    // gives it room again.
    DropUnused(0);
    AutoMutex lock(mMutex);
    mSlots.clear();
}

void cRetentionList::Resize(uint32_t slots)
{
    // Slots about to be cut off are emptied first, otherwise their idle objects would stay
    // registered with no list to evict them. Going from 64 to 16 empties slots 16 to 63; when
    // growing, there is nothing to empty.
    DropUnused(slots);
    AutoMutex lock(mMutex);
    mSlots.resize(slots);
}

uint32_t cRetentionList::GetSize()
{
    AutoMutex lock(mMutex);
    return static_cast<uint32_t>(mSlots.size());
}

// ---- cache ----

cResourceCache::cResourceCache() : tCounted(1), mKeep(new KeepPolicy), mRelease(new ReleasePolicy)
{
    // The cache starts with one reference, which ShutdownResourceCache gives back. List i gets
    // kind 3 + i, the mapping that SetPolicy and GetList undo.
    for (int32_t i = 0; i < 11; ++i)
        mLists[i].reset(new cRetentionList(kFirstList + i));
}

cResourceCache::~cResourceCache()
{
    Shutdown(); // clears the cached flags, so the releases below can destroy the objects
    for (auto& [key, object] : mEntries)
        object->Release();
}

bool cResourceCache::Init()
{
    mInitialised = true;
    return true;
}

bool cResourceCache::Shutdown()
{
    // A second call does nothing, so the destructor may call this again after an explicit
    // shutdown.
    if (!mInitialised)
        return true;
    // Works on a copy of the entries so that listeners run without mLock held. The entries
    // themselves stay, with their references, until the destructor releases them.
    std::vector<IResourceObject*> objects;
    {
        AutoReadWriteMutex lock(mLock, ReadWriteMutex::kRead);
        for (auto& [key, object] : mEntries)
            objects.push_back(object);
    }
    for (IResourceObject* object : objects)
        Notify(false, object);
    mInitialised = false;
    return true;
}

void cResourceCache::Notify(bool added, IResourceObject* object)
{
    // The flag is changed before the listeners run, so they see the object in its new state.
    if (cCachedObject* cached = AsCached(object))
        cached->SetCachedFlag(added);
    // The listeners are copied so that mListenersLock is free while they run and they can add or
    // remove listeners. They are chosen by the type in the object's own key, not by the key it was
    // registered under.
    std::vector<CacheListener> listeners;
    {
        AutoMutex lock(mListenersLock);
        auto found = mListeners.find(object->GetResourceKey().mType);
        if (found != mListeners.end())
            listeners = found->second;
    }
    for (CacheListener listener : listeners)
        listener(added, object);
}

bool cResourceCache::FindResource(const ResourceKey& key, IResourceObject** object)
{
    AutoReadWriteMutex lock(mLock, ReadWriteMutex::kRead);
    auto found = mEntries.find(key);
    if (found == mEntries.end())
        return false;
    // With a null object this only tests whether the key is present. Otherwise the reference is
    // added while the lock is held, so that no other thread can remove the entry and release the
    // object first. The caller must release it.
    if (object)
    {
        found->second->AddRef();
        *object = found->second;
    }
    return true;
}

bool cResourceCache::AddResource(IResourceObject* object, bool)
{
    return object && Register(object->GetResourceKey(), object);
}

bool cResourceCache::Register(const ResourceKey& key, IResourceObject* object)
{
    if (!object)
        return false;
    {
        // Registering the same object again is answered under the cheaper read lock, without a new
        // reference or a notification.
        AutoReadWriteMutex lock(mLock, ReadWriteMutex::kRead);
        auto found = mEntries.find(key);
        if (found != mEntries.end() && found->second == object)
            return true;
    }
    IResourceObject* replaced = nullptr;
    bool entered = false;
    {
        AutoReadWriteMutex lock(mLock, ReadWriteMutex::kWrite);
        // Looked up anew, because another thread may have changed the entry between the two locks.
        auto found = mEntries.find(key);
        if (found == mEntries.end())
        {
            object->AddRef();
            mEntries.emplace(key, object);
            entered = true;
        }
        else if (found->second != object)
        {
            object->AddRef();
            replaced = found->second;
            found->second = object;
            entered = true;
            // SetPolicy accepts only objects without a policy, so clearing it lets the object
            // receive one again later.
            if (cCachedObject* old = AsCached(replaced))
                old->mPolicy.store(nullptr);
        }
    }
    if (replaced)
    {
        // Listeners hear of the removal before the addition, and the old object still has the
        // cache's reference while they run.
        Notify(false, replaced);
        replaced->Release();
    }
    if (entered)
        Notify(true, object);
    return true;
}

bool cResourceCache::Unregister(const ResourceKey& key, IResourceObject* object)
{
    // A null object matches whatever the key holds. A given object must still be the entry, so a
    // late eviction does not remove its replacement. It reads mEntries and must be called with
    // mLock held.
    auto matches = [&](const auto& found) {
        return found != mEntries.end() && (!object || found->second == object);
    };
    {
        AutoReadWriteMutex lock(mLock, ReadWriteMutex::kRead);
        if (!matches(mEntries.find(key)))
            return false;
    }
    IResourceObject* removed;
    {
        AutoReadWriteMutex lock(mLock, ReadWriteMutex::kWrite);
        auto found = mEntries.find(key);
        if (!matches(found))
            return false;
        removed = found->second;
        mEntries.erase(found);
        if (cCachedObject* cached = AsCached(removed))
            cached->mPolicy.store(nullptr);
    }
    // The cache's reference is dropped last, since listeners still receive the object.
    Notify(false, removed);
    removed->Release();
    return true;
}

// Returns the number of accepted objects; a null list only counts them. Each object added to the
// list carries a reference that the caller must release. The filter runs with the read lock held.
uint32_t cResourceCache::ListResources(std::vector<IResourceObject*>* list, IResourceFilter* filter)
{
    AutoReadWriteMutex lock(mLock, ReadWriteMutex::kRead);
    uint32_t count = 0;
    for (auto& [key, object] : mEntries)
    {
        if (filter && !filter->Accept(object))
            continue;
        ++count;
        if (list)
        {
            object->AddRef();
            list->push_back(object);
        }
    }
    return count;
}

void cResourceCache::Flush(IResourceFilter* filter)
{
    // Removes entries that nobody but the cache references. The write lock keeps FindResource from
    // handing out a new reference between the count test and the erase.
    std::vector<IResourceObject*> taken;
    {
        AutoReadWriteMutex lock(mLock, ReadWriteMutex::kWrite);
        for (auto it = mEntries.begin(); it != mEntries.end();)
        {
            IResourceObject* object = it->second;
            cCachedObject* cached = AsCached(object);
            ICachePolicy* policy = cached ? cached->mPolicy.load() : nullptr;
            // Objects without a policy can go, kept ones only when a filter asks for them. Those
            // with the release policy or in a retention list are left to that policy.
            const bool policyAllows = !policy || (policy->GetKind() == kPolicyKeep && filter);
            if ((!filter || filter->Accept(object)) && policyAllows && ReferencesOf(object) == 1)
            {
                taken.push_back(object);
                it = mEntries.erase(it);
            }
            else
                ++it;
        }
    }
    for (IResourceObject* object : taken)
    {
        Notify(false, object);
        object->Release();
    }
}

bool cResourceCache::SetPolicy(int32_t kind, IResourceObject* object)
{
    cCachedObject* cached = object ? AsCached(object) : nullptr;
    // A policy is given once: an object that has one is refused, even for kind 0. Kind 0 on an
    // object without a policy succeeds and changes nothing.
    if (!cached || cached->mPolicy.load() || kind < 0 || kind > kLastList)
        return false;
    if (kind == kPolicyNone)
        return true;
    ICachePolicy* policy = kind == kPolicyKeep      ? mKeep.get()
                           : kind == kPolicyRelease ? mRelease.get()
                                                    : mLists[kind - kFirstList].get();
    ICachePolicy* expected = nullptr;
    // If two threads get past the test above, only one exchange succeeds and the other call
    // returns false.
    return cached->mPolicy.compare_exchange_strong(expected, policy);
}

int32_t cResourceCache::GetPolicy(IResourceObject* object)
{
    cCachedObject* cached = object ? AsCached(object) : nullptr;
    ICachePolicy* policy = cached ? cached->mPolicy.load() : nullptr;
    return policy ? policy->GetKind() : kPolicyNone;
}

cRetentionList* cResourceCache::GetList(int32_t kind)
{
    return kind >= kFirstList && kind <= kLastList ? mLists[kind - kFirstList].get() : nullptr;
}

void cResourceCache::AddListener(uint32_t typeId, CacheListener listener)
{
    AutoMutex lock(mListenersLock);
    mListeners[typeId].push_back(listener);
}

void cResourceCache::RemoveListener(uint32_t typeId, CacheListener listener)
{
    AutoMutex lock(mListenersLock);
    auto found = mListeners.find(typeId);
    if (found == mListeners.end())
        return;
    auto& listeners = found->second;
    // Only the first match is removed, so a listener added twice is still called once.
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

// ---- global functions ----

cResourceCache* GetResourceCache()
{
    return gResourceCache.load(std::memory_order_acquire);
}

bool RegisterWithKey(const ResourceKey& key, IResourceObject* object)
{
    cResourceCache* cache = GetResourceCache();
    if (!cache || !object)
        return false;
    // The key is set before registering because Notify picks the listeners by the object's own
    // key.
    object->SetResourceKey(key);
    return cache->Register(key, object);
}

bool RegisterResource(IResourceObject* object)
{
    cResourceCache* cache = GetResourceCache();
    return cache && object && cache->Register(object->GetResourceKey(), object);
}

bool UnregisterResource(IResourceObject* object)
{
    cResourceCache* cache = GetResourceCache();
    // Passing the object leaves the entry alone when another object has taken its key, unlike
    // UnregisterKey.
    return cache && object && cache->Unregister(object->GetResourceKey(), object);
}

bool UnregisterKey(const ResourceKey& key)
{
    cResourceCache* cache = GetResourceCache();
    return cache && cache->Unregister(key, nullptr);
}

bool SetCachePolicy(int32_t kind, IResourceObject* object)
{
    cResourceCache* cache = GetResourceCache();
    return cache && cache->SetPolicy(kind, object);
}

int32_t GetCachePolicy(IResourceObject* object)
{
    cResourceCache* cache = GetResourceCache();
    return cache ? cache->GetPolicy(object) : 0;
}

bool FlushPolicy(int32_t kind)
{
    cResourceCache* cache = GetResourceCache();
    if (!cache)
        return false;
    if (kind == kPolicyNone || kind == kPolicyKeep)
        cache->Flush(nullptr);
    else if (cRetentionList* list = cache->GetList(kind))
        list->FlushUnused();
    return true;
}

bool FlushAll(int32_t passes)
{
    cResourceCache* cache = GetResourceCache();
    if (!cache)
        return false;
    // Destroying one object may release others, which only a later pass can take. Example: A holds
    // the last outside reference to B; the first pass removes A, the second finds B with a count
    // of 1.
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        cache->Flush(nullptr);
        for (int32_t kind = kFirstList; kind <= kLastList; ++kind)
            cache->GetList(kind)->FlushUnused();
    }
    return true;
}

bool SetRetentionCapacity(int32_t kind, uint32_t slots)
{
    cResourceCache* cache = GetResourceCache();
    cRetentionList* list = cache ? cache->GetList(kind) : nullptr;
    if (!list)
        return false;
    list->Resize(slots);
    return true;
}

bool AddCacheListener(uint32_t typeId, CacheListener listener)
{
    cResourceCache* cache = GetResourceCache();
    if (!cache)
        return false;
    cache->AddListener(typeId, listener);
    return true;
}

bool RemoveCacheListener(uint32_t typeId, CacheListener listener)
{
    cResourceCache* cache = GetResourceCache();
    if (!cache)
        return false;
    cache->RemoveListener(typeId, listener);
    return true;
}

cResourceCache* CreateResourceCache(IResourceManager* manager)
{
    if (cResourceCache* existing = GetResourceCache())
        return existing;
    cResourceCache* cache = new cResourceCache;
    cache->Init();
    // Published after Init with release order, so a thread that loads the pointer with acquire
    // sees an initialised cache.
    gResourceCache.store(cache, std::memory_order_release);
    if (manager)
        manager->RegisterCache(true, cache, 0);
    cache->GetList(3)->Resize(16);
    cache->GetList(4)->Resize(64);
    cache->GetList(5)->Resize(32);
    return cache;
}

void ShutdownResourceCache(IResourceManager* manager)
{
    cResourceCache* cache = GetResourceCache();
    if (!cache)
        return;
    if (manager)
        manager->RegisterCache(false, cache, 0);
    // The lists must be cleared while the global pointer is still set: they unregister their idle
    // objects through it.
    for (int32_t kind = kFirstList; kind <= kLastList; ++kind)
        cache->GetList(kind)->Clear();
    gResourceCache.store(nullptr, std::memory_order_release);
    // Gives back the reference from creation. If it is the last one, the destructor notifies the
    // listeners and releases the remaining entries.
    cache->Release();
}
