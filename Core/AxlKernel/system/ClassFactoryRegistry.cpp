#include "Core/AxlKernel/system/ClassFactoryRegistry.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/RehashPolicy.h"
#include "Core/AxlKernel/system/StringEquals.h"

namespace Zo {

namespace {

std::atomic<ClassFactoryRegistry*> gRegistry{nullptr};

// A chained hash multimap. Entries with the same key stay together in their chain: a new
// entry goes right after the first entry with an equal key, or at the head of the chain.
// Growing keeps the order of every chain's entries.
template <class TKey, class TValue, class TTraits>
class tHashMultimap
{
public:
    struct Node
    {
        TKey mKey;
        TValue mValue;
        Node* mpNext;
    };

    tHashMultimap() : mBuckets(1, nullptr) {}
    ~tHashMultimap()
    {
        for (Node* head : mBuckets)
            while (head)
            {
                Node* next = head->mpNext;
                delete head;
                head = next;
            }
    }
    tHashMultimap(const tHashMultimap&) = delete;
    tHashMultimap& operator=(const tHashMultimap&) = delete;

    void Insert(const TKey& key, const TValue& value)
    {
        const std::pair<bool, uint32_t> rehash =
            mPolicy.GetRehashRequired(uint32_t(mBuckets.size()), mCount, 1);
        if (rehash.first)
            Rehash(rehash.second);
        Node*& head = mBuckets[Bucket(key)];
        Node* node = new Node{key, value, nullptr};
        Node* equal = head;
        while (equal && !TTraits::Equal(equal->mKey, key))
            equal = equal->mpNext;
        if (equal)
        {
            node->mpNext = equal->mpNext;
            equal->mpNext = node;
        }
        else
        {
            node->mpNext = head;
            head = node;
        }
        ++mCount;
    }

    // The first entry of the key's run, or null.
    Node* FindRun(const TKey& key) const
    {
        Node* node = mBuckets[Bucket(key)];
        while (node && !TTraits::Equal(node->mKey, key))
            node = node->mpNext;
        return node;
    }

    // Removes the first entry of the key's run that the predicate accepts. Returns 1 when
    // removed, 0 when the key is absent, -1 when the run ended without a match.
    template <class TPredicate>
    int RemoveFirstInRun(const TKey& key, TPredicate accept)
    {
        Node** link = &mBuckets[Bucket(key)];
        while (*link && !TTraits::Equal((*link)->mKey, key))
            link = &(*link)->mpNext;
        if (!*link)
            return 0;
        for (; *link; link = &(*link)->mpNext)
        {
            Node* node = *link;
            if (!TTraits::Equal(node->mKey, key))
                return -1;
            if (accept(node->mValue))
            {
                *link = node->mpNext;
                delete node;
                --mCount;
                return 1;
            }
        }
        return -1;
    }

    uint32_t Count() const { return mCount; }

private:
    size_t Bucket(const TKey& key) const { return TTraits::Hash(key) % mBuckets.size(); }

    void Rehash(uint32_t bucketCount)
    {
        std::vector<Node*> buckets(bucketCount, nullptr);
        std::vector<Node*> tails(bucketCount, nullptr);
        for (Node* node : mBuckets)
            while (node)
            {
                Node* next = node->mpNext;
                const size_t b = TTraits::Hash(node->mKey) % bucketCount;
                node->mpNext = nullptr;
                (tails[b] ? tails[b]->mpNext : buckets[b]) = node;
                tails[b] = node;
                node = next;
            }
        mBuckets.swap(buckets);
    }

    std::vector<Node*> mBuckets; // one empty bucket until the first insertion
    uint32_t mCount = 0;
    zostl::RehashPolicy mPolicy{1.0f, 2.0f};
};

struct IdTraits
{
    static uint32_t Hash(uint32_t id) { return id; }
    static bool Equal(uint32_t a, uint32_t b) { return a == b; }
};

struct NameTraits
{
    static uint32_t Hash(const std::string& name) { return Zo::StdC::FNV1HashString8(name.c_str()); }
    static bool Equal(const std::string& a, const std::string& b) { return Zo::StdC::StringEquals(a, b.c_str()); }
};

struct IdValue
{
    IClassFactory* mpFactory;
    int32_t mPriority;
};

struct NameValue
{
    IClassFactory* mpFactory;
    int32_t mPriority;
    uint32_t mClassId;
};

uint32_t FetchClassIds(IClassFactory* factory, uint32_t (&ids)[kMaxClassIdsPerFactory])
{
    const uint32_t count = factory->GetClassIds(ids, kMaxClassIdsPerFactory);
    return count > kMaxClassIdsPerFactory ? kMaxClassIdsPerFactory : count;
}

} // namespace

struct ClassFactoryRegistry::Tables
{
    tHashMultimap<uint32_t, IdValue, IdTraits> mIds;
    tHashMultimap<std::string, NameValue, NameTraits> mNames;
};

ClassFactoryRegistry::ClassFactoryRegistry() : mpTables(std::make_unique<Tables>()) {}

ClassFactoryRegistry::~ClassFactoryRegistry() = default;

bool ClassFactoryRegistry::RegisterFactory(IClassFactory* factory, int32_t priority)
{
    if (!factory)
        return false;
    uint32_t ids[kMaxClassIdsPerFactory];
    const uint32_t count = FetchClassIds(factory, ids);
    Thread::AutoReadWriteMutex lock(mLock, Thread::ReadWriteMutex::kWrite);
    for (uint32_t i = 0; i < count; ++i)
    {
        mpTables->mIds.Insert(ids[i], IdValue{factory, priority});
        if (const char* name = factory->GetClassName(ids[i]))
            mpTables->mNames.Insert(name, NameValue{factory, priority, ids[i]});
    }
    return true;
}

bool ClassFactoryRegistry::UnregisterFactory(IClassFactory* factory)
{
    if (!factory)
        return false;
    uint32_t ids[kMaxClassIdsPerFactory];
    const uint32_t count = FetchClassIds(factory, ids);
    Thread::AutoReadWriteMutex lock(mLock, Thread::ReadWriteMutex::kWrite);
    bool result = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mpTables->mIds.RemoveFirstInRun(ids[i], [&](const IdValue& v) { return v.mpFactory == factory; }) < 0)
            result = false;
        if (const char* name = factory->GetClassName(ids[i]))
        {
            if (mpTables->mNames.RemoveFirstInRun(name, [&](const NameValue& v) {
                    return v.mpFactory == factory && v.mClassId == ids[i];
                }) < 0)
                result = false;
        }
    }
    return result;
}

