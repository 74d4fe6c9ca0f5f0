#pragma once
// The common base of the renderer's resource objects: a reference count, the key the object
// was made for and the cache class its loader gave it (0: none).

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class cGraphicsResource : public Zo::tCounted<IResourceObject>
{
public:
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    uint32_t GetCacheClass() const { return mCacheClass; }
    // This object for a resource type it answers to, else null.
    virtual void* QueryInterface(uint32_t type)
    {
        (void)type;
        return nullptr;
    }
    void SetCacheClass(uint32_t cacheClass) { mCacheClass = cacheClass; }

protected:
    ~cGraphicsResource() override = default;

private:
    Zo::ResourceKey mKey{};
    uint32_t mCacheClass = 0;
};
