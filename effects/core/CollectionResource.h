#pragma once
// Effect collections as resources of type 0xEA5118B0: the resource object that holds one
// collection, the factory the resource manager reads them through (collections may be read on
// resource-loading job threads, so both count their references atomically) and the lookup of
// a collection by instance id through the resource manager.

#include "effects/IGraphicsHost.h"

#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class ResourceManager;

namespace Plexa
{

class cEffectCollection;

class cCollectionResource final : public Zo::tCounted<IResourceObject>
{
public:
    // Holds a reference to the collection (a new, empty one when null).
    explicit cCollectionResource(cEffectCollection* collection = nullptr);

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    // The collection takes the key's instance as its identity.
    void SetResourceKey(const Zo::ResourceKey& key) override;

    cEffectCollection& Collection() const { return *mCollection; }

private:
    ~cCollectionResource() override;

    Zo::ResourceKey mKey{};
    cEffectCollection* mCollection;
};

class cCollectionResourceFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    // Refuses other types; a stream that does not read makes no resource.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // Writes 0xEA5118B0 when there is room; 1, or 0 for an output without room.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
};

// A new factory with one reference for the caller (the maker the graphics host calls).
IResourceFactory* MakeCollectionResourceFactory();
// The collection of (instance, 0xEA5118B0, 0xEA5118B1) through the manager (the App's when
// null); null without a manager, when the resource cannot be had or when no cache keeps it
// (the collection would not outlive the call). No reference is added.
cEffectCollection* GetEffectCollection(uint32_t instance, ResourceManager* manager = nullptr);

} // namespace Plexa