void* ClassFactoryRegistry::QueryDefaultInterface(IClassObject* object)
{
    return object ? object->AsInterface(kDefaultInterfaceId) : nullptr;
}

IClassFactory* ClassFactoryRegistry::FindFactoryById(uint32_t classId)
{
    Thread::AutoReadWriteMutex lock(mLock, Thread::ReadWriteMutex::kRead);
    const IdValue* best = nullptr;
    for (auto* node = mpTables->mIds.FindRun(classId); node && node->mKey == classId; node = node->mpNext)
        if (!best || node->mValue.mPriority > best->mPriority)
            best = &node->mValue;
    return best ? best->mpFactory : nullptr;
}

IClassFactory* ClassFactoryRegistry::FindFactoryByName(const char* name, uint32_t* classId)
{
    if (!name)
        return nullptr;
    Thread::AutoReadWriteMutex lock(mLock, Thread::ReadWriteMutex::kRead);
    const std::string key(name);
    const NameValue* best = nullptr;
    for (auto* node = mpTables->mNames.FindRun(key); node && node->mKey == key; node = node->mpNext)
        if (!best || node->mValue.mPriority > best->mPriority)
            best = &node->mValue;
    if (!best)
        return nullptr;
    if (classId)
        *classId = best->mClassId;
    return best->mpFactory;
}

IClassObject* ClassFactoryRegistry::CreateObjectById(uint32_t classId, void* argument, IClassFactory* factory)
{
    if (!factory)
        factory = FindFactoryById(classId);
    return factory ? factory->CreateObject(classId, argument) : nullptr;
}

IClassObject* ClassFactoryRegistry::CreateObjectByName(const char* name, void* argument, IClassFactory* factory)
{
    if (!name)
        return nullptr;
    uint32_t classId = 0;
    if (factory)
    {
        uint32_t ids[kMaxClassIdsPerFactory];
        const uint32_t count = FetchClassIds(factory, ids);
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i)
        {
            const char* className = factory->GetClassName(ids[i]);
            if (className && std::strcmp(className, name) == 0)
            {
                classId = ids[i];
                found = true;
            }
        }
        if (!found)
            return nullptr;
    }
    else
    {
        factory = FindFactoryByName(name, &classId);
        if (!factory)
            return nullptr;
    }
    return factory->CreateObject(classId, argument);
}

void* ClassFactoryRegistry::InterfaceOrDestroy(IClassObject* object, uint32_t interfaceId)
{
    if (!object)
        return nullptr;
    if (void* result = object->AsInterface(interfaceId))
        return result;
    object->AddRef();
    object->Release(); // the only reference: destroys the object
    return nullptr;
}

void* ClassFactoryRegistry::CreateInterfaceByName(const char* name, uint32_t interfaceId, void* argument,
                                                  IClassFactory* factory)
{
    return InterfaceOrDestroy(CreateObjectByName(name, argument, factory), interfaceId);
}

void* ClassFactoryRegistry::CreateInterfaceById(uint32_t classId, uint32_t interfaceId, void* argument,
                                                IClassFactory* factory)
{
    return InterfaceOrDestroy(CreateObjectById(classId, argument, factory), interfaceId);
}

uint32_t ClassFactoryRegistry::GetIdEntryCount() const
{
    Thread::AutoReadWriteMutex lock(mLock, Thread::ReadWriteMutex::kRead);
    return mpTables->mIds.Count();
}

uint32_t ClassFactoryRegistry::GetNameEntryCount() const
{
    Thread::AutoReadWriteMutex lock(mLock, Thread::ReadWriteMutex::kRead);
    return mpTables->mNames.Count();
}

ClassFactoryRegistry* GetClassFactoryRegistry()
{
    return gRegistry.load(std::memory_order_acquire);
}

ClassFactoryRegistry* SetClassFactoryRegistry(ClassFactoryRegistry* registry)
{
    return gRegistry.exchange(registry, std::memory_order_acq_rel);
}

} // namespace Zo
