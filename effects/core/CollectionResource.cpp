/*
 * Wraps an effect collection as a counted resource object and moves it between the resource
 * manager and database records. The factory creates a resource, has its collection read itself
 * from the record's stream, then gives the resource its key, whose instance becomes the
 * collection's identity. GetEffectCollection asks the manager for such a resource by instance and
 * hands out the collection inside. The resource holds one reference to its collection from
 * construction to destruction.
 */
#include "effects/core/CollectionResource.h"

#include "effects/core/EffectCollection.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"

namespace Plexa
{

cCollectionResource::cCollectionResource(cEffectCollection* collection)
    : mCollection(collection ? collection : new cEffectCollection)
{
    // A new collection starts at a count of zero, so this reference brings it to one. The Release
    // in the destructor then deletes it unless someone else holds a reference.
    mCollection->AddRef();
}

cCollectionResource::~cCollectionResource()
{
    mCollection->Release();
}

bool cCollectionResourceFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object,
                                                void* parameters, uint32_t requestedType)
{
    // Cleared before the checks, so a refused or failed call leaves the caller with null.
    if (object)
        *object = nullptr;
    if (requestedType != kCollectionType || record == nullptr || object == nullptr)
        return false;
    auto* resource = new cCollectionResource;
    // This reference passes to the caller on success; after a failed read the Release below gives
    // it up.
    resource->AddRef();
    if (!ReadResource(record, resource, parameters, requestedType)) {
        resource->Release();
        return false;
    }
    resource->SetResourceKey(record->GetKey());
    *object = resource;
    return true;
}

bool cCollectionResourceFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*,
                                              uint32_t requestedType)
{
    auto* resource = dynamic_cast<cCollectionResource*>(object);
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (requestedType != kCollectionType || resource == nullptr || stream == nullptr)
        return false;
    return resource->Collection().Read(*stream);
}

bool cCollectionResourceFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*,
                                               uint32_t type)
{
    auto* resource = dynamic_cast<cCollectionResource*>(object);
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (type != kCollectionType || resource == nullptr || stream == nullptr)
        return false;
    return resource->Collection().Write(*stream);
}

uint32_t cCollectionResourceFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    // A null types asks for the count alone, so the capacity is not checked.
    if (types) {
        if (capacity < 1)
            return 0;
        types[0] = kCollectionType;
    }
    return 1;
}

void cCollectionResource::SetResourceKey(const Zo::ResourceKey& key)
{
    mKey = key;
    mCollection->SetIdentity(key.mInstance);
}

IResourceFactory* MakeCollectionResourceFactory()
{
    auto* factory = new cCollectionResourceFactory;
    factory->AddRef();
    return factory;
}

cEffectCollection* GetEffectCollection(uint32_t instance, ResourceManager* manager)
{
    if (manager == nullptr)
        manager = GetResourceManager();
    if (manager == nullptr)
        return nullptr;
    IResourceObject* object = nullptr;
    if (!manager->GetResource({instance, kCollectionType, kCollectionGroup}, &object) || object == nullptr)
        return nullptr;
    auto* resource = dynamic_cast<cCollectionResource*>(object);
    cEffectCollection* collection = resource ? &resource->Collection() : nullptr;
    // The manager's cache keeps the resource, and with it the collection; without a cache that
    // kept it the resource is gone and there is no collection to hand out.
    if (object->Release() == 0)
        return nullptr;
    return collection;
}

} // namespace Plexa
