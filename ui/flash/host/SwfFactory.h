#pragma once
// The resource factory of the Flash movies: records of type "gfx" and "swf" read whole into a
// cSwfResource. A record whose stream gives fewer bytes than its length makes no resource.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class cSwfFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kFactoryId = 0x558122B8;
    uint32_t GetFactoryId() const { return kFactoryId; }

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Takes the record's key and replaces the bytes with the whole stream.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // "gfx" then "swf": 2, or as many as fit.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
};
