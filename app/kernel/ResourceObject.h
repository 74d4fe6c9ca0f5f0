#pragma once
// cResourceObject: base of reference-counted resources (property lists, rasters, ...).
// The count word is twice the reference count plus bit 0, the cache mark that a cache sets
// while it holds the object. The last Release destroys the object; the Release that leaves
// only the cache's reference (word 3) tells the cache owner.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <cstdint>

class cResourceObject;

// The cache that holds an object is told when only its own reference remains.
class IResourceObjectOwner
{
public:
    virtual void OnOnlyCacheReference(cResourceObject* object) = 0;

protected:
    ~IResourceObjectOwner() = default;
};

class cResourceObject
{
public:
    // The id every kernel object answers with itself.
    static constexpr uint32_t kTypeIdBase = 0xEE3F516E;

    cResourceObject() = default;
    cResourceObject(const cResourceObject&) = delete;
    cResourceObject& operator=(const cResourceObject&) = delete;

    // Adds a reference; returns the new reference count.
    virtual int32_t AddRef();
    // Drops a reference; returns the new count word (see above).
    virtual int32_t Release();
    // The object for a type id it answers to, else null.
    virtual void* Cast(uint32_t typeId);
    virtual int32_t GetRefCount() const { return mCountWord.load() >> 1; }

    int32_t GetCountWord() const { return mCountWord.load(); }
    // Sets or clears the cache mark (bit 0 of the count word).
    void SetCacheMark(bool marked);

    const Zo::ResourceKey& GetResourceKey() const { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) { mKey = key; }
    IResourceObjectOwner* GetCacheOwner() const { return mOwner; }
    void SetCacheOwner(IResourceObjectOwner* owner) { mOwner = owner; }

protected:
    virtual ~cResourceObject() = default;

private:
    std::atomic<int32_t> mCountWord{0};
    Zo::ResourceKey mKey{};
    IResourceObjectOwner* mOwner = nullptr;
};
