#pragma once
// cCachedObject: base of every object that can live in the resource cache. Its reference count
// holds 2 x (references) plus bit 0, set while the cache holds the object. When the last
// outside reference goes (one reference left, the cache's, and the flag set) the object's
// retention policy decides what happens.

#include "app/resources/IResourceFactory.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Zo::COM {
class IRefCount;
}

class cCachedObject;

constexpr uint32_t kCachedObjectInterfaceId = 0x0355D6F5u;

// What the cache does with an object nobody else uses.
class ICachePolicy
{
public:
    virtual ~ICachePolicy() = default;
    virtual void OnUnused(cCachedObject* object) = 0;
    virtual int32_t GetKind() const = 0;
};

class cCachedObject : public IResourceObject
{
public:
    cCachedObject() = default;
    cCachedObject(const cCachedObject&) = delete;
    cCachedObject& operator=(const cCachedObject&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    void* QueryInterface(uint32_t typeId);
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire) >> 1; }
    bool IsCached() const { return mRefCount.load(std::memory_order_acquire) & 1; }

    // Objects this one keeps alive (one reference each, released by the destructor).
    void AddChild(Zo::COM::IRefCount* child);

protected:
    ~cCachedObject() override;

private:
    friend class cResourceCache;
    friend class cRetentionList;
    void SetCachedFlag(bool cached);

    std::atomic<int32_t> mRefCount{2};
    Zo::ResourceKey mKey;
    std::atomic<ICachePolicy*> mPolicy{nullptr};
    std::vector<Zo::COM::IRefCount*> mChildren;
};
