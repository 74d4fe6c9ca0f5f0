#pragma once
// The common base of the renderer's resource objects: a reference count, the key the object
// was made for and the cache class its loader gave it (0: none).

#include "app/resources/IResourceFactory.h"

#include <atomic>
#include <cstdint>

class cGraphicsResource : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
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
    std::atomic<int32_t> mRefCount{0};
    Zo::ResourceKey mKey{};
    uint32_t mCacheClass = 0;
};
