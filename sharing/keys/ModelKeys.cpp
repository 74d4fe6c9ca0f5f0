/*
 * Hands out resource keys that neither the resource cache nor a database already holds, by
 * counting instance ids up from the last one given. NewModelKey keeps a single maker, so requests
 * for different types and groups share that counter.
 */
#include "sharing/keys/ModelKeys.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"

namespace Sharing {

bool cModelKeyMaker::Make(ResourceManager* resources, uint32_t type, uint32_t group, Zo::ResourceKey& out)
{
    if (!resources)
        return false;
    uint32_t instance = mLastInstance;
    for (uint32_t tries = 0; tries < kMaximumTries; ++tries)
    {
        ++instance;
        // Instances 0 and 0xFFFFFFFF are never given out: after 0xFFFFFFFE the count goes on at 1.
        if (instance == 0 || instance == 0xFFFFFFFFu)
            instance = 1;
        const Zo::ResourceKey key{instance, type, group};
        IResourceObject* cached = nullptr;
        if (resources->FindCachedResource(key, &cached))
        {
            // Only the key's presence matters, so the reference from the lookup is released at
            // once.
            if (cached)
                cached->Release();
            continue;
        }
        if (resources->FindDatabase(key))
            continue;
        // Stored only on success; when the tries run out, the counter and out stay as they were.
        mLastInstance = instance;
        out = key;
        return true;
    }
    return false;
}

bool NewModelKey(Zo::ResourceKey& out, uint32_t type, uint32_t group)
{
    static cModelKeyMaker maker;
    return maker.Make(GetResourceManager(), type, group, out);
}

} // namespace Sharing
