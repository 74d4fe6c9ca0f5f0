#pragma once
// The interfaces the resource manager turns keys into objects through: the resource object
// every factory makes, the factory itself, the caches that keep loaded objects, and the filter
// that chooses cached objects.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class IDatabaseRecord;

// A loaded resource: reference-counted, carrying the key it was made for.
class IResourceObject
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual const Zo::ResourceKey& GetResourceKey() const = 0;
    virtual void SetResourceKey(const Zo::ResourceKey& key) = 0;

protected:
    virtual ~IResourceObject() = default;
};

class IResourceFactory
{
public:
    virtual ~IResourceFactory() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetRefCount() = 0;
    virtual bool Initialize() = 0;
    virtual bool Shutdown() = 0;
    // Builds an object from the record (one reference for the caller).
    virtual bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                uint32_t requestedType) = 0;
    // A factory's own asynchronous path; false when it has none.
    virtual bool StartAsyncCreate(void** request, void* hint, IDatabaseRecord* record, void* parameters,
                                  uint32_t type, const Zo::ResourceKey* key)
    {
        (void)request, (void)hint, (void)record, (void)parameters, (void)type, (void)key;
        return false;
    }
    // Refills an existing object from the record.
    virtual bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                              uint32_t requestedType) = 0;
    virtual bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters,
                               uint32_t type) = 0;
    // The number of type ids; with an array, up to capacity of them are written.
    virtual uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) = 0;
    virtual bool CanConvert(uint32_t storedType, uint32_t requestedType)
    {
        (void)storedType, (void)requestedType;
        return false;
    }
};

class IResourceFilter
{
public:
    virtual ~IResourceFilter() = default;
    virtual bool Accept(IResourceObject* object) = 0;
};

// Accepts the objects of one type.
class cResourceTypeFilter final : public IResourceFilter
{
public:
    explicit cResourceTypeFilter(uint32_t type) : mType(type) {}
    bool Accept(IResourceObject* object) override
    {
        return object != nullptr && object->GetResourceKey().mType == mType;
    }

private:
    uint32_t mType;
};

class IResourceCache
{
public:
    virtual ~IResourceCache() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetRefCount() = 0;
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual uint32_t GetType() = 0;
    // With a null out object only tests; otherwise hands the object out with a reference added.
    virtual bool FindResource(const Zo::ResourceKey& key, IResourceObject** object) = 0;
    // Whether the cache kept the object.
    virtual bool AddResource(IResourceObject* object, bool add) = 0;
    // Appends (reference added) the objects the filter accepts (all without one); the count.
    virtual uint32_t ListResources(std::vector<IResourceObject*>* list, IResourceFilter* filter) = 0;
    virtual void Flush(IResourceFilter* filter) = 0;
};
