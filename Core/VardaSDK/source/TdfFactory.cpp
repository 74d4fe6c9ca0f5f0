#include "Core/VardaSDK/include/VardaSDK/TdfFactory.h"

#include "Core/VardaSDK/include/VardaSDK/Tdf.h"

#include <cstring>
#include <vector>

namespace Varda {

namespace {

struct TdfRegistration
{
    uint32_t mTdfId;
    char mName[64];
    TdfFactoryFunction mFactory;
    bool mOwned;
};

constexpr uint32_t kBucketCount = 31;

std::vector<TdfRegistration>* Buckets()
{
    // Made on first use (static initialisers register classes), emptied at program exit.
    static std::vector<TdfRegistration> buckets[kBucketCount];
    return buckets;
}

TdfRegistration* Find(uint32_t tdfId)
{
    for (TdfRegistration& entry : Buckets()[tdfId % kBucketCount])
        if (entry.mTdfId == tdfId)
            return &entry;
    return nullptr;
}

} // namespace

bool TdfFactory::registerTdf(uint32_t tdfId, const char* name, TdfFactoryFunction factory, bool owned)
{
    if (!name)
        name = "";
    if (const TdfRegistration* present = Find(tdfId))
        return std::strncmp(present->mName, name, sizeof present->mName - 1) == 0;
    TdfRegistration entry{tdfId, {}, factory, owned};
    std::strncpy(entry.mName, name, sizeof entry.mName - 1);
    Buckets()[tdfId % kBucketCount].push_back(entry);
    return true;
}

void TdfFactory::unregisterTdf(uint32_t tdfId)
{
    auto& bucket = Buckets()[tdfId % kBucketCount];
    for (size_t i = bucket.size(); i-- > 0;)
        if (bucket[i].mTdfId == tdfId)
            bucket.erase(bucket.begin() + ptrdiff_t(i));
}

Tdf* TdfFactory::create(uint32_t tdfId, MemoryGroupId group)
{
    const TdfRegistration* entry = Find(tdfId);
    return entry && entry->mFactory ? entry->mFactory(group) : nullptr;
}

const char* TdfFactory::findName(uint32_t tdfId)
{
    const TdfRegistration* entry = Find(tdfId);
    return entry ? entry->mName : nullptr;
}

} // namespace Varda
